// SPDX-License-Identifier: GPL-3.0-or-later
// The shared ledger: a PostgreSQL database that several stations use at once.
#include "production/sql_ledger.h"

#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace rq517 {

namespace {

// A libpq connection value, quoted for a conninfo string.
QString conninfoValue(const QString& v)
{
    QString e = v;
    e.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + e + '\'';
}

class PostgresLedger : public SqlLedger {
public:
    explicit PostgresLedger(const QString& shown) : SqlLedger(shown) {}

    bool open(const QUrl& url, QString* error);

protected:
    // Allocators queue on the claims table; readers (list, the check at start) go on.
    bool beginAllocation(QSqlQuery& q) override
    {
        return q.exec("BEGIN") && q.exec("LOCK TABLE ledger_capcodes IN EXCLUSIVE MODE");
    }
    bool beginUpdate(QSqlQuery& q) override { return q.exec("BEGIN"); }
    bool retryable(const QSqlError& e) const override
    {
        // Serialization failure, deadlock, and a unique key that a rival took first.
        const QString code = e.nativeErrorCode();
        return code == "40001" || code == "40P01" || code == "23505";
    }
    bool engineCheck(QStringList*, QString*) override { return true; }
    QString idColumnType() const override { return "BIGSERIAL"; }

private:
    bool prepareSchema(QString* error);
};

bool PostgresLedger::prepareSchema(QString* error)
{
    QSqlQuery q(db());
    // Two stations meeting a new database: one creates, the other waits and then checks.
    if (!q.exec("BEGIN") || !q.exec("SELECT pg_advisory_xact_lock(517024)")) {
        *error = failure("cannot be prepared", q.lastError());
        QSqlQuery(db()).exec("ROLLBACK");
        return false;
    }
    int present = 0;
    if (!q.exec("SELECT (to_regclass('ledger_info') IS NOT NULL)::int + "
                "(to_regclass('ledger_pagers') IS NOT NULL)::int + "
                "(to_regclass('ledger_capcodes') IS NOT NULL)::int") ||
        !q.next()) {
        *error = failure("cannot be prepared", q.lastError());
        QSqlQuery(db()).exec("ROLLBACK");
        return false;
    }
    present = q.value(0).toInt();
    if (present == 0) {
        for (const QString& s : schemaStatements()) {
            if (!q.exec(s)) {
                *error = failure("cannot be created", q.lastError());
                QSqlQuery(db()).exec("ROLLBACK");
                return false;
            }
        }
    } else if (present != 3) {
        *error = location() + " is not a whole capcode ledger (tables are missing); it is left "
                              "as it is";
        QSqlQuery(db()).exec("ROLLBACK");
        return false;
    }
    if (!q.exec("COMMIT")) {
        *error = failure("cannot be created", q.lastError());
        QSqlQuery(db()).exec("ROLLBACK");
        return false;
    }
    return checkInfo(error);
}

bool PostgresLedger::open(const QUrl& url, QString* error)
{
    QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", connectionName());
    if (!d.isValid()) {
        *error = "the PostgreSQL driver of Qt SQL is missing (Debian: libqt6sql6-psql)";
        return false;
    }
    // Host, port, user and database from the URL; whatever it leaves out, and the
    // password, libpq takes from PG* variables, the service file and ~/.pgpass.
    if (!url.host().isEmpty())
        d.setHostName(url.host());
    if (url.port() != -1)
        d.setPort(url.port());
    if (!url.userName().isEmpty())
        d.setUserName(url.userName());
    const QString name = url.path().mid(1);
    if (!name.isEmpty())
        d.setDatabaseName(name);
    QStringList options;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        options << key + '=' + conninfoValue(value);
    options << "application_name=rq517";
    d.setConnectOptions(options.join(';'));
    if (!d.open()) {
        *error = failure("cannot be reached", d.lastError());
        return false;
    }
    return prepareSchema(error);
}

} // namespace

std::unique_ptr<CapcodeLedger> openPostgresLedger(const QString& text, QString* error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "postgresql" && url.scheme() != "postgres")) {
        *error = "ledger " + text + ": not a postgresql:// URL";
        return nullptr;
    }
    const QUrlQuery query(url);
    if (!url.password().isEmpty() || query.hasQueryItem("password")) {
        // Never echo the URL here: it holds the password.
        *error = "a password in the ledger URL is refused: a command line shows in the process "
                 "list and the shell's history. Put it into ~/.pgpass, a service file "
                 "(PGSERVICEFILE, ?service=NAME) or PGPASSWORD.";
        return nullptr;
    }
    auto ledger = std::make_unique<PostgresLedger>(url.toDisplayString());
    if (!ledger->open(url, error))
        return nullptr;
    return ledger;
}

} // namespace rq517
