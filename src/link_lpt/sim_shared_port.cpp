// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/sim_shared_port.h"

namespace rq517 {

namespace {
constexpr int PollMs = 10;
} // namespace

quint8 SimPortHandle::Inp32(quint16 address)
{
    // A handle that does not hold the port reads 0xFF, and its writes are dropped.
    return holds() ? m_shared.port().Inp32(address) : quint8(0xFF);
}

void SimPortHandle::Out32(quint16 address, quint8 value)
{
    if (holds())
        m_shared.port().Out32(address, value);
}

PortAccess SimPortHandle::claim(quint16 base)
{
    // A base the shared port does not serve is another port, and nobody holds that.
    const PortAccess access = m_shared.port().claim(base);
    if (!access.ok()) {
        release();
        return access;
    }
    // Claiming again while holding does not wait and does not add to m_claims.
    if (holds())
        return access;
    const quint32 start = m_clock.nowMs();
    while (m_shared.m_holder) {
        // Time is measured on the handle's clock, which sleeps PollMs between checks.
        if (m_clock.nowMs() - start >= quint32(PortClaimTimeoutMs)) {
            PortAccess busy;
            busy.fault = PortFault::InUse;
            busy.device = m_shared.device();
            return busy;
        }
        m_clock.idle(PollMs);
    }
    m_shared.m_holder = this;
    ++m_claims;
    return access;
}

void SimPortHandle::release()
{
    // Only the holder releases the underlying port and clears the hold.
    if (!holds())
        return;
    m_shared.port().release();
    m_shared.m_holder = nullptr;
}

} // namespace rq517
