#pragma once

#include "link_lpt/port_io.h"

#include <QString>
#include <array>

namespace rq517 {

// Printer-port registers through Linux's parallel-port device (ppdev). The port whose
// base is 0x378, 0x278 or 0x3BC is the /dev/parportN whose
// <procRoot>/parportN/base-addr names that base; it is opened and claimed on first use.
// A port that is missing, cannot be opened or cannot be claimed is tried once and then
// reads as 0xFF and ignores writes, so the board search simply finds no board there.
// Only the data register (base) and the status register (base + 1) are reachable.
class PpdevPortIO : public PortIO {
public:
    explicit PpdevPortIO(QString procRoot = QStringLiteral("/proc/sys/dev/parport"),
                         QString devRoot = QStringLiteral("/dev"));
    ~PpdevPortIO() override;
    PpdevPortIO(const PpdevPortIO&) = delete;
    PpdevPortIO& operator=(const PpdevPortIO&) = delete;

    quint8 Inp32(quint16 address) override;
    void Out32(quint16 address, quint8 value) override;

    // How many of the three ports are open and claimed now.
    int openPortCount() const;
    // The device node serving a base, empty when the system has none.
    QString deviceFor(quint16 base) const;

private:
    struct Port {
        quint16 base = 0;
        int fd = -1;
        bool tried = false;
    };
    // The open descriptor for the port holding address, or -1; offset gets the register.
    int descriptorFor(quint16 address, int& offset);
    void openPort(Port& port);

    QString m_procRoot;
    QString m_devRoot;
    std::array<Port, 3> m_ports;
};

} // namespace rq517
