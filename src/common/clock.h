#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <functional>

namespace rq517 {

// The millisecond clock that every wait of the links polls, and the way those waits let
// the rest of the program run. Only differences between two readings are meaningful.
class Clock {
public:
    virtual ~Clock() = default;
    virtual quint32 nowMs() = 0;
    // Process pending events, blocking at most maxMs for new ones. Never spins: the real
    // clock sleeps in the event loop, the simulated one advances its time instead.
    virtual void idle(int maxMs) = 0;
};

// Wait at least n milliseconds while processing window events.
void wait_ms(Clock& clock, int n);

// The system's monotonic clock; idle() waits in the Qt event loop (or sleeps when there
// is no application object).
class SystemClock : public Clock {
public:
    SystemClock();
    quint32 nowMs() override;
    void idle(int maxMs) override;

private:
    QElapsedTimer m_timer;
};

// A clock for tests: time moves only when somebody waits, so a 2-second time-out costs
// microseconds. Each idle() advances by its maxMs (at least 1 ms) and then runs the
// tick hooks, which is where simulated devices make progress.
class SimClock : public Clock {
public:
    quint32 nowMs() override
    {
        m_now += m_autoStep;
        return m_now;
    }
    void idle(int maxMs) override;
    void advance(quint32 ms);
    void addTickHook(std::function<void(quint32 nowMs)> hook)
    {
        m_hooks.push_back(std::move(hook));
    }
    // Busy loops poll the clock without idling; let them see time move as well.
    void setAutoAdvancePerRead(quint32 ms) { m_autoStep = ms; }

private:
    quint32 m_now = 1000;
    quint32 m_autoStep = 0;
    std::vector<std::function<void(quint32)>> m_hooks;
};

} // namespace rq517
