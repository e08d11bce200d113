#pragma once

#include <QtGlobal>

namespace rq517 {

// Byte access to the PC's I/O address space, the only thing the printer-port link needs
// from the platform. Addresses that nothing answers read as 0xFF, as on the real bus.
class PortIO {
public:
    virtual ~PortIO() = default;
    virtual quint8 Inp32(quint16 address) = 0;
    virtual void Out32(quint16 address, quint8 value) = 0;
};

// The three classic printer-port bases, in the order the board is searched for.
inline constexpr quint16 LptBases[3] = {0x378, 0x278, 0x3BC};

// Data register bits driving the two bus lines: a 1 pulls the line low.
inline constexpr quint8 LptClockBit = 0x01;
inline constexpr quint8 LptDataBit = 0x02;
// Status register bit: 1 while the data line is low.
inline constexpr quint8 LptDataLowStatusBit = 0x08;

} // namespace rq517
