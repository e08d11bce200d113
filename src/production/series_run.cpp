// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/series_run.h"

#include "editor/capcode.h"
#include "image/table_file.h"

#include <QFile>

namespace rq517 {

namespace {

// The capcode that orders pagers: the 1st when it advances, else the 2nd.
std::optional<qint32> leadCapcode(const SeriesSettings& s, std::optional<qint32> c1,
                                  std::optional<qint32> c2)
{
    // With AutoIncrease1 set the 1st capcode leads and c2 is ignored. Otherwise c2 leads even when
    // it is empty. For example, AutoIncrease1 false, c1 = 500 and c2 = 700 give 700.
    return s.AutoIncrease1 ? c1 : c2;
}

} // namespace

// m_template starts as a copy of the configured state. m_shown is seeded from its capcodes, so
// later showCapcodes calls emit capcodeShown only for values that differ from what the window
// already shows.
SeriesRun::SeriesRun(CapcodeLedger& ledger, SeriesRunConfig config, MessageService& messages,
                     QObject* parent)
    : QObject(parent), m_ledger(ledger), m_config(std::move(config)), m_messages(messages),
      m_template(m_config.state)
{
    m_shown[0] = capcodeValue(m_template.image, 0);
    m_shown[1] = capcodeValue(m_template.image, 1);
}

SeriesRun::~SeriesRun()
{
    // Lanes first: their transfers end before the ledger they report to goes.
    m_lanes.clear();
}

// Only an Idle run may start, so a second call fails before the ledger is touched. m_run is kept,
// and the state becomes Running, only when ProductionRun::start succeeds. On failure network() and
// lastCapcode() keep falling back to the config.
bool SeriesRun::start(QStringList* notes, QString* error)
{
    if (m_state != State::Idle) {
        *error = QStringLiteral("the series has started already");
        return false;
    }
    RunConfig rc;
    rc.series = m_config.series;
    rc.network = m_config.network;
    rc.tableFile = m_config.tableFile;
    rc.board = m_config.board;
    auto run = std::make_unique<ProductionRun>(m_ledger, rc);
    QStringList ownNotes;
    // notes may be null; ownNotes then takes the notes, so ProductionRun always gets a list to
    // fill.
    if (!run->start(m_template.image, notes ? notes : &ownNotes, error))
        return false;
    m_run = std::move(run);
    m_state = State::Running;
    // ProductionRun::start may have moved the template's capcodes on; only the capcodes that
    // changed are announced.
    showCapcodes(m_template.image);
    return true;
}

// A lane is refused once stopping has begun, or while a lane that has not ended drives the same
// device. laneFor skips Ended lanes, so a board that comes back gets a new lane. Ids come from
// m_nextLane and are never reused.
Lane* SeriesRun::addLane(const LaneBoard& board)
{
    if (m_state == State::Stopping || m_state == State::Stopped || laneFor(board.device))
        return nullptr;
    const int id = m_nextLane++;
    auto lane = std::make_unique<Lane>(id, board, m_config.laneOptions, m_config.hardware);
    Lane* l = lane.get();
    // Each forwarding lambda captures the lane id, so listeners and onTransferFinished know which
    // lane a signal came from.
    connect(l, &Lane::stateChanged, this,
            [this, id](LaneState s, const QString& reason) {
                emit laneStateChanged(id, s, reason);
            });
    connect(l, &Lane::progress, this,
            [this, id](const LaneProgress& p) { emit laneProgress(id, p); });
    connect(l, &Lane::transferFinished, this,
            [this, id](qint64 ticket, const TransferOutcome& outcome, bool gone) {
                onTransferFinished(id, ticket, outcome, gone);
            });
    // The lane is stored before laneAdded and start(), so handlers and any early lane signal can
    // find it through lane(id).
    m_lanes.emplace(id, std::move(lane));
    emit laneAdded(id);
    l->start();
    return l;
}

// An unknown id is ignored. The ended lane stays in m_lanes, so a transfer it reports later still
// reaches onTransferFinished.
void SeriesRun::removeLane(int lane, const QString& reason)
{
    if (Lane* l = this->lane(lane))
        l->end(reason);
}

// Only a lane that has not ended is told. A device with no live lane is ignored.
void SeriesRun::boardGone(const QString& device)
{
    if (Lane* l = laneFor(device))
        l->boardGone(QStringLiteral("the board went away (") + l->board().shownName() + ')');
}

Lane* SeriesRun::lane(int id) const
{
    const auto it = m_lanes.find(id);
    return it == m_lanes.end() ? nullptr : it->second.get();
}

std::vector<Lane*> SeriesRun::lanes() const
{
    std::vector<Lane*> all;
    for (const auto& [id, l] : m_lanes)
        all.push_back(l.get());
    return all;
}

// Ended lanes are skipped, so this finds at most the live lane of a device. addLane relies on that
// to refuse duplicates.
Lane* SeriesRun::laneFor(const QString& device) const
{
    for (const auto& [id, l] : m_lanes) {
        if (l->board().device == device && l->state() != LaneState::Ended)
            return l.get();
    }
    return nullptr;
}

QStringList SeriesRun::ownedDevices() const
{
    QStringList devices;
    for (const auto& [id, l] : m_lanes) {
        // An ended lane still counts while it is busy, so the scanner keeps off a board whose last
        // transfer is still finishing.
        if (l->state() != LaneState::Ended || l->busy())
            devices << l->board().device;
    }
    return devices;
}

// The steps run in order. Check the run and lane, pick the capcodes (the board's retry first, else
// the template), reserve them in the ledger, advance the template, record the pending pager, then
// hand the image to the lane.
bool SeriesRun::writeNext(int laneId, QString* error)
{
    QString ignored;
    // error may be null; the reason then goes into ignored, so every path can assign why.
    QString& why = error ? *error : ignored;
    if (m_state != State::Running) {
        why = m_state == State::Idle ? QStringLiteral("the series has not started")
                                     : QStringLiteral("the series has stopped");
        return false;
    }
    Lane* l = lane(laneId);
    if (!l || !l->ready()) {
        why = l ? QStringLiteral("%1 is %2").arg(l->board().shownName(), laneStateText(l->state()))
                : QStringLiteral("no lane %1").arg(laneId);
        // A busy lane's reason replaces the state text set just above.
        if (l && l->busy())
            why = l->board().shownName() + QStringLiteral(" is busy");
        return false;
    }
    // A failed pager's capcodes go to its board again first, as the single board tries
    // them again.
    const QString device = l->board().device;
    const auto pending = m_retry.find(device);
    const bool retry = pending != m_retry.end() && !pending->second.empty();
    // Exhaustion blocks only fresh capcodes. A board with queued retries can still write its
    // failed pager's capcodes.
    if (!retry && m_exhausted) {
        why = QStringLiteral("a capcode cannot advance");
        return false;
    }
    PagerImage image = nextFor(device);
    const qint32 asked[2] = {capcodeValue(image, 0), capcodeValue(image, 1)};
    // The ledger may change the image's capcodes when the asked ones are taken. A refusal stops
    // the whole run with the ledger's reason.
    const auto reservation = m_run->reserve(image, &why, l->board().shownName());
    if (!reservation) {
        stopWith(why);
        return false;
    }
    // The retry entry is dropped only after the reservation succeeded, so a refused reservation
    // leaves it queued for the board.
    if (retry)
        pending->second.pop_front();
    // The ledger gave others (another series took those meanwhile): they are shown.
    if (capcodeValue(image, 0) != asked[0] || capcodeValue(image, 1) != asked[1])
        showCapcodes(image);

    Pending p;
    p.reservation = *reservation;
    p.image = image;
    // The template moves past every pager handed out; the capcode checks are made here and
    // shown when the pager that reached the end has been written.
    const auto lead = leadCapcode(m_config.series, reservation->capcode1, reservation->capcode2);
    // ahead is the template's capcode of the leading kind, or empty when that capcode does not
    // advance. For example, with the template at 1008 and a retry pager holding 1000, 1000 < 1008,
    // so the template stays where it is.
    const auto ahead =
        leadCapcode(m_config.series, m_config.series.AutoIncrease1
                                         ? std::optional<qint32>(capcodeValue(m_template.image, 0))
                                         : std::nullopt,
                    m_config.series.AutoIncrease2
                        ? std::optional<qint32>(capcodeValue(m_template.image, 1))
                        : std::nullopt);
    ScriptedMessages warnings;
    if (lead && ahead && *lead >= *ahead) {
        // next starts from the reserved image, so the template continues from the capcodes the
        // ledger actually gave, even when it skipped past the asked ones.
        PagerImage next = image;
        if (m_config.series.AutoIncrease1 &&
            !set_capcode(next, 0, m_config.series.IncreaseStep, warnings))
            p.advance1Stuck = true;
        // The 2nd capcode is advanced with a fixed 1 and the 1st with IncreaseStep, the same steps
        // findFree uses in the ledger.
        if (m_config.series.AutoIncrease2 && !set_capcode(next, 1, 1, warnings))
            p.advance2Stuck = true;
        m_template.image = next;
        // Exhaustion is noted at hand-out, but the warnings and the stop wait until this pager is
        // written (see finishPager).
        if (p.advance1Stuck || p.advance2Stuck)
            m_exhausted = true;
    }
    p.warnings = warnings.texts();

    const qint64 ticket = m_nextTicket++;
    PagerResult& r = p.result;
    r.lane = laneId;
    r.board = l->board().shownName();
    // Pager numbers count every hand-out from 1, failed pagers included.
    r.pager = ++m_handedOut;
    r.capcode1 = reservation->capcode1;
    r.capcode2 = reservation->capcode2;
    r.capcode1Text = rq517::capcodeText(image, 0);
    r.capcode2Text = rq517::capcodeText(image, 1);
    // The rate clock starts at the first hand-out, not at start().
    if (!m_since.isValid())
        m_since.start();
    emit pagerStarted(laneId, r.pager, r.capcode1Text, r.capcode2Text);
    // The pending entry exists before write(), so a transferFinished delivered from inside write()
    // still finds its ticket.
    m_pending.emplace(ticket, std::move(p));
    if (!l->write(image, ticket)) {
        // Cannot happen after ready(); recorded as a failed pager all the same.
        auto node = m_pending.extract(ticket);
        TransferOutcome refused = TransferOutcome::failure(TransferKind::Write);
        refused.say(QStringLiteral("the lane took no pager"));
        finishPager(std::move(node.mapped()), refused);
        why = QStringLiteral("the lane took no pager");
        return false;
    }
    return true;
}

// The lane id and the board-gone flag are not used: the ticket alone identifies the pager.
void SeriesRun::onTransferFinished(int, qint64 ticket, const TransferOutcome& outcome, bool)
{
    auto node = m_pending.extract(ticket);
    if (node.empty())
        return; // aborted meanwhile: reported then
    finishPager(std::move(node.mapped()), outcome);
}

// The ledger is closed for both outcomes. A failure queues the capcodes for the board's next
// pager. A success shows the deferred warnings and saves the advanced table. Then the next
// capcodes are shown, pagerFinished is emitted, any stop reason applies and completion is checked.
void SeriesRun::finishPager(Pending p, const TransferOutcome& outcome)
{
    PagerResult& r = p.result;
    r.transfer = outcome;
    const bool ok = outcome.ok;
    QString ledgerError;
    // The ledger line is filled only when the ledger recorded the outcome.
    const bool recorded = m_run->finish(p.reservation, outcome, p.image, &ledgerError);
    if (recorded)
        r.ledgerLine = m_run->ledgerLine(p.reservation, ok);
    // With no log configured this returns empty. A non-empty text is the record's failure and
    // becomes a reason to stop.
    const auto log = [this, &r](const QString& result) {
        return m_config.log ? m_config.log(r.pager, r.capcode1Text, r.capcode2Text, result)
                            : QString();
    };
    QString stopReason;
    if (!ok) {
        r.outcome = PagerResult::Outcome::Failed;
        r.reason = outcome.texts().join(' ').simplified();
        if (r.reason.isEmpty())
            r.reason = QStringLiteral("not written");
        if (!recorded)
            r.reason += QStringLiteral("; the ledger could not record the failed write: ") +
                        ledgerError;
        ++m_failedCount;
        if (Lane* l = lane(r.lane))
            m_retry[l->board().device].push_back({p.reservation.capcode1, p.reservation.capcode2});
        // A failed write alone does not stop the run; only a failing record does.
        if (const QString e = log(QStringLiteral("not written")); !e.isEmpty())
            stopReason = e;
    } else {
        r.outcome = PagerResult::Outcome::Written;
        ++m_writtenCount;
        // The warning of a capcode that reached the end, as the single board shows it after
        // its write.
        for (const QString& w : p.warnings)
            m_messages.message(w, MsgIcon::Warning);
        r.cannotAdvance = p.advance1Stuck || p.advance2Stuck;
        // The next pager must not get this one's capcodes: without them saved, stop.
        QString saveError;
        bool saved = true;
        // The saveTable callback takes precedence over tableSavePath. With neither set, saved
        // stays true and nothing is written.
        if (m_config.saveTable)
            saved = m_config.saveTable(m_template.image, &saveError);
        else if (!m_config.tableSavePath.isEmpty())
            saved = writeTableFileNative(QFile::encodeName(m_config.tableSavePath),
                                         m_template.image, m_config.rangeByte,
                                         m_config.multiplierByte, &saveError);
        // tableSaved is true only when a save was actually attempted and succeeded.
        r.tableSaved = saved && (m_config.saveTable || !m_config.tableSavePath.isEmpty());
        // Only the first problem, in this order, sets the stop reason: the table not saved, the
        // ledger not recording, the record failing, then a capcode that cannot advance.
        if (!saved) {
            r.reason = QStringLiteral("the advanced capcodes were not saved; ") + saveError;
            stopReason = r.reason;
            if (const QString e = log(QStringLiteral("written, capcodes not saved")); !e.isEmpty())
                r.reason += "; " + e;
        } else if (!recorded) {
            // Its reservation stays open, so its capcodes are never handed out again.
            r.reason = QStringLiteral("the pager was written but the ledger could not record "
                                      "it; ") +
                       ledgerError;
            stopReason = r.reason;
            if (const QString e = log(QStringLiteral("written, not in the ledger")); !e.isEmpty())
                r.reason += "; " + e;
        } else if (const QString e = log(QStringLiteral("written")); !e.isEmpty()) {
            r.reason = e;
            stopReason = e;
        } else if (r.cannotAdvance) {
            // A capcode that could not advance would go to the next pager a second time.
            stopReason = QStringLiteral("a capcode cannot advance");
        }
    }
    // The board's next capcodes are shown: its queued retry if any, else the template's. This
    // happens before pagerFinished is emitted.
    if (Lane* l = lane(r.lane))
        showCapcodes(nextFor(l->board().device));
    emit pagerFinished(r);
    // pagerFinished comes before stopped, and checkFinished runs last, so finished() follows the
    // last pending pager's report.
    if (!stopReason.isEmpty())
        stopWith(stopReason);
    checkFinished();
}

// stopped carries an empty reason and m_stopReason stays as it was. finished() comes at once when
// nothing is in flight.
void SeriesRun::stop()
{
    if (m_state == State::Stopping || m_state == State::Stopped)
        return;
    m_state = State::Stopping;
    emit stopped({});
    checkFinished();
}

void SeriesRun::stopWith(const QString& reason)
{
    if (m_state == State::Stopping || m_state == State::Stopped)
        return;
    m_stopReason = reason;
    m_state = State::Stopping;
    emit stopped(reason);
    checkFinished();
}

// Stopping turns into Stopped only when no pager is pending, so this must run after each finished
// pager and after each stop.
void SeriesRun::checkFinished()
{
    if (m_state != State::Stopping || !m_pending.empty())
        return;
    m_state = State::Stopped;
    emit finished();
}

// Pending pagers are reported as Aborted without touching the ledger, and their lanes are told to
// abort. Then every lane ends and the state becomes Stopped. stopped is emitted only if it was not
// already emitted, and finished() only if not already finished.
std::vector<PagerResult> SeriesRun::abort()
{
    std::vector<PagerResult> cut;
    const bool wasStopped = m_state == State::Stopped;
    // A reason given earlier by stopWith is kept. Only a run that had not begun stopping gets
    // "aborted".
    if (m_state == State::Running || m_state == State::Idle)
        m_stopReason = QStringLiteral("aborted");
    for (auto& [ticket, p] : m_pending) {
        p.result.outcome = PagerResult::Outcome::Aborted;
        p.result.reason = QStringLiteral("aborted during the transfer: the pager may be "
                                         "half-written; its capcodes stay reserved in the ledger");
        cut.push_back(p.result);
        if (Lane* l = lane(p.result.lane))
            l->abort();
    }
    m_pending.clear();
    for (const auto& [id, l] : m_lanes)
        l->end(QStringLiteral("aborted"));
    const bool announce = m_state == State::Running || m_state == State::Idle;
    m_state = State::Stopped;
    if (announce)
        emit stopped(m_stopReason);
    for (const PagerResult& r : cut)
        emit pagerFinished(r);
    if (!wasStopped)
        emit finished();
    return cut;
}

const QString& SeriesRun::network() const
{
    return m_run ? m_run->network() : m_config.network;
}

// Any n other than 0 reads the 2nd capcode.
QString SeriesRun::capcodeText(int n) const
{
    return QString::number(m_shown[n == 0 ? 0 : 1]);
}

std::optional<qint32> SeriesRun::lastCapcode() const
{
    return m_run ? m_run->lastCapcode() : std::nullopt;
}

// For example, 30 pagers written in 1,800,000 ms give 30 × 3,600,000 / 1,800,000 = 60 per hour.
// The elapsed time is clamped to at least 1 ms to avoid dividing by zero.
double SeriesRun::ratePerHour() const
{
    if (!m_since.isValid() || m_writtenCount == 0)
        return 0;
    const qint64 ms = std::max<qint64>(m_since.elapsed(), 1);
    return m_writtenCount * 3'600'000.0 / double(ms);
}

// Only the capcodes present in the front retry entry replace the template's. An empty one keeps
// the template's value.
PagerImage SeriesRun::nextFor(const QString& device) const
{
    PagerImage next = m_template.image;
    const auto it = m_retry.find(device);
    if (it == m_retry.end() || it->second.empty())
        return next;
    if (it->second.front().c1)
        store_capcode(next, 0, *it->second.front().c1);
    if (it->second.front().c2)
        store_capcode(next, 1, *it->second.front().c2);
    return next;
}

// Only capcodes that differ from what is shown are stored and emitted, so repeated calls with the
// same image stay silent.
void SeriesRun::showCapcodes(const PagerImage& image)
{
    for (int n = 0; n < 2; ++n) {
        const qint32 v = capcodeValue(image, n);
        if (v == m_shown[n])
            continue;
        m_shown[n] = v;
        emit capcodeShown(n, QString::number(v));
    }
}

} // namespace rq517
