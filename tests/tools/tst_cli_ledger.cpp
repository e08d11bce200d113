// SPDX-License-Identifier: GPL-3.0-or-later
// Production series through the capcode ledger, with the built rq517-cli against virtual
// boards that record every write they take.
#include "cli_process.h"
#include "production/pg_server.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `ledger list` as rows of fields, without the header.
QList<QStringList> ledgerRows(const QString& ledger)
{
    // Any nonzero exit of `ledger list` gives an empty list, so a test that counts rows sees 0
    // rather than an error.
    const CliRun r = runCli({"ledger", "list", "--ledger", ledger});
    QList<QStringList> rows;
    if (r.exitCode != 0)
        return rows;
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // The first line is the header. The other lines are split on tabs, so the Col* numbers below
    // index these fields.
    for (const QString& l : lines.mid(1))
        rows << l.split('\t');
    return rows;
}

// Column numbers of `ledger list`.
enum { ColPager, ColNetwork, ColCapcode1, ColCapcode2, ColResult };

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Character-by-character state machine. `quoted` is true between an opening quote and its
    // closing quote, and while it is set, commas and line breaks are ordinary characters.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote, so `"a, ""b"""` gives the field
            // `a, "b"`.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\n') {
            // With CRLF line ends the `\r` was added to the field as an ordinary character, so it
            // is dropped here.
            if (field.endsWith('\r'))
                field.chop(1);
            record << field;
            records << record;
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return records;
}

// A virtual board at the real line speed that takes its time over every reply, so that a
// write lasts long enough to be interrupted in the middle.
class SlowBoard {
public:
    // Starts boardsim with `--latency 300` and reads its standard output up to the first line. A
    // line "PORT <name>" gives the port. If the start or the read fails, the port stays empty, and
    // tests check for that through port().
    SlowBoard()
    {
        m_process.start(boardsimPath(), {"--latency", "300"});
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray seen;
        // Output can arrive in pieces, so reading goes on until a newline has been seen or no data
        // comes for 10 s.
        while (!seen.contains('\n') && m_process.waitForReadyRead(10000))
            seen += m_process.readAllStandardOutput();
        const QByteArray line = seen.left(seen.indexOf('\n')).trimmed();
        // mid(5) skips the five characters of "PORT ".
        if (line.startsWith("PORT "))
            m_port = QString::fromLocal8Bit(line.mid(5));
    }
    ~SlowBoard()
    {
        // Asks the process to end, then kills it if it has not ended after 5 s, so the destructor
        // cannot block for ever.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QString port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};

} // namespace

// Each test runs the built cli as separate processes against boardsim boards, and inspects the
// ledger, the board journals and the table files afterwards.
class TestCliLedger : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, and before every data row, so each run gets a
    // new temporary folder.
    void init();

    void twoSeriesNeverShareACapcode_data();
    void twoSeriesNeverShareACapcode();
    void killedSeriesNeverRepeatsACapcode();
    void capcodeInLedgerIsNamedWithTheNextFree();
    void ledgerCommands();
    void unusableLedgerStopsTheSeries_data();
    void unusableLedgerStopsTheSeries();
    void serverGoneStopsBeforeTheNextPager();
    void logQuotesItsResult();

private:
    QString makeFile(const QString& name, const QStringList& assignments);

    // Replacing the pointer in init destroys the previous QTemporaryDir, which removes that folder
    // and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCliLedger::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Processes started from the test inherit this environment, so the cli keeps its data and
    // settings inside the temporary folder and not in the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
}

// Creates a table with `new`, then applies assignments such as "capcode1=1000" with `set`. An
// empty path signals that either command failed, and callers check for it.
QString TestCliLedger::makeFile(const QString& name, const QStringList& assignments)
{
    const QString path = m_dir->filePath(name);
    if (runCli({"new", path}).exitCode != 0 ||
        runCli(QStringList{"set", path} + assignments).exitCode != 0)
        return {};
    return path;
}

// true: both series read the same table file. false: the second reads a copy with the same
// starting capcode.
void TestCliLedger::twoSeriesNeverShareACapcode_data()
{
    QTest::addColumn<bool>("oneFile");
    QTest::newRow("one table file") << true;
    QTest::newRow("two copies of one table") << false;
}

// Two series of 40 pagers run at the same time on two boards, against one ledger and the network
// "shop". A series either finishes or is refused, and the capcodes programmed must all differ and
// match the ledger exactly.
void TestCliLedger::twoSeriesNeverShareACapcode()
{
    QFETCH(bool, oneFile);
    const QString a = makeFile("a.tbl", {"capcode1=1000"});
    QVERIFY(!a.isEmpty());
    QString b = a;
    if (!oneFile) {
        b = m_dir->filePath("b.tbl");
        QVERIFY(QFile::copy(a, b));
    }
    const QString ledger = m_dir->filePath("ledger.sqlite");
    const QString journalA = m_dir->filePath("a.journal");
    const QString journalB = m_dir->filePath("b.journal");
    BoardSim boardA({"--journal", journalA});
    BoardSim boardB({"--journal", journalB});
    QVERIFY(boardA.started() && boardB.started());

    const int count = 40;
    QProcess first;
    QProcess second;
    const auto series = [&](QProcess& p, const QString& port, const QString& file) {
        p.start(cliPath(), {"series", "--port", port, file, "--count", QString::number(count),
                            "--first", "--no-wait", "--ledger", ledger, "--network", "shop"});
    };
    series(first, boardA.port(), a);
    series(second, boardB.port(), b);
    // Both processes run concurrently. Each gets 120 s.
    QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
    const QByteArray errFirst = first.readAllStandardError();
    const QByteArray errSecond = second.readAllStandardError();
    int completed = 0;
    // Each process is paired with the standard error read above, which has already been drained
    // from it.
    for (const auto& [p, err] : {std::pair{&first, errFirst}, std::pair{&second, errSecond}}) {
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        if (p->exitCode() == 0) {
            ++completed;
            continue;
        }
        // The one that lost is refused before its first pager, with the reason.
        QCOMPARE(p->exitCode(), 1);
        QVERIFY2(err.contains(oneFile ? "is in use by another series"
                                      : "is in the ledger already"),
                 err.constData());
        QVERIFY(!err.contains("1st capcode"));
    }
    // At least one series finishes, and both may.
    QVERIFY(completed >= 1);

    const QList<int> written = pagersWritten(journalA) + pagersWritten(journalB);
    // Only finished series wrote, each `count` pagers. One finished gives 40 entries, two give 80.
    QCOMPARE(written.size(), completed * count);
    const QSet<int> distinct(written.begin(), written.end());
    QCOMPARE(distinct.size(), written.size()); // every capcode went into one pager only
    QSet<int> recorded;
    // Every ledger row must be "written". No reservation may be left after normal runs.
    for (const QStringList& row : ledgerRows(ledger)) {
        QCOMPARE(row.value(ColResult), QString("written"));
        recorded << row.value(ColCapcode1).toInt();
    }
    // Set equality both ways: nothing is in the ledger that no board took, and no board took a
    // capcode missing from the ledger.
    QCOMPARE(recorded, distinct);
    QCOMPARE(runCli({"ledger", "check", "--ledger", ledger}).exitCode, 0);
}

void TestCliLedger::killedSeriesNeverRepeatsACapcode()
{
    const QString file = makeFile("s.tbl", {"capcode1=5000", "capcode2=100"});
    QVERIFY(!file.isEmpty());
    const QString ledger = m_dir->filePath("ledger.sqlite");
    const QString journal = m_dir->filePath("board.journal");
    BoardSim board({"--journal", journal});
    QVERIFY(board.started());

    // The seed is printed in the qInfo below, so the same sequence of kill moments can be rerun.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // The loop is bounded by 600 runs as well as by the 200-pager target, so a board that stops
    // taking writes cannot keep it going for ever.
    const int target = 200;
    int kills = 0;
    int runs = 0;
    // Kill the series at random moments until the board has programmed 200 pagers.
    while (pagersWritten(journal).size() < target && runs < 600) {
        ++runs;
        QProcess p;
        p.start(cliPath(), {"series", "--port", board.port(), file, "--count", "1000", "--first",
                            "--second", "--no-wait", "--ledger", ledger});
        QVERIFY(p.waitForStarted(10000));
        // Waits between 5,000 and 599,999 µs (5 ms to 0.6 s) before killing, so kills land at
        // different points of a write.
        QThread::usleep(random.bounded(5000, 600000));
        // A run that has already ended is not killed and not counted.
        if (p.state() == QProcess::Running) {
            ::kill(pid_t(p.processId()), SIGKILL);
            ++kills;
        }
        QVERIFY(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        // A restart finds what the killed run left: it goes on or names the board's trouble.
        QVERIFY2(p.exitStatus() == QProcess::CrashExit || !err.contains("is in use"),
                 err.constData());
    }
    const QList<int> written = pagersWritten(journal);
    qInfo("%d pagers programmed, %d runs, %d killed, seed %u", int(written.size()), runs, kills,
          seed);
    QVERIFY(written.size() >= target);
    // Without at least one kill, the run would prove nothing about interrupted series.
    QVERIFY(kills > 0);
    const QSet<int> distinct(written.begin(), written.end());
    QCOMPARE(distinct.size(), written.size()); // no capcode in two pagers

    // Every pager's capcode is in the ledger, written or still reserved.
    QMap<int, QString> state;
    for (const QStringList& row : ledgerRows(ledger))
        state.insert(row.value(ColCapcode1).toInt(), row.value(ColResult));
    QStringList open;
    for (int c : written) {
        // state.value() gives an empty string for a capcode missing from the ledger, so such a
        // capcode fails here.
        QVERIFY2(state.value(c) == "written" || state.value(c) == "reserved",
                 qPrintable(QString::number(c) + ": " + state.value(c)));
    }
    for (auto it = state.begin(); it != state.end(); ++it) {
        if (it.value() == "reserved")
            open << QString::number(it.key());
    }
    // check lists every open reservation, each left by a process that has ended.
    const CliRun check = runCli({"ledger", "check", "--ledger", ledger});
    QCOMPARE(check.exitCode, 0);
    const QString report = QString::fromUtf8(check.out);
    // Three open reservations must give "0 duplicate capcodes, 0 inconsistencies, 3 open
    // reservations".
    QVERIFY2(report.contains(QString("0 duplicate capcodes, 0 inconsistencies, %1 open "
                                     "reservations")
                                 .arg(open.size())),
             qPrintable(report));
    // One "its process has ended" line per open reservation.
    QCOMPARE(report.count("its process has ended"), open.size());
    // The next start shows them too, and goes on without reusing them.
    // A kill in the middle of a frame can leave the board waiting for the rest of it: the
    // first probe afterwards may find no board, as after pulling a cable.
    CliRun last;
    // Up to three tries. Only the not-responding message leads to another try; any other failure
    // stops the loop and is reported below.
    for (int attempt = 0; attempt < 3; ++attempt) {
        last = runCli({"series", "--port", board.port(), file, "--count", "1", "--first",
                       "--second", "--no-wait", "--ledger", ledger});
        if (last.exitCode == 0 || !last.err.contains("The Programmed Board is not responding!"))
            break;
    }
    QVERIFY2(last.exitCode == 0, last.err.constData());
    // Each open capcode must be named together with the release command for it.
    for (const QString& c : open)
        QVERIFY2(last.err.contains("open reservation left by a series that ended: pager") &&
                     last.err.contains("release " + c.toUtf8() + " --network"),
                 last.err.constData());
    const QList<int> after = pagersWritten(journal);
    // The extra pager still repeats no capcode.
    QCOMPARE(QSet<int>(after.begin(), after.end()).size(), after.size());
}

void TestCliLedger::capcodeInLedgerIsNamedWithTheNextFree()
{
    const QString a = makeFile("a.tbl", {"capcode1=1000"});
    QVERIFY(!a.isEmpty());
    const QString b = m_dir->filePath("b.tbl");
    QVERIFY(QFile::copy(a, b)); // a copy made before the series ran
    const QString ledger = m_dir->filePath("ledger.sqlite");
    BoardSim board;
    QVERIFY(board.started());
    // Three pagers from capcode1 1000 take 1000, 1001 and 1002. The message below shows that the
    // table now holds 1003.
    CliRun r = runCli({"series", "--port", board.port(), a, "--count", "3", "--first",
                       "--no-wait", "--ledger", ledger});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.err.contains("ledger: capcode1 1002 written (network channel "), r.err.constData());

    const QString mem = m_dir->filePath("mem.bin");
    // The `--save` file would only appear if this board were written to, and it is checked at the
    // end.
    BoardSim other({"--save", mem});
    QVERIFY(other.started());
    // The copy still starts at 1000, which the ledger already holds for the same default network,
    // so the series is refused with exit code 1.
    r = runCli({"series", "--port", other.port(), b, "--count", "3", "--first", "--no-wait",
                "--ledger", ledger});
    QCOMPARE(r.exitCode, 1);
    const QString err = QString::fromUtf8(r.err);
    // The refusal names the earlier record (pager, network, board, table and series) and the next
    // free capcode1, 1003.
    QVERIFY2(err.contains("b.tbl: its capcode1 1000 is in the ledger already: pager 1: capcode1 "
                          "1000, network channel ") &&
                 err.contains(", written ") && err.contains(", board " + board.port()) &&
                 err.contains("a.tbl, series ") &&
                 err.contains(": capcode1 1003"),
             qPrintable(err));
    // The refused series wrote nothing to the board.
    QVERIFY(!QFile::exists(mem));
    // Another network does not share those capcodes.
    r = runCli({"series", "--port", other.port(), b, "--count", "1", "--first", "--no-wait",
                "--ledger", ledger, "--network", "warehouse"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.err.contains("ledger: capcode1 1000 written (network warehouse,"));
}

void TestCliLedger::ledgerCommands()
{
    const QString ledger = m_dir->filePath("ledger.sqlite");
    const QString file = makeFile("s.tbl", {"capcode1=300"});
    QVERIFY(!file.isEmpty());
    BoardSim board;
    QVERIFY(board.started());
    // The network name holds a comma and quotes, to test the CSV export's quoting. Two pagers take
    // 300 and 301.
    QCOMPARE(runCli({"series", "--port", board.port(), file, "--count", "2", "--first",
                     "--no-wait", "--ledger", ledger, "--network", "a, \"b\""})
                 .exitCode,
             0);
    // A series killed in the middle of its write leaves capcode 302 reserved.
    SlowBoard slow;
    QVERIFY(!slow.port().isEmpty());
    QProcess killed;
    killed.start(cliPath(), {"series", "--port", slow.port(), file, "--count", "1", "--first",
                             "--no-wait", "--ledger", ledger, "--network", "a, \"b\""});
    QVERIFY(killed.waitForStarted(10000));
    // Polls for up to 20 s until the third row exists. The reservation for 302 is recorded while
    // the slow write is still in progress, so the kill lands before the write completes.
    QTRY_VERIFY_WITH_TIMEOUT(ledgerRows(ledger).size() == 3, 20000);
    ::kill(pid_t(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(10000));
    const QList<QStringList> rows = ledgerRows(ledger);
    QCOMPARE(rows.size(), 3);
    const QString open = rows[2].value(ColCapcode1);
    QCOMPARE(open, QString("302"));
    QCOMPARE(rows[2].value(ColResult), QString("reserved"));

    // export: RFC 4180, the network with its comma and quotes in one field.
    const QString csv = m_dir->filePath("export.csv");
    QCOMPARE(runCli({"ledger", "export", "--csv", csv, "--ledger", ledger}).exitCode, 0);
    const QList<QStringList> records = parseCsv(QString::fromUtf8(fileBytes(csv)));
    // One header line plus three rows (300, 301, 302) gives 4 records.
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[0].value(0), QString("pager"));
    for (const QStringList& rec : records) {
        // Equal field counts show that the quoted comma did not split the network field.
        QCOMPARE(rec.size(), records[0].size());
    }
    QCOMPARE(records[1].value(ColNetwork), QString("a, \"b\""));
    QCOMPARE(records[1].value(ColCapcode1), QString("300"));
    QCOMPARE(records[2].value(ColCapcode1), QString("301"));

    // list filters by result.
    const CliRun written = runCli({"ledger", "list", "--ledger", ledger, "--result", "written"});
    QCOMPARE(written.exitCode, 0);
    // Three lines: the header and the two written rows, 300 and 301. The reserved 302 is filtered
    // out.
    QCOMPARE(written.out.count('\n'), 3);

    // release: never a written capcode; asks first; --yes does it.
    CliRun r = runCli({"ledger", "release", "300", "--ledger", ledger, "--yes"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("a written capcode is not released"), r.err.constData());
    // "n" on standard input answers the question, so the command exits 1 and the reservation stays
    // open.
    r = runCli({"ledger", "release", open, "--ledger", ledger}, "n\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Release pager 3: capcode1 " + open.toUtf8()), r.err.constData());
    QVERIFY(r.err.contains("nothing released"));
    CliRun check = runCli({"ledger", "check", "--ledger", ledger});
    QVERIFY(check.out.contains("open: pager 3: capcode1 " + open.toUtf8()));
    QVERIFY(check.out.contains("1 open reservations"));
    // --yes skips the question.
    r = runCli({"ledger", "release", open, "--ledger", ledger, "--yes"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.out.contains("released: capcode1 " + open.toUtf8()));
    check = runCli({"ledger", "check", "--ledger", ledger});
    QCOMPARE(check.exitCode, 0);
    QVERIFY(check.out.contains("0 duplicate capcodes, 0 inconsistencies, 0 open reservations"));
}

// `kind` chooses how the ledger is made unusable. `message` is the text that must appear on
// standard error.
void TestCliLedger::unusableLedgerStopsTheSeries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a ledger") << "text" << "is not a capcode ledger";
    QTest::newRow("read-only") << "read-only" << "cannot be opened for writing (";
    QTest::newRow("folder missing") << "missing" << "its folder does not exist";
    QTest::newRow("server not there") << "no-server" << "cannot be reached";
}

void TestCliLedger::unusableLedgerStopsTheSeries()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString file = makeFile("s.tbl", {"capcode1=1000"});
    QVERIFY(!file.isEmpty());
    QString ledger = m_dir->filePath("ledger.sqlite");
    if (kind == "text") {
        QFile f(ledger);
        // The ledger path holds a plain text file.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a ledger\n") > 0);
    } else if (kind == "read-only") {
        // `check` on a new path leaves a ledger file there. The chmod below depends on that file
        // existing.
        QVERIFY(runCli({"ledger", "check", "--ledger", ledger}).exitCode == 0);
    } else if (kind == "missing") {
        ledger = m_dir->filePath("none/ledger.sqlite");
    } else {
        // A socket directory with no server in it. connect_timeout=5 limits how long the
        // connection attempt waits.
        ledger = "postgresql:///postgres?host=" + m_dir->path() + "&connect_timeout=5";
    }
    // Contents before the run. Both the ledger and the table must be unchanged afterwards.
    const QByteArray ledgerBefore = fileBytes(ledger);
    const QByteArray tableBefore = fileBytes(file);
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());
    const QList<QByteArray> args{"series", "--port", board.port().toUtf8(),
                                 QFile::encodeName(file), "--count", "3", "--first",
                                 "--no-wait", "--ledger", QFile::encodeName(ledger)};
    CliRun r;
    if (kind == "read-only") {
        // File modes do not stop root. The cli runs as nobody instead.
        if (::geteuid() == 0) {
            // Root writes anything: the program runs as nobody, who may only read.
            QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
            r = runCliBytes(args, becomeNobody);
        } else {
            QCOMPARE(::chmod(QFile::encodeName(ledger).constData(), 0444), 0);
            r = runCliBytes(args);
        }
    } else {
        r = runCliBytes(args);
    }
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // No per-pager progress line, so the series stopped before its first pager.
    QVERIFY(!r.err.contains("1st capcode"));
    QVERIFY(!QFile::exists(mem)); // no pager was written
    QCOMPARE(fileBytes(file), tableBefore);
    // A refused series changes neither the table nor the ledger.
    QCOMPARE(fileBytes(ledger), ledgerBefore);
}

void TestCliLedger::serverGoneStopsBeforeTheNextPager()
{
    // A PostgreSQL server started for this test. Its url() is passed as the ledger.
    PgServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString file = makeFile("s.tbl", {"capcode1=7000"});
    QVERIFY(!file.isEmpty());
    const QString journal = m_dir->filePath("board.journal");
    BoardSim board({"--journal", journal});
    QVERIFY(board.started());
    QProcess p;
    // This series runs without --no-wait, and the test feeds a line break on standard input before
    // each pager.
    p.start(cliPath(), {"series", "--port", board.port(), file, "--count", "3", "--first",
                        "--ledger", server.url()});
    QVERIFY(p.waitForStarted(10000));
    p.write("\n");
    QByteArray err;
    // Standard error is accumulated across polls, because each readAllStandardError drains what
    // has arrived so far.
    QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("rq517-cli: pager 1 of 3 written."),
                             20000);
    // The server goes away after pager 1 and before the line break that lets pager 2 start.
    server.stop();
    p.write("\n");
    // Closes standard input, so any further read of it in the cli sees end of input.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    err += p.readAllStandardError();
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains("series stopped after 1 of 3 pagers: ledger postgresql://"),
             err.constData());
    QCOMPARE(pagersWritten(journal), QList<int>{7000}); // nothing after the server went
    // The table was advanced past the one written pager: 7000 to 7001.
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(7001));
}

void TestCliLedger::logQuotesItsResult()
{
    PgServer server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString file = makeFile("s.tbl", {"capcode1=1000"});
    QVERIFY(!file.isEmpty());
    const QString log = m_dir->filePath("production.csv");
    BoardSim board;
    QVERIFY(board.started());
    // 200 bytes take the log's header and line, not the new table (258 bytes).
    const CliRun r = runCliBytes(
        {"series", "--port", board.port().toUtf8(), QFile::encodeName(file), "--count", "2",
         "--first", "--no-wait", "--log", QFile::encodeName(log), "--ledger",
         server.url().toUtf8()},
        [] {
            // Runs in the child before exec. It resets SIGXFSZ to its default action and caps
            // every file the cli writes at 200 bytes. Exit code 3 marks that this setup failed.
            const rlimit limit{200, 200};
            if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
        });
    if (r.exitCode == 3)
        QSKIP("this machine does not let the test set a file-size limit");
    // Writing the new table goes over the limit, so the series fails with exit code 1 after its
    // first pager.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("the advanced capcodes were not saved"), r.err.constData());
    const QList<QStringList> records = parseCsv(QString::fromUtf8(fileBytes(log)));
    // The header and the record for pager 1. No second pager was logged.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].size(), 5);
    // The last field holds a comma, so it must reach the file quoted and be parsed back as one
    // field.
    QCOMPARE(records[1].mid(1), QStringList({"1", "0001000", "1234567",
                                             "written, capcodes not saved"}));
}

QTEST_GUILESS_MAIN(TestCliLedger)
#include "tst_cli_ledger.moc"
