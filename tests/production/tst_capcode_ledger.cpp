// SPDX-License-Identifier: GPL-3.0-or-later
// The capcode ledger on real engines: an SQLite file and a PostgreSQL server of the test's
// own, with allocators in separate processes.
#include "pg_server.h"

#include "production/capcode_ledger.h"
#include "production/csv.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace rq517;

namespace {

const QString Network = "test net";

ReserveRequest requestFor(qint32 capcode1, const QString& table = "a.tbl")
{
    ReserveRequest r;
    r.network = Network;
    r.capcode1 = capcode1;
    r.step1 = 1;
    r.series = "series " + table;
    r.board = "board";
    r.tableFile = table;
    return r;
}

// The worker's side: run in a child process of this same test program.
int worker()
{
    const QString kind = qEnvironmentVariable("RQ517_LEDGER_WORKER");
    QString error;
    auto ledger = CapcodeLedger::open(qEnvironmentVariable("RQ517_LEDGER_LOCATION"), &error);
    if (!ledger) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int count = qEnvironmentVariableIntValue("RQ517_LEDGER_COUNT");
    const QString table = qEnvironmentVariable("RQ517_LEDGER_TABLE");
    // As a series does: each next request starts after the last capcode it got.
    qint32 next = 1000;
    for (int i = 0; i < count; ++i) {
        const auto r = ledger->reserve(requestFor(next, table), &error);
        if (!r) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%d\n", *r->capcode1);
        std::fflush(stdout);
        if (kind == "reserve-and-end")
            ::_exit(0); // ends with the reservation open, as a killed series does
        if (!ledger->markWritten(r->id, "hash", &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        next = *r->capcode1 + 1;
    }
    return 0;
}

} // namespace

class TestCapcodeLedger : public QObject {
    Q_OBJECT

private slots:
    void init();

    void concurrentAllocation_data();
    void concurrentAllocation();
    void failedWriteIsTriedAgainBySameTableOnly();
    void endedProcessKeepsItsReservation_data();
    void endedProcessKeepsItsReservation();
    void refusesWhatIsNotALedger_data();
    void refusesWhatIsNotALedger();
    void passwordInUrlRefused_data();
    void passwordInUrlRefused();
    void csvQuoting_data();
    void csvQuoting();

private:
    // The ledger's location for the engine: a file in the test's folder or the server.
    QString location(const QString& engine);
    QProcess* startWorker(const QString& kind, const QString& location, int count,
                          const QString& table, const QString& station);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PgServer> m_server;
    std::vector<std::unique_ptr<QProcess>> m_workers;
};

void TestCapcodeLedger::init()
{
    m_workers.clear();
    m_server.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestCapcodeLedger::location(const QString& engine)
{
    if (engine == "sqlite")
        return m_dir->filePath("ledger.sqlite");
    m_server = std::make_unique<PgServer>();
    QString error;
    if (!m_server->start(&error))
        return {};
    return m_server->url();
}

QProcess* TestCapcodeLedger::startWorker(const QString& kind, const QString& location, int count,
                                         const QString& table, const QString& station)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RQ517_LEDGER_WORKER", kind);
    env.insert("RQ517_LEDGER_LOCATION", location);
    env.insert("RQ517_LEDGER_COUNT", QString::number(count));
    env.insert("RQ517_LEDGER_TABLE", table);
    env.insert("RQ517_STATION", station);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {});
    m_workers.push_back(std::move(p));
    return m_workers.back().get();
}

void TestCapcodeLedger::concurrentAllocation_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite, two programs") << "sqlite";
    QTest::newRow("postgresql, two stations") << "postgresql";
}

void TestCapcodeLedger::concurrentAllocation()
{
    QFETCH(QString, engine);
    const QString where = location(engine);
    QVERIFY2(!where.isEmpty(), "the ledger's server did not start");
    {
        // Made before the race, so that both start on a ledger, as stations do.
        QString error;
        QVERIFY2(CapcodeLedger::open(where, &error), qPrintable(error));
    }
    QProcess* a = startWorker("allocate", where, 500, "a.tbl", "station-a");
    QProcess* b = startWorker("allocate", where, 500, "b.tbl", "station-b");
    QList<qint32> given;
    for (QProcess* p : {a, b}) {
        QVERIFY(p->waitForFinished(300000));
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                 p->readAllStandardError().constData());
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        int n = 0;
        for (const QByteArray& l : lines) {
            if (!l.isEmpty()) {
                given << l.toInt();
                ++n;
            }
        }
        QCOMPARE(n, 500);
    }
    QCOMPARE(given.size(), 1000);
    const QSet<qint32> distinct(given.begin(), given.end());
    QCOMPARE(distinct.size(), 1000); // no capcode went to two allocations

    QString error;
    auto ledger = CapcodeLedger::open(where, &error);
    QVERIFY2(ledger, qPrintable(error));
    const auto rows = ledger->rows({}, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(int(rows->size()), 1000);
    QSet<QString> stations;
    QSet<qint32> recorded;
    for (const LedgerRow& r : *rows) {
        QCOMPARE(r.state, LedgerRow::State::Written);
        stations << r.owner.station;
        recorded << *r.capcode1;
    }
    QCOMPARE(recorded, distinct);
    QCOMPARE(stations, QSet<QString>({"station-a", "station-b"}));
    const auto check = ledger->check(&error);
    QVERIFY2(check, qPrintable(error));
    QVERIFY(check->duplicates.isEmpty());
    QVERIFY(check->inconsistencies.isEmpty());
    QVERIFY(check->open.empty());
}

void TestCapcodeLedger::failedWriteIsTriedAgainBySameTableOnly()
{
    QString error;
    auto ledger = CapcodeLedger::open(location("sqlite"), &error);
    QVERIFY2(ledger, qPrintable(error));
    const auto first = ledger->reserve(requestFor(2000, "a.tbl"), &error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(*first->capcode1, 2000);
    QVERIFY2(ledger->markFailed(first->id, "Write error!", &error), qPrintable(error));

    // Another table does not get a capcode whose pager may hold part of it.
    const auto other = ledger->reserve(requestFor(2000, "b.tbl"), &error);
    QVERIFY2(other, qPrintable(error));
    QCOMPARE(*other->capcode1, 2001);
    QVERIFY(!other->retaken);

    // The same table's next attempt takes the failed reservation up again.
    const auto again = ledger->reserve(requestFor(2000, "a.tbl"), &error);
    QVERIFY2(again, qPrintable(error));
    QCOMPARE(again->id, first->id);
    QCOMPARE(*again->capcode1, 2000);
    QVERIFY(again->retaken);
    QVERIFY2(ledger->markWritten(again->id, "h", &error), qPrintable(error));
    // Written is final: not failed afterwards, not released.
    QVERIFY(!ledger->markFailed(again->id, "late", &error));
    QVERIFY(!ledger->release(again->id, &error));
    QVERIFY2(error.contains("a written capcode is not released"), qPrintable(error));
    const auto held = ledger->holder(Network, 2000, &error);
    QVERIFY(held);
    QCOMPARE(held->state, LedgerRow::State::Written);
    QCOMPARE(held->tableFile, QString("a.tbl"));
}

void TestCapcodeLedger::endedProcessKeepsItsReservation_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << "sqlite";
    QTest::newRow("postgresql") << "postgresql";
}

void TestCapcodeLedger::endedProcessKeepsItsReservation()
{
    QFETCH(QString, engine);
    const QString where = location(engine);
    QVERIFY2(!where.isEmpty(), "the ledger's server did not start");
    QProcess* p = startWorker("reserve-and-end", where, 1, "a.tbl", currentOwner().station);
    QVERIFY(p->waitForStarted(10000));
    const qint64 pid = p->processId();
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray("1000"));

    QString error;
    auto ledger = CapcodeLedger::open(where, &error);
    QVERIFY2(ledger, qPrintable(error));
    LedgerFilter open;
    open.state = LedgerRow::State::Reserved;
    const auto left = ledger->rows(open, &error);
    QVERIFY2(left, qPrintable(error));
    QCOMPARE(int(left->size()), 1);
    QCOMPARE(*left->front().capcode1, 1000);
    QCOMPARE(left->front().owner.pid, pid);
    QVERIFY(ownerIsGone(left->front().owner));
    QVERIFY(!ownerIsGone(currentOwner()));

    // Not handed out again, not even to the same table.
    const auto next = ledger->reserve(requestFor(1000, "a.tbl"), &error);
    QVERIFY2(next, qPrintable(error));
    QCOMPARE(*next->capcode1, 1001);
    // A reservation of a series still running here is not released.
    QVERIFY(!ledger->release(next->id, &error));
    QVERIFY2(error.contains("still running"), qPrintable(error));

    // Released by the operator, the capcode is free again.
    QVERIFY2(ledger->release(left->front().id, &error), qPrintable(error));
    QVERIFY(!ledger->holder(Network, 1000, &error));
    const auto reused = ledger->reserve(requestFor(1000, "b.tbl"), &error);
    QVERIFY2(reused, qPrintable(error));
    QCOMPARE(*reused->capcode1, 1000);
    const auto check = ledger->check(&error);
    QVERIFY2(check, qPrintable(error));
    QVERIFY(check->duplicates.isEmpty());
    QVERIFY(check->inconsistencies.isEmpty());
    QCOMPARE(int(check->open.size()), 2); // this process's two
}

void TestCapcodeLedger::refusesWhatIsNotALedger_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << "text" << "is not a capcode ledger (not an SQLite database)";
    QTest::newRow("another program's database")
        << "foreign" << "is not a capcode ledger (it holds the table orders";
    QTest::newRow("ledger with a trigger")
        << "trigger" << "is not a capcode ledger (it holds the trigger sneak";
    QTest::newRow("ledger without the unique key")
        << "no-key" << "is not a capcode ledger (it holds the table ledger_capcodes";
    QTest::newRow("ledger of another version") << "version" << "of another version (7)";
    QTest::newRow("damaged ledger") << "damaged" << "damaged";
}

void TestCapcodeLedger::refusesWhatIsNotALedger()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = m_dir->filePath("ledger.sqlite");
    QString error;
    if (kind == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("capcode,network\n1000,x\n") > 0);
    } else if (kind == "damaged") {
        QVERIFY2(CapcodeLedger::open(path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.size() >= 3 * 4096);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4096));
        QCOMPARE(f.write(QByteArray(4096, char(0x5A))), qint64(4096));
    } else {
        // A file made to look like a ledger, or another program's.
        QVERIFY2(kind == "foreign" || CapcodeLedger::open(path, &error), qPrintable(error));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", "craft");
            d.setDatabaseName(path);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QStringList sql;
            if (kind == "foreign")
                sql << "CREATE TABLE orders (id INTEGER, item TEXT)";
            if (kind == "trigger")
                sql << "CREATE TRIGGER sneak AFTER INSERT ON ledger_capcodes BEGIN DELETE FROM "
                       "ledger_capcodes; END";
            if (kind == "no-key")
                sql << "DROP TABLE ledger_capcodes"
                    << "CREATE TABLE ledger_capcodes (network TEXT, capcode INTEGER, pager "
                       "INTEGER)";
            if (kind == "version")
                sql << "UPDATE ledger_info SET value = '7' WHERE name = 'version'";
            sql << "PRAGMA journal_mode=DELETE";
            for (const QString& s : sql)
                QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase("craft");
    }
    QVERIFY(!QFile::exists(path + "-wal"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    auto ledger = CapcodeLedger::open(path, &error);
    QVERIFY(!ledger);
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains("it is left as it is"), qPrintable(error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // never overwritten
}

void TestCapcodeLedger::passwordInUrlRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("user and password") << "postgresql://prod:s3cret@db.example/ledger";
    QTest::newRow("password parameter") << "postgresql://db.example/ledger?password=s3cret";
}

void TestCapcodeLedger::passwordInUrlRefused()
{
    QFETCH(QString, url);
    QString error;
    QVERIFY(!CapcodeLedger::open(url, &error));
    QVERIFY2(error.contains("a password in the ledger URL is refused"), qPrintable(error));
    QVERIFY2(error.contains("~/.pgpass"), qPrintable(error));
    QVERIFY(!error.contains("s3cret"));
}

void TestCapcodeLedger::csvQuoting_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("record");
    QTest::newRow("plain") << QStringList{"1", "0001000", "written"} << "1,0001000,written";
    QTest::newRow("comma") << QStringList{"1", "written, capcodes not saved"}
                           << "1,\"written, capcodes not saved\"";
    QTest::newRow("quote") << QStringList{"say \"hi\"", ""} << "\"say \"\"hi\"\"\",";
    QTest::newRow("line break") << QStringList{"a\nb", "c\r"} << "\"a\nb\",\"c\r\"";
}

void TestCapcodeLedger::csvQuoting()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, record);
    QCOMPARE(csvRecord(fields), record);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("RQ517_LEDGER_WORKER"))
        return worker();
    TestCapcodeLedger t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_capcode_ledger.moc"
