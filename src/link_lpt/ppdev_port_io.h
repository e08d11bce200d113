// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_lpt/port_io.h"

#include <QString>
#include <optional>

namespace rq517 {

// Printer-port registers through Linux's parallel-port device (ppdev). The port whose
// base is B is the /dev/parportN whose <procRoot>/parportN/base-addr names B, add-in cards
// at any base included. The port is opened and claimed for one command and closed again
// when it is released; a claim another program holds is given up after
// PortClaimTimeoutMs. Only the data register (base) and the status register (base + 1)
// are reachable; everything else, and every register while no port is claimed, reads as
// 0xFF and ignores writes, so a board search simply finds no board there.
class PpdevPortIO : public PortIO {
public:
    explicit PpdevPortIO(QString procRoot = QStringLiteral("/proc/sys/dev/parport"),
                         QString devRoot = QStringLiteral("/dev"));
    ~PpdevPortIO() override;
    PpdevPortIO(const PpdevPortIO&) = delete;
    PpdevPortIO& operator=(const PpdevPortIO&) = delete;

    quint8 Inp32(quint16 address) override;
    void Out32(quint16 address, quint8 value) override;
    PortAccess claim(quint16 base) override;
    void release() override;
    PortAccess portFault() const override { return m_fault; }
    QList<quint16> otherBases() override;

    // 1 while a port is claimed, else 0.
    int openPortCount() const { return m_fd >= 0 ? 1 : 0; }
    // The device node serving a base, empty when the system has none.
    QString deviceFor(quint16 base) const;
    // The base of a device node (/dev/parportN, a link to one, or a parallel-port node of the
    // same device numbers elsewhere), when the system knows it.
    std::optional<quint16> baseOfDevice(const QString& path) const;
    // The port at base is opened through path, the node the user named, rather than through
    // the node found for the base.
    void setNamedDevice(quint16 base, const QString& path);

    // What an errno of open() and of the claim mean to the user.
    static PortFault faultOfOpenError(int error);
    static PortFault faultOfClaimError(int error);

private:
    struct ProcPort {
        QString name; // parportN
        int number = 0;
        quint16 base = 0;
    };
    QList<ProcPort> procPorts() const;
    // The descriptor when address is a register of the claimed port; offset gets which.
    int descriptorFor(quint16 address, int& offset) const;
    void lose(const char* what, int error);

    QString m_procRoot;
    QString m_devRoot;
    quint16 m_namedBase = 0;
    QString m_namedDevice;
    int m_fd = -1;
    quint16 m_base = 0;
    QString m_device;
    PortAccess m_fault;
};

} // namespace rq517
