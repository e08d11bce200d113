// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "link_usb/board_model.h"
#include "link_usb/serial_ops.h"

#include <QByteArray>
#include <QMap>
#include <deque>
#include <vector>

namespace rq517 {

// Serial ports in process: each port number carries a board model, a device that opens
// but never answers, or one that cannot be opened. Replies arrive at the pace of the
// wire (about 1.04 ms a byte at 9,600 bit/s) measured on the clock given, so a
// simulated clock makes every wait and time-out take no real time.
class SimSerialOps : public SerialOps {
public:
    enum class Op { Open, Ioctl, Flush, Write, Iqueue, Read, Close };

    explicit SimSerialOps(Clock& clock) : m_clock(clock) {}

    void addBoard(int port, BoardModel* board);
    void addMute(int port);
    // A device that refuses to open for the reason given (its name is "COMn").
    void addUnopenable(int port, OpenProblem why = OpenProblem::NoSuchDevice);
    // Makes every later call of this operation on the port fail.
    void failOp(int port, Op op, bool fail = true);
    // Bytes that arrive now, unasked (line noise).
    void inject(int port, const QByteArray& bytes);
    // Unplugs the device at once; open calls fail from now on.
    void unplug(int port);
    // Unplugs the device ms after the n-th frame written to it from now on (1: the next).
    void unplugAfterWrite(int port, int n, int ms);
    // false: replies are there at once instead of at the wire's pace.
    void setPaced(bool paced) { m_paced = paced; }
    // Time the board takes between a request's last byte and its reply's first.
    void setLatencyMs(int ms) { m_latencyUs = qint64(ms) * 1000; }

    // What each port saw.
    const std::vector<QByteArray>& written(int port) const;
    int opens(int port) const { return m_ports.value(port).opens; }
    int closes(int port) const { return m_ports.value(port).closes; }
    bool isOpen(int port) const { return m_ports.value(port).open; }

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
    OpenFailure openFailure(int port) const override;

private:
    enum class Kind { Board, Mute, Unopenable };
    struct Pending {
        qint64 dueUs;
        char byte;
    };
    struct Port {
        Kind kind = Kind::Unopenable;
        OpenProblem refusal = OpenProblem::NoSuchDevice;
        OpenProblem lastFailure = OpenProblem::None;
        BoardModel* board = nullptr;
        bool open = false;
        bool gone = false;
        qint64 goneAtUs = -1;
        int writesUntilUnplug = -1;
        int unplugDelayMs = 0;
        int opens = 0;
        int closes = 0;
        QMap<Op, bool> failing;
        std::deque<Pending> pending;
        QByteArray rx;
        std::vector<QByteArray> written;
    };

    // The port, with every byte whose time has come moved into its input queue; null
    // when the port does not exist.
    Port* update(int port);
    bool fails(const Port& p, Op op) const { return p.failing.value(op, false); }
    qint64 nowUs() { return qint64(m_clock.nowMs()) * 1000; }

    Clock& m_clock;
    QMap<int, Port> m_ports;
    bool m_paced = true;
    qint64 m_latencyUs = 2000;
};

} // namespace rq517
