// SPDX-License-Identifier: GPL-3.0-or-later
// series --log: the production record of a series, against rq517-boardsim.
#include "cli_process.h"
#include "production/pg_server.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

// Each slot runs the tool's series command with a production log, then checks the log's lines,
// standard error, the table file and, where asked, the simulated board's saved memory.
class TestCliSeriesLog : public QObject {
    Q_OBJECT

private slots:
    void init();

    void oneLinePerPager();
    void failedPagerIsRecorded();
    void unwritableLogStopsBeforeAnyPager_data();
    void unwritableLogStopsBeforeAnyPager();
    void fullLogStopsBeforeTheNextPager();
    void unwritableLogIsNotLeftBehind_data();
    void unwritableLogIsNotLeftBehind();
    void logOnAPipeThatIsRead();

private:
    QString makeFile(const QStringList& assignments);

    // Replaced before each test function, so every test starts in an empty folder and the previous
    // test's folder is deleted with the old pointer.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// 35 characters; with its newline the header takes the 36 bytes that
// fullLogStopsBeforeTheNextPager counts.
const QString Header = "time,pager,capcode1,capcode2,result";

// Returns the log's non-empty lines. If the last byte is not a newline, and that includes an empty
// file, the result is one line that matches no expected text. A log cut in the middle of a line
// then fails the comparisons that follow instead of passing unnoticed.
QStringList logLines(const QString& path)
{
    const QByteArray bytes = fileBytes(path);
    if (!bytes.endsWith('\n'))
        return {"(the log does not end with a whole line)"};
    return QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
}

int capcodeInMemory(const QByteArray& m, int slot)
{
    // Capcode slots start at offset 8 and lie four bytes apart: slot 0 reads bytes 8 to 10, slot 1
    // reads bytes 12 to 14. The top bit of the first byte is masked off before the three bytes are
    // joined.
    const int a = 8 + 4 * slot;
    return (quint8(m[a]) & 0x7F) << 16 | quint8(m[a + 1]) << 8 | quint8(m[a + 2]);
}

} // namespace

// QtTest calls this before every test function. qputenv changes this process's environment, so
// every tool run started later inherits the private ledger folder, including runs given a copy of
// systemEnvironment().
void TestCliSeriesLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test's series keep their capcode ledger in its own folder, not the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("data")));
}

QString TestCliSeriesLog::makeFile(const QStringList& assignments)
{
    // One table per test under a fixed name. Returns an empty string when either new or set fails,
    // and every caller checks for that with QVERIFY.
    const QString path = m_dir->filePath("s.tbl");
    if (runCli({"new", path}).exitCode != 0 ||
        runCli(QStringList{"set", path} + assignments).exitCode != 0)
        return {};
    return path;
}

void TestCliSeriesLog::oneLinePerPager()
{
    const QString file = makeFile({"capcode1=1000", "capcode2=500"});
    QVERIFY(!file.isEmpty());
    const QString log = m_dir->filePath("production.csv");
    BoardSim board;
    QVERIFY(board.started());
    // A zone half an hour off the hour, so that the offset is seen to be the local one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A POSIX TZ value gives the offset west of UTC, so -5:30 puts local time at UTC+05:30. That
    // is the offset the regular expression below requires.
    env.insert("TZ", "XYZ-5:30");
    const QStringList series{"series",   "--port",    board.port(), file, "--first",
                             "--second", "--no-wait", "--log",      log,  "--count"};
    // start and end bracket both runs, so every logged time, which is kept to whole seconds, must
    // fall between them.
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    CliRun r = runCli(series + QStringList{"3"}, {}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // A second series goes on in the same record, without a second header.
    r = runCli(series + QStringList{"2"}, {}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const qint64 end = QDateTime::currentSecsSinceEpoch();

    const QStringList lines = logLines(log);
    QCOMPARE(lines.value(0), Header);
    // The header once, then five data lines: three from the first run and two from the second.
    QCOMPARE(lines.size(), 6);
    const QRegularExpression iso(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+05:30$)");
    // Pager numbers restart at 1 in the second run, but the capcodes carry on from the saved
    // table. The first run logs 1000 to 1002 with 500 to 502, the second 1003 and 1004 with 503
    // and 504. Each capcode is written as seven zero-padded digits.
    const QStringList expected = {
        "1,0001000,0000500,written", "2,0001001,0000501,written", "3,0001002,0000502,written",
        "1,0001003,0000503,written", "2,0001004,0000504,written",
    };
    for (int i = 0; i < expected.size(); ++i) {
        const QString line = lines[i + 1];
        const QString time = line.section(',', 0, 0);
        QVERIFY2(iso.match(time).hasMatch(), qPrintable(line));
        const qint64 t = QDateTime::fromString(time, Qt::ISODate).toSecsSinceEpoch();
        QVERIFY2(t >= start && t <= end, qPrintable(line));
        // section(',', 1) drops the time and leaves the pager number, both capcodes and the
        // result.
        QCOMPARE(line.section(',', 1), expected[i]);
    }
}

void TestCliSeriesLog::failedPagerIsRecorded()
{
    const QString file = makeFile({"capcode1=2000"});
    QVERIFY(!file.isEmpty());
    const QString log = m_dir->filePath("production.csv");
    // Probe reply 17 bytes, two 16-byte acknowledgements per write: the third write fails.
    BoardSim board({"--fault", "hangup-after=90"});
    QVERIFY(board.started());
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "3", "--first",
                             "--no-wait", "--log", log});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("pager 3 of 3 not written"));
    QStringList results;
    for (const QString& line : logLines(log).mid(1))
        results << line.section(',', 1);
    // Only capcode1 is set and only --first is given, so capcode1 goes 2000, 2001, 2002 while
    // capcode2 keeps the 1234567 of a fresh table. After pagers 1 and 2 the board has sent
    // 17+32=49 and 81 bytes; the third pager would need 113, which is past the 90-byte hang-up.
    QCOMPARE(results, QStringList({"1,0002000,1234567,written", "2,0002001,1234567,written",
                                   "3,0002002,1234567,not written"}));
}

void TestCliSeriesLog::unwritableLogStopsBeforeAnyPager_data()
{
    QTest::addColumn<QString>("log"); // @ stands for the test's folder
    QTest::addColumn<QString>("message");
    QTest::newRow("no such folder") << "@/none/production.csv"
                                    << "production.csv: cannot open the log (" +
                                           QString::fromLocal8Bit(std::strerror(ENOENT)) + ")";
    QTest::newRow("a folder") << "@"
                              << "cannot open the log (" +
                                     QString::fromLocal8Bit(std::strerror(EISDIR)) + ")";
    // A FIFO with no reader refuses a non-blocking open for writing with ENXIO, so this row
    // expects the open to fail at once rather than wait for a reader.
    QTest::newRow("a FIFO nobody reads")
        << "@/fifo"
        << "fifo: cannot open the log (" + QString::fromLocal8Bit(std::strerror(ENXIO)) + ")";
    // /dev/full opens, but every write to it fails with ENOSPC, so this row reaches the failing
    // write of the header rather than a failing open.
    QTest::newRow("no space") << "/dev/full"
                              << "/dev/full: the log cannot be written (" +
                                     QString::fromLocal8Bit(std::strerror(ENOSPC)) + ")";
}

void TestCliSeriesLog::unwritableLogStopsBeforeAnyPager()
{
    QFETCH(QString, log);
    QFETCH(QString, message);
    // The folder differs for each test, so the data rows carry @ and the real path is filled in
    // only after fetching.
    log.replace("@", m_dir->path());
    // The FIFO is made here because the data function cannot know the folder.
    if (log.endsWith("/fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    const QString file = makeFile({"capcode1=1000"});
    QVERIFY(!file.isEmpty());
    // The table is taken before the run because a series advances its capcode; it must come out
    // unchanged.
    const QByteArray before = fileBytes(file);
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "3", "--first",
                             "--no-wait", "--log", log});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // A series prints a " 1st capcode" line for each pager it starts, so the absence of that line
    // shows that no pager was begun.
    QVERIFY(!r.err.contains("1st capcode"));
    QCOMPARE(fileBytes(file), before);
    // The simulator saves its memory after every write, so a missing mem.bin means nothing was
    // written to the board.
    QVERIFY(!QFile::exists(mem)); // the board was never written
}

void TestCliSeriesLog::fullLogStopsBeforeTheNextPager()
{
    const QString file = makeFile({"capcode1=1000"});
    QVERIFY(!file.isEmpty());
    const QString log = m_dir->filePath("production.csv");
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());
    // The ledger lives on a server, out of reach of this process's file-size limit.
    PgServer server;
    QString serverError;
    QVERIFY2(server.start(&serverError), qPrintable(serverError));
    // Past 300 bytes nothing more can be written: the header (36 bytes) and five lines of 52
    // fit, the sixth does not; the table file (258 bytes) still does.
    const CliRun r = runCliBytes(
        {"series", "--port", board.port().toUtf8(), QFile::encodeName(file), "--count", "8",
         "--first", "--no-wait", "--log", QFile::encodeName(log), "--ledger",
         server.url().toUtf8()},
        [] {
            // Runs in the child before the tool starts. SIGXFSZ is reset to its default action so
            // that an ignored disposition inherited from the test runner cannot hide a program
            // that the limit would kill. Exit status 3 tells the parent that the limit could not
            // be set.
            const rlimit limit{300, 300};
            if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
        });
    if (r.exitCode == 3)
        QSKIP("this machine does not let the test set a file-size limit");
    // The limit has to show up as an EFBIG write error reported by the tool, not as death by
    // SIGXFSZ.
    QVERIFY2(!r.crashed, r.err.constData());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("series stopped after 6 of 8 pagers: ") &&
                 r.err.contains("production.csv: the log cannot be written (" +
                                QByteArray(std::strerror(EFBIG)) + ")"),
             r.err.constData());
    // Five whole lines: the sixth, cut by the limit, was taken back.
    const QStringList lines = logLines(log);
    QCOMPARE(lines.size(), 6);
    // The fifth pager has capcode 1000 + 4.
    QCOMPARE(lines.last().section(',', 1), QString("5,0001004,1234567,written"));
    // The sixth pager was written and its advanced capcode kept; no seventh was written.
    QCOMPARE(capcodeInMemory(fileBytes(mem), 0), 1005);
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(1006));
}

void TestCliSeriesLog::unwritableLogIsNotLeftBehind_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("a new log is removed") << false;
    QTest::newRow("an empty log that was there stays") << true;
}

void TestCliSeriesLog::unwritableLogIsNotLeftBehind()
{
    QFETCH(bool, existed);
    const QString file = makeFile({"capcode1=1000"});
    QVERIFY(!file.isEmpty());
    const QString log = m_dir->filePath("production.csv");
    if (existed) {
        QFile f(log);
        // Opening write-only creates an empty file. f is closed when it leaves this block, before
        // the run.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    BoardSim board;
    QVERIFY(board.started());
    // The ledger lives on a server, out of reach of this process's file-size limit.
    PgServer server;
    QString serverError;
    QVERIFY2(server.start(&serverError), qPrintable(serverError));
    // Not even the header fits under the file-size limit.
    const CliRun r = runCliBytes(
        {"series", "--port", board.port().toUtf8(), QFile::encodeName(file), "--count", "2",
         "--first", "--no-wait", "--log", QFile::encodeName(log), "--ledger",
         server.url().toUtf8()},
        [] {
            // The same child setup as in fullLogStopsBeforeTheNextPager, with 10 bytes instead of
            // 300.
            const rlimit limit{10, 10};
            if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
        });
    if (r.exitCode == 3)
        QSKIP("this machine does not let the test set a file-size limit");
    QCOMPARE(r.exitCode, 1);
    // The trailing newline requires the cause to end the line, with nothing added after it.
    QVERIFY2(r.err.contains("production.csv: the log cannot be written (" +
                            QByteArray(std::strerror(EFBIG)) + ")\n"),
             r.err.constData());
    QVERIFY(!r.err.contains("1st capcode"));
    // A log that this run created is deleted; a log that was there before stays, still empty.
    QCOMPARE(QFile::exists(log), existed);
    if (existed)
        QCOMPARE(fileBytes(log), QByteArray());
}

QTEST_GUILESS_MAIN(TestCliSeriesLog)
void TestCliSeriesLog::logOnAPipeThatIsRead()
{
    // The test reads the program's standard output, a pipe: the log lines arrive there.
    const QString file = makeFile({"capcode1=3000"});
    QVERIFY(!file.isEmpty());
    BoardSim board;
    QVERIFY(board.started());
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "2", "--first",
                             "--no-wait", "--log", "/dev/stdout"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // The header plus one line per pager. capcode1 goes 3000, 3001, while capcode2 keeps its fresh
    // value because only --first is given.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], Header);
    QCOMPARE(lines[1].section(',', 1), "1,0003000,1234567,written");
    QCOMPARE(lines[2].section(',', 1), "2,0003001,1234567,written");
}

#include "tst_cli_series_log.moc"
