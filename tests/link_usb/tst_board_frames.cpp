// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/board_frames.h"
#include "link_usb/board_model.h"

#include <QTest>

using namespace rq517;
using namespace rq517::frames;

namespace {
// Each int keeps only its low byte, so 0x8A becomes the single char 0x8A.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}
// Every frame starts with these 10 identifier bytes, so the fields after them sit at index 10 and
// up.
QByteArray id()
{
    return QByteArray("Quillanter");
}
} // namespace

class TestBoardFrames : public QObject {
    Q_OBJECT

private slots:
    void constantFrames();
    void readRequests_data();
    void readRequests();
    void writeRequestForFirstBlock();
    void writeRequestShortBlock();
    void probeReplies_data();
    void probeReplies();
    void readReplyAnyHead();
    void writeAckEveryByteCounts();
    void blockLengths_data();
    void blockLengths();
    void modelAnswersAndResyncs();
};

void TestBoardFrames::constantFrames()
{
    // The probe and the ack are the 10-byte identifier plus 8 and 6 bytes. Their last two bytes
    // are a 16-bit sum, high byte first, of the bytes between the identifier and the checksum:
    // 0x35+0x52+0x03 = 0x8A for the probe, and 0x33+0x53+0x01+0x06 = 0x8D for the ack.
    QCOMPARE(ProbeFrame(), id() + bytes({0x35, 0x52, 0x03, 0, 0, 0, 0x00, 0x8A}));
    QCOMPARE(ProbeFrame().size(), 18);
    QCOMPARE(WriteAck(), id() + bytes({0x33, 0x53, 0x01, 0x06, 0x00, 0x8D}));
    QCOMPARE(WriteAck().size(), 16);
    QCOMPARE(ProbeReplyPrefix(), id() + bytes({0x35, 0x52, 0x02}));
    QCOMPARE(ReadRequestHeader(), id() + bytes({0x33, 0x52, 0x03}));
    QCOMPARE(WriteRequestHeader(), id() + bytes({0x33, 0x53}));
    // The stored checksums are what the rule gives.
    QVERIFY(checksumRight(ProbeFrame()));
    QVERIFY(checksumRight(WriteAck()));
}

void TestBoardFrames::readRequests_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");
    // A read request is unit, command, count 3, address high and low, length, then the checksum;
    // 0x33+0x52+0x03+0x80 = 0x108 gives 0x01 0x08 for the first block.
    QTest::newRow("first block") << 0 << 128
                                 << id() + bytes({0x33, 0x52, 0x03, 0x00, 0x00, 0x80, 0x01, 0x08});
    QTest::newRow("second block") << 128 << 128
                                  << id() + bytes({0x33, 0x52, 0x03, 0x00, 0x80, 0x80, 0x01, 0x88});
    // 72 bytes from 128 reads bytes 128 to 199; the checksum is 0x33+0x52+0x03+0x80+0x48 = 0x150.
    QTest::newRow("short block") << 128 << 72
                                 << id() + bytes({0x33, 0x52, 0x03, 0x00, 0x80, 0x48, 0x01, 0x50});
}

void TestBoardFrames::readRequests()
{
    QFETCH(int, address);
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    QCOMPARE(readRequest(address, length), expected);
}

void TestBoardFrames::writeRequestForFirstBlock()
{
    PagerImage img;
    quint32 dataSum = 0;
    for (int i = 0; i < 256; ++i) {
        img[i] = quint8(255 - i);
        if (i < 128)
            dataSum += img[i];
    }
    // A write request is the identifier, 0x33 0x53, a count of length + 2, two address bytes, the
    // data and a 2-byte checksum: 10+5+128+2 = 145 bytes.
    const QByteArray f = writeRequest(img, 0, 128);
    QCOMPARE(f.size(), 145);
    QVERIFY(f.startsWith(WriteRequestHeader()));
    QCOMPARE(quint8(f[12]), quint8(0x82));
    QCOMPARE(quint8(f[13]), quint8(0));
    QCOMPARE(quint8(f[14]), quint8(0));
    QCOMPARE(f.mid(15, 128), QByteArray(reinterpret_cast<const char*>(img.data()), 128));
    // The checksum is the header sum 0x33+0x53+0x82 = 0x108 plus every data byte, kept to 16 bits.
    const quint16 sum = quint16((0x0108 + dataSum) & 0xFFFF);
    QCOMPARE(quint8(f[143]), quint8(sum >> 8));
    QCOMPARE(quint8(f[144]), quint8(sum & 0xFF));

    // Only the address and the data slice change from block to block; address 128 is sent as 0x00
    // 0x80.
    const QByteArray second = writeRequest(img, 128, 128);
    QCOMPARE(quint8(second[13]), quint8(0x00));
    QCOMPARE(quint8(second[14]), quint8(0x80));
    QCOMPARE(second.mid(15, 128), QByteArray(reinterpret_cast<const char*>(img.data()) + 128, 128));
}

void TestBoardFrames::writeRequestShortBlock()
{
    PagerImage img;
    img[200] = 0xAB;
    const QByteArray f = writeRequest(img, 200, 1);
    // One byte gives count 0x03, address 0x00C8 and sum 0x33+0x53+0x03+0xC8+0xAB = 0x1FC.
    QCOMPARE(f, id() + bytes({0x33, 0x53, 0x03, 0x00, 0xC8, 0xAB, 0x01, 0xFC}));
}

void TestBoardFrames::probeReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    // A probe reply is 17 bytes: the identifier, 0x35 0x52 0x02, two data bytes and the checksum.
    // Index 16 is the checksum's low byte, and the short row drops it.
    QByteArray good = id() + bytes({0x35, 0x52, 0x02, 0x01, 0x00});
    appendChecksum(good);
    QTest::newRow("good") << good << true;
    QByteArray anyData = id() + bytes({0x35, 0x52, 0x02, 0xFF, 0xFE});
    appendChecksum(anyData);
    QTest::newRow("data bytes not examined") << anyData << true;
    QByteArray badSum = good;
    badSum[16] = char(badSum[16] + 1);
    QTest::newRow("wrong checksum") << badSum << false;
    QByteArray count3 = id() + bytes({0x35, 0x52, 0x03, 0x01, 0x00});
    appendChecksum(count3);
    QTest::newRow("count 0x03") << count3 << false;
    QByteArray unit3 = id() + bytes({0x33, 0x52, 0x02, 0x01, 0x00});
    appendChecksum(unit3);
    QTest::newRow("unit '3'") << unit3 << false;
    QByteArray badId = good;
    badId[4] = 'X';
    QTest::newRow("wrong identifier") << badId << false;
    QTest::newRow("short") << good.left(16) << false;
}

void TestBoardFrames::probeReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QCOMPARE(probeReplyAccepted(reply), accepted);
}

void TestBoardFrames::readReplyAnyHead()
{
    // The 13 head bytes can be anything here; with 128 data bytes and the checksum the reply is
    // 143 bytes, and changing one data byte spoils the checksum.
    QByteArray reply = QByteArray(13, '\x77');
    reply.append(QByteArray(128, '\x05'));
    appendChecksum(reply);
    QCOMPARE(reply.size(), 143);
    QVERIFY(readReplyAccepted(reply));
    reply[20] = char(6);
    QVERIFY(!readReplyAccepted(reply));
}

void TestBoardFrames::writeAckEveryByteCounts()
{
    QVERIFY(writeAckAccepted(WriteAck()));
    // Flipping bit 0x20 in any of the 16 bytes, identifier and checksum included, must be refused,
    // so the ack is matched whole.
    for (int i = 0; i < WriteAck().size(); ++i) {
        QByteArray ack = WriteAck();
        ack[i] = char(ack[i] ^ 0x20);
        QVERIFY2(!writeAckAccepted(ack), qPrintable(QString("byte %1").arg(i)));
    }
    QVERIFY(!writeAckAccepted(WriteAck().left(15)));
}

void TestBoardFrames::blockLengths_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("n");
    // The rows fit min(b, last − a + 1): from 128 to 199 leaves 72 bytes, and from 5 to 5 leaves
    // one.
    QTest::newRow("full") << 0 << 128 << 255 << 128;
    QTest::newRow("second full") << 128 << 128 << 255 << 128;
    QTest::newRow("0-199 tail") << 128 << 128 << 199 << 72;
    QTest::newRow("single byte") << 5 << 128 << 5 << 1;
}

void TestBoardFrames::blockLengths()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, last);
    QFETCH(int, n);
    QCOMPARE(blockLength(a, b, last), n);
}

void TestBoardFrames::modelAnswersAndResyncs()
{
    BoardModel board;
    board.memory()[0x80] = 0x42;
    // Noise, a request split in two, and a frame with a wrong checksum before it.
    QByteArray broken = readRequest(0, 1);
    // Bumping index 17, the checksum's low byte, spoils this request. The model must skip the two
    // noise bytes, the stray identifier start and the spoiled frame. It must then hold the first 7
    // bytes of the real request until the rest arrives, answering nothing meanwhile.
    broken[17] = char(broken[17] + 1);
    const QByteArray req = readRequest(0x80, 1);
    QCOMPARE(board.receive("\x01\x02Qu" + broken + req.left(7)), QByteArray());
    const QByteArray reply = board.receive(req.mid(7));
    // The reply is 13 head bytes, one data byte at index 13 and a 2-byte checksum; the spoiled
    // frame is not counted as a request.
    QCOMPARE(reply.size(), 16);
    QVERIFY(readReplyAccepted(reply));
    QCOMPARE(quint8(reply[13]), quint8(0x42));
    QCOMPARE(board.requestsSeen(), 1);

    QVERIFY(probeReplyAccepted(board.receive(ProbeFrame())));
    board.setProbeFault(BoardFault::Foreign);
    // The foreign reply carries a right checksum, so it is refused for its other bytes.
    const QByteArray foreign = board.receive(ProbeFrame());
    QVERIFY(checksumRight(foreign));
    QVERIFY(!probeReplyAccepted(foreign));
}

QTEST_GUILESS_MAIN(TestBoardFrames)
#include "tst_board_frames.moc"
