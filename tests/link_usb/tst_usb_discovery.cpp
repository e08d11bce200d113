#include "link_fixture.h"
#include "link_usb/board_frames.h"

#include <QTest>

using namespace rq517;
using namespace rq517::test;

namespace {
const QString NotResponding = QStringLiteral("The Programmed Board is not responding!");
}

class TestUsbDiscovery : public QObject {
    Q_OBJECT

private slots:
    void probesPortsInOrderUntilTheBoard();
    void probeReplies_data();
    void probeReplies();
    void portAlreadyOpenIsClosedFirst();
    void noSerialPortsAtAll();
    void portListSkipsEntriesWithoutNumber();
    void openBoardPortFailures_data();
    void openBoardPortFailures();
    void presenceTick_data();
    void presenceTick();
};

void TestUsbDiscovery::probesPortsInOrderUntilTheBoard()
{
    LinkFixture f;
    f.registry.removeKey(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    BoardModel second;
    f.sio.addMute(1);
    f.sio.addUnopenable(2);
    f.sio.addBoard(4, &second);
    for (int port : {1, 2, 3, 4})
        f.listPort(port);
    f.link.BoardPort = -1;
    f.link.PortCount = 0;

    QVERIFY(f.link.find_usb_board());
    QCOMPARE(f.link.BoardPort, 3);
    QCOMPARE(f.link.PortCount, 4);
    QCOMPARE(f.sio.written(1), std::vector<QByteArray>{frames::ProbeFrame()});
    QCOMPARE(f.sio.opens(1), 1);
    QCOMPARE(f.sio.closes(1), 1);
    QVERIFY(f.sio.written(2).empty());
    QCOMPARE(f.sio.written(3), std::vector<QByteArray>{frames::ProbeFrame()});
    QVERIFY(!f.sio.isOpen(3));
    QCOMPARE(f.sio.opens(4), 0); // ports after the board are not tried
    QVERIFY(f.messages.shown().empty());
    QVERIFY(f.status.timerCalls.empty()); // only the start-up check touches the timer
}

void TestUsbDiscovery::probeReplies_data()
{
    QTest::addColumn<int>("probeFault");
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<bool>("found");
    QTest::newRow("board") << int(BoardFault::None) << QByteArray() << true;
    QTest::newRow("noise holding a Q before reply")
        << int(BoardFault::None) << QByteArray("\x00\xAA\x51", 3) << false;
    QTest::newRow("junk without Q before reply")
        << int(BoardFault::None) << QByteArray(40, '\xAA') << true;
    QTest::newRow("foreign device, count 0x03")
        << int(BoardFault::Foreign) << QByteArray() << false;
    QTest::newRow("wrong checksum") << int(BoardFault::BadChecksum) << QByteArray() << false;
    QTest::newRow("silent") << int(BoardFault::Silent) << QByteArray() << false;
    QTest::newRow("short reply") << int(BoardFault::ShortReply) << QByteArray() << false;
}

void TestUsbDiscovery::probeReplies()
{
    QFETCH(int, probeFault);
    QFETCH(QByteArray, noise);
    QFETCH(bool, found);
    LinkFixture f;
    f.board.setProbeFault(BoardFault(probeFault));
    f.board.setNoise(noise);
    f.link.BoardPort = -1;
    f.link.ProbeVerbose = true;

    const quint32 start = f.clock.nowMs();
    QCOMPARE(f.link.find_usb_board(), found);
    // Whatever the port sends, the probe gives up within its two 500 ms waits.
    QVERIFY(f.clock.nowMs() - start < 1100);
    QCOMPARE(f.link.BoardPort, found ? LinkFixture::BoardCom : -1);
    QVERIFY(!f.sio.isOpen(LinkFixture::BoardCom));
    QCOMPARE(f.status.timerCalls, (std::vector<bool>{false, true}));
    if (found) {
        QVERIFY(f.messages.shown().empty());
    } else {
        QCOMPARE(f.messages.texts(), QStringList{NotResponding});
        QCOMPARE(f.messages.shown()[0].icon, MsgIcon::Warning);
        QCOMPARE(f.messages.shown()[0].buttons, MsgButtons::Ok);
    }
}

void TestUsbDiscovery::portAlreadyOpenIsClosedFirst()
{
    LinkFixture f;
    f.link.BoardPort = -1;
    QCOMPARE(f.sio.sio_open(LinkFixture::BoardCom), 0);
    QVERIFY(f.link.find_usb_board());
    QCOMPARE(f.sio.opens(LinkFixture::BoardCom), 2);
    QCOMPARE(f.sio.closes(LinkFixture::BoardCom), 2);
    QVERIFY(!f.sio.isOpen(LinkFixture::BoardCom));
}

void TestUsbDiscovery::noSerialPortsAtAll()
{
    LinkFixture f;
    f.registry.removeKey(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    f.link.ProbeVerbose = true;
    QVERIFY(f.link.serialPortList().empty());
    QVERIFY(!f.link.find_usb_board());
    QCOMPARE(f.link.BoardPort, -1);
    QCOMPARE(f.messages.texts(), QStringList{NotResponding});
    QVERIFY(f.sio.written(LinkFixture::BoardCom).empty());

    // Silently at a tick.
    f.messages.clear();
    f.link.ProbeVerbose = false;
    f.link.presenceTick();
    QVERIFY(f.messages.shown().empty());
    QCOMPARE(f.status.connectedCalls, std::vector<bool>{false});
}

void TestUsbDiscovery::portListSkipsEntriesWithoutNumber()
{
    LinkFixture f;
    const QString key = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    const auto hklm = clsRegistryAccess::HKEY_LOCAL_MACHINE;
    f.registry.setString(hklm, key, "a", "COMX");
    f.registry.setString(hklm, key, "b", "COM");
    f.registry.setString(hklm, key, "c", "COM10");
    f.registry.setDword(hklm, key, "d", 7);
    f.registry.setString(hklm, key, "e", "COM0");
    const auto list = f.link.serialPortList();
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].port, 3);
    QCOMPARE(list[0].valueText, QString("COM3"));
    QCOMPARE(list[0].devicePath, QString("\\Device\\Serial3"));
    QCOMPARE(list[1].port, 10);
}

void TestUsbDiscovery::openBoardPortFailures_data()
{
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("opened");
    QTest::newRow("all well") << -1 << true;
    QTest::newRow("open fails") << int(SimSerialOps::Op::Open) << false;
    QTest::newRow("ioctl fails") << int(SimSerialOps::Op::Ioctl) << false;
}

void TestUsbDiscovery::openBoardPortFailures()
{
    QFETCH(int, failing);
    QFETCH(bool, opened);
    LinkFixture f;
    if (failing >= 0)
        f.sio.failOp(LinkFixture::BoardCom, SimSerialOps::Op(failing));
    QCOMPARE(f.link.open_board_port(LinkFixture::BoardCom), opened);
    QCOMPARE(f.sio.isOpen(LinkFixture::BoardCom), opened);
}

void TestUsbDiscovery::presenceTick_data()
{
    QTest::addColumn<int>("boardPort");
    QTest::addColumn<int>("portCount");
    QTest::addColumn<bool>("boardListed");
    QTest::addColumn<bool>("otherListed");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("probes");
    QTest::newRow("known and listed") << 3 << 1 << true << false << true << 0;
    QTest::newRow("unplugged") << 3 << 1 << false << false << false << 0;
    QTest::newRow("plugged in later") << -1 << 0 << true << false << true << 1;
    QTest::newRow("absent, list not grown") << -1 << 1 << true << false << false << 0;
    QTest::newRow("another device while known") << 3 << 1 << true << true << true << 0;
}

void TestUsbDiscovery::presenceTick()
{
    QFETCH(int, boardPort);
    QFETCH(int, portCount);
    QFETCH(bool, boardListed);
    QFETCH(bool, otherListed);
    QFETCH(bool, connected);
    QFETCH(int, probes);
    LinkFixture f;
    BoardModel other;
    f.sio.addBoard(7, &other);
    other.setProbeFault(BoardFault::Silent);
    if (!boardListed)
        f.unlistPort(LinkFixture::BoardCom);
    if (otherListed)
        f.listPort(7);
    f.link.BoardPort = boardPort;
    f.link.PortCount = portCount;

    f.link.presenceTick();
    QCOMPARE(f.status.connectedCalls, std::vector<bool>{connected});
    QCOMPARE(f.status.timerCalls, (std::vector<bool>{false, true}));
    QCOMPARE(f.link.BoardPort, connected ? LinkFixture::BoardCom : -1);
    QCOMPARE(f.link.PortCount, int(boardListed) + int(otherListed));
    QCOMPARE(int(f.sio.written(LinkFixture::BoardCom).size()), probes);
    QVERIFY(f.sio.written(7).empty());
    QVERIFY(f.messages.shown().empty());
}

QTEST_GUILESS_MAIN(TestUsbDiscovery)
#include "tst_usb_discovery.moc"
