// SPDX-License-Identifier: GPL-3.0-or-later
// One series of the built rq517-cli on several virtual boards at once: the capcodes each
// board wrote (their journals) against the ledger, a board pulled in the middle, Ctrl+C once
// and twice, and the operator's lane keys.
#include "cli_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonValue>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

class TestCliLanes : public QObject {
    Q_OBJECT

private slots:
    void init();

    void everyCapcodeOnce_data();
    void everyCapcodeOnce();
    void pulledBoardEndsOnlyItsLane_data();
    void pulledBoardEndsOnlyItsLane();
    void interrupted_data();
    void interrupted();
    void operatorChoosesTheLane();
    void refusedArguments_data();
    void refusedArguments();

private:
    QString makeTable(const QStringList& settings);

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Column numbers of `ledger list`.
enum { ColCapcode1 = 2, ColCapcode2 = 3, ColResult = 4, ColBoard = 9 };

// `ledger list` of the test's own ledger, as rows of fields without the header.
QList<QStringList> ledgerRows()
{
    const CliRun r = runCli({"ledger", "list"});
    QList<QStringList> rows;
    if (r.exitCode != 0)
        return rows;
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    for (const QString& l : lines.mid(1))
        rows << l.split('\t');
    return rows;
}

// The 1st capcodes of the ledger's rows with that result.
QList<int> ledgerCapcodes(const QString& result)
{
    QList<int> capcodes;
    for (const QStringList& row : ledgerRows()) {
        if (row.value(ColResult) == result)
            capcodes << row.value(ColCapcode1).toInt();
    }
    return capcodes;
}

// Boards of the test, each with a journal of the pagers it took.
struct Boards {
    std::vector<std::unique_ptr<BoardSim>> sims;
    QStringList journals;

    Boards(const QString& folder, const QList<QStringList>& extraArgs, bool fast)
    {
        for (int i = 0; i < extraArgs.size(); ++i) {
            journals << folder + QString("/board%1.journal").arg(i + 1);
            sims.push_back(std::make_unique<BoardSim>(
                QStringList{"--journal", journals.back()} + extraArgs[i], fast));
        }
    }
    bool started() const
    {
        return std::all_of(sims.begin(), sims.end(), [](const auto& s) { return s->started(); });
    }
    QStringList portArgs() const
    {
        QStringList args;
        for (const auto& s : sims)
            args << "--port" << s->port();
        return args;
    }
};

// rq517-cli running while the test watches its standard error.
class Watched {
public:
    explicit Watched(const QStringList& args) { m_process.start(cliPath(), args); }
    ~Watched()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Reads standard error until it holds text times; false when the program ended or the
    // time ran out first.
    bool waitFor(const QByteArray& text, int times = 1, int timeoutMs = 60000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (m_err.count(text) < times) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
            m_err += m_process.readAllStandardError();
        }
        return true;
    }
    void signal(int s) { ::kill(pid_t(m_process.processId()), s); }
    void type(const QByteArray& keys) { m_process.write(keys); }
    void endInput() { m_process.closeWriteChannel(); }
    // Waits for the end; the exit status, or -1 when it did not exit by itself.
    int finish(int timeoutMs = 120000)
    {
        const bool ended = m_process.waitForFinished(timeoutMs);
        m_err += m_process.readAllStandardError();
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QByteArray& err() const { return m_err; }

private:
    QProcess m_process;
    QByteArray m_err;
};

} // namespace

void TestCliLanes::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The series' ledger and settings live in the test's own folder, never the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
}

QString TestCliLanes::makeTable(const QStringList& settings)
{
    const QString file = m_dir->filePath("series.tbl");
    if (runCli({"new", file}).exitCode != 0 ||
        runCli(QStringList{"set", file} + settings).exitCode != 0)
        return {};
    return file;
}

void TestCliLanes::everyCapcodeOnce_data()
{
    QTest::addColumn<int>("boards");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("increase");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("allBoards");
    QTest::newRow("two boards, 1st capcode") << 2 << 8 << QStringList{"--first"} << 1 << false;
    QTest::newRow("three boards, both capcodes by 8")
        << 3 << 9 << QStringList{"--first", "--second", "--step", "8"} << 8 << false;
    QTest::newRow("the boards found") << 2 << 8 << QStringList{"--first"} << 1 << true;
}

void TestCliLanes::everyCapcodeOnce()
{
    QFETCH(int, boards);
    QFETCH(int, count);
    QFETCH(QStringList, increase);
    QFETCH(int, step);
    QFETCH(bool, allBoards);
    const QString file = makeTable({"capcode1=4000", "capcode2=700"});
    QVERIFY(!file.isEmpty());
    // At the wire's pace, so that every board is busy while the others write.
    const Boards b(m_dir->path(), QList<QStringList>(boards), false);
    QVERIFY(b.started());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList ports;
    for (const auto& sim : b.sims)
        ports << sim->port();
    // The virtual boards are listed beside the machine's own serial ports.
    env.insert("RQ517_EXTRA_PORTS", ports.join(':'));
    const CliRun r =
        runCli(QStringList{"series", file, "--count", QString::number(count), "--no-wait"} +
                   increase + (allBoards ? QStringList{"--all-boards"} : b.portArgs()),
               {}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());

    QList<int> written;
    for (int i = 0; i < boards; ++i) {
        const QList<int> own = pagersWritten(b.journals[i]);
        // Each board took pagers of the one series, and said so on its own lines.
        QVERIFY2(!own.isEmpty(), qPrintable(b.journals[i]));
        // Named boards are lanes in their order; found ones in the order they answered.
        const QRegularExpression lane(QString("rq517-cli: lane %1 \\(%2\\): pager ")
                                          .arg(allBoards ? QString("\\d") : QString::number(i + 1),
                                               QRegularExpression::escape(b.sims[i]->port())));
        QCOMPARE(QString::fromUtf8(r.err).count(lane), own.size());
        written += own;
    }
    QCOMPARE(written.size(), count);
    const QSet<int> distinct(written.begin(), written.end());
    QCOMPARE(distinct.size(), count);
    // Every capcode from the start on, each in one pager only, as the ledger has them.
    QSet<int> expected;
    for (int i = 0; i < count; ++i)
        expected << 4000 + i * step;
    QCOMPARE(distinct, expected);
    const QList<int> recorded = ledgerCapcodes("written");
    QCOMPARE(QSet<int>(recorded.begin(), recorded.end()), expected);
    QCOMPARE(ledgerRows().size(), count);
    QCOMPARE(runCli({"ledger", "check"}).exitCode, 0);
    // The table file is ready for the next pager.
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(4000 + count * step));
    if (increase.contains("--second"))
        QCOMPARE(showJson(file).value("capcode2"), QJsonValue(700 + count));
    QVERIFY2(r.err.contains(QString("rq517-cli: %1 of %1 pagers written on %2 boards in ")
                                .arg(count)
                                .arg(boards)
                                .toUtf8()),
             r.err.constData());
    QVERIFY(r.err.contains(" pagers per hour"));
}

void TestCliLanes::pulledBoardEndsOnlyItsLane_data()
{
    QTest::addColumn<QStringList>("firstBoard");
    QTest::addColumn<bool>("kill");
    // Probe reply 17 bytes, two 16-byte acknowledgements per pager: the third one is cut.
    QTest::newRow("hangs up") << QStringList{"--fault", "hangup-after=90"} << false;
    QTest::newRow("killed") << QStringList() << true;
}

void TestCliLanes::pulledBoardEndsOnlyItsLane()
{
    QFETCH(QStringList, firstBoard);
    QFETCH(bool, kill);
    const QString file = makeTable({"capcode1=9000"});
    QVERIFY(!file.isEmpty());
    Boards b(m_dir->path(), {firstBoard, {}}, false);
    QVERIFY(b.started());
    const int count = 8;
    Watched series(
        QStringList{"series", file, "--count", QString::number(count), "--first", "--no-wait"} +
        b.portArgs());
    const QByteArray firstLane = "lane 1 (" + b.sims[0]->port().toUtf8() + ")";
    if (kill) {
        QVERIFY2(series.waitFor("rq517-cli: " + firstLane + ": pager "), series.err().constData());
        b.sims[0]->kill();
    }
    QCOMPARE(series.finish(), 1); // a board failed
    const QByteArray err = series.err();
    QCOMPARE(err.count("rq517-cli: " + firstLane + " ended: "), 1);
    QVERIFY(!err.contains("rq517-cli: lane 2 (" + b.sims[1]->port().toUtf8() + ") ended: "));
    // The other lane wrote the rest: the series has all its pagers.
    QVERIFY2(
        err.contains(QString("rq517-cli: %1 of %1 pagers written on 2 boards").arg(count).toUtf8()),
        err.constData());
    const QList<int> recorded = ledgerCapcodes("written");
    const QSet<int> written(recorded.begin(), recorded.end());
    QCOMPARE(recorded.size(), count);
    QCOMPARE(written.size(), count);
    QCOMPARE(runCli({"ledger", "check"}).exitCode, 0);
    // The pager cut on the pulled board may hold its capcode, so that one is kept for the
    // pulled board's next attempt and never goes to the other board.
    const QList<int> failed = ledgerCapcodes("failed");
    QCOMPARE(failed.size(), 1);
    QVERIFY(!written.contains(failed.front()));
    const QList<int> first = pagersWritten(b.journals[0]);
    const QList<int> second = pagersWritten(b.journals[1]);
    QVERIFY(!second.isEmpty());
    QVERIFY(!second.contains(failed.front()));
    QCOMPARE(QSet<int>(second.begin(), second.end()).size(), second.size());
    QSet<int> inPagers(first.begin(), first.end());
    inPagers.unite(QSet<int>(second.begin(), second.end()));
    QVERIFY(inPagers.contains(written));
    QCOMPARE(inPagers - written - QSet<int>{failed.front()}, QSet<int>());
    for (const QStringList& row : ledgerRows()) {
        if (row.value(ColResult) == "written" && !second.contains(row.value(ColCapcode1).toInt()))
            QCOMPARE(row.value(ColBoard), b.sims[0]->port());
    }
    // The file goes on after every capcode handed out, the kept one included.
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(9000 + count + 1));
}

void TestCliLanes::interrupted_data()
{
    QTest::addColumn<int>("interrupts");
    QTest::newRow("Ctrl+C once") << 1;
    QTest::newRow("Ctrl+C twice") << 2;
}

void TestCliLanes::interrupted()
{
    QFETCH(int, interrupts);
    const QString file = makeTable({"capcode1=3000"});
    QVERIFY(!file.isEmpty());
    // Slow replies: every transfer takes over a second, so both are under way when asked.
    Boards b(m_dir->path(), {{"--latency", "300"}, {"--latency", "300"}}, false);
    QVERIFY(b.started());
    Watched series(QStringList{"series", file, "--count", "40", "--first", "--no-wait"} +
                   b.portArgs());
    QVERIFY2(series.waitFor(" written; ledger: "), series.err().constData());
    series.signal(SIGINT);
    QVERIFY2(series.waitFor("rq517-cli: interrupted: the transfers under way finish and are "
                            "recorded; Ctrl+C again gives them up\n"),
             series.err().constData());
    if (interrupts == 2)
        series.signal(SIGINT);
    QCOMPARE(series.finish(), 130);
    const QByteArray err = series.err();

    const QList<int> written = ledgerCapcodes("written");
    const QList<int> reserved = ledgerCapcodes("reserved");
    QVERIFY(written.size() >= 1 && written.size() < 40);
    // The boards hold the written pagers and at most the cut ones besides.
    QSet<int> inPagers;
    for (const QString& journal : b.journals) {
        const QList<int> own = pagersWritten(journal);
        inPagers.unite(QSet<int>(own.begin(), own.end()));
    }
    const QSet<int> recorded(written.begin(), written.end());
    QCOMPARE(recorded.size(), written.size());
    QVERIFY(inPagers.contains(recorded));
    QVERIFY((recorded + QSet<int>(reserved.begin(), reserved.end())).contains(inPagers));
    if (interrupts == 1) {
        // Every transfer under way was finished and recorded: nothing is left open.
        QCOMPARE(reserved, QList<int>());
        QVERIFY(!err.contains("half-written"));
        QCOMPARE(showJson(file).value("capcode1"), QJsonValue(3000 + written.size()));
    } else {
        // Given up: each cut pager is named with its lane and keeps its capcode reserved.
        QVERIFY2(!reserved.isEmpty(), err.constData());
        QCOMPARE(err.count(" may be half-written ("), reserved.size());
        for (int capcode : reserved) {
            const QRegularExpression line(
                QString("rq517-cli: lane [12] \\([^)]+\\): pager \\d+ may be half-written "
                        "\\(1st capcode %1\\): write it again before using it; its capcodes "
                        "stay reserved in the ledger\n")
                    .arg(capcode, 7, 10, QChar('0')));
            QVERIFY2(line.match(QString::fromUtf8(err)).hasMatch(), err.constData());
        }
    }
    QCOMPARE(runCli({"ledger", "check"}).exitCode, 0);
}

void TestCliLanes::operatorChoosesTheLane()
{
    const QString file = makeTable({"capcode1=600"});
    QVERIFY(!file.isEmpty());
    Boards b(m_dir->path(), {{}, {}}, true);
    QVERIFY(b.started());
    Watched series(QStringList{"series", file, "--count", "3", "--first"} + b.portArgs());
    const auto prompt = [&](int lane) {
        return QString("rq517-cli: lane %1 (%2) waiting for a pager: %1 and Enter writes it\n")
            .arg(lane)
            .arg(b.sims[lane - 1]->port())
            .toUtf8();
    };
    // Both lanes ask; the operator loads lane 2 first, then lane 1, then lane 2 again.
    QVERIFY2(series.waitFor(prompt(1)) && series.waitFor(prompt(2)), series.err().constData());
    series.type("7\n");
    QVERIFY2(series.waitFor("rq517-cli: no lane 7; type a lane's number and Enter, or q\n"),
             series.err().constData());
    series.type("2\n");
    QVERIFY(series.waitFor("rq517-cli: lane 2 (" + b.sims[1]->port().toUtf8() + "): pager 1 "));
    series.type("1\n");
    QVERIFY(series.waitFor("rq517-cli: lane 1 (" + b.sims[0]->port().toUtf8() + "): pager 2 "));
    QVERIFY(series.waitFor(prompt(2), 2));
    series.type("2\n");
    QCOMPARE(series.finish(), 0);
    QCOMPARE(pagersWritten(b.journals[0]), QList<int>{601});
    QCOMPARE(pagersWritten(b.journals[1]), (QList<int>{600, 602}));
}

void TestCliLanes::refusedArguments_data()
{
    QTest::addColumn<QStringList>("boards");
    QTest::addColumn<QString>("message");
    QTest::newRow("all boards and a port") << QStringList{"--all-boards", "--port", "/dev/null"}
                                           << "--all-boards takes no --port, --com or --lpt";
    QTest::newRow("a port twice") << QStringList{"--port", "/dev/null", "--port", "/dev/null"}
                                  << "/dev/null is named twice; each board gets one lane";
    QTest::newRow("a wrong COM number among ports")
        << QStringList{"--port", "/dev/null", "--com", "0"} << "--com needs a COM number from 1 up";
    QTest::newRow("no board") << QStringList() << "name the boards with --port, --com or --lpt";
}

void TestCliLanes::refusedArguments()
{
    QFETCH(QStringList, boards);
    QFETCH(QString, message);
    const QString file = makeTable({"capcode1=5"});
    QVERIFY(!file.isEmpty());
    const QByteArray before = fileBytes(file);
    const CliRun r =
        runCli(QStringList{"series", file, "--count", "2", "--first", "--no-wait"} + boards);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("rq517-cli: " + message.toUtf8()), r.err.constData());
    QCOMPARE(fileBytes(file), before);
    QVERIFY(!QFile::exists(m_dir->filePath("data/rq517/ledger.sqlite")));
}

QTEST_GUILESS_MAIN(TestCliLanes)
#include "tst_cli_lanes.moc"
