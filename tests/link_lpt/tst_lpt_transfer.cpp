// SPDX-License-Identifier: GPL-3.0-or-later
#include "lpt_fixture.h"

#include <QtTest>

using namespace rq517;
using namespace rq517::test;

namespace {

using Kind = Eeprom24C02::BusEvent::Kind;

// Formats a byte as two upper-case hex digits, zero-padded, the way the trace strings spell them:
// 10 gives "0A" and 255 gives "FF".
QString hex(int value)
{
    return QString("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Joins the copies with single spaces, so repeat("S A0-", 2) is "S A0- S A0-". Zero copies give an
// empty string, so a caller must not add a separator after it.
QString repeat(const QString& piece, int times)
{
    QStringList parts;
    for (int n = 0; n < times; ++n)
        parts << piece;
    return parts.join(' ');
}

// Stop, start, write control byte, word address and the eight bytes of one page.
QString pageTrace(const PagerImage& image, int page)
{
    QString s = "P S A0+ " + hex(page) + "+";
    for (int i = page; i < page + 8; ++i)
        s += " " + hex(image[i]) + "+";
    return s;
}

// Start, write control byte, word address, repeated start, read control byte.
QString readOpening(int address)
{
    // The caller appends the data bytes read after this opening.
    return "S A0+ " + hex(address) + "+ S A1+";
}

// The three stops of one probe that found the board at the first base.
const QString SearchAt378 = "P P P";
// The end of every transfer: a control byte the pager must still acknowledge, and a stop.
const QString PagerStillThere = "S A0+ P";

// Builds the progress positions a transfer reports: first, then from up to to in steps.
// expectedPositions(0, 0, 248, 8) gives 0, 0, 8, …, 248, which is thirty-three entries.
std::vector<int> expectedPositions(int first, int from, int to, int step)
{
    std::vector<int> out{first};
    for (int p = from; p <= to; p += step)
        out.push_back(p);
    return out;
}

} // namespace

// Each slot builds its own LptFixture, so no bus trace, memory contents or messages carry over
// from one test to the next.
class TestLptTransfer : public QObject {
    Q_OBJECT
private slots:
    void writeWholeImage();
    void writePolling_data();
    void writePolling();
    void writeNeverAcknowledged();
    void writeProtected();
    void writeWithoutBoard();
    void readWholeImage();
    void readPartialRange_data();
    void readPartialRange();
    void readFailsAtBlock128();
    void readAddressNotAcknowledged_data();
    void readAddressNotAcknowledged();
    void readWithoutPager_data();
    void readWithoutPager();
    void verify_data();
    void verify();
    void verifyWithoutPager();
    void writeThenVerify();
};

void TestLptTransfer::writeWholeImage()
{
    LptFixture f;
    const PagerImage image = patternImage(1);
    const TransferOutcome outcome = f.shown(f.link.lpt_write_image(image, 0, 255, f.progress));

    QVERIFY(outcome.ok);
    QVERIFY(f.messages.shown().empty());
    QStringList pages;
    for (int page = 0; page < 256; page += 8)
        pages << pageTrace(image, page);
    // The whole trace is compared: the probe's three stops, thirty-two page writes, a stop, then
    // the final control byte that shows the pager still answers. Any extra poll or retry fails the
    // test.
    QCOMPARE(describe(f.sim.events()),
             SearchAt378 + " " + pages.join(' ') + " P " + PagerStillThere);
    QCOMPARE(f.sim.pagesWritten(), 32);
    QCOMPARE(f.sim.contents(), image);

    // One maximum of 247 and thirty-three positions: 0, then 0 to 248 in eights.
    QCOMPARE(f.progress.maximums, std::vector<int>{247});
    QCOMPARE(f.progress.positions, expectedPositions(0, 0, 248, 8));
    QCOMPARE(f.progress.colors, std::vector<BarColor>{BarColor::Highlight});
    QCOMPARE(f.progress.phases, QStringList{"Writing Now......."});
    // Both lines released once the last page is stopped.
    QCOMPARE(int(f.sim.dataRegister()), 0xFC);
}

void TestLptTransfer::writePolling_data()
{
    // The rows give how many polls the memory stays busy after each page, whether the write must
    // fail, and how many pages end up written.
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("pages");
    QTest::newRow("answers at once") << 0 << false << 32;
    QTest::newRow("busy for nine polls, answers the tenth") << 9 << false << 32;
    // Ten polls are 15 ms at 50 us a bit, shorter than the polling time.
    QTest::newRow("busy for ten polls") << 10 << false << 32;
    // A hundred busy polls outlast the polling time, so only the first page is written and the
    // second never gets its acknowledge.
    QTest::newRow("busy for longer than the polling time") << 100 << true << 1;
}

void TestLptTransfer::writePolling()
{
    QFETCH(int, busyPolls);
    QFETCH(bool, failed);
    QFETCH(int, pages);
    LptFixture f;
    f.sim.setBusyPolls(busyPolls);
    const PagerImage image = patternImage(2);
    const TransferOutcome outcome = f.shown(f.link.lpt_write_image(image, 0, 255, f.progress));

    QCOMPARE(!outcome.ok, failed);
    QCOMPARE(f.messages.texts(), failed ? QStringList{"Write error!"} : QStringList{});
    QCOMPARE(f.sim.pagesWritten(), pages);
    // The second page waits out the first page's write cycle.
    const QString secondPage =
        "P " + repeat("S A0-", busyPolls) + (busyPolls ? " " : "") + pageTrace(image, 8).mid(2);
    // With two busy polls the piece expected above is "P S A0- S A0- S A0+ 08+ …". mid(2) drops
    // the "P " that pageTrace begins with. The space is added only when polls were made, so zero
    // polls leave no double space.
    const QString trace = describe(f.sim.events());
    if (failed) {
        // On failure the trace must end in a stop and ten or more unanswered control bytes, with
        // no stop after them. The port found by the search stays 0x378.
        QVERIFY2(trace.contains(QRegularExpression("P( S A0-){10,}$")), qPrintable(trace));
        QVERIFY(f.link.LptDataPort == 0x378);
    } else {
        QVERIFY2(trace.contains(secondPage), qPrintable(trace));
        QCOMPARE(f.sim.contents(), image);
    }
}

void TestLptTransfer::writeNeverAcknowledged()
{
    LptFixture f;
    f.sim.setPagerPresent(false);
    // The time taken before the write lets the test show that the retries lasted the whole polling
    // time, not just ten tries.
    const qint64 before = f.clock.peekNs();
    const TransferOutcome outcome =
        f.shown(f.link.lpt_write_image(patternImage(3), 0, 255, f.progress));

    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Write error!"});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::None);
    // One stop, then unanswered control bytes for at least ten attempts and the polling
    // time, and no stop after them.
    const int attempts = countEvents(f.sim.events(), Kind::Start);
    QVERIFY2(attempts >= 10, qPrintable(QString::number(attempts)));
    QCOMPARE(describe(f.sim.events()), SearchAt378 + " P " + repeat("S A0-", attempts));
    // AckPollMs is in milliseconds and the clock counts nanoseconds, hence the factor of a
    // million.
    QVERIFY(f.clock.peekNs() - before >= qint64(LptLink::AckPollMs) * 1'000'000);
    // The position is set to 0 twice, at the start and at the first page, and never again because
    // no page completes.
    QCOMPARE(f.progress.positions, (std::vector<int>{0, 0}));
    QCOMPARE(f.progress.phases, QStringList{"Writing Now......."});
}

void TestLptTransfer::writeProtected()
{
    LptFixture f;
    f.sim.setWriteProtected(true);
    const PagerImage image = patternImage(4);
    const TransferOutcome outcome = f.shown(f.link.lpt_write_image(image, 0, 255, f.progress));

    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Write error!"});
    // fromFirstStart drops the search's stops. The write ends at the first data byte the memory
    // refuses ("-"), with no retry and no stop, and the contents stay equal to a
    // default-constructed image.
    QCOMPARE(describe(fromFirstStart(f.sim.events())), "S A0+ 00+ " + hex(image[0]) + "-");
    QCOMPARE(f.sim.contents(), PagerImage());
}

void TestLptTransfer::writeWithoutBoard()
{
    // With 0 as the fixture's board base the search finds no board. The write then gives up before
    // any bus traffic or progress report.
    LptFixture f(0);
    const TransferOutcome outcome =
        f.shown(f.link.lpt_write_image(patternImage(5), 0, 255, f.progress));

    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"The Board is not responding!"});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::Warning);
    QVERIFY(f.progress.phases.isEmpty());
    QVERIFY(f.progress.positions.empty());
    QVERIFY(f.sim.events().empty());
    QCOMPARE(int(f.link.LptDataPort), 0x378);
}

void TestLptTransfer::readWholeImage()
{
    LptFixture f;
    const PagerImage memory = patternImage(6);
    f.sim.setContents(memory);
    PagerState state;
    // The image starts with other contents, so any byte left unread would show in the comparison.
    state.image = patternImage(7);
    const TransferOutcome outcome = f.shown(f.link.lpt_read_image(state, 0, 255, f.progress));

    QVERIFY(outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(state.image, memory);

    QStringList blocks;
    // Each block is an opening at its own address followed by eight reads. The last read is
    // unacknowledged ("-") to end the sequential read, and the next block follows with a start,
    // not a stop.
    for (int block = 0; block < 256; block += 8) {
        QString s = readOpening(block);
        for (int i = block; i < block + 8; ++i)
            s += " r" + hex(memory[i]) + (i == block + 7 ? "-" : "+");
        blocks << s;
    }
    QCOMPARE(describe(f.sim.events()), blocks.join(' ') + " " + PagerStillThere);
    QCOMPARE(countEvents(f.sim.events(), Kind::Stop), 1);

    QCOMPARE(f.progress.maximums, std::vector<int>{247});
    // Thirty-two positions: 0, then the last address of each block except the final one, from 7 to
    // 247.
    QCOMPARE(f.progress.positions, expectedPositions(0, 7, 247, 8));
    QCOMPARE(f.progress.colors, std::vector<BarColor>{BarColor::Purple});
    QCOMPARE(f.progress.phases, QStringList{"Reading Now......."});
}

void TestLptTransfer::readPartialRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("blocks");
    // Each row gives a range and the number of eight-byte blocks it touches. 3 to 20 spans blocks
    // 0, 8 and 16. 3 to 8 reads bytes 3 to 7 from block 0 and then only byte 8.
    QTest::newRow("unaligned start") << 3 << 20 << 3;
    QTest::newRow("last on a block's first byte") << 3 << 8 << 2;
    QTest::newRow("single byte") << 5 << 5 << 1;
    QTest::newRow("one block") << 8 << 15 << 1;
}

void TestLptTransfer::readPartialRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, blocks);
    LptFixture f;
    const PagerImage memory = patternImage(8);
    f.sim.setContents(memory);
    PagerState state;
    const PagerImage before = patternImage(9);
    state.image = before;
    const TransferOutcome outcome = f.shown(f.link.lpt_read_image(state, first, last, f.progress));
    QVERIFY(outcome.ok);

    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    // Bytes outside first..last must keep the earlier image, so a read never writes back whole
    // blocks.
    for (int i = 0; i < PagerImage::Size; ++i)
        QCOMPARE(int(state.image[i]), int(i >= first && i <= last ? memory[i] : before[i]));
    // Each block has two starts, the write control byte and the repeated start for reading, plus
    // one for the final check. Three blocks therefore give seven.
    QCOMPARE(countEvents(f.sim.events(), Kind::Start), 2 * blocks + 1);
    // Only the bytes asked for are clocked in: the range 3 to 20 reads eighteen.
    QCOMPARE(countEvents(f.sim.events(), Kind::FromMemory), last - first + 1);
    QCOMPARE(countEvents(f.sim.events(), Kind::Stop), 1);
}

void TestLptTransfer::readFailsAtBlock128()
{
    LptFixture f;
    f.sim.setContents(patternImage(10));
    // Sixteen blocks answer both their control bytes, then the pager falls silent.
    f.sim.setDropOutAfter(32);
    PagerState state;
    const PagerImage before = patternImage(11);
    state.image = before;
    const TransferOutcome outcome = f.shown(f.link.lpt_read_image(state, 0, 255, f.progress));

    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    // A failed read leaves the whole image as it was, even the 128 bytes that did come in.
    QCOMPARE(state.image, before);
    QCOMPARE(countEvents(f.sim.events(), Kind::FromMemory), 128);
    QCOMPARE(countEvents(f.sim.events(), Kind::Stop), 0);
    const QString trace = describe(f.sim.events());
    // The trace ends with byte 127 unacknowledged, then ten or more unanswered write control bytes
    // for block 128, and no stop.
    QVERIFY2(
        trace.contains(QRegularExpression("r" + hex(patternImage(10)[127]) + "-( S A0-){10,}$")),
        qPrintable(trace));
}

void TestLptTransfer::readAddressNotAcknowledged_data()
{
    QTest::addColumn<int>("answered"); // control bytes acknowledged before the memory goes
    QTest::addColumn<int>("bytesRead");
    // With one control byte answered, the first block's write control byte passes but its read
    // control byte does not, so nothing is read. With three, the first block reads all eight bytes
    // and the second fails at the same point.
    QTest::newRow("read control byte of the first block") << 1 << 0;
    QTest::newRow("read control byte of the second block") << 3 << 8;
}

void TestLptTransfer::readAddressNotAcknowledged()
{
    QFETCH(int, answered);
    QFETCH(int, bytesRead);
    LptFixture f;
    f.sim.setContents(patternImage(17));
    f.sim.setDropOutAfter(answered);
    PagerState state;
    const PagerImage before = patternImage(18);
    state.image = before;
    const TransferOutcome outcome = f.shown(f.link.lpt_read_image(state, 0, 255, f.progress));

    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    QCOMPARE(state.image, before);
    // Nothing more is clocked in once the memory failed to answer its address.
    QCOMPARE(countEvents(f.sim.events(), Kind::FromMemory), bytesRead);
    // The trace ends at the refused read control byte, with no retry and no stop after it.
    QVERIFY(describe(f.sim.events()).endsWith("S A1-"));
}

void TestLptTransfer::readWithoutPager_data()
{
    QTest::addColumn<int>("boardBase");
    QTest::addColumn<int>("starts");
    // The board answers but nothing acknowledges: at least ten attempts at the first block.
    QTest::newRow("empty board") << 0x378 << 10;
    // No board on the selected port: its status shows the data line held low, which
    // would pass for acknowledges and read zeros; nothing is sent.
    QTest::newRow("no board on the port") << 0x278 << 0;
}

void TestLptTransfer::readWithoutPager()
{
    QFETCH(int, boardBase);
    QFETCH(int, starts);
    LptFixture f{quint16(boardBase)};
    f.sim.setPagerPresent(false);
    PagerState state;
    const PagerImage before = patternImage(12);
    state.image = before;
    const TransferOutcome outcome = f.shown(f.link.lpt_read_image(state, 0, 255, f.progress));

    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    QCOMPARE(state.image, before);
    if (starts == 0) {
        QCOMPARE(countEvents(f.sim.events(), Kind::Start), 0);
        // Our register value put back on the claimed port, then the clocks that would free
        // a part left holding the line, a start and a stop; nothing else.
        QList<int> sent;
        for (const Eeprom24C02::RegisterWrite& w : f.sim.writes())
            sent << w.value;
        // The register writes are compared in full: three of 0xFC, nine pairs of 0xFD and 0xFC,
        // then 0xFE and 0xFC. That is twenty-three in all, so any extra write fails the test.
        QList<int> freeing{0xFC, 0xFC, 0xFC};
        for (int n = 0; n < 9; ++n)
            freeing << 0xFD << 0xFC;
        freeing << 0xFE << 0xFC;
        QCOMPARE(sent, freeing);
    } else {
        // An empty board retries the first block at least ten times.
        QVERIFY(countEvents(f.sim.events(), Kind::Start) >= starts);
    }
}

void TestLptTransfer::verify_data()
{
    // The rows give the index changed in memory (-1 for none), the message, and how many bytes are
    // clocked in. A difference at i reads i + 2 bytes, capped at 256, so byte 0 reads 2 and byte
    // 253 reads 255.
    QTest::addColumn<int>("differsAt");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("bytesRead");
    QTest::newRow("equal") << -1 << "Verify Success!" << 256;
    QTest::newRow("byte 0") << 0 << "Verify Error!" << 2;
    QTest::newRow("byte 10") << 10 << "Verify Error!" << 12;
    QTest::newRow("byte 253") << 253 << "Verify Error!" << 255;
    QTest::newRow("byte 254") << 254 << "Verify Error!" << 256;
    QTest::newRow("byte 255") << 255 << "Verify Error!" << 256;
}

void TestLptTransfer::verify()
{
    QFETCH(int, differsAt);
    QFETCH(QString, message);
    QFETCH(int, bytesRead);
    LptFixture f;
    const PagerImage image = patternImage(13);
    PagerImage memory = image;
    // Flipping one bit guarantees that the byte differs from the image.
    if (differsAt >= 0)
        memory[differsAt] ^= 0x40;
    f.sim.setContents(memory);
    const TransferOutcome outcome = f.shown(f.link.lpt_verify_image(image, 0, 255, f.progress));

    QCOMPARE(!outcome.ok, differsAt >= 0);
    QCOMPARE(outcome.mismatch, differsAt >= 0);
    // The read stops at a difference before the last byte: then there is no read-back.
    const bool readToTheEnd = differsAt < 0 || differsAt == 255;
    // A difference at 254 still reads all 256 bytes but gives no read-back, while a difference at
    // 255 does give one.
    QCOMPARE(outcome.readBack.isEmpty(), !readToTheEnd);
    if (readToTheEnd)
        QCOMPARE(outcome.readBack,
                 QByteArray(reinterpret_cast<const char*>(memory.data()), PagerImage::Size));
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::None);

    // One sequential read: every byte acknowledged but the last one read, then the pager's
    // acknowledge of one more control byte, and a stop.
    const Events& events = f.sim.events();
    QVERIFY(describe(events).startsWith(readOpening(0) + " r" + hex(memory[0])));
    QVERIFY(describe(events).endsWith(" " + PagerStillThere));
    QCOMPARE(countEvents(events, Kind::FromMemory), bytesRead);
    // Three starts: the opening's two and the final check's one.
    QCOMPARE(countEvents(events, Kind::Start), 3);
    QCOMPARE(countEvents(events, Kind::Stop), 1);
    // The last three events are the final check's start, control byte and stop, so the fourth from
    // the end is the last byte read. For a difference at 10 that is byte 11, left unacknowledged.
    const auto& lastByte = events[events.size() - 4];
    QCOMPARE(int(lastByte.kind), int(Kind::FromMemory));
    QVERIFY(!lastByte.acked);
    QCOMPARE(int(lastByte.value), int(memory[bytesRead - 1]));

    // Verify reports a maximum of 239, unlike the 247 of read and write.
    QCOMPARE(f.progress.maximums, std::vector<int>{239});
    QCOMPARE(f.progress.colors, std::vector<BarColor>{BarColor::Purple});
    QCOMPARE(f.progress.phases, QStringList{"Verifying Now....."});
    // Positions are fixed only for a full read, because a verify that finds a difference ends
    // early.
    if (differsAt < 0)
        QCOMPARE(f.progress.positions, expectedPositions(0, 0, 248, 8));
}

void TestLptTransfer::verifyWithoutPager()
{
    LptFixture f;
    f.sim.setPagerPresent(false);
    const TransferOutcome outcome =
        f.shown(f.link.lpt_verify_image(patternImage(14), 0, 255, f.progress));
    QVERIFY(!outcome.ok);
    // mismatch stays false: a pager that never answers counts as a read failure, not a difference.
    QVERIFY(!outcome.mismatch);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    const int attempts = countEvents(f.sim.events(), Kind::Start);
    QVERIFY(attempts >= 10);
    // The trace holds only unanswered write control bytes, with no search stops and no closing
    // stop.
    QCOMPARE(describe(f.sim.events()), repeat("S A0-", attempts));
}

void TestLptTransfer::writeThenVerify()
{
    LptFixture f;
    // The memory starts with other contents, so the verify can pass only if the write changed it.
    // Four busy polls follow each page.
    f.sim.setContents(patternImage(15));
    f.sim.setBusyPolls(4);
    const PagerImage image = patternImage(16);
    QVERIFY(f.shown(f.link.lpt_write_image(image, 0, 255, f.progress)).ok);
    // The write polled out the last page's write cycle, so a pager taken out before the
    // page was stopped cannot pass for written.
    QVERIFY2(describe(f.sim.events()).endsWith(" " + hex(image[255]) + "+ P " +
                                               repeat("S A0-", 4) + " " + PagerStillThere),
             qPrintable(describe(f.sim.events()).right(120)));
    // Clearing the events makes the verify's trace begin at its own opening.
    f.sim.clearEvents();
    const TransferOutcome outcome = f.shown(f.link.lpt_verify_image(image, 0, 255, f.progress));

    QVERIFY(outcome.verified());
    QCOMPARE(f.messages.texts(), QStringList{"Verify Success!"});
    QCOMPARE(f.sim.contents(), image);
    QVERIFY(describe(f.sim.events()).startsWith(readOpening(0)));
}

QTEST_GUILESS_MAIN(TestLptTransfer)
#include "tst_lpt_transfer.moc"
