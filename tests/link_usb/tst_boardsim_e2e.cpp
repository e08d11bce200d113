// SPDX-License-Identifier: GPL-3.0-or-later
// The link through QSerialPort against the virtual board on a pseudo-terminal.
#include "link_fixture.h"
#include "link_usb/qt_serial_ops.h"
#include "registry/serial_device_registry.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace rq517;
using namespace rq517::test;

namespace {

// The tests find the board simulator through RQ517_BUILD_DIR; initTestCase fails early when the
// file is not there.
QString boardsimPath()
{
    return qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/boardsim/rq517-boardsim";
}

// One virtual board and the program's side of the link, wired as the program wires it.
struct RealLink {
    // numbers is declared before registry, so it exists when the registry is built over it; the
    // serial layer is built over the same numbers.
    explicit RealLink(bool systemPorts = false) : registry(numbers, systemPorts) {}
    ~RealLink()
    {
        // A board still running is stopped so it does not outlive the test, and the port variable
        // that start sets is cleared, so no later test lists a stale device.
        if (board.state() != QProcess::NotRunning) {
            board.terminate();
            board.waitForFinished(5000);
        }
        qunsetenv("RQ517_EXTRA_PORTS");
    }

    // Starts the board with these arguments; its pseudo-terminal becomes listable.
    bool start(const QStringList& args)
    {
        board.start(boardsimPath(), args);
        if (!board.waitForStarted(5000))
            return false;
        QByteArray line;
        // The first line of the simulator's output, read in chunks with up to 5 seconds per wait,
        // must be PORT followed by the pseudo-terminal's path.
        while (!line.endsWith('\n')) {
            if (!board.waitForReadyRead(5000))
                return false;
            line += board.readAllStandardOutput();
        }
        if (!line.startsWith("PORT "))
            return false;
        device = QString::fromLocal8Bit(line.mid(5).trimmed());
        // The device path is published through RQ517_EXTRA_PORTS, which the destructor clears
        // again.
        qputenv("RQ517_EXTRA_PORTS", device.toLocal8Bit());
        return true;
    }
    bool stop()
    {
        board.terminate();
        // Succeeds only when the simulator exits within 5 seconds with code 0.
        return board.waitForFinished(5000) && board.exitCode() == 0;
    }

    ComPortNumbers numbers;
    SerialDeviceRegistry registry;
    clsRegistryAccess access{registry};
    QtSerialOps sio{numbers};
    SystemClock clock;
    ScriptedMessages messages;
    RecordingStatus status{messages};
    // The link takes references to sio, clock, access and status, so it must be declared after
    // them.
    UsbLink link{sio, clock, access, status};
    QProcess board;
    QString device;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The serial layer with a line that hangs up as soon as the probe is sent (the far end
// of a pseudo-terminal closes), logging every call and its result.
class HangUpOnSend : public SerialOps {
public:
    // master is held by reference, so the test sees it set to -1 once the line has been hung up.
    HangUpOnSend(SerialOps& inner, int& master) : m_inner(inner), m_master(master) {}

    struct Call {
        QString op;
        int result;
    };
    std::vector<Call> log;

    int sio_open(int port) override { return note("open", m_inner.sio_open(port)); }
    int sio_ioctl(int port, int baud, int mode) override
    {
        return note("ioctl", m_inner.sio_ioctl(port, baud, mode));
    }
    // Timeout and line-status calls pass through unlogged, so the log holds only the calls whose
    // order the test checks.
    int sio_SetReadTimeouts(int port, int total, int interval) override
    {
        return m_inner.sio_SetReadTimeouts(port, total, interval);
    }
    int sio_SetWriteTimeouts(int port, int total) override
    {
        return m_inner.sio_SetWriteTimeouts(port, total);
    }
    int sio_flush(int port, int func) override
    {
        return note("flush", m_inner.sio_flush(port, func));
    }
    int sio_write(int port, const char* buf, int len) override
    {
        // The write is logged first, then the pseudo-terminal's master end is closed once;
        // m_master at -1 keeps later writes from closing it again.
        const int r = note("write", m_inner.sio_write(port, buf, len));
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
        return r;
    }
    int sio_iqueue(int port) override { return note("iqueue", m_inner.sio_iqueue(port)); }
    int sio_read(int port, char* buf, int len) override
    {
        return note("read", m_inner.sio_read(port, buf, len));
    }
    int sio_getch(int port) override { return note("getch", m_inner.sio_getch(port)); }
    int sio_lstatus(int port) override { return m_inner.sio_lstatus(port); }
    int sio_close(int port) override { return note("close", m_inner.sio_close(port)); }
    OpenFailure openFailure(int port) const override { return m_inner.openFailure(port); }

private:
    int note(const char* op, int result)
    {
        // Each logged call keeps its result, so the test can find a negative one and check what
        // followed it.
        log.push_back({QString::fromLatin1(op), result});
        return result;
    }
    SerialOps& m_inner;
    int& m_master;
};

QByteArray bytesOf(const PagerImage& img)
{
    return QByteArray(reinterpret_cast<const char*>(img.data()), PagerImage::Size);
}

// A file that cannot be opened reads as empty, which fails any comparison with non-empty expected
// content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the virtual boards; their ports in board order, empty when it did not start.
QStringList startBoards(QProcess& process, const QStringList& args, int boards)
{
    process.start(boardsimPath(), args);
    if (!process.waitForStarted(5000))
        return {};
    QByteArray out;
    // Waits until the output holds one newline per board, up to 5 seconds per wait; any non-empty
    // line not starting with PORT discards the whole list.
    while (out.count('\n') < boards) {
        if (!process.waitForReadyRead(5000))
            return {};
        out += process.readAllStandardOutput();
    }
    QStringList ports;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.startsWith("PORT "))
            return {};
        ports << QString::fromLocal8Bit(line.mid(5));
    }
    return ports;
}

bool stopBoards(QProcess& process)
{
    process.terminate();
    // Stricter than RealLink::stop: a crash that reports exit code 0 also fails.
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The program's side of one board's link, on whatever thread builds it: its own port
// numbers and a registry that lists only that board, so its discovery probes no other.
struct BoardClient {
    explicit BoardClient(const QString& device)
    {
        // The client numbers the device in its own ComPortNumbers and lists that COM name as both
        // value name and data, so clients on separate threads share no numbering or registry
        // state.
        const QByteArray com = "COM" + QByteArray::number(numbers.numberFor(device));
        registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                           com, com);
    }
    ComPortNumbers numbers;
    MemoryRegistry registry;
    clsRegistryAccess access{registry};
    QtSerialOps sio{numbers};
    SystemClock clock;
    ScriptedMessages messages;
    RecordingStatus status{messages};
    UsbLink link{sio, clock, access, status};
};

// What one board's session saw: found, the memory read, then the write and its verify.
struct Session {
    bool found = false;
    PagerImage read{};
    QStringList messages;
};

// Finds the board, reads its whole memory, writes image and verifies it.
Session readWriteVerify(const QString& device, const PagerImage& image)
{
    BoardClient c(device);
    Session s;
    s.found = c.link.find_usb_board();
    if (!s.found)
        return s;
    PagerState state;
    RecordingProgress progress;
    showOutcome(c.messages, c.link.usb_read_image(state, 0, 255, progress));
    s.read = state.image;
    // Writes in 128-byte blocks, the 128 argument. The verify runs only after a successful write,
    // so a failed write leaves just the read and write messages.
    const TransferOutcome written = c.link.usb_write_image(image, 0, 255, 128, progress);
    showOutcome(c.messages, written);
    if (written.ok)
        showOutcome(c.messages, c.link.usb_verify_image(image, 0, 255, progress));
    s.messages = c.messages.texts();
    return s;
}

// Runs one job per board at once, each on its own thread, and waits for all of them.
template <class Job> std::vector<Session> atOnce(const QStringList& devices, const Job& job)
{
    // sessions is sized up front so each thread assigns only its own slot; the lambdas capture by
    // reference, which holds because every thread is waited for before the return.
    std::vector<Session> sessions(size_t(devices.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < devices.size(); ++i) {
        threads.emplace_back(QThread::create([&, i] { sessions[size_t(i)] = job(i); }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    return sessions;
}

} // namespace

class TestBoardsimEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void discoveryAndWholeRead();
    void writeThenVerify();
    void unplugMidReadFailsCleanly();
    void misbehavingBoard_data();
    void misbehavingBoard();
    void probeRefused_data();
    void probeRefused();
    void noiseBeforeProbeReply_data();
    void noiseBeforeProbeReply();
    void hungUpLineEndsTheProbeWait();
    void severalBoardsAtOnce_data();
    void severalBoardsAtOnce();
    void faultAimedAtOneBoard_data();
    void faultAimedAtOneBoard();
    void badBoardOptions_data();
    void badBoardOptions();

private:
    QTemporaryDir m_dir;
};

void TestBoardsimEndToEnd::initTestCase()
{
    // Every test starts the simulator, so a missing binary fails here once.
    QVERIFY2(QFile::exists(boardsimPath()), qPrintable("missing " + boardsimPath()));
    QVERIFY(m_dir.isValid());
}

void TestBoardsimEndToEnd::discoveryAndWholeRead()
{
    // A table file: image, range index and multiplier.
    const QString table = m_dir.filePath("board.tbl");
    QVERIFY(writeFile(table, bytesOf(LinkFixture::pattern(7)) + QByteArray("\x03\x0C", 2)));
    RealLink r(true);
    QVERIFY(r.start({"--fast", "--load", table}));

    // Discovery is verbose here, yet a found board must show no message.
    r.link.ProbeVerbose = true;
    QVERIFY(r.link.find_usb_board());
    r.link.ProbeVerbose = false;
    QCOMPARE(r.link.BoardPort, r.numbers.known(r.device));
    QVERIFY(r.messages.shown().empty());

    PagerState state;
    RecordingProgress progress;
    const TransferOutcome read = r.link.usb_read_image(state, 0, 255, progress);
    showOutcome(r.messages, read);
    QCOMPARE(r.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(state.image, LinkFixture::pattern(7));
    QVERIFY(read.ok);
    QVERIFY(r.sio.sio_lstatus(r.link.BoardPort) < 0); // closed between operations

    // With the board running, a presence tick reports it connected once.
    r.link.presenceTick();
    QCOMPARE(r.status.connectedCalls, std::vector<bool>{true});
    QVERIFY(r.stop());
    // Gone from the list: the next tick shows the board disconnected.
    r.link.presenceTick();
    QCOMPARE(r.status.connectedCalls, (std::vector<bool>{true, false}));
    // The tick that finds the board gone also clears BoardPort.
    QCOMPARE(r.link.BoardPort, -1);
}

void TestBoardsimEndToEnd::writeThenVerify()
{
    const QString saved = m_dir.filePath("saved.bin");
    RealLink r;
    QVERIFY(r.start({"--fast", "--save", saved}));
    QVERIFY(r.link.find_usb_board());

    const PagerImage image = LinkFixture::pattern(8);
    RecordingProgress progress;
    const TransferOutcome written = r.link.usb_write_image(image, 0, 255, 128, progress);
    // The write's outcome is shown too, yet only the verify's text is expected, so a successful
    // write shows no message.
    showOutcome(r.messages, written);
    QVERIFY(written.ok);
    const TransferOutcome verified = r.link.usb_verify_image(image, 0, 255, progress);
    showOutcome(r.messages, verified);
    QCOMPARE(r.messages.texts(), QStringList{"Verify Success!"});
    QVERIFY(verified.verified());
    QVERIFY(r.stop());

    // The simulator's --save file is read after stop and must hold exactly the written image.
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytesOf(image));
}

void TestBoardsimEndToEnd::unplugMidReadFailsCleanly()
{
    RealLink r;
    // 17 bytes of probe reply, the first 143-byte block, then 10 bytes of the second.
    QVERIFY(r.start({"--fast", "--fault", "hangup-after=170"}));
    QVERIFY(r.link.find_usb_board());
    const int port = r.link.BoardPort;

    PagerState state;
    state.image = LinkFixture::pattern(9);
    RecordingProgress progress;
    const TransferOutcome read = r.link.usb_read_image(state, 0, 255, progress);
    showOutcome(r.messages, read);
    QCOMPARE(r.messages.texts(), QStringList{"Read error!"});
    // A failed read leaves the caller's image as it was. Unlike the faults in misbehavingBoard, an
    // unplug forgets the board: BoardPort is -1 and the status shows it disconnected.
    QCOMPARE(state.image, LinkFixture::pattern(9));
    QVERIFY(!read.ok);
    QCOMPARE(r.link.BoardPort, -1);
    QCOMPARE(r.status.connectedCalls, std::vector<bool>{false});
    QVERIFY(r.sio.sio_lstatus(port) < 0);
    // The board is gone by itself.
    QVERIFY(r.board.state() == QProcess::NotRunning || r.board.waitForFinished(5000));
    QCOMPARE(r.board.exitStatus(), QProcess::NormalExit);
}

void TestBoardsimEndToEnd::misbehavingBoard_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // Corrupt or noisy replies are read errors, while a reply cut short ends in the read timeout.
    QTest::newRow("wrong checksum") << "bad-checksum"
                                    << "Read error!";
    QTest::newRow("noise before reply") << "noise=4"
                                        << "Read error!";
    QTest::newRow("short reply") << "short-reply"
                                 << "Read Time Out!";
}

void TestBoardsimEndToEnd::misbehavingBoard()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    RealLink r;
    QVERIFY(r.start({"--fast", "--fault", fault}));
    QVERIFY(r.link.find_usb_board());
    const int port = r.link.BoardPort;
    PagerState state;
    state.image = LinkFixture::pattern(3);
    RecordingProgress progress;
    const TransferOutcome read = r.link.usb_read_image(state, 0, 255, progress);
    showOutcome(r.messages, read);
    QVERIFY(!read.ok);
    QCOMPARE(r.messages.texts(), QStringList{message});
    // The caller's image comes through the failed read unchanged.
    QCOMPARE(state.image, LinkFixture::pattern(3));
    QCOMPARE(r.link.BoardPort, port); // the board stays known
    QVERIFY(r.sio.sio_lstatus(port) < 0);
}

void TestBoardsimEndToEnd::probeRefused_data()
{
    QTest::addColumn<QString>("fault");
    // Both faults answer the probe with a reply the link must refuse.
    QTest::newRow("foreign device, count 0x03") << "foreign";
    QTest::newRow("wrong checksum") << "probe-bad-checksum";
}

void TestBoardsimEndToEnd::probeRefused()
{
    QFETCH(QString, fault);
    RealLink r;
    QVERIFY(r.start({"--fast", "--fault", fault}));
    r.link.ProbeVerbose = true;
    // With ProbeVerbose set, the refused probe is shown as the single not-responding warning, and
    // the probed port is closed again.
    QVERIFY(!r.link.find_usb_board());
    QCOMPARE(r.link.BoardPort, -1);
    QCOMPARE(r.messages.texts(), QStringList{"The Programmed Board is not responding!"});
    QVERIFY(r.sio.sio_lstatus(r.numbers.known(r.device)) < 0);
}

void TestBoardsimEndToEnd::noiseBeforeProbeReply_data()
{
    QTest::addColumn<int>("noiseBytes");
    QTest::newRow("none") << 0;
    QTest::newRow("100 bytes") << 100;
    // Discovery must get past up to 1000 bytes of noise before it sees the probe reply.
    QTest::newRow("1000 bytes") << 1000;
}

void TestBoardsimEndToEnd::noiseBeforeProbeReply()
{
    QFETCH(int, noiseBytes);
    RealLink r;
    // --fast: the noise arrives as one burst, as from an adapter's buffer.
    QVERIFY(r.start({"--fast", "--fault", QString("noise=%1").arg(noiseBytes)}));
    QVERIFY(r.link.find_usb_board());
    QCOMPARE(r.link.BoardPort, r.numbers.known(r.device));
}

void TestBoardsimEndToEnd::hungUpLineEndsTheProbeWait()
{
    // The test opens its own pseudo-terminal pair: the slave path is what the link opens, and
    // master is the end HangUpOnSend closes.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QCOMPARE(grantpt(master), 0);
    QCOMPARE(unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));

    ComPortNumbers numbers;
    MemoryRegistry registry;
    // A fresh ComPortNumbers numbers the slave, and the registry lists only that COM name, so
    // discovery probes only this line.
    const QByteArray com = "COM" + QByteArray::number(numbers.numberFor(slave));
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                       com, com);
    clsRegistryAccess access(registry);
    QtSerialOps qt(numbers);
    HangUpOnSend sio(qt, master);
    SystemClock clock;
    ScriptedMessages messages;
    RecordingStatus status{messages};
    UsbLink link(sio, clock, access, status);

    // The probe write closes the master, so discovery cannot find the board.
    QVERIFY(!link.find_usb_board());
    QCOMPARE(master, -1);
    // The line's failure was seen, and the wait ended on it: the next call closes.
    auto failed = std::find_if(sio.log.begin(), sio.log.end(), [](const HangUpOnSend::Call& c) {
        // A getch or iqueue result below zero other than NoData is a line failure rather than an
        // empty queue.
        return (c.op == "getch" || c.op == "iqueue") && c.result < 0 &&
               c.result != SioError::NoData;
    });
    QVERIFY2(failed != sio.log.end(), "the hang-up was never reported");
    QCOMPARE(std::next(failed)->op, QString("close"));
    // Distance 2 means the failing call and the close are the last two logged calls, so no further
    // read followed the failure.
    QCOMPARE(std::distance(failed, sio.log.end()), 2);
    QVERIFY(qt.sio_lstatus(1) < 0);
}

void TestBoardsimEndToEnd::severalBoardsAtOnce_data()
{
    QTest::addColumn<int>("boards");
    // One simulator process serves several boards, started with --boards.
    QTest::newRow("two boards") << 2;
    QTest::newRow("four boards") << 4;
}

// At the wire's pace, every board is read, written and verified while the others are;
// each keeps its own memory, files and journal.
void TestBoardsimEndToEnd::severalBoardsAtOnce()
{
    QFETCH(int, boards);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString load = dir.filePath("start.tbl");
    const QString save = dir.filePath("memory.bin");
    const QString journal = dir.filePath("journal.txt");
    // Boards 1 to N-1 start from files of their own; the last from the shared one.
    const auto startImage = [&](int board) {
        // For four boards, boards 1 to 3 start from patterns 11, 12 and 13, and board 4 from
        // pattern 11 again, the same image as board 1's shared file.
        return LinkFixture::pattern(board < boards ? 10 + board : 11);
    };
    // Board 1's file carries the two table bytes after the image; boards 2 to N-1 read the load
    // path plus .k.
    QVERIFY(writeFile(load, bytesOf(startImage(1)) + QByteArray("\x03\x0C", 2)));
    for (int k = 2; k < boards; ++k)
        QVERIFY(writeFile(load + '.' + QString::number(k), bytesOf(startImage(k))));

    QProcess process;
    const QStringList devices = startBoards(
        process,
        {"--boards", QString::number(boards), "--load", load, "--save", save, "--journal", journal},
        boards);
    QCOMPARE(devices.size(), boards);
    // Each board must have a pseudo-terminal of its own.
    QCOMPARE(QSet<QString>(devices.begin(), devices.end()).size(), boards);

    const auto written = [](int board) { return LinkFixture::pattern(40 + board); };
    // Session i drives board i+1 and writes pattern 41+i, so each board ends with a different
    // image.
    const std::vector<Session> sessions =
        atOnce(devices, [&](int i) { return readWriteVerify(devices[i], written(i + 1)); });
    for (int k = 1; k <= boards; ++k) {
        const Session& s = sessions[size_t(k - 1)];
        QVERIFY2(s.found, qPrintable(QString("board %1 not found").arg(k)));
        QCOMPARE(s.read, startImage(k));
        QCOMPARE(s.messages, (QStringList{"Read success!", "Verify Success!"}));
    }
    // An empty standard error means no board reported a fault.
    QVERIFY(stopBoards(process));
    QCOMPARE(process.readAllStandardError(), QByteArray());

    for (int k = 1; k <= boards; ++k) {
        // Board 1's files have no suffix; board k's end in .k.
        const QString suffix = k == 1 ? QString() : '.' + QString::number(k);
        QCOMPARE(readFile(save + suffix), bytesOf(written(k)));
        const QList<QByteArray> lines = readFile(journal + suffix).split('\n');
        // A line per block written: the first half, then the whole image.
        QCOMPARE(lines.size(), 3);
        // Each journal line is the block address and the whole memory in hex after that block:
        // after block 0, the new first half with the old second half.
        QCOMPARE(lines[0],
                 "0 " + (bytesOf(written(k)).left(128) + bytesOf(startImage(k)).mid(128)).toHex());
        QCOMPARE(lines[1], "128 " + bytesOf(written(k)).toHex());
        // The closing newline leaves an empty last element.
        QCOMPARE(lines[2], QByteArray());
    }
}

void TestBoardsimEndToEnd::faultAimedAtOneBoard_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hangsUp");
    QTest::newRow("wrong checksum") << "bad-checksum"
                                    << "Read error!" << false;
    QTest::newRow("short reply") << "short-reply"
                                 << "Read Time Out!" << false;
    QTest::newRow("unplugged mid-read") << "hangup-after=170"
                                        << "Read error!" << true;
}

// A fault aimed at board 2 fails only board 2's read; board 1, read at the same time, is
// untouched and keeps serving after board 2 is gone.
void TestBoardsimEndToEnd::faultAimedAtOneBoard()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, hangsUp);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString load = dir.filePath("start.bin");
    QVERIFY(writeFile(load, bytesOf(LinkFixture::pattern(5))));

    QProcess process;
    const QStringList devices =
        startBoards(process, {"--boards", "2", "--load", load, "--board-fault", "2:" + fault}, 2);
    QCOMPARE(devices.size(), 2);

    const auto readOnce = [&](int i) {
        BoardClient c(devices[i]);
        Session s;
        s.found = c.link.find_usb_board();
        PagerState state;
        RecordingProgress progress;
        // A board that is not found leaves state at its default and the messages empty.
        if (s.found)
            showOutcome(c.messages, c.link.usb_read_image(state, 0, 255, progress));
        s.read = state.image;
        s.messages = c.messages.texts();
        return s;
    };
    // Both boards are read at once, each through its own BoardClient on its own thread.
    const std::vector<Session> first = atOnce(devices, readOnce);
    QVERIFY(first[0].found);
    QCOMPARE(first[0].messages, QStringList{"Read success!"});
    QCOMPARE(first[0].read, LinkFixture::pattern(5));
    QVERIFY(first[1].found);
    QCOMPARE(first[1].messages, QStringList{message});

    // Board 1 still answers, whatever became of board 2.
    const std::vector<Session> again = atOnce(QStringList{devices[0]}, readOnce);
    // Only board 1 is read this time, and the simulator must still be running afterward.
    QCOMPARE(again[0].messages, QStringList{"Read success!"});
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(stopBoards(process));
    const QByteArray err = process.readAllStandardError();
    // Only the unplug row makes the simulator report board 2 hanging up, and board 1 is never
    // named on standard error.
    QCOMPARE(err.contains("board 2: hung up after 170 bytes"), hangsUp);
    QVERIFY(!err.contains("board 1"));
}

void TestBoardsimEndToEnd::badBoardOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("no boards") << QStringList{"--boards", "0"} << "bad number of boards";
    QTest::newRow("too many boards") << QStringList{"--boards", "65"} << "bad number of boards";
    // The fault's board number is checked against the count even when --board-fault comes before
    // --boards.
    QTest::newRow("fault aimed past the last board")
        << QStringList{"--board-fault", "3:silent", "--boards", "2"} << "no board 3";
    QTest::newRow("fault aimed at board 0")
        << QStringList{"--boards", "2", "--board-fault", "0:silent"} << "bad board fault";
    QTest::newRow("fault without a board")
        << QStringList{"--boards", "2", "--board-fault", "silent"} << "bad board fault";
    QTest::newRow("unknown fault for one board")
        << QStringList{"--boards", "2", "--board-fault", "2:silent,melted"}
        << "unknown fault: melted";
}

void TestBoardsimEndToEnd::badBoardOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QProcess process;
    process.start(boardsimPath(), args);
    QVERIFY(process.waitForFinished(5000));
    // Each bad option ends the simulator with code 2 before it prints any port, and standard error
    // starts with the program's name and the error text.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardOutput(), QByteArray()); // no port was served
    QVERIFY2(process.readAllStandardError().startsWith("rq517-boardsim: " + error.toUtf8()),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TestBoardsimEndToEnd)
#include "tst_boardsim_e2e.moc"
