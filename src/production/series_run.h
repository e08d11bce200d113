// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "image/pager_state.h"
#include "operations/series.h"
#include "production/capcode_ledger.h"
#include "production/lane.h"
#include "production/production_run.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace rq517 {

// Appends one pager's line to the series' record: its number, the capcodes as the window
// shows them, and "written", "not written", "written, capcodes not saved" or "written, not
// in the ledger". Returns the empty text when done, else why not (the run then stops).
using SeriesLogRecord = std::function<QString(int pager, const QString& capcode1,
                                              const QString& capcode2, const QString& result)>;

struct SeriesRunConfig {
    // The template: every pager gets this image with its own capcodes.
    PagerState state;
    SeriesSettings series;
    QString network;   // empty: the channel the image is set to
    QString tableFile; // the table as the ledger names it (canonical path); empty when none
    QString board;     // the ledger's board name for a run of one unnamed board
    // The table file that gets the advanced capcodes after each written pager, with the
    // file's own range and multiplier bytes; empty: nothing is saved.
    QString tableSavePath;
    quint8 rangeByte = 0;
    quint8 multiplierByte = 1;
    // Saves the table instead of tableSavePath (a view with its own way to name files):
    // false with the reason when it could not.
    std::function<bool(const PagerImage& image, QString* error)> saveTable;
    // Optional CSV record of the pagers.
    SeriesLogRecord log;
    LaneOptions laneOptions;
    // The lanes' hardware; empty: the real devices.
    LaneHardwareFactory hardware;
};

// What became of one pager.
struct PagerResult {
    enum class Outcome { Written, Failed, Aborted };

    int lane = -1;
    QString board;  // the lane's board, as shown
    int pager = 0;  // 1, 2, ... in the order the run handed pagers out
    std::optional<qint32> capcode1; // the capcodes the ledger gave (those that advance)
    std::optional<qint32> capcode2;
    QString capcode1Text; // both capcodes as the labels show them (" 1st capcode : " ...)
    QString capcode2Text;
    Outcome outcome = Outcome::Failed;
    // The transfer's outcome with its messages, for the view to show (the run shows none).
    TransferOutcome transfer;
    // "ledger: capcode1 1000 written (network N, pager 12, LOCATION)"; empty when the
    // ledger could not record it.
    QString ledgerLine;
    // Why the pager was not written, or what went wrong after it was (capcodes not saved,
    // not in the ledger, the record failed); empty when all went well.
    QString reason;
    // A capcode of this pager could not advance (its warning was shown): the run stops.
    bool cannotAdvance = false;
    bool tableSaved = false;

    bool written() const { return outcome == Outcome::Written; }
};

// One production series over N lanes, on the caller's thread (every ledger call happens
// there). writeNext(lane) reserves the next pager's capcodes in the ledger and hands the
// lane an image with them; the template then moves on, so the next lane gets the next
// capcodes. When the lane reports, the run marks the ledger, saves the table file, records
// the log line and checks the capcodes. With one lane the capcodes, warnings, ledger lines
// and table saves come exactly in the order of the single-board series: the capcodes shown
// advance after a successful write; after a failed one the board's next pager gets the same
// (the same board only, and also when that board comes back as a new lane: the pager that
// failed may hold them).
class SeriesRun : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Stopping, Stopped };

    // messages: where the capcode warnings go ("Capcode 1 > 2097151 so can not be increase!").
    SeriesRun(CapcodeLedger& ledger, SeriesRunConfig config, MessageService& messages,
              QObject* parent = nullptr);
    ~SeriesRun() override;

    // Before the first pager, as ProductionRun::start: the ledger may move the template's
    // capcodes on (capcodeShown follows), notes get what the operator must see. False with
    // the reason when the run may not start.
    bool start(QStringList* notes, QString* error);

    // A lane for board, started at once (it checks its board, then waits for a pager).
    // Null when the run has stopped or a lane has the board's device already.
    Lane* addLane(const LaneBoard& board);
    // Ends the lane after the transfer under way, which is still recorded.
    void removeLane(int lane, const QString& reason = QStringLiteral("removed"));
    // The board of a lane went away (the scanner saw its device go): ends that lane.
    void boardGone(const QString& device);
    Lane* lane(int id) const;
    std::vector<Lane*> lanes() const;
    // The lane driving device, if any.
    Lane* laneFor(const QString& device) const;
    // Devices that lanes own (the scanner must not probe them).
    QStringList ownedDevices() const;

    // The lane's Write button: one pager onto the lane. False, with why in error, when the
    // run is not running, the lane is not ready, or the ledger refused (the run then stops,
    // as stopped() says).
    bool writeNext(int lane, QString* error = nullptr);

    // No more pagers: the transfers under way finish and are recorded; finished() then.
    void stop();
    // Gives up the transfers under way at once and ends every lane. Their reservations stay
    // open in the ledger (whether those pagers got their capcodes only the operator can
    // tell); they are returned, and reported as Aborted.
    std::vector<PagerResult> abort();

    State state() const { return m_state; }
    // Why the run stopped; empty for stop() and while running.
    const QString& stopReason() const { return m_stopReason; }
    const PagerState& templateState() const { return m_template; }
    const SeriesSettings& settings() const { return m_config.series; }
    const QString& network() const;
    QString ledgerLocation() const { return m_ledger.location(); }
    // Capcode n (0 or 1) as the window's txtAddr(n) shows it now: the next pager's.
    QString capcodeText(int n) const;
    int handedOut() const { return m_handedOut; }
    int writtenCount() const { return m_writtenCount; }
    int failedCount() const { return m_failedCount; }
    int inFlight() const { return int(m_pending.size()); }
    std::optional<qint32> lastCapcode() const;
    // Pagers written per hour since the first pager was handed out; 0 before.
    double ratePerHour() const;

signals:
    void laneAdded(int lane);
    void laneStateChanged(int lane, rq517::LaneState state, const QString& reason);
    void laneProgress(int lane, const rq517::LaneProgress& progress);
    // A pager was handed to lane: the labels show the capcodes it puts into the pager.
    void pagerStarted(int lane, int pager, const QString& capcode1Text,
                      const QString& capcode2Text);
    void pagerFinished(const rq517::PagerResult& result);
    // The capcode the next pager gets changed (the window's txtAddr(n) shows the value in
    // plain decimal).
    void capcodeShown(int n, const QString& text);
    // The run takes no more pagers: stop(), or the reason (the ledger refused, the table
    // could not be saved, a capcode cannot advance, the record failed).
    void stopped(const QString& reason);
    // Stopped, and every transfer under way has been recorded.
    void finished();

private:
    struct Pending {
        PagerResult result;
        Reservation reservation;
        PagerImage image;
        bool advance1Stuck = false;
        bool advance2Stuck = false;
        QStringList warnings; // shown once the pager has been written
    };
    struct Capcodes {
        std::optional<qint32> c1;
        std::optional<qint32> c2;
    };

    void onTransferFinished(int lane, qint64 ticket, const TransferOutcome& outcome,
                            bool boardGone);
    void finishPager(Pending pending, const TransferOutcome& outcome);
    void stopWith(const QString& reason);
    void checkFinished();
    void showCapcodes(const PagerImage& image);
    // The template with the capcodes the board's next pager gets.
    PagerImage nextFor(const QString& device) const;

    CapcodeLedger& m_ledger;
    SeriesRunConfig m_config;
    MessageService& m_messages;
    std::unique_ptr<ProductionRun> m_run;
    PagerState m_template;           // capcodes: what the next fresh pager gets
    // A failed pager's capcodes, by board device: that board's next pager gets them first.
    // They never go to another board: the pager that failed may hold them already.
    std::map<QString, std::deque<Capcodes>> m_retry;
    bool m_exhausted = false;        // a capcode could not advance
    std::map<qint64, Pending> m_pending;
    std::map<int, std::unique_ptr<Lane>> m_lanes;
    qint32 m_shown[2] = {0, 0};
    State m_state = State::Idle;
    QString m_stopReason;
    qint64 m_nextTicket = 1;
    int m_nextLane = 1;
    int m_handedOut = 0;
    int m_writtenCount = 0;
    int m_failedCount = 0;
    QElapsedTimer m_since;
};

} // namespace rq517

Q_DECLARE_METATYPE(rq517::PagerResult)
