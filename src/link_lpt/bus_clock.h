#pragma once

#include "common/clock.h"

#include <QtGlobal>

namespace rq517 {

// The fine clock the printer-port link times its bits on: nanoseconds, monotonic, only
// differences meaningful. Bit delays busy-wait on it, so the simulated one advances a
// little at every reading.
class BusClock {
public:
    virtual ~BusClock() = default;
    virtual qint64 nowNs() = 0;
};

// CLOCK_MONOTONIC.
class MonotonicBusClock : public BusClock {
public:
    qint64 nowNs() override;
};

// Simulated time for tests: every reading moves the clock on by the step (1 us unless
// set), so a busy wait ends after a known number of readings.
class SimBusClock : public BusClock {
public:
    qint64 nowNs() override
    {
        m_now += m_stepNs;
        return m_now;
    }
    void advanceNs(qint64 ns) { m_now += ns; }
    void setStepNs(qint64 ns) { m_stepNs = ns; }
    qint64 peekNs() const { return m_now; }
    // Moves on with the millisecond clock whenever that one is waited on, so that a
    // board sees the probe's 50 ms waits pass as it would in real time.
    void follow(SimClock& clock)
    {
        quint32 last = clock.nowMs();
        clock.addTickHook([this, last](quint32 now) mutable {
            m_now += qint64(now - last) * 1'000'000;
            last = now;
        });
    }

private:
    qint64 m_now = 1'000'000'000;
    qint64 m_stepNs = 1000;
};

} // namespace rq517
