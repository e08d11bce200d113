// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace rq517 {

// The monotonic clock every wait of the links polls, and the way those waits let the rest
// of the program run. Milliseconds for the waits of the transfers and probes, nanoseconds
// for the printer-port bits, both from the same time; only differences between two
// readings are meaningful.
class Clock {
public:
    virtual ~Clock() = default;
    virtual quint32 nowMs() = 0;
    virtual qint64 nowNs() = 0;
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
    qint64 nowNs() override;
    void idle(int maxMs) override;

private:
    QElapsedTimer m_timer;
};

} // namespace rq517
