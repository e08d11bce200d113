// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sim_clock.h"

namespace rq517 {

void SimClock::idle(int maxMs)
{
    // A zero or negative wait still moves time 1 ms, so a polling loop never stalls.
    advance(quint32(maxMs < 1 ? 1 : maxMs));
}

void SimClock::advance(quint32 ms)
{
    m_nowNs += qint64(ms) * 1'000'000;
    const quint32 now = quint32(m_nowNs / 1'000'000);
    // Each hook sees the time after the step.
    for (auto& hook : m_hooks)
        hook(now);
}

} // namespace rq517
