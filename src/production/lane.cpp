// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/lane.h"

#include "common/board_status.h"
#include "link_lpt/ppdev_port_io.h"
#include "link_usb/port_names.h"
#include "operations/board_parts.h"
#include "registry/memory_registry.h"

#include <QThread>

namespace rq517 {

// Starting reads "checking the board" because the lane is in that state while begin() probes the
// board. The final return is reached only for a value outside the enum.
QString laneStateText(LaneState state)
{
    switch (state) {
    case LaneState::Starting:
        return QStringLiteral("checking the board");
    case LaneState::Waiting:
        return QStringLiteral("waiting for a pager");
    case LaneState::Writing:
        return QStringLiteral("writing");
    case LaneState::Verifying:
        return QStringLiteral("verifying");
    case LaneState::Done:
        return QStringLiteral("done");
    case LaneState::Failed:
        return QStringLiteral("failed");
    case LaneState::Ended:
        return QStringLiteral("ended");
    }
    return {};
}

namespace {

// The lane's clock: the hardware's own, until the lane is aborted; from then on every wait
// has long passed, so the transfer under way gives up at its next look at the clock.
class AbortableClock : public Clock {
public:
    // The flag is shared with Lane::m_abort through the shared_ptr. A store on the GUI thread is
    // therefore seen here, on the worker thread.
    AbortableClock(Clock& inner, std::shared_ptr<std::atomic_bool> aborted)
        : m_inner(inner), m_aborted(std::move(aborted))
    {
    }
    // After an abort, each reading is ten hours later than the hardware's. A deadline that was
    // computed before the abort then looks long past.
    quint32 nowMs() override { return m_inner.nowMs() + (aborted() ? JumpMs : 0u); }
    qint64 nowNs() override { return m_inner.nowNs() + (aborted() ? qint64(JumpMs) * 1000000 : 0); }
    // Once the lane is aborted, idling is skipped, so a waiting loop reaches its next clock check
    // at once instead of sleeping first.
    void idle(int maxMs) override
    {
        if (!aborted())
            m_inner.idle(maxMs);
    }

private:
    // 36,000,000 ms is ten hours. As nanoseconds that is 3.6e13, which fits easily in a qint64.
    static constexpr quint32 JumpMs = 36'000'000; // ten hours: past every time-out
    // Relaxed order is enough because only the flag itself is read through it; no other data is
    // published with it.
    bool aborted() const { return m_aborted->load(std::memory_order_relaxed); }
    Clock& m_inner;
    std::shared_ptr<std::atomic_bool> m_aborted;
};

const QString SerialCommSubKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// Joins every message text of the outcome into one line with whitespace runs collapsed. An outcome
// with no texts reads "not written".
QString firstLine(const TransferOutcome& outcome)
{
    const QStringList texts = outcome.texts();
    return texts.isEmpty() ? QStringLiteral("not written") : texts.join(' ').simplified();
}

} // namespace

// The lane's half on its own thread: the links and everything they run on are made, used
// and destroyed here.
class LaneWorker : public QObject, public ProgressSink {
    Q_OBJECT
public:
    // Runs on the GUI thread and only stores its arguments. No hardware is made until begin() runs
    // on the lane's thread.
    LaneWorker(LaneBoard board, LaneOptions options, LaneHardwareFactory factory,
               std::shared_ptr<std::atomic_bool> aborted)
        : m_board(std::move(board)), m_options(options), m_factory(std::move(factory)),
          m_aborted(std::move(aborted))
    {
    }
    ~LaneWorker() override
    {
        // Users first, then what they use.
        m_parts.reset();
        m_clock.reset();
        m_hardware = {};
    }

    // Called once, queued by Lane::start, so every part is created on the worker thread. It ends
    // by emitting either Waiting or Ended; Lane::onState clears busy on either one.
    void begin()
    {
        if (m_factory)
            m_hardware = m_factory(m_board);
        // Either no factory was given or its factory left the clock empty; in both cases the
        // system clock is used.
        Clock* inner = m_hardware.clock.get();
        if (!inner) {
            m_hardware.clock = std::make_unique<SystemClock>();
            inner = m_hardware.clock.get();
        }
        // The parts see only the abortable wrapper, never the inner clock, so abort() reaches
        // every wait they make.
        m_clock = std::make_unique<AbortableClock>(*inner, m_aborted);
        BoardHardware hw;
        hw.clock = m_clock.get();
        hw.serial = m_hardware.serial.get();
        hw.registry = &m_registry;
        // This is an LPT board whose factory supplied no port I/O. m_ppdev remembers the real
        // device so that checkPrinterPort can look up the port's base; for any other board it
        // stays null.
        if (!m_hardware.portIO && m_board.type == PortType::LPT) {
            auto ppdev = std::make_unique<PpdevPortIO>();
            m_ppdev = ppdev.get();
            m_hardware.portIO = std::move(ppdev);
        }
        hw.portIO = m_hardware.portIO.get();
        m_parts = std::make_unique<BoardParts>(m_board.type, m_status, hw);
        if (m_board.type == PortType::USB) {
            // The serial layer and the listing know this one device only, as COM1.
            const int com = m_parts->numbers().numberFor(m_board.device);
            const QByteArray text = "COM" + QByteArray::number(com);
            m_registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, SerialCommSubKey, text,
                                 text);
        }
        QString why;
        if (checkBoard(&why))
            emit state(LaneState::Waiting, {});
        else
            emit state(LaneState::Ended, why);
    }

    // Runs on the worker thread, queued by Lane::write. It emits Writing, then Verifying when
    // asked, then exactly one finished signal per ticket.
    void transfer(const PagerImage& image, qint64 ticket)
    {
        Programmer& programmer = m_parts->programmer();
        emit state(LaneState::Writing, {});
        TransferOutcome outcome = programmer.write_image(image, *this);
        if (outcome.ok && m_options.verify) {
            emit state(LaneState::Verifying, {});
            TransferOutcome verified = programmer.verify_image(image, *this);
            // The write's messages go in front of the verify messages, so the combined outcome
            // reads in the order the steps happened.
            verified.messages.insert(verified.messages.begin(), outcome.messages.begin(),
                                     outcome.messages.end());
            outcome = verified;
        }
        // The lines are released whatever the outcome, before the board is probed again.
        programmer.releaseLinesIfLpt();
        if (outcome.ok) {
            emit state(LaneState::Done, {});
            emit finished(ticket, outcome, false);
            return;
        }
        // The link cause is added before firstLine, so the reason shown in the state includes it.
        addLinkCause(outcome);
        const QString reason = firstLine(outcome);
        // A board that no longer answers its own probe has gone: its lane ends here.
        QString why;
        // The probe after a failure decides the result. If the board still answers, the state is
        // Failed and the lane keeps working. If not, the state is Ended and boardGone is true.
        if (checkBoard(&why)) {
            emit state(LaneState::Failed, reason);
            emit finished(ticket, outcome, false);
            return;
        }
        emit state(LaneState::Ended, reason + "; " + why);
        emit finished(ticket, outcome, true);
    }

    // ProgressSink: the bar, as values for the lane's view.
    void setMaximum(int max) override
    {
        // Each setter emits the whole bar as a value, so the queued copy needs no shared state
        // across threads.
        m_progress.maximum = max;
        emit progress(m_progress);
    }
    void setPosition(int pos) override
    {
        m_progress.position = pos;
        emit progress(m_progress);
    }
    void setBarColor(BarColor color) override
    {
        m_progress.color = color;
        emit progress(m_progress);
    }
    void setPhaseText(const QString& text) override
    {
        m_progress.phase = text;
        emit progress(m_progress);
    }

signals:
    void state(rq517::LaneState state, const QString& reason);
    void progress(const rq517::LaneProgress& progress);
    void finished(qint64 ticket, const rq517::TransferOutcome& outcome, bool boardGone);

private:
    bool aborted() const { return m_aborted->load(); }

    // The board check on the lane's own port; why gets the reason when nothing answers.
    bool checkBoard(QString* why)
    {
        // An aborted lane fails its check with "aborted". The start or a failed transfer then ends
        // the lane instead of leaving it Waiting or Failed.
        if (aborted()) {
            *why = QStringLiteral("aborted");
            return false;
        }
        if (m_board.type == PortType::LPT)
            return checkPrinterPort(why);
        UsbLink& usb = m_parts->usb();
        if (usb.find_usb_board())
            return true;
        // The first recorded open failure is preferred, because it names what went wrong with the
        // port.
        if (!usb.openFailures().empty())
            *why = openFailureText(usb.openFailures().front());
        else
            *why = QStringLiteral("no board answers on ") + m_board.shownName();
        return false;
    }

    bool checkPrinterPort(QString* why)
    {
        quint16 base = m_board.lptBase;
        // A base of 0 with the real parallel device is resolved from the device name. With a
        // factory-given port I/O, m_ppdev is null and the base stays 0.
        if (!base && m_ppdev) {
            const auto known = m_ppdev->baseOfDevice(m_board.device);
            if (!known) {
                *why = m_board.device + QStringLiteral(" is not a parallel port the system knows");
                return false;
            }
            base = *known;
            m_ppdev->setNamedDevice(base, m_board.device);
        }
        LptLink& lpt = m_parts->lpt();
        // A base of 0 is passed as no named port.
        lpt.setNamedPort(base ? std::optional<quint16>(base) : std::nullopt);
        const TransferOutcome found = lpt.lpt_find_port();
        // The lines are released after the probe, whether or not it found the board.
        m_parts->programmer().releaseLinesIfLpt();
        if (found.ok)
            return true;
        *why = found.messages.empty() ? QStringLiteral("The Board is not responding!")
                                      : found.texts().join(' ').simplified();
        return false;
    }

    // A transfer that lost the USB link says what happened to the port.
    void addLinkCause(TransferOutcome& outcome)
    {
        // Only USB lanes have a link fault to report. An LPT outcome is left as it is.
        if (m_board.type != PortType::USB)
            return;
        const OpenFailure fault = m_parts->usb().lastLinkFault();
        if (fault.problem == OpenProblem::None)
            return;
        // A fault with no device name gets the generic unplugged-or-hung-up wording, addressed by
        // the board's shown name.
        if (fault.device.isEmpty())
            outcome.say(m_board.shownName() +
                            QStringLiteral(": the port failed during the transfer (the device "
                                           "was unplugged or hung up)"),
                        MsgIcon::Warning);
        else
            outcome.say(openFailureText(fault), MsgIcon::Warning);
    }

    LaneBoard m_board;
    LaneOptions m_options;
    LaneHardwareFactory m_factory;
    std::shared_ptr<std::atomic_bool> m_aborted;
    LaneHardware m_hardware;
    PpdevPortIO* m_ppdev = nullptr;
    std::unique_ptr<AbortableClock> m_clock;
    // Stands in for the system registry for this lane only; begin() writes the lane's single COM
    // entry into it.
    MemoryRegistry m_registry;
    NullBoardStatus m_status;
    // Declared last, so it would be destroyed first anyway; the destructor also resets it
    // explicitly before the clock and hardware it points into.
    std::unique_ptr<BoardParts> m_parts;
    LaneProgress m_progress;
};

// A USB board with no name takes its by-id name, or else its device path. The worker gets this
// completed copy of the board.
Lane::Lane(int id, LaneBoard board, LaneOptions options, LaneHardwareFactory hardware,
           QObject* parent)
    : QObject(parent), m_id(id), m_board(std::move(board)), m_options(options),
      m_hardware(std::move(hardware)), m_abort(std::make_shared<std::atomic_bool>(false))
{
    if (m_board.name.isEmpty() && m_board.type == PortType::USB) {
        const QString byId = byIdName(m_board.device);
        m_board.name = byId.isEmpty() ? m_board.device : byId;
    }
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("lane %1").arg(m_id));
    // Created without a parent so that it can be moved to the lane's thread.
    m_worker = new LaneWorker(m_board, m_options, m_hardware, m_abort);
    m_worker->moveToThread(m_thread);
    // The worker, and with it the links, goes away on its own thread.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The queued connections make onState, onFinished and the forwarded progress run on the Lane's
    // own thread.
    connect(m_worker, &LaneWorker::state, this, &Lane::onState, Qt::QueuedConnection);
    connect(m_worker, &LaneWorker::progress, this, &Lane::progress, Qt::QueuedConnection);
    connect(m_worker, &LaneWorker::finished, this, &Lane::onFinished, Qt::QueuedConnection);
}

Lane::~Lane()
{
    // A started lane blocks here until any slot running on the worker thread returns. A lane that
    // was never started has a thread with no event loop, so the worker is deleted directly.
    if (m_started) {
        m_thread->quit();
        m_thread->wait();
    } else {
        delete m_worker;
    }
}

void Lane::setEnded(const QString& reason)
{
    m_state = LaneState::Ended;
    m_reason = reason;
    emit stateChanged(m_state, m_reason);
    // Nothing more is asked of the board: its links close on their own thread, which ends.
    if (m_started)
        m_thread->quit();
}

bool Lane::ready() const
{
    // An end that is already requested blocks new pagers, even though the state only turns Ended
    // once the work under way is done.
    if (m_busy || m_endRequested)
        return false;
    return m_state == LaneState::Waiting || m_state == LaneState::Done ||
           m_state == LaneState::Failed;
}

void Lane::start()
{
    // Only the first call from Starting does anything. m_busy stays true until begin() reports, so
    // write() cannot slip in during the board check.
    if (m_started || m_state != LaneState::Starting)
        return;
    m_started = true;
    m_busy = true;
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, &LaneWorker::begin, Qt::QueuedConnection);
}

bool Lane::write(const PagerImage& image, qint64 ticket)
{
    if (!ready())
        return false;
    m_busy = true;
    // The lambda captures the image by value, so the worker transfers its own copy while the
    // caller's image may change.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, image, ticket] { worker->transfer(image, ticket); },
        Qt::QueuedConnection);
    return true;
}

void Lane::end(const QString& reason)
{
    if (m_state == LaneState::Ended || m_endRequested)
        return;
    m_endRequested = true;
    m_endReason = reason;
    // While busy, end() only records the request. onState, for the start's check, or onFinished,
    // for a transfer, ends the lane later with m_endReason.
    if (m_busy)
        return; // ends when the transfer or the board check under way has
    setEnded(reason);
}

void Lane::abort()
{
    // No state change here. The flag takes effect through AbortableClock and through checkBoard,
    // which then reports "aborted".
    m_abort->store(true);
}

void Lane::onState(LaneState state, const QString& reason)
{
    // Once the lane is Ended, late signals from the worker are ignored.
    if (m_state == LaneState::Ended)
        return;
    // True only for the answer to the start's board check. For example, end() called during that
    // check sets m_endRequested; Waiting then arrives, is emitted, and the lane ends with
    // m_endReason.
    const bool checked = m_state == LaneState::Starting &&
                         (state == LaneState::Waiting || state == LaneState::Ended);
    if (checked)
        m_busy = false;
    // An Ended state from the worker, such as a board that stopped answering, ends the lane with
    // the worker's reason rather than a requested one.
    if (state == LaneState::Ended) {
        setEnded(reason);
        return;
    }
    m_state = state;
    m_reason = reason;
    emit stateChanged(m_state, m_reason);
    if (checked && m_endRequested)
        setEnded(m_endReason);
}

void Lane::onFinished(qint64 ticket, const TransferOutcome& outcome, bool boardGone)
{
    m_busy = false;
    // Both signals are queued from one thread in order, so a board-gone Ended state has already
    // been handled by the time this runs. endNow is then false and the lane is not ended twice.
    const bool endNow = m_endRequested && m_state != LaneState::Ended;
    emit transferFinished(ticket, outcome, boardGone);
    if (endNow)
        setEnded(m_endReason);
}

} // namespace rq517

#include "lane.moc"
