// SPDX-License-Identifier: GPL-3.0-or-later
// A production series over several lanes, each a simulated board on its own thread, with
// a real SQLite ledger in the test's folder.
#include "common/board_status.h"
#include "editor/capcode.h"
#include "editor/frequency.h"
#include "image/table_file.h"
#include "common/sim_clock.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/sim_shared_port.h"
#include "link_usb/board_frames.h"
#include "link_usb/board_model.h"
#include "link_usb/sim_serial_ops.h"
#include "operations/board_parts.h"
#include "production/board_scanner.h"
#include "production/series_run.h"
#include "registry/memory_registry.h"
#include "registry/serial_device_registry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <mutex>
#include <set>

using namespace rq517;

namespace {

// The simulated serial layer with the faults a board shows in production: write frames
// that get no answer, and a board that falls silent for good.
class FaultySerial : public SerialOps {
public:
    explicit FaultySerial(Clock& clock) : sim(clock) {}

    // Write frames (the 128-byte ones, counted from 1) that the board never answers.
    std::set<int> dropWrites;
    // From this write frame on the board answers nothing at all, probes included.
    int silentFrom = -1;
    SimSerialOps sim;

    int sio_write(int port, const char* buf, int len) override
    {
        const bool writeFrame = len > 64;
        if (writeFrame)
            ++m_writeFrames;
        if ((silentFrom > 0 && m_writeFrames >= silentFrom) ||
            (writeFrame && dropWrites.count(m_writeFrames)))
            return len; // sent, and lost
        return sim.sio_write(port, buf, len);
    }
    int sio_open(int port) override { return sim.sio_open(port); }
    int sio_ioctl(int port, int baud, int mode) override { return sim.sio_ioctl(port, baud, mode); }
    int sio_SetReadTimeouts(int port, int totalMs, int intervalMs) override
    {
        return sim.sio_SetReadTimeouts(port, totalMs, intervalMs);
    }
    int sio_SetWriteTimeouts(int port, int totalMs) override
    {
        return sim.sio_SetWriteTimeouts(port, totalMs);
    }
    int sio_flush(int port, int func) override { return sim.sio_flush(port, func); }
    int sio_iqueue(int port) override { return sim.sio_iqueue(port); }
    int sio_read(int port, char* buf, int len) override { return sim.sio_read(port, buf, len); }
    int sio_getch(int port) override { return sim.sio_getch(port); }
    int sio_lstatus(int port) override { return sim.sio_lstatus(port); }
    int sio_close(int port) override { return sim.sio_close(port); }
    OpenFailure openFailure(int port) const override { return sim.openFailure(port); }

private:
    int m_writeFrames = 0;
};

enum class Fault { None, Silence, HangUp, Pulled, DropWrite };

// One simulated board per device name, made on the lane's thread when the lane starts.
struct Boards {
    struct Board {
        BoardModel model;
        Fault fault = Fault::None;
        std::set<int> dropWrites;
    };
    // realTime: each lane keeps real time (the wire's pace); else a simulated clock.
    explicit Boards(bool realTime) : m_realTime(realTime) {}

    Board& add(const QString& device, Fault fault = Fault::None, std::set<int> drop = {})
    {
        auto& b = m_boards[device];
        // A board replugged is a new one; a lane that used the old one may still be there.
        if (b)
            m_replaced.push_back(std::move(b));
        b = std::make_unique<Board>();
        b->fault = fault;
        b->dropWrites = std::move(drop);
        if (fault == Fault::HangUp)
            b->model.setHangupAfter(frames::ProbeReplyLength + frames::WriteAckLength + 5);
        return *b;
    }
    Board& at(const QString& device) { return *m_boards.at(device); }

    LaneHardwareFactory factory()
    {
        return [this](const LaneBoard& lane) {
            Board& b = *m_boards.at(lane.device);
            LaneHardware hw;
            if (m_realTime)
                hw.clock = std::make_unique<SystemClock>();
            else
                hw.clock = std::make_unique<SimClock>();
            auto serial = std::make_unique<FaultySerial>(*hw.clock);
            serial->sim.addBoard(Lane::ComNumber, &b.model);
            serial->dropWrites = b.dropWrites;
            switch (b.fault) {
            case Fault::Silence:
                serial->silentFrom = 2; // the second frame of the first pager
                break;
            case Fault::Pulled:
                serial->sim.unplugAfterWrite(Lane::ComNumber, 2, 0); // probe, then one frame
                break;
            default:
                break;
            }
            hw.serial = std::move(serial);
            return hw;
        };
    }

private:
    bool m_realTime;
    std::map<QString, std::unique_ptr<Board>> m_boards;
    std::vector<std::unique_ptr<Board>> m_replaced;
};

LaneBoard usbBoard(const QString& device)
{
    LaneBoard b;
    b.device = device;
    b.name = device;
    return b;
}

PagerState templateState(qint32 c1, qint32 c2)
{
    PagerState s = load_defaults_state();
    store_capcode(s.image, 0, c1);
    store_capcode(s.image, 1, c2);
    return s;
}

qint32 leadOf(const BoardModel& m, bool first)
{
    PagerImage img;
    for (int a = 0; a < PagerImage::Size; ++a)
        img[a] = m.memory()[size_t(a)];
    return capcodeValue(img, first ? 0 : 1);
}

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    return QTest::qWaitFor(done, ms);
}

} // namespace

class TestSeriesRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void oneLaneIsTheSingleBoardSeries_data();
    void oneLaneIsTheSingleBoardSeries();
    void laneReportsEachStep_data();
    void laneReportsEachStep();
    void failingLaneEndsOnlyItself_data();
    void failingLaneEndsOnlyItself();
    void everyCapcodeOnceAcrossLanes_data();
    void everyCapcodeOnceAcrossLanes();
    void stopFinishesTransfersUnderWay();
    void abortLeavesReservationsOpen();
    void scannerLeavesOwnedPortsAlone();
    void boardsOnPseudoTerminals();
    void printerPortLanes();
    void rangeAfterReadSetsTheState_data();
    void rangeAfterReadSetsTheState();

private:
    std::unique_ptr<CapcodeLedger> openLedger(const QString& name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSeriesRun::initTestCase()
{
    qRegisterMetaType<LaneState>();
    qRegisterMetaType<PagerResult>();
}

void TestSeriesRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Never the user's own ledger or settings.
    qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
}

std::unique_ptr<CapcodeLedger> TestSeriesRun::openLedger(const QString& name)
{
    QString error;
    auto ledger = CapcodeLedger::open(m_dir->filePath(name), &error);
    if (!ledger)
        qWarning("%s", qPrintable(error));
    return ledger;
}

void TestSeriesRun::oneLaneIsTheSingleBoardSeries_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("capcode1");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QList<int>>("dropWrites"); // write frames the board never answers

    QTest::newRow("1st by 1") << true << false << 1 << 1000 << 4 << QList<int>{};
    QTest::newRow("both, step 8") << true << true << 8 << 1000 << 4 << QList<int>{};
    QTest::newRow("2nd only") << false << true << 1 << 1000 << 3 << QList<int>{};
    // The second pager's first frame gets no answer: the next pager gets its capcodes.
    QTest::newRow("failed write tried again") << true << true << 1 << 1000 << 5 << QList<int>{3};
    QTest::newRow("two failures in a row") << true << false << 8 << 800 << 5 << QList<int>{1, 3};
    // 2097151 is written, then cannot advance: warning, and no further pager.
    QTest::newRow("end of the range by 1") << true << false << 1 << 2097149 << 5 << QList<int>{};
    QTest::newRow("end of the range by 8") << true << true << 8 << 2097135 << 5 << QList<int>{};
}

// The same attempts through the single-board series (seriesWrite with its ledger, as the
// window and the command line did it) and through a run of one lane: the same capcodes in
// the pager, the same warnings, ledger lines, table saves and shown capcodes, in order.
void TestSeriesRun::oneLaneIsTheSingleBoardSeries()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(int, step);
    QFETCH(int, capcode1);
    QFETCH(int, attempts);
    QFETCH(QList<int>, dropWrites);
    const std::set<int> drop(dropWrites.begin(), dropWrites.end());
    SeriesSettings settings;
    settings.AutoIncrease1 = first;
    settings.AutoIncrease2 = second;
    settings.IncreaseStep = step;
    const PagerState start = templateState(capcode1, 5000);
    auto tableBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toHex() : QByteArray("unreadable");
    };
    auto seal = [](QString line, const QString& location) {
        return line.replace(location, "LEDGER");
    };

    // Today's single board.
    QStringList expected;
    {
        auto ledger = openLedger("single.sqlite");
        QVERIFY(ledger);
        const QString table = m_dir->filePath("single.tbl");
        QVERIFY(writeTableFile(table, start.image, 3, 1));
        SimClock clock;
        FaultySerial serial(clock);
        serial.dropWrites = drop;
        BoardModel board;
        serial.sim.addBoard(1, &board);
        MemoryRegistry registry;
        registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE,
                           "HARDWARE\\DEVICEMAP\\SERIALCOMM", "COM1", "COM1");
        NullBoardStatus status;
        BoardParts parts(PortType::USB, status, {&clock, &serial, &registry, nullptr});
        QVERIFY(parts.usb().find_usb_board());
        RunConfig rc;
        rc.series = settings;
        rc.tableFile = "t.tbl";
        rc.board = "sim0";
        ProductionRun run(*ledger, rc);
        PagerState state = start;
        QStringList notes;
        QString error;
        QVERIFY2(run.start(state.image, &notes, &error), qPrintable(error));
        ScriptedMessages messages;
        NullProgress progress;
        for (int i = 0; i < attempts; ++i) {
            const auto r = run.reserve(state.image, &error);
            QVERIFY2(r, qPrintable(error));
            const PagerImage sent = state.image;
            const qint32 before[2] = {capcodeValue(state.image, 0), capcodeValue(state.image, 1)};
            const TransferOutcome w =
                seriesWrite(parts.programmer(), state, settings, messages, progress);
            QVERIFY(parts.usb().BoardPort >= 0);
            for (const QString& t : messages.texts())
                expected << "message " + t;
            messages.clear();
            QVERIFY(run.finish(*r, w, sent, &error));
            expected << QString("pager %1 %2 %3")
                            .arg(capcodeValue(sent, 0))
                            .arg(capcodeValue(sent, 1))
                            .arg(w.ok ? "written" : "failed");
            expected << seal(run.ledgerLine(*r, w.ok), ledger->location());
            if (w.ok) {
                QVERIFY(writeTableFile(table, state.image, 3, 1));
                expected << "table " + tableBytes(table);
                expected << QString("board %1 %2").arg(leadOf(board, true)).arg(leadOf(board, false));
            }
            expected << QString("shown %1 %2")
                            .arg(capcodeValue(state.image, 0))
                            .arg(capcodeValue(state.image, 1));
            const bool stuck = w.ok && ((first && capcodeValue(state.image, 0) == before[0]) ||
                                        (second && capcodeValue(state.image, 1) == before[1]));
            if (stuck)
                break;
        }
    }

    // One lane.
    QStringList seen;
    {
        auto ledger = openLedger("lane.sqlite");
        QVERIFY(ledger);
        const QString table = m_dir->filePath("lane.tbl");
        QVERIFY(writeTableFile(table, start.image, 3, 1));
        Boards boards(false);
        boards.add("sim0", Fault::DropWrite, drop);
        SeriesRunConfig config;
        config.state = start;
        config.series = settings;
        config.tableFile = "t.tbl";
        config.tableSavePath = table;
        config.rangeByte = 3;
        config.multiplierByte = 1;
        config.hardware = boards.factory();
        ScriptedMessages messages;
        SeriesRun run(*ledger, config, messages);
        QStringList notes;
        QString error;
        QVERIFY2(run.start(&notes, &error), qPrintable(error));
        Lane* lane = run.addLane(usbBoard("sim0"));
        QVERIFY(lane);
        QVERIFY(waitUntil([lane] { return lane->ready(); }));
        std::optional<PagerResult> last;
        connect(&run, &SeriesRun::pagerFinished, this, [&](const PagerResult& r) {
            for (const QString& t : messages.texts())
                seen << "message " + t;
            messages.clear();
            seen << QString("pager %1 %2 %3")
                        .arg(r.capcode1 ? *r.capcode1 : capcodeValue(start.image, 0))
                        .arg(r.capcode2 ? *r.capcode2 : capcodeValue(start.image, 1))
                        .arg(r.written() ? "written" : "failed");
            seen << seal(r.ledgerLine, ledger->location());
            if (r.written()) {
                QVERIFY(r.tableSaved);
                seen << "table " + tableBytes(table);
                const BoardModel& m = boards.at("sim0").model;
                seen << QString("board %1 %2").arg(leadOf(m, true)).arg(leadOf(m, false));
            }
            seen << "shown " + run.capcodeText(0) + ' ' + run.capcodeText(1);
            last = r;
        });
        for (int i = 0; i < attempts && run.state() == SeriesRun::State::Running; ++i) {
            last.reset();
            QVERIFY2(run.writeNext(lane->id(), &error), qPrintable(error));
            QVERIFY(waitUntil([&] { return last.has_value(); }));
            QVERIFY(waitUntil([lane] { return lane->ready() || !lane->busy(); }));
            QCOMPARE(lane->state() == LaneState::Ended, false);
        }
        if (expected.filter("message ").size()) {
            QCOMPARE(run.state(), SeriesRun::State::Stopped);
            QCOMPARE(run.stopReason(), QString("a capcode cannot advance"));
            QVERIFY(!run.writeNext(lane->id(), &error));
        }
    }
    QCOMPARE(seen, expected);
}

void TestSeriesRun::laneReportsEachStep_data()
{
    QTest::addColumn<bool>("verify");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("phases");
    QTest::addColumn<QStringList>("messages");

    const auto st = [](std::initializer_list<LaneState> l) {
        QList<int> v;
        for (LaneState s : l)
            v << int(s);
        return v;
    };
    QTest::newRow("series write") << false
                                  << st({LaneState::Waiting, LaneState::Writing, LaneState::Done})
                                  << QStringList{"Writing Now......."} << QStringList{};
    QTest::newRow("verified")
        << true
        << st({LaneState::Waiting, LaneState::Writing, LaneState::Verifying, LaneState::Done})
        << QStringList{"Writing Now.......", "Verifying Now....."}
        << QStringList{"Verify Success!"};
}

// What a view of one lane sees of one pager: the states, the bar's phases and the
// transfer's messages, as values.
void TestSeriesRun::laneReportsEachStep()
{
    QFETCH(bool, verify);
    QFETCH(QList<int>, states);
    QFETCH(QStringList, phases);
    QFETCH(QStringList, messages);

    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    Boards boards(false);
    boards.add("sim0");
    SeriesRunConfig config;
    config.state = templateState(100, 0);
    config.series.AutoIncrease1 = true;
    config.laneOptions.verify = verify;
    config.hardware = boards.factory();
    ScriptedMessages shown;
    SeriesRun run(*ledger, config, shown);
    QString error;
    QVERIFY(run.start(nullptr, &error));
    QList<int> seen;
    QStringList seenPhases;
    connect(&run, &SeriesRun::laneStateChanged, this,
            [&](int, LaneState s, const QString&) { seen << int(s); });
    connect(&run, &SeriesRun::laneProgress, this, [&](int, const LaneProgress& p) {
        if (seenPhases.isEmpty() || seenPhases.back() != p.phase)
            seenPhases << p.phase;
    });
    std::optional<PagerResult> result;
    connect(&run, &SeriesRun::pagerFinished, this, [&](const PagerResult& r) { result = r; });
    Lane* lane = run.addLane(usbBoard("sim0"));
    QVERIFY(waitUntil([lane] { return lane->ready(); }));
    QVERIFY(run.writeNext(lane->id(), &error));
    QVERIFY(waitUntil([&] { return result.has_value(); }));
    QCOMPARE(seen, states);
    seenPhases.removeAll(QString());
    QCOMPARE(seenPhases, phases);
    QCOMPARE(result->transfer.texts(), messages);
    QVERIFY(result->written());
    QCOMPARE(leadOf(boards.at("sim0").model, true), 100);
}

void TestSeriesRun::failingLaneEndsOnlyItself_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("laneReason");

    QTest::newRow("silence") << int(Fault::Silence) << "no board answers on sim1";
    QTest::newRow("hang-up") << int(Fault::HangUp) << "unplugged or hung up";
    QTest::newRow("pulled mid-write") << int(Fault::Pulled) << "unplugged or hung up";
}

// Three boards write at once; the middle one fails. Only its lane ends, with the reason;
// the others' pagers are written whole. Its capcodes stay in the ledger as a failed write
// and go to no other board (the pager in it may hold them); when the board comes back as a
// new lane, its next pager takes them up.
void TestSeriesRun::failingLaneEndsOnlyItself()
{
    QFETCH(int, fault);
    QFETCH(QString, laneReason);

    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    Boards boards(true);
    boards.add("sim0");
    boards.add("sim1", Fault(fault));
    boards.add("sim2");
    SeriesRunConfig config;
    config.state = templateState(1000, 5000);
    config.series.AutoIncrease1 = true;
    config.tableFile = "t.tbl";
    config.hardware = boards.factory();
    ScriptedMessages messages;
    SeriesRun run(*ledger, config, messages);
    QString error;
    QVERIFY2(run.start(nullptr, &error), qPrintable(error));
    std::vector<Lane*> lanes;
    for (const char* d : {"sim0", "sim1", "sim2"})
        lanes.push_back(run.addLane(usbBoard(d)));
    QVERIFY(waitUntil([&] {
        return std::all_of(lanes.begin(), lanes.end(), [](Lane* l) { return l->ready(); });
    }));
    std::map<int, PagerResult> results;
    connect(&run, &SeriesRun::pagerFinished, this,
            [&](const PagerResult& r) { results[r.lane] = r; });
    for (Lane* l : lanes)
        QVERIFY2(run.writeNext(l->id(), &error), qPrintable(error));
    // All three are under way together.
    QCOMPARE(run.inFlight(), 3);
    QVERIFY(waitUntil([&] { return results.size() == 3; }));

    const PagerResult& failed = results.at(lanes[1]->id());
    QVERIFY(!failed.written());
    QVERIFY2(failed.reason.contains("Write error!"), qPrintable(failed.reason));
    QCOMPARE(failed.capcode1, std::optional<qint32>(1001));
    QCOMPARE(lanes[1]->state(), LaneState::Ended);
    QVERIFY2(lanes[1]->reason().contains(laneReason), qPrintable(lanes[1]->reason()));
    for (Lane* l : {lanes[0], lanes[2]}) {
        const PagerResult& r = results.at(l->id());
        QVERIFY2(r.written(), qPrintable(r.reason));
        QCOMPARE(l->state(), LaneState::Done);
        QCOMPARE(leadOf(boards.at(l->board().device).model, true), *r.capcode1);
    }
    QCOMPARE(run.state(), SeriesRun::State::Running);
    QVERIFY(!run.writeNext(lanes[1]->id(), &error));

    // The failed write's capcode is held in the ledger; another board's pager does not get it.
    const auto held = ledger->holder(run.network(), 1001, &error);
    QVERIFY(held);
    QCOMPARE(held->state, LedgerRow::State::Failed);
    results.clear();
    QVERIFY2(run.writeNext(lanes[0]->id(), &error), qPrintable(error));
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    QCOMPARE(results.at(lanes[0]->id()).capcode1, std::optional<qint32>(1003));

    // The board is back: its first pager gets the capcode its failed one had.
    boards.add("sim1");
    Lane* back = run.addLane(usbBoard("sim1"));
    QVERIFY(back);
    QVERIFY(waitUntil([back] { return back->ready(); }));
    results.clear();
    QVERIFY2(run.writeNext(back->id(), &error), qPrintable(error));
    QVERIFY(waitUntil([&] { return results.size() == 1; }));
    QCOMPARE(results.at(back->id()).capcode1, std::optional<qint32>(1001));
    QVERIFY(results.at(back->id()).written());
    QCOMPARE(leadOf(boards.at("sim1").model, true), 1001);
    const auto retaken = ledger->holder(run.network(), 1001, &error);
    QVERIFY(retaken);
    QCOMPARE(retaken->state, LedgerRow::State::Written);
    QCOMPARE(retaken->id, held->id);
    // No message box came from any lane.
    QVERIFY(messages.texts().isEmpty());
}

void TestSeriesRun::everyCapcodeOnceAcrossLanes_data()
{
    QTest::addColumn<int>("laneCount");
    QTest::addColumn<int>("pagers");
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("step");

    QTest::newRow("3 lanes, 12 pagers, 1st by 1") << 3 << 12 << false << 1;
    QTest::newRow("4 lanes, 12 pagers, both, step 8") << 4 << 12 << true << 8;
}

// Lanes take pagers as they come free, until the count is handed out. Every capcode is
// written exactly once: the ledger's written rows, the pagers the boards held after each
// write, and the run's results all agree; the table file ends with the next free capcodes.
void TestSeriesRun::everyCapcodeOnceAcrossLanes()
{
    QFETCH(int, laneCount);
    QFETCH(int, pagers);
    QFETCH(bool, second);
    QFETCH(int, step);

    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    Boards boards(true);
    SeriesRunConfig config;
    config.state = templateState(2000, 9000);
    config.series.AutoIncrease1 = true;
    config.series.AutoIncrease2 = second;
    config.series.IncreaseStep = step;
    config.tableFile = "t.tbl";
    config.tableSavePath = m_dir->filePath("t.tbl");
    config.rangeByte = 3;
    config.hardware = boards.factory();
    ScriptedMessages messages;
    SeriesRun run(*ledger, config, messages);
    QString error;
    QVERIFY2(run.start(nullptr, &error), qPrintable(error));
    std::vector<Lane*> lanes;
    for (int i = 0; i < laneCount; ++i) {
        const QString d = QString("sim%1").arg(i);
        boards.add(d);
        lanes.push_back(run.addLane(usbBoard(d)));
    }
    QVERIFY(waitUntil([&] {
        return std::all_of(lanes.begin(), lanes.end(), [](Lane* l) { return l->ready(); });
    }));

    std::multiset<qint32> boardJournal1, boardJournal2, results1;
    int maxInFlight = 0;
    int finished = 0;
    connect(&run, &SeriesRun::pagerFinished, this, [&](const PagerResult& r) {
        ++finished;
        QVERIFY2(r.written(), qPrintable(r.reason));
        results1.insert(*r.capcode1);
        // The lane is idle now: its board holds the pager just written.
        const BoardModel& m = boards.at(run.lane(r.lane)->board().device).model;
        boardJournal1.insert(leadOf(m, true));
        boardJournal2.insert(leadOf(m, false));
        QCOMPARE(leadOf(m, true), *r.capcode1);
        if (run.handedOut() < pagers)
            QVERIFY2(run.writeNext(r.lane, &error), qPrintable(error));
    });
    for (Lane* l : lanes) {
        QVERIFY2(run.writeNext(l->id(), &error), qPrintable(error));
        maxInFlight = std::max(maxInFlight, run.inFlight());
    }
    QCOMPARE(maxInFlight, laneCount);
    QVERIFY(waitUntil([&] { return finished == pagers; }, 60000));
    QCOMPARE(run.writtenCount(), pagers);

    std::multiset<qint32> want1, want2;
    for (int i = 0; i < pagers; ++i) {
        want1.insert(2000 + i * step);
        want2.insert(9000 + i);
    }
    QCOMPARE(results1, want1);
    QCOMPARE(boardJournal1, want1);
    if (second)
        QCOMPARE(boardJournal2, want2);
    LedgerFilter all;
    const auto rows = ledger->rows(all, &error);
    QVERIFY(rows);
    std::multiset<qint32> ledger1;
    for (const LedgerRow& r : *rows) {
        QCOMPARE(r.state, LedgerRow::State::Written);
        ledger1.insert(*r.capcode1);
    }
    QCOMPARE(ledger1, want1);
    const auto check = ledger->check(&error);
    QVERIFY(check);
    QVERIFY(check->duplicates.isEmpty());
    const auto saved = readTableFile(config.tableSavePath);
    QVERIFY(saved);
    QCOMPARE(capcodeValue(saved->image, 0), 2000 + pagers * step);
    QCOMPARE(run.capcodeText(0), QString::number(2000 + pagers * step));
    QVERIFY(run.ratePerHour() > 0);
}

// stop() with three transfers under way: no new pager is taken, the three are written and
// recorded, and finished() comes after the last.
void TestSeriesRun::stopFinishesTransfersUnderWay()
{
    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    Boards boards(true);
    SeriesRunConfig config;
    config.state = templateState(300, 0);
    config.series.AutoIncrease1 = true;
    config.tableFile = "t.tbl";
    config.tableSavePath = m_dir->filePath("t.tbl");
    config.hardware = boards.factory();
    ScriptedMessages messages;
    SeriesRun run(*ledger, config, messages);
    QString error;
    QVERIFY(run.start(nullptr, &error));
    std::vector<Lane*> lanes;
    for (int i = 0; i < 3; ++i) {
        boards.add(QString("sim%1").arg(i));
        lanes.push_back(run.addLane(usbBoard(QString("sim%1").arg(i))));
    }
    QVERIFY(waitUntil([&] {
        return std::all_of(lanes.begin(), lanes.end(), [](Lane* l) { return l->ready(); });
    }));
    std::vector<PagerResult> results;
    connect(&run, &SeriesRun::pagerFinished, this,
            [&](const PagerResult& r) { results.push_back(r); });
    QSignalSpy finished(&run, &SeriesRun::finished);
    for (Lane* l : lanes)
        QVERIFY(run.writeNext(l->id(), &error));
    run.stop();
    QCOMPARE(run.state(), SeriesRun::State::Stopping);
    QVERIFY(finished.isEmpty());
    QVERIFY(waitUntil([&] { return results.size() == 3 && lanes[0]->ready(); }));
    QVERIFY(!run.writeNext(lanes[0]->id(), &error));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(run.state(), SeriesRun::State::Stopped);
    for (const PagerResult& r : results)
        QVERIFY2(r.written() && r.tableSaved && !r.ledgerLine.isEmpty(), qPrintable(r.reason));
    LedgerFilter written;
    written.state = LedgerRow::State::Written;
    QCOMPARE(ledger->rows(written, &error)->size(), size_t(3));
    QCOMPARE(capcodeValue(readTableFile(config.tableSavePath)->image, 0), 303);
}

// abort() gives up the transfers under way: they come back as Aborted, their capcodes stay
// reserved (neither written nor failed, so not handed out again), and every lane ends.
void TestSeriesRun::abortLeavesReservationsOpen()
{
    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    Boards boards(true);
    boards.add("sim0");
    boards.add("sim1");
    SeriesRunConfig config;
    config.state = templateState(700, 0);
    config.series.AutoIncrease1 = true;
    config.tableFile = "t.tbl";
    config.hardware = boards.factory();
    ScriptedMessages messages;
    SeriesRun run(*ledger, config, messages);
    QString error;
    QVERIFY(run.start(nullptr, &error));
    Lane* a = run.addLane(usbBoard("sim0"));
    Lane* b = run.addLane(usbBoard("sim1"));
    QVERIFY(waitUntil([&] { return a->ready() && b->ready(); }));
    QSignalSpy finished(&run, &SeriesRun::finished);
    QVERIFY(run.writeNext(a->id(), &error));
    QVERIFY(run.writeNext(b->id(), &error));
    QVERIFY(waitUntil([&] { return a->state() == LaneState::Writing; }));
    const std::vector<PagerResult> cut = run.abort();
    QCOMPARE(cut.size(), size_t(2));
    for (const PagerResult& r : cut)
        QCOMPARE(r.outcome, PagerResult::Outcome::Aborted);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(run.state(), SeriesRun::State::Stopped);
    QVERIFY(waitUntil([&] { return !a->busy() && !b->busy(); }));
    for (Lane* l : {a, b}) {
        QCOMPARE(l->state(), LaneState::Ended);
        QVERIFY2(l->reason().endsWith("aborted"), qPrintable(l->reason()));
    }
    QVERIFY(!run.writeNext(a->id(), &error));
    LedgerFilter reserved;
    reserved.state = LedgerRow::State::Reserved;
    const auto open = ledger->rows(reserved, &error);
    QVERIFY(open);
    std::set<qint32> held;
    for (const LedgerRow& r : *open)
        held.insert(*r.capcode1);
    QCOMPARE(held, (std::set<qint32>{700, 701}));
}

// The scanner probes each listed port once, never one a lane owns (also one taken while
// the scan runs), reports the boards it finds and the ports that go.
void TestSeriesRun::scannerLeavesOwnedPortsAlone()
{
    QStringList listed{"/dev/a", "/dev/b", "/dev/c", "/dev/d"};
    std::mutex mutex;
    QStringList probed;
    const QSet<QString> answering{"/dev/a", "/dev/c", "/dev/d"};
    BoardScanner scanner([&] { return listed; },
                         [&](const QString& d) {
                             const std::lock_guard lock(mutex);
                             probed << d;
                             return answering.contains(d);
                         });
    scanner.setOwned({"/dev/d"});
    scanner.setOwnerCheck([](const QString& d) { return d == "/dev/c"; });
    QSignalSpy found(&scanner, &BoardScanner::boardFound);
    QSignalSpy gone(&scanner, &BoardScanner::portGone);
    QSignalSpy done(&scanner, &BoardScanner::scanFinished);
    QVERIFY(scanner.scan());
    QVERIFY(!scanner.scan()); // one at a time
    QVERIFY(done.wait(5000));
    probed.sort();
    QCOMPARE(probed, (QStringList{"/dev/a", "/dev/b"}));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).value<LaneBoard>().device, QString("/dev/a"));
    QCOMPARE(scanner.boards(), QStringList{"/dev/a"});

    // Found boards are not probed again; a port that is no longer owned is.
    probed.clear();
    scanner.setOwned({});
    listed.removeAll("/dev/b");
    QVERIFY(scanner.scan());
    QVERIFY(done.wait(5000));
    QCOMPARE(probed, QStringList{"/dev/d"});
    QCOMPARE(gone.size(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), QString("/dev/b"));
    QCOMPARE(found.size(), 2);
    QCOMPARE(scanner.boards(), (QStringList{"/dev/a", "/dev/d"}));

    // A board that goes is reported, and found again when it comes back.
    listed.removeAll("/dev/a");
    QVERIFY(scanner.scan());
    QVERIFY(done.wait(5000));
    QCOMPARE(gone.size(), 2);
    listed.prepend("/dev/a");
    QVERIFY(scanner.scan());
    QVERIFY(done.wait(5000));
    QCOMPARE(found.size(), 3);
}

// Real boards as the machine sees them: rq517-boardsim processes on pseudo-terminals, found
// by the scanner and driven through the system's serial layer on the lanes' own threads. One board hangs up
// in the middle of its first pager. Every capcode written is in exactly one board's journal
// of complete pagers, and those are the ledger's written capcodes.
void TestSeriesRun::boardsOnPseudoTerminals()
{
    const QString boardsim =
        qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/boardsim/rq517-boardsim";
    if (!QFileInfo::exists(boardsim))
        QSKIP("rq517-boardsim is not built");
    struct Sim {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QString device;
        QString journal;
    };
    std::vector<Sim> sims(4);
    const auto cleanup = qScopeGuard([&] {
        for (Sim& s : sims) {
            s.process->terminate();
            s.process->waitForFinished(5000);
        }
    });
    for (size_t i = 0; i < sims.size(); ++i) {
        Sim& s = sims[i];
        s.journal = m_dir->filePath(QString("journal%1").arg(i));
        QStringList args{"--journal", s.journal};
        if (i == 2) // the scanner's and the lane's probe, then part of the first write's
                    // acknowledgement
            args << "--fault"
                 << QString("hangup-after=%1").arg(2 * frames::ProbeReplyLength + 5);
        s.process->start(boardsim, args);
        QVERIFY(s.process->waitForStarted(5000));
        QByteArray line;
        while (!line.endsWith('\n')) {
            QVERIFY(s.process->waitForReadyRead(5000));
            line += s.process->readAllStandardOutput();
        }
        QVERIFY(line.startsWith("PORT "));
        s.device = QString::fromLocal8Bit(line.mid(5).trimmed());
    }

    QStringList devices;
    for (const Sim& s : sims)
        devices << s.device;
    qputenv("RQ517_EXTRA_PORTS", devices.join(':').toLocal8Bit());
    const auto noExtra = qScopeGuard([] { qunsetenv("RQ517_EXTRA_PORTS"); });

    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    SeriesRunConfig config;
    config.state = templateState(40000, 0);
    config.series.AutoIncrease1 = true;
    config.tableFile = "t.tbl";
    ScriptedMessages messages;
    SeriesRun run(*ledger, config, messages);
    QString error;
    QVERIFY2(run.start(nullptr, &error), qPrintable(error));

    // The scanner finds the boards (RQ517_EXTRA_PORTS only, not the machine's own ports)
    // and each becomes a lane; ports that lanes own are never probed.
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers, false);
    std::mutex probedMutex;
    QStringList probed;
    BoardScanner scanner([&registry] { return registry.currentDevices(); },
                         [&](const QString& d) {
                             {
                                 const std::lock_guard lock(probedMutex);
                                 probed << d;
                             }
                             return BoardScanner::probeDevice(d);
                         });
    scanner.setOwnerCheck([&run](const QString& d) { return run.laneFor(d) != nullptr; });
    connect(&scanner, &BoardScanner::boardFound, &run,
            [&run](const LaneBoard& b) { run.addLane(b); });
    connect(&scanner, &BoardScanner::portGone, &run, &SeriesRun::boardGone);
    QSignalSpy scanned(&scanner, &BoardScanner::scanFinished);
    QVERIFY(scanner.scan());
    QVERIFY(scanned.wait(10000));
    probed.sort();
    QStringList sorted = devices;
    sorted.sort();
    QCOMPARE(probed, sorted);
    std::vector<Lane*> lanes;
    for (const QString& d : devices) {
        lanes.push_back(run.laneFor(d));
        QVERIFY(lanes.back());
    }
    QVERIFY(waitUntil([&] {
        return std::all_of(lanes.begin(), lanes.end(), [](Lane* l) { return l->ready(); });
    }));
    const int pagers = 9;
    int written = 0;
    int failed = 0;
    std::optional<qint32> failedCapcode;
    connect(&run, &SeriesRun::pagerFinished, this, [&](const PagerResult& r) {
        (r.written() ? written : failed)++;
        if (!r.written())
            failedCapcode = r.capcode1;
        if (r.written() && written + run.inFlight() < pagers)
            QVERIFY2(run.writeNext(r.lane, &error), qPrintable(error));
    });
    for (Lane* l : lanes)
        QVERIFY2(run.writeNext(l->id(), &error), qPrintable(error));
    // A scan while every board is busy probes none of them.
    probed.clear();
    QVERIFY(scanner.scan());
    QVERIFY(scanned.wait(10000));
    QCOMPARE(probed, QStringList{});
    QVERIFY(waitUntil([&] { return written == pagers && run.inFlight() == 0; }, 60000));
    QCOMPARE(failed, 1);
    QCOMPARE(lanes[2]->state(), LaneState::Ended);
    QVERIFY2(lanes[2]->reason().contains("Write error!"), qPrintable(lanes[2]->reason()));
    // The board that hung up is gone from the listing once its process has ended and its
    // lane's thread has closed the port (both take their time on a loaded machine); its
    // lane ended, so no scan meanwhile probes anything.
    QVERIFY(sims[2].process->state() == QProcess::NotRunning ||
            sims[2].process->waitForFinished(10000));
    QSignalSpy gone(&scanner, &BoardScanner::portGone);
    probed.clear();
    const QDeadlineTimer goneBy(10000);
    do {
        QVERIFY(scanner.scan());
        QVERIFY(scanned.wait(10000));
    } while (gone.isEmpty() && !goneBy.hasExpired());
    QCOMPARE(probed, QStringList{});
    QCOMPARE(gone.size(), 1);
    QCOMPARE(gone.at(0).at(0).toString(), sims[2].device);

    std::multiset<qint32> journals;
    for (const Sim& s : sims) {
        QFile f(s.journal);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // The second frame completes a pager.
            if (fields.size() != 2 || fields[0] != "128")
                continue;
            const QByteArray memory = QByteArray::fromHex(fields[1]);
            QCOMPARE(memory.size(), PagerImage::Size);
            PagerImage img;
            for (int a = 0; a < PagerImage::Size; ++a)
                img[a] = quint8(memory[a]);
            journals.insert(capcodeValue(img, 0));
        }
    }
    // Every capcode handed out went into one pager, but the failed one, which no other
    // board got.
    QVERIFY(failedCapcode);
    std::multiset<qint32> want;
    for (int i = 0; i <= pagers; ++i) {
        if (40000 + i != *failedCapcode)
            want.insert(40000 + i);
    }
    QCOMPARE(journals, want);
    QCOMPARE(ledger->holder(run.network(), *failedCapcode, &error)->state,
             LedgerRow::State::Failed);
    LedgerFilter done;
    done.state = LedgerRow::State::Written;
    const auto rows = ledger->rows(done, &error);
    QVERIFY(rows);
    std::multiset<qint32> inLedger;
    for (const LedgerRow& r : *rows)
        inLedger.insert(*r.capcode1);
    QCOMPARE(inLedger, want);
}

// Each printer port is a lane of its own, on its own thread, with its own port and clock:
// two boards at 0x378 on two ports program their pagers side by side.
void TestSeriesRun::printerPortLanes()
{
    auto ledger = openLedger("ledger.sqlite");
    QVERIFY(ledger);
    // One chip and clock per port, each used only on its lane's thread.
    std::map<QString, std::unique_ptr<SimClock>> clocks;
    std::map<QString, std::unique_ptr<Eeprom24C02>> ports;
    for (const char* d : {"/dev/parport0", "/dev/parport1", "/dev/parport2"}) {
        clocks[d] = std::make_unique<SimClock>();
        // The third port has no board at the lanes' base: its memory never answers.
        ports[d] = std::make_unique<Eeprom24C02>(*clocks[d],
                                                 QString(d) == "/dev/parport2" ? 0x278 : 0x378);
    }
    SeriesRunConfig config;
    config.state = templateState(600, 7000);
    config.series.AutoIncrease1 = true;
    config.series.AutoIncrease2 = true;
    config.tableFile = "t.tbl";
    config.hardware = [&ports, &clocks](const LaneBoard& board) {
        LaneHardware hw;
        hw.clock = std::make_unique<ClockView>(*clocks.at(board.device));
        hw.portIO = std::make_unique<PortView>(*ports.at(board.device));
        return hw;
    };
    ScriptedMessages messages;
    SeriesRun run(*ledger, config, messages);
    QString error;
    QVERIFY(run.start(nullptr, &error));
    std::vector<Lane*> lanes;
    for (const char* d : {"/dev/parport0", "/dev/parport1", "/dev/parport2"}) {
        LaneBoard b;
        b.type = PortType::LPT;
        b.device = d;
        b.lptBase = 0x378;
        lanes.push_back(run.addLane(b));
    }
    QVERIFY(waitUntil([&] {
        return std::none_of(lanes.begin(), lanes.end(),
                            [](Lane* l) { return l->state() == LaneState::Starting; });
    }));
    QCOMPARE(lanes[2]->state(), LaneState::Ended);
    QVERIFY(!lanes[2]->reason().isEmpty());
    std::map<int, std::vector<PagerResult>> results;
    connect(&run, &SeriesRun::pagerFinished, this, [&](const PagerResult& r) {
        results[r.lane].push_back(r);
        if (results[r.lane].size() < 2)
            QVERIFY2(run.writeNext(r.lane, &error), qPrintable(error));
    });
    QVERIFY(run.writeNext(lanes[0]->id(), &error));
    QVERIFY(run.writeNext(lanes[1]->id(), &error));
    QVERIFY(!run.writeNext(lanes[2]->id(), &error));
    QVERIFY(waitUntil([&] { return run.writtenCount() == 4 && run.inFlight() == 0; }));
    std::set<qint32> first, second;
    for (int i = 0; i < 2; ++i) {
        const auto& rs = results.at(lanes[size_t(i)]->id());
        QCOMPARE(rs.size(), size_t(2));
        for (const PagerResult& r : rs) {
            QVERIFY2(r.written(), qPrintable(r.reason));
            first.insert(*r.capcode1);
            second.insert(*r.capcode2);
        }
        // The pager in the board holds the last image its lane sent, all 256 bytes of it.
        const PagerImage memory = ports.at(lanes[size_t(i)]->board().device)->contents();
        QCOMPARE(capcodeValue(memory, 0), *rs.back().capcode1);
        QCOMPARE(capcodeValue(memory, 1), *rs.back().capcode2);
        PagerImage sent = config.state.image;
        store_capcode(sent, 0, *rs.back().capcode1);
        store_capcode(sent, 1, *rs.back().capcode2);
        QVERIFY(memory == sent);
    }
    QCOMPARE(first, (std::set<qint32>{600, 601, 602, 603}));
    QCOMPARE(second, (std::set<qint32>{7000, 7001, 7002, 7003}));
}

void TestSeriesRun::rangeAfterReadSetsTheState_data()
{
    QTest::addColumn<int>("byte55");
    QTest::addColumn<int>("byte48");
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("multiplier");

    // Before the read: range 3, multiplier 7.
    QTest::newRow("GP") << 0 << 4 << 4 << 7;
    QTest::newRow("929-932") << 1 << 9 << 0 << 5;
    QTest::newRow("400-499") << 1 << 4 << 1 << 3;
    QTest::newRow("278-286") << 1 << 2 << 2 << 3;
    QTest::newRow("137-175 keeps the multiplier") << 1 << 1 << 3 << 7;
    QTest::newRow("unknown keeps both") << 1 << 7 << 3 << 7;
}

void TestSeriesRun::rangeAfterReadSetsTheState()
{
    QFETCH(int, byte55);
    QFETCH(int, byte48);
    QFETCH(int, range);
    QFETCH(int, multiplier);
    PagerState state;
    state.rangeIndex = 3;
    state.PllMultiplier = 7;
    state.image[55] = quint8(byte55);
    state.image[48] = quint8(byte48);
    const ReadRange r = applyRangeAfterRead(state);
    QCOMPARE(state.rangeIndex, range);
    QCOMPARE(int(state.PllMultiplier), multiplier);
    QCOMPARE(r.index.has_value(), byte55 == 0 || byte48 != 7);
}

QTEST_MAIN(TestSeriesRun)
#include "tst_series_run.moc"
