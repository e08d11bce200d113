// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/lpt_link.h"

namespace rq517 {

namespace {
constexpr quint8 BothReleased = 0xFC;
constexpr quint8 DataLow = 0xFE;
constexpr quint8 BothLow = 0xFF;
constexpr int ProbeWaitMs = 50;
} // namespace

LptLink::LptLink(PortIO& io, Clock& clock) : m_io(io), m_clock(clock) {}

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

// Time, not a pass count: a pass count calibrated once comes out short whenever the
// machine is busier than it was during the calibration.
void LptLink::bit_delay()
{
    const qint64 start = m_clock.nowNs();
    while (m_clock.nowNs() - start < BitDelayNs) {
    }
}

void LptLink::failWithCause(TransferOutcome& outcome, const QString& message, MsgIcon icon,
                            const PortAccess& cause)
{
    outcome.ok = false;
    outcome.say(message, icon);
    if (!cause.ok())
        outcome.say(portFaultText(cause), MsgIcon::Warning);
}

void LptLink::wait_ms(int n)
{
    rq517::wait_ms(m_clock, n);
}

bool LptLink::claimPort(quint16 base)
{
    m_lastAccess = m_io.claim(base);
    if (!m_lastAccess.ok())
        return false;
    writeData(LptShadow);
    bit_delay();
    return true;
}

bool LptLink::lpt_probe(quint16 base)
{
    LptDataPort = base;
    if (!claimPort(base))
        return false;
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
    // A register the system refused during the probe is the cause of a missing answer.
    if (!m_io.portFault().ok())
        m_lastAccess = m_io.portFault();
    m_io.release();
    return answered && m_lastAccess.ok();
}

namespace {
// Which cause to name when several ports failed: the one the user can most likely fix.
int causeRank(PortFault fault)
{
    switch (fault) {
    case PortFault::InUse:
        return 4;
    case PortFault::PermissionDenied:
        return 3;
    case PortFault::ClaimFailed:
        return 2;
    case PortFault::NoDevice:
        return 1;
    case PortFault::None:
        break;
    }
    return 0;
}
} // namespace

TransferOutcome LptLink::lpt_find_port()
{
    LptShadow = BothReleased;
    QList<quint16> bases;
    if (m_namedPort) {
        bases = {*m_namedPort};
    } else {
        bases = QList<quint16>(std::begin(LptBases), std::end(LptBases));
        bases += m_io.otherBases();
    }
    PortAccess cause;
    bool anyClaimed = false;
    for (quint16 base : bases) {
        LptDataPort = base;
        if (lpt_probe(base)) {
            LptDataPort = base;
            LptStatusPort = quint16(base + 1);
            return TransferOutcome::success(TransferKind::Search);
        }
        anyClaimed = anyClaimed || m_lastAccess.ok();
        if (causeRank(m_lastAccess.fault) > causeRank(cause.fault))
            cause = m_lastAccess;
    }
    // A missing port among several is normal once one port could be tried.
    if (anyClaimed && cause.fault == PortFault::NoDevice)
        cause = {};
    TransferOutcome missing = TransferOutcome::failure(TransferKind::Search);
    failWithCause(missing, QStringLiteral("The Board is not responding!"), MsgIcon::Warning, cause);
    LptDataPort = m_namedPort.value_or(LptBases[0]);
    LptStatusPort = quint16(LptDataPort + 1);
    return missing;
}

void LptLink::setNamedPort(std::optional<quint16> base)
{
    m_namedPort = base;
    if (base) {
        LptDataPort = *base;
        LptStatusPort = quint16(*base + 1);
    }
}

void LptLink::releasePort()
{
    m_io.release();
}

} // namespace rq517
