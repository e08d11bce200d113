// SPDX-License-Identifier: GPL-3.0-or-later
// Apart from clock.h, so that no program's code so much as sees the simulated clock: the
// simulators' library (rq517_sim) builds it, the shipped programs do not link that.
#pragma once

#include "common/clock.h"

#include <functional>
#include <vector>

namespace rq517 {

// A clock for tests: time moves only when somebody waits or reads it, so a 2-second
// time-out costs microseconds. Each idle() advances by its maxMs (at least 1 ms) and then
// runs the tick hooks, which is where simulated devices make progress. Every nanosecond
// reading moves time on by the step (1 us unless set), so a busy wait on it ends after a
// known number of readings.
class SimClock : public Clock {
public:
    quint32 nowMs() override
    {
        m_nowNs += qint64(m_autoStepMs) * 1'000'000;
        return quint32(m_nowNs / 1'000'000);
    }
    qint64 nowNs() override
    {
        m_nowNs += m_stepNs;
        return m_nowNs;
    }
    void idle(int maxMs) override;
    // Moves time on and runs the tick hooks.
    void advance(quint32 ms);
    // Moves time on without running the hooks: a part of a board that keeps time itself.
    void advanceNs(qint64 ns) { m_nowNs += ns; }
    qint64 peekNs() const { return m_nowNs; }
    void setStepNs(qint64 ns) { m_stepNs = ns; }
    void addTickHook(std::function<void(quint32 nowMs)> hook)
    {
        m_hooks.push_back(std::move(hook));
    }
    // Busy loops poll the millisecond clock without idling; let them see time move as well.
    void setAutoAdvancePerRead(quint32 ms) { m_autoStepMs = ms; }

private:
    qint64 m_nowNs = 1'000'000'000;
    qint64 m_stepNs = 1000;
    quint32 m_autoStepMs = 0;
    std::vector<std::function<void(quint32)>> m_hooks;
};

// Another's clock, for a part that must own its clock (a lane) but keep the time of a
// simulated device it talks to: the device's timed work then runs on the waits of its link.
class ClockView : public Clock {
public:
    explicit ClockView(Clock& clock) : m_clock(clock) {}
    quint32 nowMs() override { return m_clock.nowMs(); }
    qint64 nowNs() override { return m_clock.nowNs(); }
    void idle(int maxMs) override { m_clock.idle(maxMs); }

private:
    Clock& m_clock;
};

} // namespace rq517
