// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/eeprom_24c02.h"

namespace rq517 {

namespace {
constexpr quint8 NothingThere = 0xFF;
// Status bits other than the data line, as the board's unused pins leave them.
constexpr quint8 StatusIdleBits = 0x77;
// What the status register shows with no cable: every input floats high, which on pin 15
// reads as the data line held low.
constexpr quint8 StatusNothingAttached = 0x7F;
} // namespace

Eeprom24C02::Eeprom24C02(Clock& clock, quint16 base) : m_clock(clock), m_base(base) {}

void Eeprom24C02::reset()
{
    m_connected = true;
    m_pagerPresent = true;
    m_writesUntilPull = -1;
    m_dataBytesUntilRemoval = -1;
    m_dataByte = false;
    m_pcClockLow = m_latch & LptClockBit;
    m_pcDataLow = m_latch & LptDataBit;
    m_memDataLow = false;
    m_rising = false;
    m_busyUntil = 0;
    m_mode = Mode::Idle;
    m_phase = Phase::Ignore;
    m_bit = 0;
    m_shift = 0;
    m_pending.clear();
    m_registerWrites = 0;
    m_pagesWritten = 0;
    m_starts = 0;
    m_stops = 0;
    m_busyRefusals = 0;
    m_busyPollsLeft = 0;
    m_controlAcks = 0;
    m_breaches.clear();
}

void Eeprom24C02::setPagerPresent(bool present)
{
    if (!present) {
        removePager();
        return;
    }
    m_pagerPresent = true;
}

void Eeprom24C02::setStuckByte(int address, quint8 value)
{
    m_stuck[address] = value;
    m_memory[size_t(address)] = value;
}

void Eeprom24C02::setContents(const PagerImage& image)
{
    m_memory = image.cells();
    for (const auto& [address, value] : m_stuck)
        m_memory[size_t(address)] = value;
}

void Eeprom24C02::log(BusEvent::Kind kind, quint8 value, bool acked)
{
    if (m_busLog)
        m_events.push_back({kind, value, acked});
}

bool Eeprom24C02::writeCycleRunning()
{
    return busy(m_clock.nowNs());
}

PortAccess Eeprom24C02::claim(quint16 base)
{
    if ((base == m_base && base != 0) || m_portsAtEveryBase)
        return {};
    PortAccess none;
    none.fault = PortFault::NoDevice;
    none.device = QStringLiteral("for base 0x") + QString::number(base, 16).toUpper();
    return none;
}

QList<quint16> Eeprom24C02::otherBases()
{
    if (m_base == 0)
        return {};
    for (quint16 classic : LptBases)
        if (classic == m_base)
            return {};
    return {m_base};
}

quint8 Eeprom24C02::Inp32(quint16 address)
{
    if (m_base == 0)
        return NothingThere;
    if (address == m_base)
        return m_latch; // the PC's own latch, cable or not
    if (address != m_base + 1)
        return NothingThere;
    if (!m_connected)
        return StatusNothingAttached;
    m_now = m_clock.nowNs();
    settle(m_now);
    return StatusIdleBits | (lineLow() ? LptDataLowStatusBit : 0);
}

void Eeprom24C02::Out32(quint16 address, quint8 value)
{
    if (m_busLog)
        m_writes.push_back({address, value});
    if (m_base == 0 || address != m_base)
        return;
    ++m_registerWrites;
    m_latch = value;
    if (!m_connected)
        return;
    m_now = m_clock.nowNs();
    settle(m_now);
    const bool clockLow = value & LptClockBit;
    const bool dataLow = value & LptDataBit;
    const bool clockChanges = clockLow != m_pcClockLow;
    const bool dataChanges = dataLow != m_pcDataLow;
    if (clockChanges && dataChanges) {
        // In the worst order the data line moves while the clock is high: after a rising
        // clock, before a falling one. The kind order is the other way round.
        const bool clockFirst = (m_edgeOrder == EdgeOrder::DataWhileClockHigh) == !clockLow;
        if (clockFirst) {
            setClock(clockLow);
            setPcData(dataLow, m_now);
        } else {
            setPcData(dataLow, m_now);
            setClock(clockLow);
        }
    } else if (clockChanges) {
        setClock(clockLow);
    } else if (dataChanges) {
        setPcData(dataLow, m_now);
    }
    if (m_writesUntilPull > 0 && --m_writesUntilPull == 0)
        m_connected = false;
}

void Eeprom24C02::settle(qint64 now)
{
    if (m_rising && now >= m_riseDoneAt) {
        m_rising = false;
        // The edge happened when the line got there, not when somebody looked.
        const qint64 looked = m_now;
        m_now = m_riseDoneAt;
        dataEdge(false);
        m_now = looked;
    }
}

PagerImage Eeprom24C02::contents()
{
    settle(m_clock.nowNs());
    return PagerImage(m_memory);
}

void Eeprom24C02::lineMaybeReleased(bool wasLow, qint64 now)
{
    if (m_pcDataLow || m_memDataLow) {
        m_rising = false;
    } else if (wasLow && !m_rising && m_riseTimeNs > 0) {
        m_rising = true;
        m_riseDoneAt = now + m_riseTimeNs;
    }
    const bool nowLow = lineLow();
    if (nowLow != wasLow)
        dataEdge(nowLow);
}

void Eeprom24C02::setPcData(bool low, qint64 now)
{
    const bool wasLow = lineLow();
    m_pcDataLow = low;
    lineMaybeReleased(wasLow, now);
}

void Eeprom24C02::setMemData(bool low, qint64 now)
{
    const bool wasLow = lineLow();
    m_memDataLow = low;
    lineMaybeReleased(wasLow, now);
}

// The lines are decoded with or without a pager, for the bus log; only a pager answers.
void Eeprom24C02::dataEdge(bool nowLow)
{
    if (m_pcClockLow)
        return;
    if (nowLow)
        startCondition();
    else
        stopCondition();
}

void Eeprom24C02::setClock(bool low)
{
    m_pcClockLow = low;
    if (low)
        clockFalls();
    else
        clockRises();
}

// A repeated start or a stop comes with the first clock of what would be the next byte;
// under any later clock, or while the memory is sending, the byte is cut.
bool Eeprom24C02::inTheMiddleOfAByte() const
{
    return (m_mode == Mode::Transmit && m_bit != 0) || (m_mode == Mode::Receive && m_bit >= 2);
}

void Eeprom24C02::startCondition()
{
    log(BusEvent::Start);
    if (m_pagerPresent) {
        ++m_starts;
        if (inTheMiddleOfAByte())
            m_breaches << QStringLiteral("start at bit %1 of a byte").arg(m_bit);
    }
    // A page that was never stopped is not written.
    m_pending.clear();
    m_dataByte = false;
    m_mode = Mode::Receive;
    m_phase = Phase::Control;
    m_bit = 0;
    m_shift = 0;
    setMemData(false, m_now);
}

void Eeprom24C02::stopCondition()
{
    log(BusEvent::Stop);
    if (m_pagerPresent) {
        ++m_stops;
        if (inTheMiddleOfAByte())
            m_breaches << QStringLiteral("stop at bit %1 of a byte").arg(m_bit);
    }
    if (!m_pending.empty()) {
        for (const auto& [address, value] : m_pending) {
            const auto stuck = m_stuck.find(address);
            m_memory[size_t(address)] = stuck == m_stuck.end() ? value : stuck->second;
        }
        m_pending.clear();
        ++m_pagesWritten;
        m_busyUntil = m_now + m_writeCycleNs;
        m_busyPollsLeft = m_busyPolls;
    }
    m_mode = Mode::Idle;
    m_phase = Phase::Ignore;
    m_bit = 0;
    setMemData(false, m_now);
}

// m_bit counts the rising clock edges of the current byte: 1 to 8 carry its bits, 9 is
// the acknowledge clock. Whoever sends changes the data line while the clock is low.
void Eeprom24C02::clockRises()
{
    const int sample = lineLow() ? 0 : 1;
    if (m_mode == Mode::Receive) {
        if (m_bit < 8)
            m_shift = quint8((m_shift << 1) | sample);
        ++m_bit;
    } else if (m_mode == Mode::Transmit) {
        if (m_bit == 8)
            m_pcAcked = sample == 0;
        ++m_bit;
    }
}

void Eeprom24C02::clockFalls()
{
    if (m_mode == Mode::Receive) {
        if (m_bit == 8) {
            const bool ack = byteReceived(m_shift);
            log(BusEvent::ToMemory, m_shift, ack);
            setMemData(ack, m_now);
        } else if (m_bit == 9) {
            setMemData(false, m_now);
            m_bit = 0;
            m_shift = 0;
            if (m_phase == Phase::ReadStart) {
                m_mode = Mode::Transmit;
                loadNextByte();
            }
            if (m_dataByte) {
                m_dataByte = false;
                dataByteDone();
            }
        }
        return;
    }
    if (m_mode == Mode::Transmit) {
        if (m_bit >= 1 && m_bit < 8) {
            setMemData(!(m_out & (0x80 >> m_bit)), m_now);
        } else if (m_bit == 8) {
            setMemData(false, m_now); // the PC's acknowledge
        } else if (m_bit == 9) {
            log(BusEvent::FromMemory, m_out, m_pcAcked);
            if (m_pcAcked) {
                loadNextByte();
            } else {
                m_mode = Mode::Idle;
                m_bit = 0;
            }
            dataByteDone();
        }
    }
}

void Eeprom24C02::dataByteDone()
{
    if (m_dataBytesUntilRemoval > 0 && --m_dataBytesUntilRemoval == 0)
        removePager();
}

void Eeprom24C02::removePager()
{
    m_dataBytesUntilRemoval = -1;
    m_pagerPresent = false;
    // An unstopped page is lost with the pager; its lines let go of the bus.
    m_pending.clear();
    m_mode = Mode::Idle;
    m_phase = Phase::Ignore;
    m_bit = 0;
    setMemData(false, m_now);
}

void Eeprom24C02::loadNextByte()
{
    m_out = m_memory[size_t(m_address)];
    m_address = (m_address + 1) % Size;
    m_bit = 0;
    setMemData(!(m_out & 0x80), m_now);
}

bool Eeprom24C02::byteReceived(quint8 byte)
{
    switch (m_phase) {
    case Phase::Control:
        m_phase = Phase::Ignore;
        if (!answersControl(byte))
            return false;
        m_phase = (byte & 0x01) ? Phase::ReadStart : Phase::WordAddress;
        return true;
    case Phase::WordAddress:
        m_address = byte;
        m_phase = Phase::Data;
        return true;
    case Phase::Data:
        m_dataByte = true;
        if (m_writeProtected)
            return false;
        m_pending[m_address] = byte;
        // The address counter wraps within the page.
        m_address = (m_address & ~(PageSize - 1)) | ((m_address + 1) & (PageSize - 1));
        return true;
    case Phase::ReadStart:
    case Phase::Ignore:
        break;
    }
    return false;
}

bool Eeprom24C02::answersControl(quint8 byte)
{
    const quint8 selectMask = m_chipSelectIgnored ? 0xF0 : 0xFE;
    if (!m_pagerPresent || (byte & selectMask) != 0xA0)
        return false;
    if (busy(m_now)) {
        ++m_busyRefusals;
        return false;
    }
    if (m_busyPollsLeft > 0) {
        --m_busyPollsLeft;
        ++m_busyRefusals;
        return false;
    }
    if (m_dropOutAfter >= 0 && m_controlAcks >= m_dropOutAfter)
        return false;
    ++m_controlAcks;
    return true;
}

QString Eeprom24C02::describe(const std::vector<BusEvent>& events)
{
    QStringList parts;
    for (const BusEvent& e : events) {
        const QString hex = QStringLiteral("%1").arg(e.value, 2, 16, QLatin1Char('0')).toUpper();
        const QChar ack = e.acked ? QLatin1Char('+') : QLatin1Char('-');
        switch (e.kind) {
        case BusEvent::Start:
            parts << QStringLiteral("S");
            break;
        case BusEvent::Stop:
            parts << QStringLiteral("P");
            break;
        case BusEvent::ToMemory:
            parts << hex + ack;
            break;
        case BusEvent::FromMemory:
            parts << QStringLiteral("r") + hex + ack;
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace rq517
