// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_usb/serial_ops.h"
#include "registry/com_port_numbers.h"

#include <QMap>
#include <memory>

class QSerialPort;

namespace rq517 {

// The serial operations over QSerialPort. A port number is the COM number that the
// port listing gave the device (ComPortNumbers). A symbolic link such as a
// /dev/serial/by-id name is opened as the device it points to, so its lock file is the
// one every other program takes for that device. Received bytes reach the port's queue
// only while the event loop runs, which every wait of the link does.
class QtSerialOps : public SerialOps {
public:
    explicit QtSerialOps(ComPortNumbers& numbers);
    ~QtSerialOps() override;

    int sio_open(int port) override;
    int sio_ioctl(int port, int baud, int mode) override;
    int sio_SetReadTimeouts(int port, int totalMs, int intervalMs) override;
    int sio_SetWriteTimeouts(int port, int totalMs) override;
    int sio_flush(int port, int func) override;
    int sio_write(int port, const char* buf, int len) override;
    int sio_iqueue(int port) override;
    int sio_read(int port, char* buf, int len) override;
    int sio_getch(int port) override;
    int sio_lstatus(int port) override;
    int sio_close(int port) override;
    OpenFailure openFailure(int port) const override { return m_failures.value(port); }

private:
    struct Open {
        std::unique_ptr<QSerialPort> port;
        QString device; // as the listing named it
        int writeTimeoutMs = 500;
        bool failed = false; // the device reported an error that ends the link
    };
    Open* find(int port);
    // The open port, or null when it is not open or has failed.
    QSerialPort* usable(int port);

    ComPortNumbers& m_numbers;
    QMap<int, Open*> m_open;
    QMap<int, OpenFailure> m_failures;
};

} // namespace rq517
