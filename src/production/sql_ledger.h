// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/capcode_ledger.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>
#include <functional>

class QSqlQuery;

namespace rq517 {

// The ledger over Qt SQL. The engines differ only in how a connection is made and checked,
// how an allocation shuts out every other allocator, and which errors are worth a retry.
class SqlLedger : public CapcodeLedger {
public:
    ~SqlLedger() override;

    QString location() const override { return m_location; }
    std::optional<Reservation> reserve(const ReserveRequest& request, QString* error) override;
    std::optional<Reservation> nextFree(const ReserveRequest& request, QString* error) override;
    bool markWritten(qint64 id, const QString& imageHash, QString* error) override;
    bool markFailed(qint64 id, const QString& result, QString* error) override;
    std::optional<LedgerRow> holder(const QString& network, qint32 capcode,
                                    QString* error) override;
    std::optional<std::vector<LedgerRow>> rows(const LedgerFilter& filter,
                                               QString* error) override;
    bool release(qint64 id, QString* error) override;
    std::optional<LedgerCheck> check(QString* error) override;

protected:
    explicit SqlLedger(QString location);

    QSqlDatabase db() const;
    const QString& connectionName() const { return m_connection; }

    // Starts a transaction in which no other process can allocate until it ends.
    virtual bool beginAllocation(QSqlQuery& q) = 0;
    // Starts a transaction that only changes rows already there.
    virtual bool beginUpdate(QSqlQuery& q) = 0;
    // An error after which the whole transaction may simply be run again.
    virtual bool retryable(const QSqlError& error) const = 0;
    // Engine checks of its own for `check` (file integrity); problems are appended.
    virtual bool engineCheck(QStringList* problems, QString* error) = 0;
    // The id column's type in the pagers table.
    virtual QString idColumnType() const = 0;

    // The statements that make an empty database a ledger, in order.
    QStringList schemaStatements() const;
    // ledger_info says this is our ledger in our format; false with the reason otherwise.
    bool checkInfo(QString* error);
    QString failure(const QString& what, const QSqlError& e) const;

    // Runs body inside a transaction (allocation or update), committing when it returns
    // true; retried a few times when the engine says the clash was passing.
    bool inTransaction(bool allocation, const std::function<bool(QSqlQuery&, QString*)>& body,
                       QString* error);
    bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error);
    bool closeReservation(const QString& sql, const QVariantList& values, qint64 id,
                          QString* error);

private:
    std::optional<Reservation> findFree(QSqlQuery& q, const ReserveRequest& request,
                                        QString* error);

    QString m_location;
    QString m_connection;
};

std::unique_ptr<CapcodeLedger> openSqliteLedger(const QString& path, QString* error);
std::unique_ptr<CapcodeLedger> openPostgresLedger(const QString& url, QString* error);

} // namespace rq517
