// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/sql_ledger.h"

#include <QAtomicInt>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace rq517 {

namespace {

// This limit matches the CHECK range on ledger_capcodes.capcode. findFree gives up once a
// candidate passes it.
constexpr qint32 CapcodeMax = 2097151;
// These two values are written into ledger_info by schemaStatements and compared by checkInfo. A
// ledger whose values differ is refused and left untouched.
const char* FormatName = "rq517 capcode ledger";
const char* FormatVersion = "1";

// rowFrom reads these columns by position, 0 for id through 14 for result, so the list and rowFrom
// must change together.
const QString RowColumns =
    "p.id, p.network, p.capcode1, p.capcode2, p.state, p.series, p.station, p.pid, "
    "p.process_start, p.board, p.table_file, p.image_hash, p.reserved_at, p.finished_at, "
    "p.result";

QString timeText(const QDateTime& t)
{
    // The format is a fixed width in UTC with milliseconds. Text comparison then orders like time,
    // which the reserved_at filters in rows() rely on.
    return t.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
}

QString nowText()
{
    return timeText(QDateTime::currentDateTimeUtc());
}

QDateTime parseTime(const QVariant& v)
{
    // A NULL column, such as finished_at of an open reservation, gives an invalid QDateTime.
    // Callers test isValid().
    if (v.isNull())
        return {};
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    t.setTimeSpec(Qt::UTC);
    return t;
}

QVariant nullInt()
{
    // This gives a typed integer NULL, so a bound optional capcode becomes SQL NULL in an INTEGER
    // column.
    return QVariant(QMetaType(QMetaType::Int));
}

// Texts are never NULL in the ledger: an unset one is empty.
QString text(const QString& s)
{
    // A null QString becomes "", so NOT NULL text columns accept unset values.
    return s.isNull() ? QString("") : s;
}

QVariant optInt(const std::optional<qint32>& v)
{
    return v ? QVariant(*v) : nullInt();
}

std::optional<LedgerRow::State> parseState(const QString& s)
{
    // Unknown text gives nullopt; rowFrom then treats the row as Reserved.
    for (auto st : {LedgerRow::State::Reserved, LedgerRow::State::Written,
                    LedgerRow::State::Failed, LedgerRow::State::Released}) {
        if (stateName(st) == s)
            return st;
    }
    return std::nullopt;
}

LedgerRow rowFrom(const QSqlQuery& q)
{
    LedgerRow r;
    r.id = q.value(0).toLongLong();
    r.network = q.value(1).toString();
    // NULL capcodes stay unset in the row rather than becoming 0.
    if (!q.value(2).isNull())
        r.capcode1 = q.value(2).toInt();
    if (!q.value(3).isNull())
        r.capcode2 = q.value(3).toInt();
    r.state = parseState(q.value(4).toString()).value_or(LedgerRow::State::Reserved);
    r.series = q.value(5).toString();
    r.owner.station = q.value(6).toString();
    r.owner.pid = q.value(7).toLongLong();
    r.owner.processStart = q.value(8).toString();
    r.board = q.value(9).toString();
    r.tableFile = q.value(10).toString();
    r.imageHash = q.value(11).toString();
    r.reservedAt = parseTime(q.value(12));
    r.finishedAt = parseTime(q.value(13));
    r.result = q.value(14).toString();
    return r;
}

// The capcodes a request claims, for "capcode IN (...)".
QVariantList claims(const std::optional<qint32>& c1, const std::optional<qint32>& c2)
{
    // Each distinct capcode is claimed once. For example, c1 = c2 = 1000 gives [1000], because the
    // (network, capcode) key would reject a second row. c1 empty and c2 = 5 gives [5].
    QVariantList v;
    if (c1)
        v << *c1;
    if (c2 && c2 != c1)
        v << *c2;
    return v;
}

QString placeholders(int n)
{
    // For example, n = 3 gives "?, ?, ?", to match the values bound after the network.
    QStringList p;
    for (int i = 0; i < n; ++i)
        p << "?";
    return p.join(", ");
}

} // namespace

QString stateName(LedgerRow::State state)
{
    // These texts must match the state CHECK list in schemaStatements and the comparison in
    // parseState.
    switch (state) {
    case LedgerRow::State::Reserved:
        return "reserved";
    case LedgerRow::State::Written:
        return "written";
    case LedgerRow::State::Failed:
        return "failed";
    case LedgerRow::State::Released:
        return "released";
    }
    return {};
}

SqlLedger::SqlLedger(QString location) : m_location(std::move(location))
{
    // The atomic counter gives each instance its own Qt connection name, so several ledgers in one
    // process never share a connection.
    static QAtomicInt counter;
    m_connection = QString("rq517-ledger-%1").arg(counter.fetchAndAddRelaxed(1));
}

SqlLedger::~SqlLedger()
{
    {
        // The scope ends before removeDatabase so that no QSqlDatabase handle to the connection is
        // still alive when it is removed, as Qt requires.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (d.isValid())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase SqlLedger::db() const
{
    // The false argument returns the named connection without opening it.
    return QSqlDatabase::database(m_connection, false);
}

QString SqlLedger::failure(const QString& what, const QSqlError& e) const
{
    // The driver's own text is preferred; Qt's combined text is used when the driver gave none.
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return "ledger " + m_location + ": " + what + " (" + text + ")";
}

bool SqlLedger::exec(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    if (!q.prepare(sql)) {
        *error = failure("the ledger cannot be read or written", q.lastError());
        return false;
    }
    // Values bind positionally, in the order of the ? marks.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = failure("the ledger cannot be read or written", q.lastError());
        return false;
    }
    return true;
}

QStringList SqlLedger::schemaStatements() const
{
    // The id column's type comes from idColumnType(). The (network, capcode) primary key on
    // ledger_capcodes makes a second claim of a capcode fail at insert, whatever the code above it
    // decided.
    return {
        "CREATE TABLE ledger_info (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE ledger_pagers (id " + idColumnType() +
            " PRIMARY KEY, network TEXT NOT NULL, capcode1 INTEGER, capcode2 INTEGER, "
            "state TEXT NOT NULL CHECK (state IN ('reserved', 'written', 'failed', "
            "'released')), series TEXT NOT NULL, station TEXT NOT NULL, pid BIGINT NOT NULL, "
            "process_start TEXT NOT NULL, board TEXT NOT NULL, table_file TEXT NOT NULL, "
            "image_hash TEXT, reserved_at TEXT NOT NULL, finished_at TEXT, result TEXT)",
        // One row per capcode handed out in a network: the last guard against a second pager.
        "CREATE TABLE ledger_capcodes (network TEXT NOT NULL, capcode INTEGER NOT NULL "
        "CHECK (capcode BETWEEN 0 AND 2097151), pager BIGINT NOT NULL REFERENCES "
        "ledger_pagers (id), PRIMARY KEY (network, capcode))",
        QString("INSERT INTO ledger_info (name, value) VALUES ('format', '%1'), "
                "('version', '%2')")
            .arg(FormatName, FormatVersion),
    };
}

bool SqlLedger::checkInfo(QString* error)
{
    QSqlQuery q(db());
    QString e;
    // A ledger_info table that cannot be read means the file is not a ledger; nothing is created
    // in it.
    if (!exec(q, "SELECT name, value FROM ledger_info", {}, &e)) {
        *error = m_location + " is not a capcode ledger (" + e + "); it is left as it is";
        return false;
    }
    QString format;
    QString version;
    // Rows other than format and version are ignored. A missing row leaves its string empty, which
    // then fails the comparison below.
    while (q.next()) {
        if (q.value(0).toString() == "format")
            format = q.value(1).toString();
        else if (q.value(0).toString() == "version")
            version = q.value(1).toString();
    }
    if (format != FormatName) {
        *error = m_location + " is not a capcode ledger; it is left as it is";
        return false;
    }
    if (version != FormatVersion) {
        *error = m_location + " is a capcode ledger of another version (" + version +
                 ") than this program's (" + FormatVersion + "); it is left as it is";
        return false;
    }
    return true;
}

bool SqlLedger::inTransaction(bool allocation,
                              const std::function<bool(QSqlQuery&, QString*)>& body,
                              QString* error)
{
    // There are at most six attempts, numbered 0 to 5. allocation chooses beginAllocation over
    // beginUpdate. Because the body may run again, it must rebuild all its results on each run, as
    // reserve's body does.
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q(db());
        const bool begun = allocation ? beginAllocation(q) : beginUpdate(q);
        if (!begun) {
            const QSqlError e = q.lastError();
            QSqlQuery(db()).exec("ROLLBACK");
            // A begin or commit failure is retried at once if retryable; any other failure ends
            // with a message naming the step.
            if (attempt < 5 && retryable(e))
                continue;
            *error = failure("no transaction could be started", e);
            return false;
        }
        QString bodyError;
        QSqlQuery work(db());
        if (body(work, &bodyError)) {
            QSqlQuery commit(db());
            if (commit.exec("COMMIT"))
                return true;
            const QSqlError e = commit.lastError();
            QSqlQuery(db()).exec("ROLLBACK");
            if (attempt < 5 && retryable(e))
                continue;
            *error = failure("the change could not be made durable", e);
            return false;
        }
        const QSqlError e = work.lastError();
        QSqlQuery(db()).exec("ROLLBACK");
        // A body error is retried, with 5, 10, 15 ms and so on of sleep, only when its query holds
        // a retryable SQL error. Failures that are not SQL errors, such as no free capcode, leave
        // e invalid and return bodyError at once.
        if (e.isValid() && attempt < 5 && retryable(e)) {
            QThread::msleep(5 * (attempt + 1));
            continue;
        }
        *error = bodyError;
        return false;
    }
}

std::optional<Reservation> SqlLedger::findFree(QSqlQuery& q, const ReserveRequest& request,
                                               QString* error)
{
    Reservation r;
    r.capcode1 = request.capcode1;
    r.capcode2 = request.capcode2;
    // Empty capcodes on both sides cannot be claimed, so the request is refused before any query.
    if (!r.capcode1 && !r.capcode2) {
        *error = "a series must advance the 1st or the 2nd capcode";
        return std::nullopt;
    }
    // For example, step1 = 8 with a request of 1000 and 5: if either is claimed, the next try is
    // 1008 and 6. Any taken capcode moves both together. A step of 0 or less counts as 1.
    const int step = request.step1 > 0 ? request.step1 : 1;
    for (;;) {
        const QVariantList wanted = claims(r.capcode1, r.capcode2);
        if (!exec(q,
                  "SELECT COUNT(*) FROM ledger_capcodes WHERE network = ? AND capcode IN (" +
                      placeholders(int(wanted.size())) + ")",
                  QVariantList{request.network} + wanted, error))
            return std::nullopt;
        if (!q.next()) {
            *error = failure("the ledger gave no answer", q.lastError());
            return std::nullopt;
        }
        if (q.value(0).toLongLong() == 0)
            return r;
        if (r.capcode1)
            r.capcode1 = *r.capcode1 + step;
        if (r.capcode2)
            r.capcode2 = *r.capcode2 + 1;
        // Past the limit there is nothing left to try in this network, so the search fails rather
        // than wrapping around.
        if ((r.capcode1 && *r.capcode1 > CapcodeMax) || (r.capcode2 && *r.capcode2 > CapcodeMax)) {
            *error = "no free capcode is left up to 2097151 in network " + request.network +
                     " of ledger " + m_location;
            return std::nullopt;
        }
    }
}

std::optional<Reservation> SqlLedger::nextFree(const ReserveRequest& request, QString* error)
{
    // This is a plain lookup outside any transaction: nothing is claimed, and another series may
    // take the result before reserve runs.
    QSqlQuery q(db());
    return findFree(q, request, error);
}

std::optional<Reservation> SqlLedger::reserve(const ReserveRequest& request, QString* error)
{
    const LedgerOwner me = currentOwner();
    Reservation result;
    const bool done = inTransaction(true, [&](QSqlQuery& q, QString* e) {
        // The same table's failed write on this station is that series' next attempt.
        const QVariantList wanted = claims(request.capcode1, request.capcode2);
        if (!exec(q,
                  "SELECT " + RowColumns +
                      " FROM ledger_capcodes c JOIN ledger_pagers p ON p.id = c.pager "
                      "WHERE c.network = ? AND c.capcode IN (" +
                      placeholders(int(wanted.size())) + ")",
                  QVariantList{request.network} + wanted, e))
            return false;
        std::vector<LedgerRow> holders;
        while (q.next())
            holders.push_back(rowFrom(q));
        // The request retakes a row only when every claim holding the asked capcodes belongs to
        // one row in the Failed state, from the same table file and this station, with exactly the
        // asked capcodes. For example, this station's failed row 12 with 1000 and 5 is reopened as
        // row 12.
        const bool retake =
            !holders.empty() &&
            std::all_of(holders.begin(), holders.end(), [&](const LedgerRow& h) {
                return h.id == holders.front().id && h.state == LedgerRow::State::Failed &&
                       h.tableFile == request.tableFile && h.owner.station == me.station &&
                       h.capcode1 == request.capcode1 && h.capcode2 == request.capcode2;
            });
        if (retake) {
            // The row's claims in ledger_capcodes stay as they were, so only the row's owner and
            // times are reset. The state = 'failed' condition keeps the update from touching a row
            // that changed meanwhile.
            if (!exec(q,
                      "UPDATE ledger_pagers SET state = 'reserved', series = ?, pid = ?, "
                      "process_start = ?, board = ?, reserved_at = ?, finished_at = NULL, "
                      "result = NULL, image_hash = NULL WHERE id = ? AND state = 'failed'",
                      {text(request.series), me.pid, text(me.processStart), text(request.board),
                       nowText(), holders.front().id},
                      e))
                return false;
            result = {holders.front().id, request.capcode1, request.capcode2, true};
            return true;
        }
        // Any other holder, or none at all, leads to a fresh search from the asked capcodes.
        const auto free = findFree(q, request, e);
        if (!free)
            return false;
        if (!exec(q,
                  "INSERT INTO ledger_pagers (network, capcode1, capcode2, state, series, "
                  "station, pid, process_start, board, table_file, reserved_at) VALUES "
                  "(?, ?, ?, 'reserved', ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                  {text(request.network), optInt(free->capcode1), optInt(free->capcode2),
                   text(request.series), text(me.station), me.pid, text(me.processStart),
                   text(request.board), text(request.tableFile), nowText()},
                  e))
            return false;
        // The new row's id comes back through RETURNING. Without a result row the transaction
        // fails and is rolled back.
        if (!q.next()) {
            *e = failure("the reservation got no number", q.lastError());
            return false;
        }
        const qint64 id = q.value(0).toLongLong();
        // The query is finished before it is reused for the claim inserts.
        q.finish();
        // A claim that clashes with the primary key makes the body fail, and the rollback removes
        // the new pager row too.
        for (const QVariant& c : claims(free->capcode1, free->capcode2)) {
            if (!exec(q, "INSERT INTO ledger_capcodes (network, capcode, pager) VALUES (?, ?, ?)",
                      {request.network, c, id}, e))
                return false;
        }
        result = *free;
        result.id = id;
        return true;
    }, error);
    if (!done)
        return std::nullopt;
    return result;
}

bool SqlLedger::markWritten(qint64 id, const QString& imageHash, QString* error)
{
    // The update is made only while the row is still reserved; see closeReservation.
    return closeReservation("UPDATE ledger_pagers SET state = 'written', image_hash = ?, "
                            "finished_at = ?, result = 'written' WHERE id = ? AND state = "
                            "'reserved'",
                            {text(imageHash), nowText(), id}, id, error);
}

bool SqlLedger::markFailed(qint64 id, const QString& result, QString* error)
{
    return closeReservation("UPDATE ledger_pagers SET state = 'failed', finished_at = ?, "
                            "result = ? WHERE id = ? AND state = 'reserved'",
                            {nowText(), text(result), id}, id, error);
}

// Only an open reservation is closed: one released meanwhile must not turn into a record.
bool SqlLedger::closeReservation(const QString& sql, const QVariantList& values, qint64 id,
                                 QString* error)
{
    return inTransaction(false, [&](QSqlQuery& q, QString* e) {
        if (!exec(q, sql, values, e))
            return false;
        // For example, a row released meanwhile matches no row, so 0 rows are affected. That is
        // reported as an error and the update is rolled back.
        if (q.numRowsAffected() != 1) {
            *e = QString("ledger %1: reservation %2 is no longer open (released?)")
                     .arg(m_location)
                     .arg(id);
            return false;
        }
        return true;
    }, error);
}

std::optional<LedgerRow> SqlLedger::holder(const QString& network, qint32 capcode, QString* error)
{
    QSqlQuery q(db());
    if (!exec(q,
              "SELECT " + RowColumns +
                  " FROM ledger_capcodes c JOIN ledger_pagers p ON p.id = c.pager "
                  "WHERE c.network = ? AND c.capcode = ?",
              {network, capcode}, error))
        return std::nullopt;
    // The error is cleared on success, so callers can tell a free capcode (nullopt with empty
    // error) from a failed read.
    error->clear();
    if (!q.next())
        return std::nullopt;
    return rowFrom(q);
}

std::optional<std::vector<LedgerRow>> SqlLedger::rows(const LedgerFilter& filter, QString* error)
{
    QStringList where;
    QVariantList values;
    // The filters are joined with AND, and an empty field adds no condition. Times compare as text
    // in timeText's UTC format.
    if (!filter.network.isEmpty()) {
        where << "p.network = ?";
        values << filter.network;
    }
    if (!filter.series.isEmpty()) {
        where << "p.series = ?";
        values << filter.series;
    }
    if (filter.state) {
        where << "p.state = ?";
        values << stateName(*filter.state);
    }
    if (filter.since.isValid()) {
        where << "p.reserved_at >= ?";
        values << timeText(filter.since);
    }
    if (filter.until.isValid()) {
        where << "p.reserved_at <= ?";
        values << timeText(filter.until);
    }
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!exec(q,
              "SELECT " + RowColumns + " FROM ledger_pagers p" +
                  (where.isEmpty() ? QString() : " WHERE " + where.join(" AND ")) +
                  " ORDER BY p.id",
              values, error))
        return std::nullopt;
    std::vector<LedgerRow> out;
    while (q.next())
        out.push_back(rowFrom(q));
    // next() also returns false on a read error, so the error is checked before the partial list
    // is returned.
    if (q.lastError().isValid()) {
        *error = failure("the ledger could not be read to its end", q.lastError());
        return std::nullopt;
    }
    return out;
}

bool SqlLedger::release(qint64 id, QString* error)
{
    return inTransaction(true, [&](QSqlQuery& q, QString* e) {
        if (!exec(q, "SELECT " + RowColumns + " FROM ledger_pagers p WHERE p.id = ?", {id}, e))
            return false;
        if (!q.next()) {
            *e = QString("ledger %1 has no pager %2").arg(m_location).arg(id);
            return false;
        }
        const LedgerRow row = rowFrom(q);
        // The query is finished before it is reused for the delete and the update.
        q.finish();
        switch (row.state) {
        case LedgerRow::State::Written:
            *e = capcodesText(row) + " went into a pager (" + describeRow(row) +
                 "); a written capcode is not released";
            return false;
        case LedgerRow::State::Released:
            *e = capcodesText(row) + " of pager " + QString::number(id) + " is released already";
            return false;
        case LedgerRow::State::Reserved:
            // A reservation made here by a process that is still running is refused. A gone
            // owner's reservation, or any from another station, may be released.
            if (row.owner.station == currentOwner().station && !ownerIsGone(row.owner)) {
                *e = capcodesText(row) + " is reserved by a series still running here (pid " +
                     QString::number(row.owner.pid) + ")";
                return false;
            }
            break;
        case LedgerRow::State::Failed:
            break;
        }
        // Deleting the claims frees the capcodes for later reservations. The row itself stays as a
        // released record.
        if (!exec(q, "DELETE FROM ledger_capcodes WHERE pager = ?", {id}, e))
            return false;
        return exec(q,
                    "UPDATE ledger_pagers SET state = 'released', finished_at = ?, result = ? "
                    "WHERE id = ?",
                    {nowText(), "released on " + currentOwner().station, id}, e);
    }, error);
}

std::optional<LedgerCheck> SqlLedger::check(QString* error)
{
    LedgerCheck out;
    // The engine's own check runs first, and its findings go to the inconsistencies.
    if (!engineCheck(&out.inconsistencies, error))
        return std::nullopt;
    QSqlQuery q(db());
    // Counted from the pager rows, not from the claims that guard them.
    if (!exec(q,
              "SELECT network, capcode, COUNT(*) FROM (SELECT network, capcode1 AS capcode "
              "FROM ledger_pagers WHERE capcode1 IS NOT NULL AND state <> 'released' "
              "UNION ALL SELECT network, capcode2 FROM ledger_pagers WHERE capcode2 IS NOT "
              "NULL AND state <> 'released' AND (capcode1 IS NULL OR capcode2 <> capcode1)) t "
              "GROUP BY network, capcode HAVING COUNT(*) > 1 ORDER BY network, capcode",
              {}, error))
        return std::nullopt;
    while (q.next()) {
        out.duplicates << QString("network %1: capcode %2 in %3 pagers")
                              .arg(q.value(0).toString())
                              .arg(q.value(1).toInt())
                              .arg(q.value(2).toLongLong());
    }
    // This finds rows that are not released but lack a claim for one of their capcodes, so the
    // primary key no longer guards them.
    if (!exec(q,
              "SELECT p.id FROM ledger_pagers p WHERE p.state <> 'released' AND "
              "((p.capcode1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ledger_capcodes c WHERE "
              "c.network = p.network AND c.capcode = p.capcode1 AND c.pager = p.id)) OR "
              "(p.capcode2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ledger_capcodes c WHERE "
              "c.network = p.network AND c.capcode = p.capcode2 AND c.pager = p.id))) "
              "ORDER BY p.id",
              {}, error))
        return std::nullopt;
    while (q.next())
        out.inconsistencies << QString("pager %1: its capcodes are not held for it")
                                   .arg(q.value(0).toLongLong());
    // This finds claims that point to no row, to a released row, to another network, or to a row
    // whose capcodes do not include the claimed one.
    if (!exec(q,
              "SELECT c.network, c.capcode FROM ledger_capcodes c LEFT JOIN ledger_pagers p ON "
              "p.id = c.pager WHERE p.id IS NULL OR p.state = 'released' OR p.network <> "
              "c.network OR ((p.capcode1 IS NULL OR p.capcode1 <> c.capcode) AND (p.capcode2 "
              "IS NULL OR p.capcode2 <> c.capcode)) ORDER BY c.network, c.capcode",
              {}, error))
        return std::nullopt;
    while (q.next())
        out.inconsistencies << QString("network %1: capcode %2 is held for no pager")
                                   .arg(q.value(0).toString())
                                   .arg(q.value(1).toInt());
    // Open reservations are listed so the operator can decide what to release.
    LedgerFilter open;
    open.state = LedgerRow::State::Reserved;
    auto reserved = rows(open, error);
    if (!reserved)
        return std::nullopt;
    out.open = std::move(*reserved);
    return out;
}

QString capcodesText(const LedgerRow& row)
{
    // For example, this gives "capcode1 1000, capcode2 5", and an empty text when the row has
    // neither.
    QStringList parts;
    if (row.capcode1)
        parts << "capcode1 " + QString::number(*row.capcode1);
    if (row.capcode2)
        parts << "capcode2 " + QString::number(*row.capcode2);
    return parts.join(", ");
}

QString describeRow(const LedgerRow& row)
{
    // The finish time is shown when there is one, else the reservation time, in local time. An
    // empty board or table prints as "-".
    const QDateTime when = row.finishedAt.isValid() ? row.finishedAt : row.reservedAt;
    return QString("pager %1: %2, network %3, %4 %5 on station %6 (pid %7), board %8, table %9, "
                   "series %10")
        .arg(row.id)
        .arg(capcodesText(row), row.network, stateName(row.state),
             when.toLocalTime().toString(Qt::ISODate), row.owner.station)
        .arg(row.owner.pid)
        .arg(row.board.isEmpty() ? "-" : row.board, row.tableFile.isEmpty() ? "-" : row.tableFile,
             row.series);
}

} // namespace rq517
