// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "image/pager_image.h"
#include "link_lpt/port_io.h"

#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace rq517 {

// A printer-port board with a 24C02 on it, as strict as the real part, for tests,
// benchmarks, fault soaks and runs without a printer port. The PC drives the lines through
// the data register at base (bit 0 clock, bit 1 data, 1 pulls low); the board shows the
// data line in status bit 3 (1 while it is low). Time comes from the clock handed in
// (simulated or real):
//  - a page (8 bytes, the address wrapping within it) is committed at the stop condition
//    and starts a timed write cycle (5 ms unless set) during which the part acknowledges
//    nothing at all;
//  - it answers to the control bytes 0xA0 and 0xA1 only;
//  - a register write that moves clock and data at once is applied in the worst order
//    (the data line changes while the clock is high, so it can make a false start or
//    stop) unless set otherwise, and a released data line takes riseTimeNs to go high;
//  - the cable can come off after a set number of register writes, after which the
//    status register reads as with nothing attached (data line seen low) and the part
//    sees nothing more until reset();
//  - the pager can be taken out of the board (at once or after a set number of data
//    bytes), after which the board's pull-up holds the released data line high and
//    nothing answers;
//  - a write-protected part, one that falls silent after a number of control bytes, a
//    stuck cell, a part that ignores its chip-select bits and a write cycle counted in
//    refused control bytes are options too.
// Only the port at base is served; other addresses read 0xFF and claims on them fail
// unless the PC is set to have a port at every base.
// A bus log, when switched on, records what a monitor on the board's lines sees, with or
// without a pager, and every register write.
class Eeprom24C02 : public PortIO {
public:
    static constexpr int Size = 256;
    static constexpr int PageSize = 8;
    static constexpr int DefaultWriteCycleUs = 5000;
    static constexpr qint64 DefaultRiseTimeNs = 2000;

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

    // Which line a register write that moves both changes first, as the part sees it.
    enum class EdgeOrder {
        DataWhileClockHigh, // the worst: the data line can make a false start or stop
        DataWhileClockLow,  // the kind one: data moves only under a low clock
    };

    explicit Eeprom24C02(Clock& clock, quint16 base = 0x378);

    // Configuration.
    void setWriteCycleUs(int us) { m_writeCycleNs = qint64(us) * 1000; }
    void setRiseTimeNs(qint64 ns) { m_riseTimeNs = ns; }
    void setEdgeOrder(EdgeOrder order) { m_edgeOrder = order; }
    // A part that ignores its three chip-select bits answers every control byte 1010xxxR,
    // not only 0xA0 and 0xA1.
    void setChipSelectIgnored(bool ignored) { m_chipSelectIgnored = ignored; }
    // The cable comes off after n more writes to the data register; -1: never.
    void pullCableAfterWrites(int n)
    {
        m_writesUntilPull = n;
        if (n == 0)
            m_connected = false;
    }
    // The pager leaves the board once n more data bytes (written to it or read from it)
    // have gone over the bus with their acknowledge clock; -1: never.
    void removePagerAfterDataBytes(int n)
    {
        m_dataBytesUntilRemoval = n;
        if (n == 0)
            removePager();
    }
    // The pager is in the board, or out of it (the lines still work; nothing answers).
    void setPagerPresent(bool present);
    // Control byte and word address are acknowledged, data bytes are not.
    void setWriteProtected(bool wp) { m_writeProtected = wp; }
    // Control bytes refused after each page write before the part answers again, on top
    // of the timed write cycle.
    void setBusyPolls(int polls) { m_busyPolls = polls; }
    // After this many acknowledged control bytes the part falls silent (-1: never).
    void setDropOutAfter(int acknowledgedControlBytes)
    {
        m_dropOutAfter = acknowledgedControlBytes;
    }
    // The cell holds value from now on, whatever is written to it.
    void setStuckByte(int address, quint8 value);
    // Base of the board's port; 0 takes the board off every port.
    void setBase(quint16 base) { m_base = base; }
    // A PC with a printer port at every base, the board on one of them: claims on the
    // others succeed too. By default only the board's port exists.
    void setPortsAtEveryBase(bool on) { m_portsAtEveryBase = on; }
    // Records bus events and register writes from now on (off by default: a soak would
    // collect millions).
    void setBusLog(bool on) { m_busLog = on; }

    // Power cycle with the cable back on and the pager in: bus idle, no write cycle running, no
    // pull pending, counters cleared. The memory keeps its contents.
    void reset();

    PagerImage contents();
    void setContents(const PagerImage& image);
    quint16 base() const { return m_base; }

    // Observation.
    bool cableConnected() const { return m_connected; }
    bool pagerPresent() const { return m_pagerPresent; }
    bool writeCycleRunning();
    int registerWrites() const { return m_registerWrites; }
    int pagesWritten() const { return m_pagesWritten; }
    int startConditions() const { return m_starts; }
    int stopConditions() const { return m_stops; }
    // Control bytes left unanswered because a write cycle was running.
    int busyRefusals() const { return m_busyRefusals; }
    // Starts and stops the part saw in the middle of a byte: a link fault.
    const QStringList& breaches() const { return m_breaches; }
    // The PC's side of the lines, and the line as the board sees it.
    quint8 dataRegister() const { return m_latch; }
    bool dataLineLow() const { return lineLow(); }
    bool clockLineLow() const { return m_latch & LptClockBit; }
    // The bus log.
    const std::vector<BusEvent>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    const std::vector<RegisterWrite>& writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }

    // Events as text: "S" start, "P" stop, "A0+" byte to the memory and its
    // acknowledge (+) or none (-), "r5A+" byte from the memory and the PC's answer.
    static QString describe(const std::vector<BusEvent>& events);

    // PortIO.
    quint8 Inp32(quint16 address) override;
    void Out32(quint16 address, quint8 value) override;
    PortAccess claim(quint16 base) override;
    // A board at a base other than the classic three is on an add-in card.
    QList<quint16> otherBases() override;

private:
    enum class Mode { Idle, Receive, Transmit };
    enum class Phase { Control, WordAddress, Data, ReadStart, Ignore };

    bool lineLow() const { return m_pcDataLow || m_memDataLow || m_rising; }
    // Completes a data-line rise whose time has come.
    void settle(qint64 now);
    void setPcData(bool low, qint64 now);
    void setMemData(bool low, qint64 now);
    void lineMaybeReleased(bool wasLow, qint64 now);
    void dataEdge(bool nowLow);
    void setClock(bool low);
    void clockRises();
    void clockFalls();
    void startCondition();
    void stopCondition();
    bool byteReceived(quint8 byte);
    void loadNextByte();
    bool busy(qint64 now) const { return now < m_busyUntil; }
    bool inTheMiddleOfAByte() const;
    void dataByteDone();
    void removePager();
    void log(BusEvent::Kind kind, quint8 value = 0, bool acked = false);
    // Whether the part answers a control byte now; counts the refusals.
    bool answersControl(quint8 byte);

    Clock& m_clock;
    quint16 m_base;
    qint64 m_writeCycleNs = qint64(DefaultWriteCycleUs) * 1000;
    qint64 m_riseTimeNs = DefaultRiseTimeNs;
    int m_writesUntilPull = -1;
    int m_dataBytesUntilRemoval = -1;
    bool m_writeProtected = false;
    int m_busyPolls = 0;
    int m_dropOutAfter = -1;
    std::map<int, quint8> m_stuck;
    bool m_busLog = false;
    bool m_portsAtEveryBase = false;
    EdgeOrder m_edgeOrder = EdgeOrder::DataWhileClockHigh;
    bool m_chipSelectIgnored = false;

    std::array<quint8, Size> m_memory{};
    quint8 m_latch = 0xFC;
    bool m_connected = true;
    bool m_pagerPresent = true;
    bool m_pcClockLow = false;
    bool m_pcDataLow = false;
    bool m_memDataLow = false;
    bool m_rising = false;
    qint64 m_riseDoneAt = 0;
    qint64 m_now = 0;
    qint64 m_busyUntil = 0;

    Mode m_mode = Mode::Idle;
    Phase m_phase = Phase::Ignore;
    int m_bit = 0;
    quint8 m_shift = 0;
    quint8 m_out = 0;
    bool m_pcAcked = false;
    bool m_dataByte = false; // the byte being received goes into the page
    int m_address = 0;
    std::map<int, quint8> m_pending;

    int m_registerWrites = 0;
    int m_pagesWritten = 0;
    int m_starts = 0;
    int m_stops = 0;
    int m_busyRefusals = 0;
    int m_busyPollsLeft = 0;
    int m_controlAcks = 0;
    QStringList m_breaches;
    std::vector<BusEvent> m_events;
    std::vector<RegisterWrite> m_writes;
};

} // namespace rq517
