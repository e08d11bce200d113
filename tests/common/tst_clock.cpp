// SPDX-License-Identifier: GPL-3.0-or-later
// One time for the waits (milliseconds) and the printer-port bits (nanoseconds).
#include "common/sim_clock.h"

#include <QtTest>

using namespace rq517;

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void simulatedWaitsAndBitsShareOneTime();
    void systemClockReadsOneTime();
};

// A wait moves the bits' time on, and a busy wait on the bits moves the waits' time on.
void TestClock::simulatedWaitsAndBitsShareOneTime()
{
    SimClock clock;
    std::vector<quint32> ticks;
    clock.addTickHook([&](quint32 now) { ticks.push_back(now); });
    const quint32 ms0 = clock.nowMs();
    const qint64 ns0 = clock.peekNs();

    wait_ms(clock, 5);
    QCOMPARE(clock.peekNs() - ns0, qint64(5'000'000));
    QCOMPARE(ticks, std::vector<quint32>{ms0 + 5});

    clock.setStepNs(250'000);
    for (int i = 0; i < 8; ++i)
        clock.nowNs();
    QCOMPARE(clock.nowMs() - ms0, quint32(7));
    // Time read on the bits' clock runs no tick hook: only waits do.
    QCOMPARE(ticks.size(), size_t(1));
}

void TestClock::systemClockReadsOneTime()
{
    SystemClock clock;
    for (int i = 0; i < 1000; ++i) {
        const qint64 ns = clock.nowNs();
        const quint32 ms = clock.nowMs();
        QVERIFY(qint64(ms) >= ns / 1'000'000);
        QVERIFY(clock.nowNs() >= ns);
    }
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
