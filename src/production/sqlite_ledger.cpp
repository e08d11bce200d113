// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded ledger: one SQLite file that several programs on one PC share.
#include "production/sql_ledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace rq517 {

namespace {

// How long an allocation waits for another program's transaction before it gives up.
constexpr int BusyTimeoutMs = 10000;

class SqliteLedger : public SqlLedger {
public:
    explicit SqliteLedger(const QString& path) : SqlLedger(path) {}

    bool open(const QString& path, QString* error);

protected:
    // BEGIN IMMEDIATE takes the file's write lock at once, so two allocators never both
    // read the same free capcode.
    bool beginAllocation(QSqlQuery& q) override { return q.exec("BEGIN IMMEDIATE"); }
    bool beginUpdate(QSqlQuery& q) override { return q.exec("BEGIN IMMEDIATE"); }
    bool retryable(const QSqlError&) const override { return false; }
    bool engineCheck(QStringList* problems, QString* error) override;
    QString idColumnType() const override { return "INTEGER"; }

private:
    bool pragma(const QString& sql, QString* value, QString* error);
    bool checkObjects(QString* error);
};

bool SqliteLedger::pragma(const QString& sql, QString* value, QString* error)
{
    QSqlQuery q(db());
    if (!q.exec(sql)) {
        *error = failure("the ledger cannot be set up", q.lastError());
        return false;
    }
    if (value)
        *value = q.next() ? q.value(0).toString() : QString();
    return true;
}

// Every object in the file must be one this program made, as it made it: a file that only
// looks like a ledger (other tables, no unique key, triggers) is not used.
bool SqliteLedger::checkObjects(QString* error)
{
    QSqlQuery q(db());
    if (!q.exec("SELECT type, name, sql FROM sqlite_master ORDER BY name")) {
        *error = location() + " is not a capcode ledger or is damaged (" +
                 q.lastError().databaseText() + "); it is left as it is";
        return false;
    }
    QStringList expected;
    for (const QString& s : schemaStatements()) {
        if (s.startsWith("CREATE"))
            expected << s;
    }
    int found = 0;
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString sql = q.value(2).toString();
        if (type == "index" && q.value(2).isNull() && name.startsWith("sqlite_autoindex_ledger_"))
            continue;
        if (type == "table" && expected.contains(sql)) {
            ++found;
            continue;
        }
        *error = location() + " is not a capcode ledger (it holds the " + type + " " + name +
                 " that this program did not make); it is left as it is";
        return false;
    }
    if (found != expected.size()) {
        *error = location() + " is not a whole capcode ledger (tables are missing); it is left "
                              "as it is";
        return false;
    }
    return checkInfo(error);
}

bool SqliteLedger::open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile()) {
            *error = path + " is not a capcode ledger (not a regular file); it is left as it is";
            return false;
        }
        if (info.size() > 0) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = "ledger " + path + ": cannot be opened (" + f.errorString() + ")";
                return false;
            }
            const QByteArray head = f.read(16);
            if (head != QByteArray("SQLite format 3\0", 16)) {
                *error = path + " is not a capcode ledger (not an SQLite database); it is left "
                                "as it is";
                return false;
            }
        }
    } else if (!info.absoluteDir().exists()) {
        *error = "ledger " + path + ": its folder does not exist";
        return false;
    }
    // Every change goes through the journal beside the file, so both must take writes.
    if (info.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        *error = "ledger " + path + ": cannot be opened for writing (" +
                 QString::fromLocal8Bit(std::strerror(errno)) + ")";
        return false;
    }
    if (::access(QFile::encodeName(info.absolutePath()).constData(), W_OK) != 0) {
        *error = "ledger " + path + ": cannot be opened for writing (its folder: " +
                 QString::fromLocal8Bit(std::strerror(errno)) + ")";
        return false;
    }

    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", connectionName());
    if (!d.isValid()) {
        *error = "the SQLite driver of Qt SQL is missing (Debian: libqt6sql6-sqlite)";
        return false;
    }
    d.setDatabaseName(path);
    d.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!d.open()) {
        *error = failure("cannot be opened", d.lastError());
        return false;
    }
    QString value;
    {
        QSqlQuery q(d);
        if (!q.exec("PRAGMA quick_check")) {
            *error = path + " is a damaged ledger or none (" + q.lastError().databaseText() +
                     "); it is left as it is";
            return false;
        }
        value = q.next() ? q.value(0).toString() : QString();
    }
    if (value != "ok") {
        *error = path + " is a damaged ledger (" + value + "); it is left as it is";
        return false;
    }
    // A new, empty file becomes a ledger; the check and the creation are one transaction so
    // that two programs starting on one new file do not both create it.
    {
        QSqlQuery q(d);
        if (!q.exec("BEGIN IMMEDIATE")) {
            *error = failure("cannot be opened for writing", q.lastError());
            return false;
        }
        bool empty = false;
        if (q.exec("SELECT COUNT(*) FROM sqlite_master") && q.next())
            empty = q.value(0).toLongLong() == 0;
        q.finish();
        if (empty) {
            for (const QString& s : schemaStatements()) {
                if (!q.exec(s)) {
                    *error = failure("cannot be created", q.lastError());
                    QSqlQuery(d).exec("ROLLBACK");
                    return false;
                }
            }
        }
        if (!q.exec("COMMIT")) {
            *error = failure("cannot be created", q.lastError());
            QSqlQuery(d).exec("ROLLBACK");
            return false;
        }
    }
    if (!checkObjects(error))
        return false;
    // Several programs read while one writes; FULL makes each commit survive a power cut.
    if (!pragma("PRAGMA journal_mode=WAL", &value, error))
        return false;
    if (value.compare("wal", Qt::CaseInsensitive) != 0) {
        *error = "ledger " + path + ": cannot be shared safely (journal mode " + value +
                 " instead of wal; is the file or its folder read-only?)";
        return false;
    }
    if (!pragma("PRAGMA synchronous=FULL", nullptr, error) ||
        !pragma("PRAGMA foreign_keys=ON", nullptr, error))
        return false;
    // A ledger that cannot take a change is refused now, not after the first pager.
    QSqlQuery probe(d);
    if (!probe.exec("BEGIN IMMEDIATE") ||
        !probe.exec("UPDATE ledger_info SET value = value WHERE name = 'format'")) {
        *error = failure("cannot be written", probe.lastError());
        QSqlQuery(d).exec("ROLLBACK");
        return false;
    }
    QSqlQuery(d).exec("ROLLBACK");
    return true;
}

bool SqliteLedger::engineCheck(QStringList* problems, QString* error)
{
    QSqlQuery q(db());
    if (!q.exec("PRAGMA integrity_check")) {
        *error = failure("cannot be checked", q.lastError());
        return false;
    }
    while (q.next()) {
        if (q.value(0).toString() != "ok")
            *problems << "file: " + q.value(0).toString();
    }
    return true;
}

} // namespace

std::unique_ptr<CapcodeLedger> openSqliteLedger(const QString& path, QString* error)
{
    auto ledger = std::make_unique<SqliteLedger>(path);
    if (!ledger->open(path, error))
        return nullptr;
    return ledger;
}

} // namespace rq517
