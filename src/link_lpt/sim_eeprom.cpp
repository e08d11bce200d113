// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/sim_eeprom.h"

#include <QStringList>

namespace rq517 {

namespace {
// Every address other than the board's two registers reads this value, and so does every address
// while the base is 0.
constexpr quint8 NothingThere = 0xFF;
// Status bits other than the data line: fixed, as the unused pins of the board leave them.
constexpr quint8 StatusIdleBits = 0x77;
} // namespace

SimEeprom::SimEeprom(quint16 base) : m_base(base) {}

// address must be within 0..Size-1, since it indexes m_memory unchecked. The cell changes at once,
// and stopCondition and setContents keep it from then on.
void SimEeprom::setStuckByte(int address, quint8 value)
{
    m_stuck[address] = value;
    m_memory[size_t(address)] = value;
}

void SimEeprom::setContents(const PagerImage& image)
{
    // Stuck cells are applied again over the new image, so a loaded image cannot clear them.
    m_memory = image.cells();
    for (const auto& [address, value] : m_stuck)
        m_memory[size_t(address)] = value;
}

bool SimEeprom::dataLineLow() const
{
    // The line is low if either side pulls it: the PC, through a set data bit, or the memory. This
    // is how a shared two-wire line behaves.
    return (m_data & LptDataBit) || m_memoryDrivesLow;
}

quint8 SimEeprom::Inp32(quint16 address)
{
    if (m_base == 0)
        return NothingThere;
    // The data register reads back the last value written, all bits included.
    if (address == m_base)
        return m_data;
    if (address == m_base + 1)
        return StatusIdleBits | (dataLineLow() ? LptDataLowStatusBit : 0);
    return NothingThere;
}

void SimEeprom::Out32(quint16 address, quint8 value)
{
    // Every write is logged, even one to another address, before the address is checked.
    m_writes.push_back({address, value});
    if (m_base == 0 || address != m_base)
        return;
    const quint8 old = m_data;
    const bool clockWasLow = old & LptClockBit;
    const bool clockLow = value & LptClockBit;

    // Both lines may change in one write; take the order that makes no false start or
    // stop: a falling clock first, a rising clock last.
    if (clockLow && !clockWasLow) {
        // The clock falls while the old data bit is kept, so the memory sees the falling edge
        // before any data change.
        m_data = quint8((old & ~LptDataBit) | LptClockBit);
        clockFalls();
    }
    const bool dataWasLow = dataLineLow();
    m_data = quint8((value & LptDataBit) | (m_data & ~LptDataBit));
    const bool dataLow = dataLineLow();
    // A data edge counts only while the clock stays high. For example, from 0xFC (both lines
    // released), writing 0xFE pulls data low with the clock high, which is a start condition.
    if (!clockWasLow && !clockLow && dataWasLow != dataLow) {
        if (dataLow)
            startCondition();
        else
            stopCondition();
    }
    m_data = value;
    // The rising edge comes after the data bit has settled, so clockRises samples the new value.
    if (!clockLow && clockWasLow)
        clockRises();
}

void SimEeprom::startCondition()
{
    // A start in the middle of a transfer also resets the byte state and drops any page not yet
    // stopped.
    m_events.push_back({BusEvent::Start});
    // A page that was never stopped is not written.
    m_pending.clear();
    m_mode = Mode::Receive;
    m_phase = Phase::Control;
    m_bit = 0;
    m_shift = 0;
    m_memoryDrivesLow = false;
}

void SimEeprom::stopCondition()
{
    m_events.push_back({BusEvent::Stop});
    // A stop with nothing pending, such as one after a read, neither counts a page nor starts the
    // busy count.
    if (!m_pending.empty()) {
        for (const auto& [address, value] : m_pending) {
            const auto stuck = m_stuck.find(address);
            // A stuck cell keeps its value even when it is part of a committed page.
            m_memory[size_t(address)] = stuck == m_stuck.end() ? value : stuck->second;
        }
        m_pending.clear();
        ++m_pagesWritten;
        m_busyLeft = m_busyPolls;
    }
    m_mode = Mode::Idle;
    m_memoryDrivesLow = false;
}

// m_bit counts the rising clock edges of the current byte: 1 to 8 carry its bits, 9 is
// the acknowledge clock. Whoever sends changes the data line while the clock is low.
void SimEeprom::clockRises()
{
    const int sample = dataLineLow() ? 0 : 1;
    if (m_mode == Mode::Receive) {
        if (m_bit < 8)
            m_shift = quint8((m_shift << 1) | sample);
        ++m_bit;
    } else if (m_mode == Mode::Transmit) {
        // In transmit mode the ninth rising edge samples the PC's acknowledge: a low line means
        // acked.
        if (m_bit == 8)
            m_pcAcked = sample == 0;
        ++m_bit;
    }
}

void SimEeprom::clockFalls()
{
    if (m_mode == Mode::Receive) {
        // After the eighth bit the memory decides whether to acknowledge, and holds the line low
        // through the ninth clock if it does.
        if (m_bit == 8) {
            const bool ack = byteReceived(m_shift);
            m_events.push_back({BusEvent::ToMemory, m_shift, ack});
            m_memoryDrivesLow = ack;
        } else if (m_bit == 9) {
            m_memoryDrivesLow = false;
            m_bit = 0;
            m_shift = 0;
            // A read control byte has just been acknowledged, so the memory starts sending at the
            // current address.
            if (m_phase == Phase::ReadStart) {
                m_mode = Mode::Transmit;
                loadNextByte();
            }
        }
        return;
    }
    if (m_mode == Mode::Transmit) {
        if (m_bit >= 1 && m_bit < 8) {
            // After the k-th rising edge, this falling edge puts out bit 7-k. For example, with
            // m_out 0x5A and k = 1, the mask is 0x40, which is set in 0x5A, so the line is
            // released high.
            m_memoryDrivesLow = !(m_out & (0x80 >> m_bit));
        } else if (m_bit == 8) {
            m_memoryDrivesLow = false; // the PC's acknowledge
        } else if (m_bit == 9) {
            m_events.push_back({BusEvent::FromMemory, m_out, m_pcAcked});
            if (m_pcAcked) {
                loadNextByte();
            } else {
                m_mode = Mode::Idle;
                m_memoryDrivesLow = false;
            }
        }
    }
}

void SimEeprom::loadNextByte()
{
    // The address wraps at Size, so a sequential read past 0xFF continues from 0x00. The top bit
    // goes on the line at once.
    m_out = m_memory[size_t(m_address)];
    m_address = (m_address + 1) % Size;
    m_bit = 0;
    m_memoryDrivesLow = !(m_out & 0x80);
}

bool SimEeprom::byteReceived(quint8 byte)
{
    switch (m_phase) {
    case Phase::Control: {
        // The phase is set to Ignore first, so any refusal leaves the rest of the bytes
        // unacknowledged until the next start.
        m_phase = Phase::Ignore;
        if (!m_present || (byte & 0xF0) != 0xA0)
            return false;
        // Each refused control byte that matches 1010xxxx uses up one busy poll.
        if (m_busyLeft > 0) {
            --m_busyLeft;
            return false;
        }
        if (m_dropOutAfter >= 0 && m_controlAcks >= m_dropOutAfter)
            return false;
        ++m_controlAcks;
        // Bit 0 set means a read, which starts at m_address as left by an earlier word address or
        // read.
        m_phase = (byte & 0x01) ? Phase::ReadStart : Phase::WordAddress;
        return true;
    }
    case Phase::WordAddress:
        m_address = byte;
        m_phase = Phase::Data;
        return true;
    case Phase::Data:
        if (m_writeProtected)
            return false;
        // Pending data is keyed by address, so if a cell is written twice in one page, the last
        // byte wins.
        m_pending[m_address] = byte;
        // Only the low three bits advance. For example, 0x0F becomes 0x08, not 0x10.
        m_address = (m_address & ~(PageSize - 1)) | ((m_address + 1) & (PageSize - 1));
        return true;
    case Phase::ReadStart:
    case Phase::Ignore:
        break;
    }
    return false;
}

// Renders events as text. For example, a start, an acked 0xA0, an acked 0x10 and a stop give "S
// A0+ 10+ P".
QString SimEeprom::describe(const std::vector<BusEvent>& events)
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
