// SPDX-License-Identifier: GPL-3.0-or-later
#include "lpt_fixture.h"

#include "common/sim_clock.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/sim_shared_port.h"

#include <QtTest>

using namespace rq517;
using namespace rq517::test;

namespace {

enum Transfer { Read, Write, Verify };

// The link against the strict 24C02 board, all on simulated time.
struct StrictFixture {
    explicit StrictFixture(quint16 base = 0x378) : chip(clock, base) {}

    SimClock clock;
    Eeprom24C02 chip;
    ScriptedMessages messages;
    RecordingProgress progress;
    LptLink link{chip, clock};
    TransferOutcome last; // of the last run

    // Runs one transfer of the whole image the way a command does, and shows its outcome.
    void run(Transfer t, PagerState& state, const PagerImage& image)
    {
        switch (t) {
        case Read:
            last = link.lpt_read_image(state, 0, 255, progress);
            break;
        case Write:
            last = link.lpt_write_image(image, 0, 255, progress);
            break;
        case Verify:
            last = link.lpt_verify_image(image, 0, 255, progress);
            break;
        }
        link.data_high();
        link.clock_high();
        link.releasePort();
        showOutcome(messages, last);
    }
    void waitOutWriteCycle() { clock.advanceNs(20'000'000); }
};

// Writes each value to the data register and lets the line settle before the next.
void applyWrites(StrictFixture& f, const QList<int>& writes)
{
    for (int value : writes) {
        f.chip.Out32(0x378, quint8(value));
        f.clock.advanceNs(10'000); // longer than any rise
        f.chip.Inp32(0x379);
    }
}

} // namespace

class TestEeprom24C02 : public QObject {
    Q_OBJECT
private slots:
    void wholeImage_data();
    void wholeImage();
    void answersOnlyA0A1_data();
    void answersOnlyA0A1();
    void noAcknowledgeWhileBusy_data();
    void noAcknowledgeWhileBusy();
    void worstOrder_data();
    void worstOrder();
    void kindOrder_data();
    void kindOrder();
    void slowlyRisingLine();
    void cablePulled_data();
    void cablePulled();
    void cableBackAfterReset();
    void boardOnAddInCard();
    void twoProgramsOnOnePort();
    void claimGrantedWhenHolderLetsGo();
    void pagerTakenOutAtTheEnd_data();
    void pagerTakenOutAtTheEnd();
    void registerLeftByAnotherProgram_data();
    void registerLeftByAnotherProgram();
    void partLeftHoldingTheLine_data();
    void partLeftHoldingTheLine();
};

void TestEeprom24C02::wholeImage_data()
{
    QTest::addColumn<int>("writeCycleUs");
    QTest::newRow("5 ms part") << 5000;
    QTest::newRow("10 ms part") << 10000;
}

void TestEeprom24C02::wholeImage()
{
    QFETCH(int, writeCycleUs);
    StrictFixture f;
    f.chip.setWriteCycleUs(writeCycleUs);
    f.chip.setContents(patternImage(1));
    const PagerImage image = patternImage(2);
    PagerState state;

    f.run(Write, state, image);
    QVERIFY(f.last.ok);
    QVERIFY(f.messages.shown().empty());
    QCOMPARE(f.chip.pagesWritten(), 32);
    QCOMPARE(f.chip.contents(), image);
    // The polling really waited the write cycles out.
    QVERIFY(f.chip.busyRefusals() >= 31 * (writeCycleUs / 1600));

    // The write ends only once the part answers again after its last page.
    QVERIFY(!f.chip.writeCycleRunning());
    f.run(Verify, state, image);
    QCOMPARE(f.messages.texts(), QStringList{"Verify Success!"});
    QVERIFY(f.last.ok);

    f.messages.clear();
    state.image = patternImage(3);
    f.run(Read, state, image);
    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(state.image, image);
    QVERIFY2(f.chip.breaches().isEmpty(), qPrintable(f.chip.breaches().join("; ")));
}

void TestEeprom24C02::answersOnlyA0A1_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<bool>("acked");
    QTest::newRow("0xA0") << 0xA0 << true;
    QTest::newRow("0xA1") << 0xA1 << true;
    QTest::newRow("0xA2: another chip select") << 0xA2 << false;
    QTest::newRow("0xA3") << 0xA3 << false;
    QTest::newRow("0xAE: block bits of a larger part") << 0xAE << false;
    QTest::newRow("0xB0") << 0xB0 << false;
    QTest::newRow("0x20") << 0x20 << false;
}

void TestEeprom24C02::answersOnlyA0A1()
{
    QFETCH(int, control);
    QFETCH(bool, acked);
    StrictFixture f;
    f.chip.claim(0x378);
    f.link.bus_start();
    QCOMPARE(f.link.send_byte(quint8(control)), acked);
    // Not addressed, it ignores the rest of the transaction.
    if (!acked)
        QVERIFY(!f.link.send_byte(0x10));
    f.link.bus_stop();
}

void TestEeprom24C02::noAcknowledgeWhileBusy_data()
{
    QTest::addColumn<int>("writeCycleUs");
    QTest::newRow("5 ms") << 5000;
    QTest::newRow("10 ms") << 10000;
}

void TestEeprom24C02::noAcknowledgeWhileBusy()
{
    QFETCH(int, writeCycleUs);
    StrictFixture f;
    f.chip.setWriteCycleUs(writeCycleUs);
    f.link.bus_start();
    QVERIFY(f.link.send_byte(0xA0));
    QVERIFY(f.link.send_byte(0x10));
    QVERIFY(f.link.send_byte(0x5A));
    f.link.bus_stop();
    const qint64 stoppedAt = f.clock.peekNs();
    QCOMPARE(int(f.chip.contents()[0x10]), 0x5A);

    // Neither a read nor a write control byte is answered until the cycle is over.
    f.link.bus_start();
    QVERIFY(!f.link.send_byte(0xA1));
    QVERIFY(f.chip.writeCycleRunning());
    // An attempt whose control byte ends 0.7 ms before the cycle does, then one after it.
    const qint64 cycleEnd = stoppedAt + qint64(writeCycleUs) * 1000;
    QVERIFY(f.clock.peekNs() < cycleEnd - 2'000'000);
    f.clock.advanceNs(cycleEnd - 2'000'000 - f.clock.peekNs());
    f.link.bus_start();
    QVERIFY(!f.link.send_byte(0xA0));
    QVERIFY(f.clock.peekNs() < cycleEnd);
    f.clock.advanceNs(2'000'000);
    f.link.bus_start();
    QVERIFY(f.link.send_byte(0xA0));
    f.link.bus_stop();
    QCOMPARE(f.chip.busyRefusals(), 2);
}

void TestEeprom24C02::worstOrder_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("stops");
    // From idle (both released): pulling both at once lets the data fall under a high clock.
    QTest::newRow("both pulled at once") << QList<int>{0xFF} << 1 << 0;
    QTest::newRow("clock first, then data") << QList<int>{0xFD, 0xFF} << 0 << 0;
    // Both low, then both released at once: the clock rises first and the data after it.
    QTest::newRow("both released at once") << QList<int>{0xFD, 0xFF, 0xFC} << 0 << 1;
    QTest::newRow("data first, then clock") << QList<int>{0xFD, 0xFF, 0xFD, 0xFC} << 0 << 0;
    // Clock released while data is pulled: a start.
    QTest::newRow("clock up, data down at once") << QList<int>{0xFD, 0xFE} << 1 << 0;
}

void TestEeprom24C02::worstOrder()
{
    QFETCH(QList<int>, writes);
    QFETCH(int, starts);
    QFETCH(int, stops);
    StrictFixture f;
    applyWrites(f, writes);
    QCOMPARE(f.chip.startConditions(), starts);
    QCOMPARE(f.chip.stopConditions(), stops);
}

void TestEeprom24C02::kindOrder_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("stops");
    // The same writes as the worst order's: moving both lines at once is never a condition.
    QTest::newRow("both pulled at once") << QList<int>{0xFF} << 0 << 0;
    QTest::newRow("both released at once") << QList<int>{0xFD, 0xFF, 0xFC} << 0 << 0;
    QTest::newRow("clock up, data down at once") << QList<int>{0xFD, 0xFE} << 0 << 0;
    // The data line alone under a high clock still is one.
    QTest::newRow("data down, then up, clock high") << QList<int>{0xFE, 0xFC} << 1 << 1;
}

void TestEeprom24C02::kindOrder()
{
    QFETCH(QList<int>, writes);
    QFETCH(int, starts);
    QFETCH(int, stops);
    StrictFixture f;
    f.chip.setEdgeOrder(Eeprom24C02::EdgeOrder::DataWhileClockLow);
    // A line that rises at once, so that the order alone decides: a released line still
    // rising under the clock would make its stop after all.
    f.chip.setRiseTimeNs(0);
    applyWrites(f, writes);
    QCOMPARE(f.chip.startConditions(), starts);
    QCOMPARE(f.chip.stopConditions(), stops);
}

void TestEeprom24C02::slowlyRisingLine()
{
    StrictFixture f;
    // A long cable: 20 us for the released data line to rise, under one bit delay.
    f.chip.setRiseTimeNs(20'000);
    PagerImage memory;
    for (int i = 0; i < PagerImage::Size; ++i)
        memory[i] = quint8(i % 2 ? 0xFF : 0x7F); // every byte after an ACK starts with a 1 or 0
    f.chip.setContents(memory);
    PagerState state;
    f.run(Read, state, memory);
    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(state.image, memory);
    QVERIFY2(f.chip.breaches().isEmpty(), qPrintable(f.chip.breaches().join("; ")));

    // The same read step without waiting for the line: the memory sees its own 1 bit rise
    // under a high clock, a stop in the middle of the byte.
    f.chip.claim(0x378);
    f.link.bus_start();
    f.link.send_byte(0xA0);
    f.link.send_byte(0x00);
    f.link.bus_start();
    f.link.send_byte(0xA1);
    f.link.receive_byte(0); // leaves the data line pulled low by our acknowledge
    f.link.data_high();
    f.link.clock_high();
    f.clock.advanceNs(100'000);
    f.chip.Inp32(0x379);
    QCOMPARE(f.chip.breaches().size(), 1);
}

void TestEeprom24C02::cablePulled_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<int>("perMille"); // of the transfer's register writes made before it
    QTest::addColumn<bool>("zeros");   // the image is all zeros, as a lost board reads
    QTest::addColumn<QString>("message");
    // A lost board is a read failure, never taken for a pager that differs, whether the
    // zeros it reads after the pull differ from the image or not.
    for (int at : {0, 100, 500, 990, 999}) {
        QTest::addRow("read, %d/1000", at) << int(Read) << at << false << "Read error!";
        // At the very start the cable goes during the board search.
        QTest::addRow("write, %d/1000", at)
            << int(Write) << at << false
            << (at == 0 ? "The Board is not responding!" : "Write error!");
        QTest::addRow("verify, %d/1000", at) << int(Verify) << at << false << "Read error!";
        QTest::addRow("verify of zeros, %d/1000", at) << int(Verify) << at << true << "Read error!";
        QTest::addRow("read of zeros, %d/1000", at) << int(Read) << at << true << "Read error!";
    }
}

void TestEeprom24C02::cablePulled()
{
    QFETCH(int, transfer);
    QFETCH(int, perMille);
    QFETCH(bool, zeros);
    QFETCH(QString, message);
    const PagerImage image = zeros ? PagerImage() : patternImage(4);

    // How many register writes the transfer makes when nothing goes wrong.
    int writes = 0;
    {
        StrictFixture clean;
        clean.chip.setContents(image);
        PagerState state;
        clean.run(Transfer(transfer), state, image);
        QVERIFY(clean.last.ok);
        writes = clean.chip.registerWrites();
    }

    StrictFixture f;
    f.chip.setContents(image);
    f.chip.pullCableAfterWrites(qMax(1, writes * perMille / 1000));
    PagerState state;
    const PagerImage before = patternImage(5);
    state.image = before;
    f.run(Transfer(transfer), state, image);

    QVERIFY(!f.chip.cableConnected());
    QVERIFY(!f.last.ok);
    QCOMPARE(f.messages.texts().size(), 1);
    QVERIFY2(message.split('|').contains(f.messages.texts()[0]), qPrintable(f.messages.texts()[0]));
    QCOMPARE(state.image, before);
}

void TestEeprom24C02::cableBackAfterReset()
{
    StrictFixture f;
    f.chip.pullCableAfterWrites(0);
    PagerState state;
    f.run(Write, state, patternImage(6));
    QCOMPARE(f.messages.texts(), QStringList{"The Board is not responding!"});
    // Nothing attached reads as the data line held low.
    QVERIFY(f.chip.Inp32(0x379) & LptDataLowStatusBit);

    f.chip.reset();
    f.messages.clear();
    f.run(Write, state, patternImage(6));
    QVERIFY(f.messages.shown().empty());
    QCOMPARE(f.chip.contents(), patternImage(6));
}

void TestEeprom24C02::boardOnAddInCard()
{
    StrictFixture f(0xD010);
    QVERIFY(f.link.lpt_find_port().ok);
    QCOMPARE(int(f.link.LptDataPort), 0xD010);
    QCOMPARE(int(f.link.LptStatusPort), 0xD011);
    // The classic bases were tried first; none of them being there is no news.
    QVERIFY(f.messages.shown().empty());
    PagerState state;
    f.run(Write, state, patternImage(7));
    QVERIFY(f.last.ok);
    QCOMPARE(f.chip.contents(), patternImage(7));
}

void TestEeprom24C02::twoProgramsOnOnePort()
{
    // One time for the machine; each program waits on it on its own.
    SimClock clock;
    Eeprom24C02 chip(clock);
    chip.setContents(patternImage(8));
    SimSharedPort port(chip, "/dev/parport0");
    SimPortHandle handleA(port, clock), handleB(port, clock);
    ScriptedMessages messagesA, messagesB;
    RecordingProgress progress;
    LptLink first(handleA, clock);
    LptLink second(handleB, clock);

    // The board search lets each port go after its probe.
    QVERIFY(first.lpt_find_port().ok);
    QVERIFY(!handleA.holds());

    // The first program is in the middle of a command: it holds the port.
    PagerState stateA;
    showOutcome(messagesA, first.lpt_read_image(stateA, 0, 255, progress));
    QCOMPARE(messagesA.texts(), QStringList{"Read success!"});
    QVERIFY(handleA.holds());

    const QString inUse = "/dev/parport0 is in use by another program (a print job or another "
                          "RQ517): close it and try again.";
    PagerState stateB;
    stateB.image = patternImage(9);
    quint32 start = clock.nowMs();
    const TransferOutcome refused = second.lpt_read_image(stateB, 0, 255, progress);
    quint32 waited = clock.nowMs() - start;
    showOutcome(messagesB, refused);
    QCOMPARE(messagesB.texts(), (QStringList{"Read error!", inUse}));
    QCOMPARE(messagesB.shown()[1].icon, MsgIcon::Warning);
    QVERIFY(!refused.ok);
    QCOMPARE(stateB.image, patternImage(9));
    QVERIFY2(waited >= 2000 && waited <= 2020, qPrintable(QString::number(waited)));

    // The search for the board says the same after its own warning.
    messagesB.clear();
    start = clock.nowMs();
    const TransferOutcome search = second.lpt_find_port();
    showOutcome(messagesB, search);
    QVERIFY(!search.ok);
    QCOMPARE(messagesB.texts(), (QStringList{"The Board is not responding!", inUse}));
    QVERIFY(clock.nowMs() - start <= 2020 + 200);

    // Once the first command is over, the second program gets the port.
    first.data_high();
    first.clock_high();
    first.releasePort();
    messagesB.clear();
    showOutcome(messagesB, second.lpt_read_image(stateB, 0, 255, progress));
    QCOMPARE(messagesB.texts(), QStringList{"Read success!"});
    QCOMPARE(stateB.image, patternImage(8));
    QVERIFY(handleB.holds());
    QVERIFY(!handleA.holds());
}

void TestEeprom24C02::claimGrantedWhenHolderLetsGo()
{
    SimClock clock;
    Eeprom24C02 chip(clock);
    SimSharedPort port(chip);
    SimPortHandle holder(port, clock), waiter(port, clock);
    QVERIFY(holder.claim(0x378).ok());
    // The holder lets go half a second into the wait.
    const quint32 start = clock.nowMs();
    clock.addTickHook([&](quint32 now) {
        if (now - start >= 500)
            holder.release();
    });
    QVERIFY(waiter.claim(0x378).ok());
    QVERIFY(waiter.holds());
    QVERIFY(clock.nowMs() - start < 600);
    // Registers reach the port only through the holder.
    waiter.Out32(0x378, 0xFD);
    holder.Out32(0x378, 0xFC);
    QCOMPARE(int(chip.Inp32(0x378)), 0xFD);
    QCOMPARE(int(holder.Inp32(0x378)), 0xFF);
}

void TestEeprom24C02::pagerTakenOutAtTheEnd_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<int>("dataBytes"); // that go over the bus before the pager is out
    QTest::addColumn<QString>("message");
    // The missing part leaves the line to the pull-up, so what follows reads as 0xFF and
    // looks idle: only an acknowledge after the last byte shows the pager is still there.
    QTest::newRow("read, out between the last two blocks") << int(Read) << 248 << "Read error!";
    QTest::newRow("read, out in the last block") << int(Read) << 251 << "Read error!";
    QTest::newRow("read, out before the last byte") << int(Read) << 255 << "Read error!";
    QTest::newRow("verify, out before the last bytes") << int(Verify) << 251 << "Read error!";
    QTest::newRow("verify, out before the last byte") << int(Verify) << 255 << "Read error!";
    QTest::newRow("write, out in the last page") << int(Write) << 252 << "Write error!";
    // The stop that would commit the last page goes to nobody.
    QTest::newRow("write, out after the last byte") << int(Write) << 256 << "Write error!";
}

void TestEeprom24C02::pagerTakenOutAtTheEnd()
{
    QFETCH(int, transfer);
    QFETCH(int, dataBytes);
    QFETCH(QString, message);
    // The pager's last bytes are what a missing pager reads as.
    PagerImage image = patternImage(10);
    for (int a = 248; a < PagerImage::Size; ++a)
        image[a] = 0xFF;
    const PagerImage old = patternImage(11);
    StrictFixture f;
    f.chip.setContents(transfer == Write ? old : image);
    f.chip.removePagerAfterDataBytes(dataBytes);
    PagerState state;
    state.image = old;
    f.run(Transfer(transfer), state, image);

    QVERIFY(!f.chip.pagerPresent());
    QVERIFY(!f.last.ok);
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(state.image, old);
    if (transfer == Write) // the last page never reached the memory
        QCOMPARE(f.chip.contents()[255], old[255]);
}

void TestEeprom24C02::registerLeftByAnotherProgram_data()
{
    QTest::addColumn<int>("transfer");
    QTest::addColumn<int>("left");
    for (int left : {0xFE, 0xFF, 0xFD}) {
        QTest::addRow("read after 0x%X", left) << int(Read) << left;
        QTest::addRow("verify after 0x%X", left) << int(Verify) << left;
        QTest::addRow("write after 0x%X", left) << int(Write) << left;
    }
}

void TestEeprom24C02::registerLeftByAnotherProgram()
{
    QFETCH(int, transfer);
    QFETCH(int, left);
    const PagerImage image = patternImage(12);
    SimClock clock;
    Eeprom24C02 chip(clock);
    chip.setContents(transfer == Write ? patternImage(13) : image);
    SimSharedPort port(chip);
    SimPortHandle ours(port, clock), theirs(port, clock);
    LptLink link(ours, clock);
    RecordingProgress progress;
    // Our last command ended with the bus idle and the port let go.
    PagerState state;
    QVERIFY(link.lpt_read_image(state, 0, 255, progress).ok);
    link.data_high();
    link.clock_high();
    link.releasePort();

    // Another program drives the register and leaves it as it was.
    QVERIFY(theirs.claim(0x378).ok());
    theirs.Out32(0x378, quint8(left));
    theirs.release();
    clock.advanceNs(20'000'000);

    TransferOutcome outcome;
    switch (Transfer(transfer)) {
    case Read:
        outcome = link.lpt_read_image(state, 0, 255, progress);
        break;
    case Verify:
        outcome = link.lpt_verify_image(image, 0, 255, progress);
        break;
    case Write:
        outcome = link.lpt_write_image(image, 0, 255, progress);
        break;
    }
    QVERIFY2(outcome.ok, qPrintable(outcome.texts().join(' ')));
    QCOMPARE(chip.contents(), image);
    if (transfer == Read)
        QCOMPARE(state.image, image);
}

void TestEeprom24C02::partLeftHoldingTheLine_data()
{
    QTest::addColumn<bool>("writing"); // cut in a page write, else in a read
    QTest::addColumn<int>("bytes");    // whole bytes after the addressing
    QTest::addColumn<int>("bits");     // clocks of the next byte before the program ends
    QTest::newRow("read, at the first bit") << false << 0 << 0;
    QTest::newRow("read, one bit in") << false << 0 << 1;
    QTest::newRow("read, mid byte") << false << 3 << 4;
    QTest::newRow("read, last bit") << false << 5 << 7;
    // A page cut at the part's acknowledge: freeing the bus must not commit it.
    QTest::newRow("write, at the acknowledge of a data byte") << true << 3 << 8;
}

// A command killed in the middle of a transfer (Ctrl+C) leaves the part halfway through a
// byte, holding the data line low; the next program's commands must get it back.
void TestEeprom24C02::partLeftHoldingTheLine()
{
    QFETCH(bool, writing);
    QFETCH(int, bytes);
    QFETCH(int, bits);
    const PagerImage memory; // all zeros: a part sending holds the line low for every bit
    SimClock clock;
    Eeprom24C02 chip(clock);
    chip.setContents(memory);
    {
        LptLink killed(chip, clock);
        killed.bus_start();
        QVERIFY(killed.send_byte(0xA0));
        QVERIFY(killed.send_byte(0x00));
        if (!writing) {
            killed.bus_start();
            QVERIFY(killed.send_byte(0xA1));
        }
        for (int n = 0; n < bytes; ++n) {
            if (writing)
                QVERIFY(killed.send_byte(0x5A));
            else
                killed.receive_byte(0);
        }
        killed.data_high();
        for (int n = 0; n < bits; ++n) {
            killed.bit_delay();
            killed.clock_high();
            killed.bit_delay();
            killed.clock_low();
        }
        killed.bit_delay();
        // The program ends here, lines as they are.
    }
    // The part really holds the line: with both of ours released it still reads low.
    chip.Out32(0x378, 0xFC);
    clock.advanceNs(100'000);
    QVERIFY(chip.Inp32(0x379) & LptDataLowStatusBit);

    LptLink next(chip, clock);
    RecordingProgress progress;
    PagerState state;
    state.image = patternImage(14);
    const TransferOutcome read = next.lpt_read_image(state, 0, 255, progress);
    QVERIFY2(read.ok, qPrintable(read.texts().join(' ')));
    QCOMPARE(state.image, memory);
    QCOMPARE(chip.contents(), memory);
    QCOMPARE(chip.pagesWritten(), 0);

    const TransferOutcome write = next.lpt_write_image(patternImage(15), 0, 255, progress);
    QVERIFY2(write.ok, qPrintable(write.texts().join(' ')));
    QCOMPARE(chip.contents(), patternImage(15));
}

QTEST_GUILESS_MAIN(TestEeprom24C02)
#include "tst_eeprom_24c02.moc"
