// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_image.h"
#include "link_lpt/port_io.h"

#include <QString>
#include <array>
#include <map>
#include <vector>

namespace rq517 {

// A printer-port board with a 24C02-type two-wire EEPROM on it, simulated bit by bit.
// The PC drives the lines through the data register at base (bit 0 clock, bit 1 data,
// 1 pulls low); the board shows the data line in status bit 3 (1 while it is low). The
// memory answers to control bytes 1010xxxx, takes 8-byte page writes that wrap within
// the page, commits a page at the stop condition and then refuses its control byte for
// a set number of polls, and serves random and sequential reads. Every other address
// reads 0xFF, like a port with no board. Stands in for the board in tests and in runs
// without a printer port.
class SimEeprom : public PortIO {
public:
    static constexpr int Size = 256;
    static constexpr int PageSize = 8;

    // What a bus monitor sees once a start condition has been made.
    struct BusEvent {
        enum Kind { Start, Stop, ToMemory, FromMemory };
        Kind kind = Start;
        quint8 value = 0;
        // ToMemory: the memory acknowledged it; FromMemory: the PC acknowledged it.
        bool acked = false;
        bool operator==(const BusEvent&) const = default;
    };
    struct RegisterWrite {
        quint16 address = 0;
        quint8 value = 0;
    };

    explicit SimEeprom(quint16 base = 0x378);

    quint8 Inp32(quint16 address) override;
    void Out32(quint16 address, quint8 value) override;

    // Base of the board's port; 0 takes the board off every port.
    void setBase(quint16 base) { m_base = base; }
    quint16 base() const { return m_base; }
    // A board without a pager: the lines work, nothing ever acknowledges.
    void setMemoryPresent(bool present) { m_present = present; }
    // Control byte and word address are acknowledged, data bytes are not.
    void setWriteProtected(bool wp) { m_writeProtected = wp; }
    // Control bytes refused after each page write before the memory answers again.
    void setBusyPolls(int polls) { m_busyPolls = polls; }
    // After this many acknowledged control bytes the memory falls silent (-1: never).
    void setDropOutAfter(int acknowledgedControlBytes)
    {
        m_dropOutAfter = acknowledgedControlBytes;
    }
    // The cell holds value from now on, whatever is written to it.
    void setStuckByte(int address, quint8 value);

    PagerImage contents() const { return PagerImage(m_memory); }
    void setContents(const PagerImage& image);

    // Observation.
    const std::vector<BusEvent>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    const std::vector<RegisterWrite>& writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }
    quint8 dataRegister() const { return m_data; }
    bool dataLineLow() const;
    bool clockLineLow() const { return m_data & LptClockBit; }
    int pagesWritten() const { return m_pagesWritten; }

    // Events as text: "S" start, "P" stop, "A0+" byte to the memory and its
    // acknowledge (+) or none (-), "r5A+" byte from the memory and the PC's answer.
    static QString describe(const std::vector<BusEvent>& events);

private:
    enum class Mode { Idle, Receive, Transmit };
    enum class Phase { Control, WordAddress, Data, ReadStart, Ignore };

    void clockRises();
    void clockFalls();
    void startCondition();
    void stopCondition();
    bool byteReceived(quint8 byte);
    void loadNextByte();

    quint16 m_base;
    bool m_present = true;
    bool m_writeProtected = false;
    int m_busyPolls = 0;
    int m_dropOutAfter = -1;
    std::map<int, quint8> m_stuck;
    std::array<quint8, Size> m_memory{};

    quint8 m_data = 0xFC;
    bool m_memoryDrivesLow = false;
    Mode m_mode = Mode::Idle;
    Phase m_phase = Phase::Ignore;
    int m_bit = 0;
    quint8 m_shift = 0;
    quint8 m_out = 0;
    bool m_pcAcked = false;
    int m_address = 0;
    std::map<int, quint8> m_pending;
    int m_busyLeft = 0;
    int m_controlAcks = 0;
    int m_pagesWritten = 0;

    std::vector<BusEvent> m_events;
    std::vector<RegisterWrite> m_writes;
};

} // namespace rq517
