// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace rq517 {

// Who holds a reservation: enough to tell at the next start whether that process is gone.
struct LedgerOwner {
    QString station;      // host name
    qint64 pid = 0;
    QString processStart; // boot id and start tick of the process, see currentOwner()
};

// The process asking, on this station.
LedgerOwner currentOwner();
// True when owner is a process of this station that is no longer running (a pid taken by
// a newer process does not count as alive). Always false for another station's process:
// nothing here can tell.
bool ownerIsGone(const LedgerOwner& owner);

// One pager of a production series, as the ledger keeps it.
struct LedgerRow {
    enum class State { Reserved, Written, Failed, Released };
    qint64 id = 0;
    QString network;
    std::optional<qint32> capcode1; // only the capcodes that advance are kept
    std::optional<qint32> capcode2;
    State state = State::Reserved;
    QString series;
    LedgerOwner owner;
    QString board;
    QString tableFile;
    QString imageHash;
    QDateTime reservedAt; // UTC
    QDateTime finishedAt; // UTC; invalid while reserved
    QString result;
};
QString stateName(LedgerRow::State state);

// What a series asks for one pager: the capcodes the image holds now, and how they advance.
struct ReserveRequest {
    QString network;
    std::optional<qint32> capcode1; // set when the 1st capcode advances
    std::optional<qint32> capcode2; // set when the 2nd capcode advances
    int step1 = 1;                  // the 1st capcode's step (the 2nd always advances by 1)
    QString series;
    QString board;
    QString tableFile;
};

// The capcodes given to one pager.
struct Reservation {
    qint64 id = 0;
    std::optional<qint32> capcode1;
    std::optional<qint32> capcode2;
    // The row whose failed write was taken up again (the same table's next attempt).
    bool retaken = false;
};

struct LedgerFilter {
    QString network;              // empty: all
    QString series;               // empty: all
    std::optional<LedgerRow::State> state;
    QDateTime since;              // invalid: no bound
    QDateTime until;
};

// What `check` finds.
struct LedgerCheck {
    QStringList duplicates;        // "network N: capcode C in pagers 3, 9"
    QStringList inconsistencies;   // rows and claims that do not match
    std::vector<LedgerRow> open;   // reservations not marked written or failed
};

// Every capcode that a production series hands out goes through here: reserved before the
// pager is written, marked written or failed after, each step one durable transaction. A
// capcode reserved or written in a network is never handed out again unless an operator
// releases it. Methods return false or none with the reason in error.
class CapcodeLedger {
public:
    virtual ~CapcodeLedger() = default;

    // Opens the ledger at location: a postgresql:// URL, a file path, or empty for the
    // default file. None with the reason when it cannot be opened or is not a ledger.
    static std::unique_ptr<CapcodeLedger> open(const QString& location, QString* error);
    // ~/.local/share/rq517/ledger.sqlite (the user's data folder).
    static QString defaultPath();
    // The ledger the user's series use unless told otherwise: the setting production/ledger
    // in ~/.config/rq517/rq517.conf (a URL or a path); empty for the default file.
    static QString configuredLocation();

    // Where the ledger is, for the user (never with a password).
    virtual QString location() const = 0;

    // Reserves the first free capcodes at or after the request's (advancing them together,
    // the 1st by its step), unless they are held by a failed write of the same table on
    // this station, which is taken up again.
    virtual std::optional<Reservation> reserve(const ReserveRequest& request, QString* error) = 0;
    // The capcodes reserve() would give now, without reserving them.
    virtual std::optional<Reservation> nextFree(const ReserveRequest& request, QString* error) = 0;
    virtual bool markWritten(qint64 id, const QString& imageHash, QString* error) = 0;
    virtual bool markFailed(qint64 id, const QString& result, QString* error) = 0;

    // The pager row holding capcode in network, if any.
    virtual std::optional<LedgerRow> holder(const QString& network, qint32 capcode,
                                            QString* error) = 0;
    virtual std::optional<std::vector<LedgerRow>> rows(const LedgerFilter& filter,
                                                       QString* error) = 0;
    // Frees the capcodes of a reservation that was never written (not of a written pager,
    // nor of a process still running on this station).
    virtual bool release(qint64 id, QString* error) = 0;
    virtual std::optional<LedgerCheck> check(QString* error) = 0;
};

// "capcode 1000" / "capcodes 1000, 500" of a row, for messages.
QString capcodesText(const LedgerRow& row);
// One line about a row: capcodes, network, state, when, station, board, table, series.
QString describeRow(const LedgerRow& row);

} // namespace rq517
