// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_fixture.h"
#include "link_usb/board_frames.h"

#include <QTest>

using namespace rq517;
using namespace rq517::test;

namespace {
// Com is the port the fixture's board answers on.
constexpr int Com = LinkFixture::BoardCom;
using Op = SimSerialOps::Op;

// A failure the tests can put on the simulated board or serial layer.
struct Trouble {
    // This fault applies to memory transfers, not to the probe; apply hands it to setMemoryFault.
    BoardFault fault = BoardFault::None;
    QByteArray noise;
    // Set to -1 in every row that has no hang-up; the value is always passed on to the board.
    int hangupAfter = -1;
    // Set to -1 to leave every serial operation working; otherwise it is cast to an Op and failed
    // on Com.
    int failingOp = -1;
    // When set, BoardPort is reset to -1, so the transfer starts with no board known.
    bool noBoard = false;
};

void apply(LinkFixture& f, const Trouble& t)
{
    f.board.setMemoryFault(t.fault);
    f.board.setNoise(t.noise);
    f.board.setHangupAfter(t.hangupAfter);
    if (t.failingOp >= 0)
        f.sio.failOp(Com, Op(t.failingOp));
    if (t.noBoard)
        f.link.BoardPort = -1;
}
} // namespace

// Declaring Trouble as a metatype is required before it can be a QTest column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(Trouble)

class TestUsbTransfer : public QObject {
    Q_OBJECT

private slots:
    void wholeImageRead();
    void partialRangeBlocks();
    void readFailures_data();
    void readFailures();
    void tickInsideTransferEndsIt();
    void linkFaultNamesTheCause_data();
    void linkFaultNamesTheCause();
    void hangUpDuringPauseEndsIt_data();
    void hangUpDuringPauseEndsIt();
    void garbageInsteadOfReply();
    void wholeImageWrite();
    void writeFailures_data();
    void writeFailures();
    void verify_data();
    void verify();
    void verifyReadFailureFails();
    void invalidRangeIsRefused();
};

// A 0..255 read goes out as two 128-byte requests, replaces the whole image and reports success in
// a plain message box.
void TestUsbTransfer::wholeImageRead()
{
    LinkFixture f;
    f.loadBoard(LinkFixture::pattern(1));
    PagerState state;
    state.image = LinkFixture::pattern(2);
    RecordingProgress progress;

    const TransferOutcome outcome = f.shown(f.link.usb_read_image(state, 0, 255, progress));
    QCOMPARE(state.image, LinkFixture::pattern(1));
    QVERIFY(outcome.ok);
    QCOMPARE(int(outcome.kind), int(TransferKind::Read));
    QCOMPARE(f.sio.written(Com),
             (std::vector<QByteArray>{frames::readRequest(0, 128), frames::readRequest(128, 128)}));
    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::None);
    QCOMPARE(f.messages.shown()[0].buttons, MsgButtons::Ok);
    // The maximum here is 247 for 256 bytes, and partialRangeBlocks gets 191 for 200 bytes; both
    // are 9 less than the byte count.
    QCOMPARE(progress.maximum, 247);
    QCOMPARE(progress.positions, (std::vector<int>{0, 128, 256}));
    QCOMPARE(progress.color, BarColor::Purple);
    QCOMPARE(progress.phase, QString("Reading Now......."));
    QVERIFY(!f.sio.isOpen(Com));
    // A good transfer keeps the board's port and sends no connection change.
    QCOMPARE(f.link.BoardPort, Com);
    QVERIFY(f.status.connectedCalls.empty());
}

void TestUsbTransfer::partialRangeBlocks()
{
    LinkFixture f;
    f.loadBoard(LinkFixture::pattern(1));
    PagerState state;
    state.image = LinkFixture::pattern(2);
    RecordingProgress progress;
    // Reading 0..199 splits into a full 128-byte block and a remaining 72-byte block. Bytes past
    // 199 keep their old values.
    QVERIFY(f.shown(f.link.usb_read_image(state, 0, 199, progress)).ok);
    QCOMPARE(f.sio.written(Com),
             (std::vector<QByteArray>{frames::readRequest(0, 128), frames::readRequest(128, 72)}));
    for (int a = 0; a < 256; ++a)
        QCOMPARE(state.image[a],
                 a <= 199 ? LinkFixture::pattern(1)[a] : LinkFixture::pattern(2)[a]);
    QCOMPARE(progress.maximum, 191);

    RecordingProgress wp;
    QVERIFY(f.shown(f.link.usb_write_image(LinkFixture::pattern(3), 0, 199, 128, wp)).ok);
    // The written log still holds the two read requests, so indices 2 and 3 are the write frames.
    QCOMPARE(f.sio.written(Com).size(), size_t(4));
    QCOMPARE(f.sio.written(Com)[2].size(), 145);
    // The 72-byte block's frame is 89 bytes, and the 128-byte frame above is 145, so each write
    // frame adds 17 bytes to its data.
    QCOMPARE(f.sio.written(Com)[3].size(), 72 + 17);
    // Progress stops at the range's end, 200, not at the image size.
    QCOMPARE(wp.positions, (std::vector<int>{0, 128, 200}));
    const PagerImage mem = f.boardMemory();
    for (int a = 0; a < 256; ++a)
        QCOMPARE(mem[a], a <= 199 ? LinkFixture::pattern(3)[a] : LinkFixture::pattern(1)[a]);
}

// Silent and short replies time out, while a bad checksum or leading noise gives an error with the
// link kept. Every failing port operation, a hang-up or a missing board loses the link.
void TestUsbTransfer::readFailures_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("linkLost");
    QTest::newRow("silent board") << Trouble{BoardFault::Silent} << "Read Time Out!" << false;
    QTest::newRow("short reply") << Trouble{BoardFault::ShortReply} << "Read Time Out!" << false;
    QTest::newRow("wrong checksum") << Trouble{BoardFault::BadChecksum} << "Read error!" << false;
    QTest::newRow("noise before reply")
        << Trouble{BoardFault::None, QByteArray(3, '\xAA')} << "Read error!" << false;
    QTest::newRow("hang-up after the first block")
        << Trouble{BoardFault::None, {}, 150} << "Read error!" << true;
    QTest::newRow("hang-up at once") << Trouble{BoardFault::None, {}, 0} << "Read error!" << true;
    QTest::newRow("flush fails") << Trouble{BoardFault::None, {}, -1, int(Op::Flush)}
                                 << "Read error!" << true;
    QTest::newRow("send fails") << Trouble{BoardFault::None, {}, -1, int(Op::Write)}
                                << "Read error!" << true;
    QTest::newRow("queue fails") << Trouble{BoardFault::None, {}, -1, int(Op::Iqueue)}
                                 << "Read error!" << true;
    QTest::newRow("read fails") << Trouble{BoardFault::None, {}, -1, int(Op::Read)} << "Read error!"
                                << true;
    QTest::newRow("closing fails")
        << Trouble{BoardFault::None, {}, -1, int(Op::Close)} << "Read error!" << true;
    QTest::newRow("port cannot be opened")
        << Trouble{BoardFault::None, {}, -1, int(Op::Open)} << "Read error!" << true;
    QTest::newRow("no board known")
        << Trouble{BoardFault::None, {}, -1, -1, true} << "Read error!" << true;
}

void TestUsbTransfer::readFailures()
{
    QFETCH(Trouble, trouble);
    QFETCH(QString, message);
    QFETCH(bool, linkLost);
    LinkFixture f;
    f.loadBoard(LinkFixture::pattern(1));
    f.listPort(5); // the relisting after a link failure counts every port
    apply(f, trouble);
    PagerState state;
    state.image = LinkFixture::pattern(2);
    RecordingProgress progress;

    const quint32 start = f.clock.nowMs();
    const TransferOutcome outcome = f.shown(f.link.usb_read_image(state, 0, 255, progress));
    // Never longer than both blocks' pauses and time-outs.
    QVERIFY(f.clock.nowMs() - start <= 2 * (300 + 2000 + 50));
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::None);
    QVERIFY(!outcome.ok);
    // The image is untouched even when the hang-up comes after a good first block, so read bytes
    // reach the image only when every block succeeds.
    QCOMPARE(state.image, LinkFixture::pattern(2));
    QVERIFY(!f.sio.isOpen(Com));
    QCOMPARE(f.link.BoardPort, linkLost ? -1 : Com);
    QCOMPARE(f.status.connectedCalls, linkLost ? std::vector<bool>{false} : std::vector<bool>{});
    // A lost link lists the ports again, giving 2 for Com and port 5; a kept link leaves the count
    // at 1.
    QCOMPARE(f.link.PortCount, linkLost ? 2 : 1);
}

void TestUsbTransfer::tickInsideTransferEndsIt()
{
    LinkFixture f;
    f.loadBoard(LinkFixture::pattern(1));
    PagerState state;
    state.image = LinkFixture::pattern(2);
    // The board's port vanishes from the list and the presence timer ticks while the
    // read waits for its first reply.
    const quint32 tickAt = f.clock.nowMs() + 100;
    bool ticked = false;
    // The clock calls this hook on every tick; the flag makes it act only once.
    f.clock.addTickHook([&](quint32 now) {
        if (!ticked && now >= tickAt) {
            ticked = true;
            f.unlistPort(Com);
            // The tick runs inside the read's wait and clears BoardPort, and the read must notice
            // this and fail.
            f.link.presenceTick();
        }
    });
    RecordingProgress progress;
    QVERIFY(!f.shown(f.link.usb_read_image(state, 0, 255, progress)).ok);
    QVERIFY(ticked);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    QCOMPARE(f.link.BoardPort, -1);
    QCOMPARE(state.image, LinkFixture::pattern(2));
    QVERIFY(!f.sio.isOpen(Com)); // the transfer still closes the port it opened
}

void TestUsbTransfer::linkFaultNamesTheCause_data()
{
    QTest::addColumn<bool>("beforeTransfer"); // else during it
    QTest::addColumn<bool>("write");
    QTest::newRow("read, port gone since the probe") << true << false;
    QTest::newRow("write, port gone since the probe") << true << true;
    QTest::newRow("read, port gone in the transfer") << false << false;
    QTest::newRow("write, port gone in the transfer") << false << true;
}

// The transfer keeps why it lost the link: the open's own failure when the port is gone
// before it, a failure during the transfer otherwise; nothing when the link held.
void TestUsbTransfer::linkFaultNamesTheCause()
{
    QFETCH(bool, beforeTransfer);
    QFETCH(bool, write);
    LinkFixture f;
    f.loadBoard(LinkFixture::pattern(1));
    RecordingProgress progress;
    PagerState state;
    // A first, successful read shows that lastLinkFault is None while the link holds.
    QVERIFY(f.link.usb_read_image(state, 0, 255, progress).ok);
    QCOMPARE(int(f.link.lastLinkFault().problem), int(OpenProblem::None));
    if (beforeTransfer)
        f.sio.unplug(Com);
    else
        f.sio.unplugAfterWrite(Com, 1, 5);
    const TransferOutcome outcome = write
                                        ? f.link.usb_write_image(LinkFixture::pattern(3), 0, 255,
                                                                 128, progress)
                                        : f.link.usb_read_image(state, 0, 255, progress);
    QVERIFY(!outcome.ok);
    const OpenFailure& fault = f.link.lastLinkFault();
    if (beforeTransfer) {
        QCOMPARE(int(fault.problem), int(OpenProblem::NoSuchDevice));
        // A port that is gone before the transfer fails at open, and that failure names the port
        // as COMn.
        QCOMPARE(fault.device, QString("COM%1").arg(Com));
    } else {
        QCOMPARE(int(fault.problem), int(OpenProblem::Other));
        // A failure during the transfer is Other and names no device.
        QVERIFY(fault.device.isEmpty());
    }
}

void TestUsbTransfer::hangUpDuringPauseEndsIt_data()
{
    // afterMs is how far into the pause after the first request the port is unplugged.
    QTest::addColumn<int>("afterMs"); // into the first block's pause
    QTest::newRow("1 ms in") << 1;
    QTest::newRow("150 ms in") << 150;
    QTest::newRow("250 ms in") << 250;
}

// A port that hangs up while the read pauses before looking for its reply ends the read
// at once: waiting out the pause on a dead port only spins on its error.
void TestUsbTransfer::hangUpDuringPauseEndsIt()
{
    QFETCH(int, afterMs);
    LinkFixture f;
    f.loadBoard(LinkFixture::pattern(1));
    f.sio.unplugAfterWrite(Com, 1, afterMs);
    PagerState state;
    state.image = LinkFixture::pattern(2);
    RecordingProgress progress;
    const quint32 start = f.clock.nowMs();
    const TransferOutcome outcome = f.shown(f.link.usb_read_image(state, 0, 255, progress));
    // The request goes out a couple of event rounds after the start; then one poll step.
    const quint32 took = f.clock.nowMs() - start;
    // For example, at 150 ms the read must end by 165 ms instead of sitting out its pause.
    QVERIFY2(took <= quint32(afterMs) + 15, qPrintable(QString::number(took)));
    QVERIFY(!outcome.ok);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    QCOMPARE(f.link.BoardPort, -1);
    QCOMPARE(state.image, LinkFixture::pattern(2));
}

// The board stays silent while a burst of 300 identical bytes arrives. The read must reject it as
// an error, not a time-out, and keep the board's port.
void TestUsbTransfer::garbageInsteadOfReply()
{
    LinkFixture f;
    f.board.setMemoryFault(BoardFault::Silent);
    bool injected = false;
    f.clock.addTickHook([&](quint32) {
        // The bytes are only injected once the transfer has opened the port, and only once.
        if (!injected && f.sio.isOpen(Com)) {
            injected = true;
            f.sio.inject(Com, QByteArray(300, '\x5A'));
        }
    });
    PagerState state;
    state.image = LinkFixture::pattern(2);
    RecordingProgress progress;
    QVERIFY(!f.shown(f.link.usb_read_image(state, 0, 255, progress)).ok);
    QVERIFY(injected);
    QCOMPARE(f.messages.texts(), QStringList{"Read error!"});
    QCOMPARE(state.image, LinkFixture::pattern(2));
    QCOMPARE(f.link.BoardPort, Com);
    QVERIFY(!f.sio.isOpen(Com));
}

// A full write goes out as two 145-byte frames built by frames::writeRequest and shows no message
// on success.
void TestUsbTransfer::wholeImageWrite()
{
    LinkFixture f;
    const PagerImage image = LinkFixture::pattern(4);
    RecordingProgress progress;
    const TransferOutcome outcome = f.shown(f.link.usb_write_image(image, 0, 255, 128, progress));
    QVERIFY(outcome.ok);
    QCOMPARE(int(outcome.kind), int(TransferKind::Write));
    QCOMPARE(f.boardMemory(), image);
    const auto& sent = f.sio.written(Com);
    QCOMPARE(sent.size(), size_t(2));
    QCOMPARE(sent[0], frames::writeRequest(image, 0, 128));
    QCOMPARE(sent[1], frames::writeRequest(image, 128, 128));
    for (const QByteArray& frame : sent) {
        QCOMPARE(frame.size(), 145);
        QCOMPARE(quint8(frame[12]), quint8(0x82));
    }
    QCOMPARE(quint8(sent[1][14]), quint8(0x80));
    QVERIFY(f.messages.shown().empty());
    // The maximum is 239 for 256 bytes, 17 under the byte count, which is the same for verify
    // below.
    QCOMPARE(progress.maximum, 239);
    QCOMPARE(progress.positions, (std::vector<int>{0, 128, 256}));
    // Writing uses the Highlight colour, while reading and verifying use Purple.
    QCOMPARE(progress.color, BarColor::Highlight);
    QCOMPARE(progress.phase, QString("Writing Now......."));
    QVERIFY(!f.sio.isOpen(Com));
}

// firstBlockWritten says whether the board's memory took the first block before the failure. Bad
// or short acknowledgements come after the data is stored.
void TestUsbTransfer::writeFailures_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<bool>("linkLost");
    QTest::addColumn<bool>("firstBlockWritten");
    QTest::newRow("silent board") << Trouble{BoardFault::Silent} << false << false;
    QTest::newRow("short acknowledgement") << Trouble{BoardFault::ShortReply} << false << true;
    QTest::newRow("wrong acknowledgement") << Trouble{BoardFault::BadAck} << false << true;
    QTest::newRow("noise before acknowledgement")
        << Trouble{BoardFault::None, QByteArray(2, '\xAA')} << false << true;
    QTest::newRow("hang-up after the first acknowledgement")
        << Trouble{BoardFault::None, {}, 16} << true << true;
    QTest::newRow("flush fails") << Trouble{BoardFault::None, {}, -1, int(Op::Flush)} << true
                                 << false;
    QTest::newRow("send fails") << Trouble{BoardFault::None, {}, -1, int(Op::Write)} << true
                                << false;
    QTest::newRow("no board known") << Trouble{BoardFault::None, {}, -1, -1, true} << true << false;
}

void TestUsbTransfer::writeFailures()
{
    QFETCH(Trouble, trouble);
    QFETCH(bool, linkLost);
    QFETCH(bool, firstBlockWritten);
    LinkFixture f;
    const PagerImage before = LinkFixture::pattern(1);
    f.loadBoard(before);
    apply(f, trouble);
    const PagerImage image = LinkFixture::pattern(5);
    RecordingProgress progress;

    const quint32 start = f.clock.nowMs();
    QVERIFY(!f.shown(f.link.usb_write_image(image, 0, 255, 128, progress)).ok);
    // The limit is 2 × (2000 + 50) = 4100 ms.
    QVERIFY(f.clock.nowMs() - start <= 2 * (2000 + 50));
    QCOMPARE(f.messages.texts(), QStringList{"Write error!"});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::None);
    QVERIFY(!f.sio.isOpen(Com));
    QCOMPARE(f.link.BoardPort, linkLost ? -1 : Com);
    QCOMPARE(f.status.connectedCalls, linkLost ? std::vector<bool>{false} : std::vector<bool>{});
    const PagerImage mem = f.boardMemory();
    for (int a = 0; a < 128; ++a)
        QCOMPARE(mem[a], firstBlockWritten ? image[a] : before[a]);
    // No second block after a refused first one.
    for (int a = 128; a < 256; ++a)
        QCOMPARE(mem[a], before[a]);
}

// The differing byte is placed at block edges, so both blocks and both ends of each are compared;
// -1 means no difference.
void TestUsbTransfer::verify_data()
{
    QTest::addColumn<int>("differingAddress");
    QTest::newRow("equal") << -1;
    QTest::newRow("first byte") << 0;
    QTest::newRow("end of first block") << 127;
    QTest::newRow("start of second block") << 128;
    QTest::newRow("last byte") << 255;
}

void TestUsbTransfer::verify()
{
    QFETCH(int, differingAddress);
    LinkFixture f;
    PagerImage image = LinkFixture::pattern(6);
    f.loadBoard(image);
    if (differingAddress >= 0)
        image[differingAddress] = quint8(image[differingAddress] ^ 0x01);
    RecordingProgress progress;

    const TransferOutcome outcome = f.shown(f.link.usb_verify_image(image, 0, 255, progress));
    QCOMPARE(int(outcome.kind), int(TransferKind::Verify));
    // The pager's bytes come back either way.
    const PagerImage memory = f.boardMemory();
    // readBack holds the board's 256 bytes whether or not they match.
    QCOMPARE(outcome.readBack,
             QByteArray(reinterpret_cast<const char*>(memory.data()), PagerImage::Size));
    QCOMPARE(progress.maximum, 239);
    QCOMPARE(progress.positions, (std::vector<int>{0, 128, 256}));
    QCOMPARE(progress.color, BarColor::Purple);
    QCOMPARE(progress.phase, QString("Verifying Now....."));
    QCOMPARE(f.sio.written(Com).size(), size_t(2));
    if (differingAddress < 0) {
        QCOMPARE(f.messages.texts(), QStringList{"Verify Success!"});
        // A match counts as verified with no mismatch; a difference clears ok and sets mismatch.
        QVERIFY(outcome.verified());
        QVERIFY(!outcome.mismatch);
    } else {
        QCOMPARE(f.messages.texts(), QStringList{"Verify Error!"});
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.mismatch);
    }
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::None);
}

// A verify whose read times out reports the read's time-out, not a verify error.
void TestUsbTransfer::verifyReadFailureFails()
{
    LinkFixture f;
    f.board.setMemoryFault(BoardFault::Silent);
    RecordingProgress progress;
    const TransferOutcome outcome =
        f.shown(f.link.usb_verify_image(LinkFixture::pattern(1), 0, 255, progress));
    QCOMPARE(f.messages.texts(), QStringList{"Read Time Out!"});
    QVERIFY(!outcome.ok);
    // Nothing was compared: no difference to list, no bytes to list it from.
    QVERIFY(!outcome.mismatch);
    QVERIFY(outcome.readBack.isEmpty());
}

// An end past 255, a start after the end and a block size of 0 are each refused before anything is
// sent. Each shows its own error, and the board's port is kept.
void TestUsbTransfer::invalidRangeIsRefused()
{
    LinkFixture f;
    PagerState state;
    state.image = LinkFixture::pattern(2);
    RecordingProgress progress;
    QVERIFY(!f.shown(f.link.usb_read_image(state, 0, 256, progress)).ok);
    QCOMPARE(state.image, LinkFixture::pattern(2));
    QVERIFY(!f.shown(f.link.usb_write_image(state.image, 10, 5, 128, progress)).ok);
    QVERIFY(!f.shown(f.link.usb_write_image(state.image, 0, 255, 0, progress)).ok);
    QVERIFY(f.sio.written(Com).empty());
    QCOMPARE(f.messages.texts(), (QStringList{"Read error!", "Write error!", "Write error!"}));
    QCOMPARE(f.link.BoardPort, Com);
}

QTEST_GUILESS_MAIN(TestUsbTransfer)
#include "tst_usb_transfer.moc"
