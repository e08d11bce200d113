// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace rq517 {

// Why a printer port could not be taken for a command.
enum class PortFault {
    None,
    NoDevice,         // no /dev/parportN for it: the parport_pc and ppdev modules are not loaded
    PermissionDenied, // the device exists but this user may not open it (group lp)
    InUse,            // another program (a print job, another window) holds the port
    ClaimFailed,      // anything else the system refused
};

struct PortAccess {
    PortFault fault = PortFault::None;
    QString device; // the device that was tried, when there was one
    QString reason; // the system's own words, when it gave any
    bool ok() const { return fault == PortFault::None; }
};

// The line naming the cause and its remedy, shown after the transfer's own message.
QString portFaultText(const PortAccess& access);

// A claim another program blocks is given up after this long.
inline constexpr int PortClaimTimeoutMs = 2000;

// Byte access to the PC's I/O address space, the only thing the printer-port link needs
// from the platform. Addresses that nothing answers read as 0xFF, as on the real bus.
// A port is claimed for one command and released after it, so that other programs can
// use it in between; claiming the port that is already claimed is a no-op, claiming
// another releases the first.
class PortIO {
public:
    virtual ~PortIO() = default;
    virtual quint8 Inp32(quint16 address) = 0;
    virtual void Out32(quint16 address, quint8 value) = 0;

    // Takes the port whose data register is at base; waits at most PortClaimTimeoutMs
    // for another program to let it go.
    virtual PortAccess claim(quint16 base)
    {
        Q_UNUSED(base);
        return {};
    }
    virtual void release() {}
    // What went wrong with the claimed port since it was claimed (a register access the
    // system refused); None while all is well.
    virtual PortAccess portFault() const { return {}; }
    // Bases of the system's parallel ports besides the three classic ones (add-in cards),
    // in the order the system numbers them.
    virtual QList<quint16> otherBases() { return {}; }
};

// The three classic printer-port bases, in the order the board is searched for.
inline constexpr quint16 LptBases[3] = {0x378, 0x278, 0x3BC};

// Data register bits driving the two bus lines: a 1 pulls the line low.
inline constexpr quint8 LptClockBit = 0x01;
inline constexpr quint8 LptDataBit = 0x02;
// Status register bit: 1 while the data line is low.
inline constexpr quint8 LptDataLowStatusBit = 0x08;

} // namespace rq517
