// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "image/pager_image.h"
#include "link_lpt/port_io.h"

#include <QStringList>
#include <array>
#include <map>

namespace rq517 {

// A printer-port board with a 24C02 on it, as strict as the real part, for tests,
// benchmarks and fault soaks. Time comes from the clock handed in (simulated or real):
//  - a page is committed at the stop condition and starts a timed write cycle (5 ms
//    unless set) during which the part acknowledges nothing at all;
//  - it answers to the control bytes 0xA0 and 0xA1 only;
//  - a register write that moves clock and data at once is applied in the worst order
//    (the data line changes while the clock is high, so it can make a false start or
//    stop), and a released data line takes riseTimeNs to go high;
//  - the cable can come off after a set number of register writes, after which the
//    status register reads as with nothing attached (data line seen low) and the part
//    sees nothing more until reset();
//  - the pager can be taken out of the board after a set number of data bytes, after
//    which the board's pull-up holds the released data line high and nothing answers.
// Only the port at base is served; other addresses read 0xFF and claims on them fail.
class Eeprom24C02 : public PortIO {
public:
    static constexpr int Size = 256;
    static constexpr int PageSize = 8;
    static constexpr int DefaultWriteCycleUs = 5000;
    static constexpr qint64 DefaultRiseTimeNs = 2000;

    explicit Eeprom24C02(Clock& clock, quint16 base = 0x378);

    // Configuration.
    void setWriteCycleUs(int us) { m_writeCycleNs = qint64(us) * 1000; }
    void setRiseTimeNs(qint64 ns) { m_riseTimeNs = ns; }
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
    // Power cycle with the cable back on and the pager in: bus idle, no write cycle running, no pull
    // pending, counters cleared. The memory keeps its contents.
    void reset();

    PagerImage contents();
    void setContents(const PagerImage& image) { m_memory = image.cells(); }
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

    Clock& m_clock;
    quint16 m_base;
    qint64 m_writeCycleNs = qint64(DefaultWriteCycleUs) * 1000;
    qint64 m_riseTimeNs = DefaultRiseTimeNs;
    int m_writesUntilPull = -1;
    int m_dataBytesUntilRemoval = -1;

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
    QStringList m_breaches;
};

} // namespace rq517
