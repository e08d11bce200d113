// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/clock.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace rq517 {

void wait_ms(Clock& clock, int n)
{
    const quint32 start = clock.nowMs();
    for (;;) {
        const quint32 elapsed = clock.nowMs() - start;
        if (elapsed >= quint32(n))
            return;
        clock.idle(int(quint32(n) - elapsed));
    }
}

SystemClock::SystemClock()
{
    m_timer.start();
}

quint32 SystemClock::nowMs()
{
    return quint32(m_timer.elapsed());
}

qint64 SystemClock::nowNs()
{
    return m_timer.nsecsElapsed();
}

void SystemClock::idle(int maxMs)
{
    if (maxMs < 1)
        maxMs = 1;
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(maxMs));
        return;
    }
    // A single-shot timer bounds the wait; any other event (serial data, a paint, a
    // click on the progress window) wakes the loop earlier.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(maxMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace rq517
