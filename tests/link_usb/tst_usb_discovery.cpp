// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sim_clock.h"
#include "link_fixture.h"
#include "link_usb/board_frames.h"
#include "registry/serial_device_registry.h"

#include <QTest>

using namespace rq517;
using namespace rq517::test;

namespace {
// This is the warning text that a failed, verbose discovery is expected to show.
const QString NotResponding = QStringLiteral("The Programmed Board is not responding!");

// Line noise of any byte but the reply's first ('Q').
QByteArray noise(int n)
{
    QByteArray b;
    // The loop runs until n bytes are kept, so n of zero or less gives an empty array.
    for (int i = 0; b.size() < n; ++i) {
        // 37 is odd, so i*37+11 taken mod 256 visits every byte value once in each 256 steps, and
        // the skipped 'Q' never leaves the loop short of bytes.
        const char c = char((i * 37 + 11) & 0xFF);
        if (c != 'Q')
            b.append(c);
    }
    return b;
}
} // namespace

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
    void noiseBeforeProbeReply_data();
    void noiseBeforeProbeReply();
    void hungUpPortEndsTheProbeAtOnce_data();
    void hungUpPortEndsTheProbeAtOnce();
    void openFailuresKeepTheirReason();
    void openFailureTexts_data();
    void openFailureTexts();
    void presenceTickWalksTheDevicesOnce_data();
    void presenceTickWalksTheDevicesOnce();
};

// Port 1 answers nothing, port 2 cannot be opened, port 3 holds the fixture's board and port 4
// holds a second board. Discovery has to stop at the first port that answers correctly.
void TestUsbDiscovery::probesPortsInOrderUntilTheBoard()
{
    LinkFixture f;
    // Removing the key empties the listing, as noSerialPortsAtAll shows, so only the four ports
    // listed below are seen.
    f.registry.removeKey(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    BoardModel second;
    f.sio.addMute(1);
    f.sio.addUnopenable(2);
    f.sio.addBoard(4, &second);
    for (int port : {1, 2, 3, 4})
        f.listPort(port);
    // These values reset the link to "no board known, nothing counted", so find_usb_board has to
    // walk the list.
    f.link.BoardPort = -1;
    f.link.PortCount = 0;

    QVERIFY(f.link.find_usb_board());
    QCOMPARE(f.link.BoardPort, 3);
    // PortCount counts every listed port, including port 4, which is never opened.
    QCOMPARE(f.link.PortCount, 4);
    QCOMPARE(f.sio.written(1), std::vector<QByteArray>{frames::ProbeFrame()});
    // The mute port is opened once, probed once and closed again before the next port is tried.
    QCOMPARE(f.sio.opens(1), 1);
    QCOMPARE(f.sio.closes(1), 1);
    // A port that fails to open gets no probe at all.
    QVERIFY(f.sio.written(2).empty());
    QCOMPARE(f.sio.written(3), std::vector<QByteArray>{frames::ProbeFrame()});
    // Even the port where the board answered is left closed after the probe.
    QVERIFY(!f.sio.isOpen(3));
    QCOMPARE(f.sio.opens(4), 0); // ports after the board are not tried
    QVERIFY(f.messages.shown().empty());
    QVERIFY(f.status.timerCalls.empty()); // only the start-up check touches the timer
}

// Each row joins a probe fault on the board with bytes the port sends before the reply. found says
// whether discovery should still succeed.
void TestUsbDiscovery::probeReplies_data()
{
    QTest::addColumn<int>("probeFault");
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<bool>("found");
    QTest::newRow("board") << int(BoardFault::None) << QByteArray() << true;
    // A 'Q' in the noise looks like the reply's start; the hunt goes on after it.
    QTest::newRow("noise holding a Q before reply")
        << int(BoardFault::None) << QByteArray("\x00\xAA\x51", 3) << true;
    QTest::newRow("noise like the start of a reply")
        << int(BoardFault::None) << QByteArray("\x00Qunte5lant\x00\x00", 13) << true;
    QTest::newRow("a run of Qs before reply")
        << int(BoardFault::None) << QByteArray(40, 'Q') << true;
    // A 'Q' followed by a truncated reply has to fail like the short reply alone, not match on the
    // stray start.
    QTest::newRow("a Q before a short reply")
        << int(BoardFault::ShortReply) << QByteArray("Q", 1) << false;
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

    // The simulated clock lets the time limit below be checked exactly, without real waiting.
    const quint32 start = f.clock.nowMs();
    QCOMPARE(f.link.find_usb_board(), found);
    // Whatever the port sends, the probe gives up within its two 500 ms waits.
    QVERIFY(f.clock.nowMs() - start < 1100);
    QCOMPARE(f.link.BoardPort, found ? LinkFixture::BoardCom : -1);
    QVERIFY(!f.sio.isOpen(LinkFixture::BoardCom));
    // The test expects exactly one pair of timer calls here, off and then on, in that order.
    QCOMPARE(f.status.timerCalls, (std::vector<bool>{false, true}));
    if (found) {
        QVERIFY(f.messages.shown().empty());
    } else {
        QCOMPARE(f.messages.texts(), QStringList{NotResponding});
        QCOMPARE(f.messages.shown()[0].icon, MsgIcon::Warning);
        QCOMPARE(f.messages.shown()[0].buttons, MsgButtons::Ok);
    }
}

// The port is already open before discovery starts. Discovery must close it and open it afresh,
// which gives two opens and two closes, one each from this test and one each from the probe.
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
    // With the key gone, the port list is empty, and discovery fails without writing anything.
    QVERIFY(f.link.serialPortList().empty());
    QVERIFY(!f.link.find_usb_board());
    QCOMPARE(f.link.BoardPort, -1);
    QCOMPARE(f.messages.texts(), QStringList{NotResponding});
    QVERIFY(f.sio.written(LinkFixture::BoardCom).empty());

    // Silently at a tick.
    f.messages.clear();
    f.link.ProbeVerbose = false;
    // A tick with no ports marks the link disconnected once and, with ProbeVerbose off, shows no
    // message.
    f.link.presenceTick();
    QVERIFY(f.messages.shown().empty());
    QCOMPARE(f.status.connectedCalls, std::vector<bool>{false});
}

// Of the five entries set here, only COM10 survives. COMX and COM have no number, d is not a
// string and COM0 is refused. The entry for port 3 is not set here, so it comes from the fixture's
// own listing.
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
    // The two ports come back sorted by number, 3 before 10, whatever their value names.
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].port, 3);
    QCOMPARE(list[0].valueText, QString("COM3"));
    QCOMPARE(list[0].devicePath, QString("\\Device\\Serial3"));
    QCOMPARE(list[1].port, 10);
}

// failing set to -1 means no operation is made to fail.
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
    // When ioctl fails after the open succeeded, the port must still not be left open.
    QCOMPARE(f.sio.isOpen(LinkFixture::BoardCom), opened);
}

// Each row sets the link's known board port and port count before a single tick, then gives the
// connected state and the number of probes expected.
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
    // The count of 0 is below the one listed port, so the tick rediscovers and probes the board
    // once.
    QTest::newRow("plugged in later") << -1 << 0 << true << false << true << 1;
    // The count already equals the list size, so the tick does not probe even though the board is
    // listed.
    QTest::newRow("absent, list not grown") << -1 << 1 << true << false << false << 0;
    // A new port appearing while the board is known gives no probe; the link stays connected.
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
    // After any tick, PortCount is the current number of listed ports.
    QCOMPARE(f.link.PortCount, int(boardListed) + int(otherListed));
    QCOMPARE(int(f.sio.written(LinkFixture::BoardCom).size()), probes);
    QVERIFY(f.sio.written(7).empty());
    QVERIFY(f.messages.shown().empty());
}

// paced selects whether the noise arrives at line speed or all at once; found is the expected
// discovery result.
void TestUsbDiscovery::noiseBeforeProbeReply_data()
{
    QTest::addColumn<int>("noiseBytes");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<bool>("found");
    QTest::newRow("no noise") << 0 << true << true;
    // 100 bytes take 104 ms on the wire; the reply follows within the 500 ms.
    QTest::newRow("100 bytes at 9600 bit/s") << 100 << true << true;
    // A burst such as an adapter's buffered power-on garbage, all waiting at once.
    QTest::newRow("1000 bytes at once") << 1000 << false << true;
    QTest::newRow("100 bytes at once") << 100 << false << true;
    // 1,000 bytes on the wire take 1,040 ms: the reply starts too late, as it must.
    QTest::newRow("1000 bytes at 9600 bit/s") << 1000 << true << false;
}

void TestUsbDiscovery::noiseBeforeProbeReply()
{
    QFETCH(int, noiseBytes);
    QFETCH(bool, paced);
    QFETCH(bool, found);
    LinkFixture f;
    // When paced, bytes arrive at line speed rather than all being waiting at once.
    f.sio.setPaced(paced);
    f.board.setNoise(noise(noiseBytes));
    f.link.BoardPort = -1;

    const quint32 start = f.clock.nowMs();
    QCOMPARE(f.link.find_usb_board(), found);
    QCOMPARE(f.link.BoardPort, found ? LinkFixture::BoardCom : -1);
    QVERIFY(!f.sio.isOpen(LinkFixture::BoardCom));
    if (found) {
        // Noise costs only its time on the wire, not a poll step per byte.
        const quint32 wire = paced ? quint32((noiseBytes + 18 + 17) * 105 / 100 + 12) : 0;
        QVERIFY2(f.clock.nowMs() - start <= wire + 20,
                 qPrintable(QString::number(f.clock.nowMs() - start)));
    }
}

// replyBytes is how many reply bytes the board sends before hanging up.
void TestUsbDiscovery::hungUpPortEndsTheProbeAtOnce_data()
{
    QTest::addColumn<int>("replyBytes");
    QTest::newRow("hung up before the reply") << 0;
    QTest::newRow("hung up after the reply's first byte") << 1;
    // The reply's start is taken, the port fails while the rest is awaited.
    QTest::newRow("hung up inside the reply") << 16;
}

void TestUsbDiscovery::hungUpPortEndsTheProbeAtOnce()
{
    QFETCH(int, replyBytes);
    LinkFixture f;
    f.board.setHangupAfter(replyBytes);
    // With no reply bytes, the board is also made silent, so only the hang-up can end the wait.
    if (replyBytes == 0)
        f.board.setProbeFault(BoardFault::Silent);
    f.link.BoardPort = -1;

    const quint32 start = f.clock.nowMs();
    QVERIFY(!f.link.find_usb_board());
    // The port fails once the bytes it did send have crossed the wire (at most 18 + 16
    // bytes, 36 ms); neither wait then sits out its 500 ms on it.
    QVERIFY2(f.clock.nowMs() - start < 36 + 12,
             qPrintable(QString::number(f.clock.nowMs() - start)));
    QCOMPARE(f.link.BoardPort, -1);
    QVERIFY(!f.sio.isOpen(LinkFixture::BoardCom));
}

// The board's own port is unlisted, so discovery fails. Only the two ports that could not be
// opened are recorded, in port order, each named COMn and keeping its own problem. The mute port
// opened, so it leaves no failure.
void TestUsbDiscovery::openFailuresKeepTheirReason()
{
    LinkFixture f;
    f.unlistPort(LinkFixture::BoardCom);
    f.sio.addUnopenable(1, OpenProblem::PermissionDenied);
    f.sio.addMute(2);
    f.sio.addUnopenable(4, OpenProblem::InUse);
    for (int port : {1, 2, 4})
        f.listPort(port);
    f.link.BoardPort = -1;

    QVERIFY(!f.link.find_usb_board());
    const auto& failures = f.link.openFailures();
    QCOMPARE(failures.size(), size_t(2));
    QCOMPARE(failures[0].problem, OpenProblem::PermissionDenied);
    QCOMPARE(failures[0].device, QString("COM1"));
    QCOMPARE(failures[1].problem, OpenProblem::InUse);
    QCOMPARE(failures[1].device, QString("COM4"));

    // A later discovery reports only its own failures.
    f.sio.addBoard(1, &f.board);
    QVERIFY(f.link.find_usb_board());
    // A successful discovery clears the failures left by the one before.
    QVERIFY(f.link.openFailures().empty());
}

// The detail column matters only for Other, whose text is the detail itself; None gives empty
// text.
void TestUsbDiscovery::openFailureTexts_data()
{
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << int(OpenProblem::None) << ""
                          << "";
    QTest::newRow("missing") << int(OpenProblem::NoSuchDevice) << ""
                             << "cannot open /dev/ttyUSB0: no such device";
    QTest::newRow("not serial") << int(OpenProblem::NotSerialPort) << ""
                                << "cannot open /dev/ttyUSB0: not a serial port";
    QTest::newRow("permission")
        << int(OpenProblem::PermissionDenied) << ""
        << "cannot open /dev/ttyUSB0: permission denied (add your user to the dialout group)";
    QTest::newRow("in use") << int(OpenProblem::InUse) << ""
                            << "cannot open /dev/ttyUSB0: in use by another program";
    QTest::newRow("other") << int(OpenProblem::Other) << "input/output error"
                           << "cannot open /dev/ttyUSB0: input/output error";
}

void TestUsbDiscovery::openFailureTexts()
{
    QFETCH(int, problem);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    // The braces fill the failure in the order problem, device, detail.
    QCOMPARE(openFailureText({OpenProblem(problem), "/dev/ttyUSB0", detail}), text);
}

void TestUsbDiscovery::presenceTickWalksTheDevicesOnce_data()
{
    QTest::addColumn<int>("boardPort");
    QTest::addColumn<int>("portCount");
    QTest::addColumn<int>("devices");
    QTest::newRow("board known, 1 port") << 1 << 1 << 1;
    QTest::newRow("board known, 8 ports") << 1 << 8 << 8;
    QTest::newRow("rediscovery on 8 ports") << -1 << 0 << 8;
}

// This test builds the link by hand so that the device list comes from a callback that counts its
// calls. One tick must walk the devices exactly once, whether it only checks a known board or
// probes every port.
void TestUsbDiscovery::presenceTickWalksTheDevicesOnce()
{
    QFETCH(int, boardPort);
    QFETCH(int, portCount);
    QFETCH(int, devices);
    SimClock clock;
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers);
    int walks = 0;
    registry.setDeviceWalk([&] {
        ++walks;
        QStringList paths;
        for (int i = 0; i < devices; ++i)
            paths << QString("/dev/ttyUSB%1").arg(i);
        return paths;
    });
    clsRegistryAccess access(registry);
    SimSerialOps sio(clock);
    BoardModel board;
    // The ports below the device count are mute, and the board sits on the port numbered the same
    // as the count.
    for (int i = 1; i < devices; ++i)
        sio.addMute(i);
    sio.addBoard(devices, &board); // the last listed: every port before it is probed
    ScriptedMessages messages;
    RecordingStatus status{messages};
    UsbLink link(sio, clock, access, status);
    link.BoardPort = boardPort;
    link.PortCount = portCount;

    link.presenceTick();
    QCOMPARE(walks, 1);
    QCOMPARE(status.connectedCalls, std::vector<bool>{true});
    QCOMPARE(link.PortCount, devices);
    // On rediscovery, the board is expected on the last port, which is numbered the same as the
    // device count.
    if (boardPort < 0)
        QCOMPARE(link.BoardPort, devices);
}

QTEST_GUILESS_MAIN(TestUsbDiscovery)
#include "tst_usb_discovery.moc"
