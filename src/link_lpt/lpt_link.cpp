#include "link_lpt/lpt_link.h"

namespace rq517 {

namespace {
constexpr quint8 BothReleased = 0xFC;
constexpr quint8 DataLow = 0xFE;
constexpr quint8 BothLow = 0xFF;
constexpr int CalibrationMs = 50;
constexpr int ProbeWaitMs = 50;
} // namespace

LptLink::LptLink(PortIO& io, Clock& clock, MessageService& messages, OperationState& operation)
    : m_io(io), m_clock(clock), m_messages(messages), m_operation(operation)
{
}

void LptLink::writeData(quint8 value)
{
    m_io.Out32(LptDataPort, value);
}

void LptLink::clock_low()
{
    LptShadow |= LptClockBit;
    writeData(LptShadow);
}

void LptLink::clock_high()
{
    LptShadow &= quint8(~LptClockBit);
    writeData(LptShadow);
}

void LptLink::data_low()
{
    LptShadow |= LptDataBit;
    writeData(LptShadow);
}

void LptLink::data_high()
{
    LptShadow &= quint8(~LptDataBit);
    writeData(LptShadow);
}

void LptLink::bus_start()
{
    for (quint8 value : {BothReleased, DataLow, BothLow}) {
        writeData(value);
        bit_delay();
    }
    LptShadow = BothLow;
}

void LptLink::bus_stop()
{
    for (quint8 value : {BothLow, DataLow, BothReleased}) {
        writeData(value);
        bit_delay();
    }
    LptShadow = BothReleased;
}

// The calibration and the bit delay run the same pass, a counter step with a clock read
// every thousandth pass, so that DelayLoops passes cost what the calibration measured.
void LptLink::bit_delay()
{
    const quint32 start = m_clock.nowMs();
    volatile qint32 counter = 0;
    volatile quint32 elapsed = 0;
    while (counter <= DelayLoops) {
        counter = counter + 1;
        if (counter % 1000 == 0)
            elapsed = m_clock.nowMs() - start;
    }
    Q_UNUSED(elapsed);
}

void LptLink::calibrate_delay()
{
    DelayLoops = CalibrationMs;
    volatile qint32 counter = 0;
    volatile quint32 elapsed = 0;
    const quint32 start = m_clock.nowMs();
    while (elapsed <= quint32(DelayLoops)) {
        counter = counter + 1;
        if (counter % 1000 == 0)
            elapsed = m_clock.nowMs() - start;
    }
    // Passes per thousandth of 50 ms, i.e. per 50 microseconds.
    DelayLoops = qMax<qint32>(1, (counter + 500) / 1000);
}

void LptLink::wait_ms(int n)
{
    rq517::wait_ms(m_clock, n);
}

bool LptLink::lpt_probe(quint16 base)
{
    LptDataPort = base;
    bus_stop();
    wait_ms(ProbeWaitMs);
    bus_stop();
    wait_ms(ProbeWaitMs);
    clock_low();
    // Pull the data line low and let it go again straight on the register, leaving
    // LptShadow alone.
    m_io.Out32(base, quint8(m_io.Inp32(base) | LptDataBit));
    wait_ms(ProbeWaitMs);
    m_io.Out32(base, quint8(m_io.Inp32(base) & ~LptDataBit));
    wait_ms(ProbeWaitMs);
    const bool answered = (m_io.Inp32(quint16(base + 1)) & LptDataLowStatusBit) == 0;
    bus_stop();
    return answered;
}

bool LptLink::lpt_find_port()
{
    LptShadow = BothReleased;
    for (quint16 base : LptBases) {
        LptDataPort = base;
        if (lpt_probe(base)) {
            LptDataPort = base;
            LptStatusPort = quint16(base + 1);
            return true;
        }
    }
    m_messages.message(QStringLiteral("The Board is not responding!"), MsgIcon::Warning);
    LptDataPort = LptBases[0];
    LptStatusPort = quint16(LptBases[0] + 1);
    return false;
}

} // namespace rq517
