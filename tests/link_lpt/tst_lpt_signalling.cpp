// SPDX-License-Identifier: GPL-3.0-or-later
#include "lpt_fixture.h"

#include <QtTest>

using namespace rq517;
using namespace rq517::test;

namespace {

// The line operations are stored as ints in the test data columns and mapped to the link's methods
// by runLineOp.
enum LineOp { ClockLow, ClockHigh, DataLow, DataHigh };

void runLineOp(LptLink& link, int op)
{
    switch (op) {
    case ClockLow:
        link.clock_low();
        break;
    case ClockHigh:
        link.clock_high();
        break;
    case DataLow:
        link.data_low();
        break;
    case DataHigh:
        link.data_high();
        break;
    }
}

QList<int> writtenValues(const Eeprom24C02& sim)
{
    QList<int> values;
    for (const auto& w : sim.writes())
        values << w.value;
    return values;
}

// Runs of consecutive writes to one address collapse to a single entry, so the list shows the
// order of ports touched. For example, writes to 0x378, 0x378 and 0x278 give {0x378, 0x278}.
QList<int> writtenAddresses(const Eeprom24C02& sim)
{
    QList<int> addresses;
    for (const auto& w : sim.writes())
        if (addresses.isEmpty() || addresses.last() != w.address)
            addresses << w.address;
    return addresses;
}

} // namespace

class TestLptSignalling : public QObject {
    Q_OBJECT
private slots:
    void lineOperation_data();
    void lineOperation();
    void lineSequenceFromIdle();
    void startAndStop();
    void bitDelay_data();
    void bitDelay();
    void findPort_data();
    void findPort();
    void searchKeepsHighBitsSet();
    void probeWaits();
};

void TestLptSignalling::lineOperation_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("expected");
    // In the shadow byte, bit 1 set pulls the clock low and bit 0 set pulls the data line low.
    // Each operation changes only its own bit: clock_low turns 0xFC into 0xFD and 0xFE into 0xFF.
    QTest::newRow("clock_low from idle") << int(ClockLow) << 0xFC << 0xFD;
    QTest::newRow("clock_low keeps data low") << int(ClockLow) << 0xFE << 0xFF;
    QTest::newRow("clock_low already low") << int(ClockLow) << 0xFD << 0xFD;
    QTest::newRow("clock_high keeps data low") << int(ClockHigh) << 0xFF << 0xFE;
    QTest::newRow("clock_high from clock low") << int(ClockHigh) << 0xFD << 0xFC;
    QTest::newRow("data_low from idle") << int(DataLow) << 0xFC << 0xFE;
    QTest::newRow("data_low keeps clock low") << int(DataLow) << 0xFD << 0xFF;
    QTest::newRow("data_high keeps clock low") << int(DataHigh) << 0xFF << 0xFD;
    QTest::newRow("data_high from data low") << int(DataHigh) << 0xFE << 0xFC;
}

void TestLptSignalling::lineOperation()
{
    QFETCH(int, op);
    QFETCH(int, shadow);
    QFETCH(int, expected);
    LptFixture f(0x278);
    // The data port is pointed at the board's base so the one write reaches the modelled register.
    f.link.LptDataPort = 0x278;
    f.link.LptShadow = quint8(shadow);
    runLineOp(f.link, op);
    QCOMPARE(int(f.link.LptShadow), expected);
    // One whole-byte write to the data register, nothing read.
    QCOMPARE(f.sim.writes().size(), size_t(1));
    QCOMPARE(int(f.sim.writes()[0].address), 0x278);
    QCOMPARE(int(f.sim.dataRegister()), expected);
}

void TestLptSignalling::lineSequenceFromIdle()
{
    LptFixture f;
    QCOMPARE(int(f.link.LptShadow), 0xFC);
    f.link.clock_low();
    f.link.data_low();
    f.link.clock_high();
    f.link.data_high();
    // Clock pulled (0xFD), data pulled too (0xFF), clock released (0xFE), data released (0xFC).
    QCOMPARE(writtenValues(f.sim), (QList<int>{0xFD, 0xFF, 0xFE, 0xFC}));
    // Data falling while the clock is low and rising while it is high again: the last
    // write is a stop condition as far as the memory is concerned, but there was no start.
    QCOMPARE(describe(f.sim.events()), QString("P"));
}

void TestLptSignalling::startAndStop()
{
    LptFixture f;
    f.link.LptShadow = 0xFD; // where a byte leaves the bus: clock low, data released
    // The model's register is brought in line with the shadow, then its write log is cleared so
    // only bus_start's writes are counted.
    f.sim.Out32(0x378, 0xFD);
    f.sim.clearWrites();

    f.link.bus_start();
    // Releasing data with the clock low (0xFC) puts both lines high; pulling data under the high
    // clock (0xFE) is the start; pulling the clock (0xFF) then leaves the bus ready for the first
    // bit.
    QCOMPARE(writtenValues(f.sim), (QList<int>{0xFC, 0xFE, 0xFF}));
    QCOMPARE(int(f.link.LptShadow), 0xFF);
    QCOMPARE(int(f.sim.dataRegister()), 0xFF);
    QCOMPARE(describe(f.sim.events()), QString("S"));

    f.sim.clearWrites();
    f.link.bus_stop();
    // Both lines are low (0xFF), the clock is released (0xFE), then data is released under the
    // high clock (0xFC), which is the stop.
    QCOMPARE(writtenValues(f.sim), (QList<int>{0xFF, 0xFE, 0xFC}));
    QCOMPARE(int(f.link.LptShadow), 0xFC);
    QCOMPARE(int(f.sim.dataRegister()), 0xFC);
    // Clearing the writes left the event log intact, so the earlier start still precedes the stop.
    QCOMPARE(describe(f.sim.events()), QString("S P"));
    QVERIFY(!f.sim.dataLineLow());
    QVERIFY(!f.sim.clockLineLow());
}

void TestLptSignalling::bitDelay_data()
{
    // However coarsely or finely the clock is read, every delay lasts at least 50 us and
    // not a clock step more.
    QTest::addColumn<int>("stepNs");
    QTest::newRow("1 us clock") << 1000;
    QTest::newRow("fine clock") << 37;
    QTest::newRow("clock steps just under the delay") << 49999;
    QTest::newRow("clock steps over the delay") << 70000;
}

void TestLptSignalling::bitDelay()
{
    QFETCH(int, stepNs);
    LptFixture f;
    // Each row sets the simulated clock's step, so the delay loop is tried against steps from far
    // below the 50 us delay to above it.
    f.clock.setStepNs(stepNs);
    const quint32 msBefore = f.clock.nowMs();
    for (int n = 0; n < 3; ++n) {
        const qint64 before = f.clock.peekNs();
        f.link.bit_delay();
        const qint64 elapsed = f.clock.peekNs() - before;
        QVERIFY2(elapsed >= 50'000, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 50'000 + 2 * qint64(stepNs), qPrintable(QString::number(elapsed)));
    }
    // Three delays stay under a millisecond; even with 70 us steps they total under 3 × 190 us =
    // 570 us. The millisecond count therefore does not move.
    QCOMPARE(f.clock.nowMs(), msBefore);
    // The delay only waits and never touches a port.
    QVERIFY(f.sim.writes().empty());
}

void TestLptSignalling::findPort_data()
{
    QTest::addColumn<int>("boardBase");
    QTest::addColumn<bool>("memoryPresent");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("dataPort");
    QTest::addColumn<QList<int>>("probed");
    // The bases are probed in this order: 0x378, 0x278, 0x3BC.
    const QList<int> all{0x378, 0x278, 0x3BC};
    QTest::newRow("board on 0x378") << 0x378 << true << true << 0x378 << QList<int>{0x378};
    QTest::newRow("board on 0x278") << 0x278 << true << true << 0x278 << QList<int>{0x378, 0x278};
    QTest::newRow("board on 0x3BC") << 0x3BC << true << true << 0x3BC << all;
    // The probe sees the board's lines; an empty board still answers.
    QTest::newRow("empty board on 0x278")
        << 0x278 << false << true << 0x278 << QList<int>{0x378, 0x278};
    // Base 0 places no board. After probing all three bases the search leaves the ports at 0x378
    // and 0x379.
    QTest::newRow("no board") << 0 << true << false << 0x378 << all;
}

void TestLptSignalling::findPort()
{
    QFETCH(int, boardBase);
    QFETCH(bool, memoryPresent);
    QFETCH(bool, found);
    QFETCH(int, dataPort);
    QFETCH(QList<int>, probed);
    LptFixture f{quint16(boardBase)};
    f.sim.setPagerPresent(memoryPresent);
    // Stale ports and shadow are set so the checks show the search overwrites them.
    f.link.LptDataPort = 0x3BC; // left from an earlier search
    f.link.LptStatusPort = 0x3BD;
    f.link.LptShadow = 0xFF;

    const TransferOutcome search = f.shown(f.link.lpt_find_port());
    QCOMPARE(search.ok, found);
    QCOMPARE(int(search.kind), int(TransferKind::Search));
    QCOMPARE(int(f.link.LptDataPort), dataPort);
    QCOMPARE(int(f.link.LptStatusPort), dataPort + 1);
    QCOMPARE(writtenAddresses(f.sim), probed);
    // The shadow ends idle (0xFC), whether or not a board was found.
    QCOMPARE(int(f.link.LptShadow), 0xFC);
    if (found) {
        QVERIFY(f.messages.shown().empty());
        QCOMPARE(int(f.sim.dataRegister()), 0xFC);
    } else {
        QCOMPARE(f.messages.texts(), QStringList{"The Board is not responding!"});
        QCOMPARE(f.messages.shown()[0].icon, MsgIcon::Warning);
        QCOMPARE(f.messages.shown()[0].buttons, MsgButtons::Ok);
    }
    // Probing moves the lines without ever forming a start condition on the memory.
    QCOMPARE(countEvents(f.sim.events(), Eeprom24C02::BusEvent::Start), 0);

    // Every search warns again when it finds nothing.
    f.messages.clear();
    QCOMPARE(f.shown(f.link.lpt_find_port()).ok, found);
    QCOMPARE(f.messages.shown().size(), size_t(found ? 0 : 1));
}

void TestLptSignalling::searchKeepsHighBitsSet()
{
    // Across a found board, one on the last base and none at all, every written value keeps bits 2
    // to 7 set; only the clock and data bits change.
    for (quint16 base : {quint16(0x378), quint16(0x3BC), quint16(0)}) {
        LptFixture f(base);
        f.link.lpt_find_port();
        QVERIFY(!f.sim.writes().empty());
        for (const auto& w : f.sim.writes())
            QVERIFY2((w.value & 0xFC) == 0xFC,
                     qPrintable(QString("0x%1 to 0x%2").arg(w.value, 0, 16).arg(w.address, 0, 16)));
    }
}

void TestLptSignalling::probeWaits()
{
    LptFixture found(0x378);
    quint32 start = found.clock.nowMs();
    QVERIFY(found.link.lpt_find_port().ok);
    // Finding the board on the first base takes at least 200 ms of simulated time.
    QVERIFY(found.clock.nowMs() - start >= 200);

    LptFixture none(0);
    start = none.clock.nowMs();
    QVERIFY(!none.link.lpt_find_port().ok);
    // With nothing on any of the three bases, the search takes at least 600 ms, three times the
    // single-probe bound.
    QVERIFY(none.clock.nowMs() - start >= 600);
}

QTEST_GUILESS_MAIN(TestLptSignalling)
#include "tst_lpt_signalling.moc"
