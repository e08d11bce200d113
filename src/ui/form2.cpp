// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form2.h"

#include "editor/capcode.h"
#include "ui/production_view.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace rq517 {

namespace {

// The capcode labels start hidden. runOperation shows only those whose auto increase is on in the
// series settings.
QLabel* capcodeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setFrameShape(QFrame::Box);
    l->setStyleSheet("QLabel { color: cyan; background-color: teal; font: bold 12pt; }");
    l->hide();
    return l;
}

} // namespace

Form2::Form2(Programmer& programmer, PagerState& state, const SeriesSettings& series,
             MessageService& messages, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_programmer(programmer), m_state(state), m_series(series), m_messages(messages),
      m_hooks(std::move(hooks))
{
    setObjectName("Form2");
    setWindowTitle("Pager Program");
    setModal(true);
    // The size is fixed for the single-board look. switchToProduction lifts the limits when a
    // second board turns the window into the production view.
    setFixedSize(twipsToPixels(5205), twipsToPixels(3975 - 405)); // less the title bar
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);

    m_lblAuto1 = capcodeLabel(this, "lblAuto1", " 1st capcode : ", twipsRect(588, 252, 4080, 312));
    m_lblAuto2 = capcodeLabel(this, "lblAuto2", " 2nd capcode : ", twipsRect(588, 696, 4080, 312));

    m_label1 = new QLabel(this);
    m_label1->setObjectName("Label1");
    m_label1->setGeometry(twipsRect(588, 1128, 4068, 408));
    m_label1->setStyleSheet("QLabel { color: white; font: bold 18pt; }");

    m_pb1 = new QProgressBar(this);
    m_pb1->setObjectName("PB1");
    m_pb1->setGeometry(twipsRect(588, 1692, 4080, 312));
    m_pb1->setTextVisible(false);
    // The range 0–256 holds only until setMaximum replaces it.
    m_pb1->setRange(0, 256);
    m_pb1->setValue(0);
    setBarColor(BarColor::Purple);

    m_cmdWrite = new QPushButton("Write", this);
    m_cmdWrite->setObjectName("cmdWrite");
    m_cmdWrite->setGeometry(twipsRect(1164, 2976, 1116, 432));
    // Write and Exit stay hidden unless runOperation opens an auto-increase series.
    m_cmdWrite->hide();
    // Return, like the space bar, presses the focused button of the station.
    m_cmdWrite->setAutoDefault(true);
    connect(m_cmdWrite, &QPushButton::clicked, this, &Form2::cmdWrite_Click);

    m_cmdExit = new QPushButton("Exit", this);
    m_cmdExit->setObjectName("cmdExit");
    m_cmdExit->setGeometry(twipsRect(3000, 2976, 1116, 432));
    m_cmdExit->hide();
    m_cmdExit->setAutoDefault(true);
    connect(m_cmdExit, &QPushButton::clicked, this, &Form2::onExit);

    // The capcode ledger of a series: where it is, what this series wrote, its network.
    m_txtNetwork = new QLineEdit(this);
    m_txtNetwork->setObjectName("txtNetwork");
    m_txtNetwork->setGeometry(twipsRect(588, 2064, 4080, 288));
    // Click focus only, so the Tab key does not take the focus from Write.
    m_txtNetwork->setFocusPolicy(Qt::ClickFocus); // Write keeps the keyboard
    m_txtNetwork->hide();
    m_lblLedger = new QLabel(this);
    m_lblLedger->setObjectName("lblLedger");
    m_lblLedger->setGeometry(twipsRect(588, 2376, 4080, 552));
    m_lblLedger->setWordWrap(true);
    m_lblLedger->setStyleSheet("QLabel { font: 8pt; }");
    m_lblLedger->hide();
}

// The scanner goes first, so no boardFound or portGone reaches a window being destroyed. The run
// is then disconnected from this dialog before it is released, so nothing it emits while ending
// reaches these slots. Presence is released only if openStation took it.
Form2::~Form2()
{
    // The lanes end before the window goes: a transfer under way ends by itself.
    m_scanner.reset();
    if (m_run) {
        m_run->disconnect(this);
        m_run.reset();
    }
    if (m_presenceHeld && m_hooks.holdPresence)
        m_hooks.holdPresence(false);
}

void Form2::setMaximum(int max)
{
    // A maximum of 0 or less becomes 1. With a minimum of 0, a 0–0 range would make QProgressBar
    // show a busy indicator instead of a bar.
    m_pb1->setMaximum(std::max(max, 1));
}

void Form2::setPosition(int pos)
{
    // Some transfers end past the maximum (248 of 247): a full bar says the same.
    m_pb1->setValue(std::clamp(pos, m_pb1->minimum(), m_pb1->maximum()));
}

void Form2::setBarColor(BarColor color)
{
    QPalette pal = m_pb1->palette();
    // Purple is the operation colour. The other choice falls back to the application's highlight
    // colour.
    pal.setColor(QPalette::Highlight, color == BarColor::Purple
                                          ? QColor(128, 0, 128)
                                          : QApplication::palette().color(QPalette::Highlight));
    m_pb1->setPalette(pal);
}

void Form2::setPhaseText(const QString& text)
{
    m_label1->setText(text);
}

void Form2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The show event can come more than once. m_started makes sure the operation runs only on the
    // first.
    if (m_started)
        return;
    m_started = true;
    // Run once the window is on screen, inside its own modal loop.
    QTimer::singleShot(0, this, &Form2::runOperation);
}

void Form2::closeEvent(QCloseEvent* event)
{
    // A transfer, once started, runs to its end before the window closes.
    if (m_running || (m_run && m_run->inFlight() > 0)) {
        // The close is refused and handed to onExit. With pagers on the boards, onExit stops the
        // run and sets m_closing, and the run's finished signal then accepts.
        event->ignore();
        onExit();
        return;
    }
    QDialog::closeEvent(event);
}

void Form2::reject()
{
    // While a synchronous transfer runs, Escape is dropped entirely.
    if (m_running)
        return;
    if (m_run && m_run->inFlight() > 0) {
        onExit();
        return;
    }
    QDialog::reject();
}

void Form2::runOperation()
{
    // m_running stays true for the whole synchronous transfer, so reject, onExit, rowWrite and
    // cmdWrite_Click all return at once until it ends. Kind 0 reads, 1 writes, and any other value
    // verifies.
    m_running = true;
    bool stayOpen = false;
    switch (m_programmer.op().OperationKind) {
    case 0:
        runRead();
        break;
    case 1:
        // Writing is refused in Modify Mode. The break still reaches accept(), so the dialog
        // closes after the warning.
        if (m_hooks.isModifyMode && m_hooks.isModifyMode()) {
            m_messages.message("Modify Mode can not write! Please check!", MsgIcon::Warning);
            break;
        }
        m_lblAuto1->setVisible(m_series.AutoIncrease1);
        m_lblAuto2->setVisible(m_series.AutoIncrease2);
        // If the ledger cannot be opened, the error has been shown and the dialog closes.
        if ((m_series.AutoIncrease1 || m_series.AutoIncrease2) && !openLedger())
            break;
        if (m_series.AutoIncrease1 || m_series.AutoIncrease2) {
            openStation();
            m_cmdWrite->show();
            m_cmdExit->show();
            // One key press writes one pager from the first on.
            m_cmdWrite->setFocus(Qt::OtherFocusReason);
            stayOpen = true;
            break;
        }
        // With no auto increase there is no series, so the image is written, verified and the
        // dialog closes.
        finishVerify(m_programmer.writeThenVerify(m_state.image, *this));
        break;
    default:
        finishVerify(m_programmer.verify_image(m_state.image, *this));
        break;
    }
    m_running = false;
    // An open series keeps the dialog up, and it is closed later by Exit. Every other path accepts
    // here.
    if (stayOpen)
        emit seriesOpened();
    else
        accept();
}

void Form2::showTransfer(const TransferOutcome& outcome)
{
    // The outcome is kept before it is shown.
    m_outcome = outcome;
    showOutcome(m_messages, outcome);
}

void Form2::runRead()
{
    const TransferOutcome outcome = m_programmer.read_image(m_state, *this);
    showTransfer(outcome);
    if (!outcome.ok)
        return;
    // The range is applied only after a successful read. The hook then selects the range's index
    // if there is one, and init_ctl refreshes the window's controls.
    const ReadRange range = applyRangeAfterRead(m_state);
    if (range.index && m_hooks.selectRange)
        m_hooks.selectRange(*range.index);
    if (m_hooks.init_ctl)
        m_hooks.init_ctl();
}

void Form2::finishVerify(const TransferOutcome& outcome)
{
    // Controls are refreshed only on a verified transfer through a USB port.
    if (outcome.verified() && m_programmer.portType() == PortType::USB && m_hooks.init_ctl)
        m_hooks.init_ctl();
    showTransfer(outcome);
}

bool Form2::openLedger()
{
    QString error;
    const QString table = m_hooks.tablePath ? m_hooks.tablePath() : QString();
    // An empty table path skips the lock. A lock failure shows its error and leaves no ledger, so
    // Write does nothing later.
    if (!table.isEmpty() && !m_tableLock.lock(QFile::encodeName(table), table, &error)) {
        m_messages.message(error, MsgIcon::Warning);
        return false;
    }
    m_ledger =
        CapcodeLedger::open(m_hooks.ledgerLocation ? m_hooks.ledgerLocation() : QString(), &error);
    if (!m_ledger) {
        // The table lock is released when the ledger fails to open, so it does not outlive the
        // failed attempt.
        m_tableLock.unlock();
        m_messages.message(error, MsgIcon::Warning);
        return false;
    }
    // The placeholder shows the image's default network. The typed text, trimmed, is what startRun
    // passes on.
    m_txtNetwork->setPlaceholderText("network: " + defaultNetwork(m_state.image));
    m_txtNetwork->show();
    m_lblLedger->show();
    showLedger();
    return true;
}

// The run is created on the first write, not when the station opens. capcodeShown is connected
// before start() so capcodes shown during start reach the fields, while the other signals are
// connected only once start has succeeded.
bool Form2::startRun()
{
    SeriesRunConfig config;
    config.state = m_state;
    config.series = m_series;
    config.network = m_txtNetwork->text().trimmed();
    const QString table = m_hooks.tablePath ? m_hooks.tablePath() : QString();
    if (!table.isEmpty()) {
        const QFileInfo info(table);
        // canonicalFilePath is empty for a file that does not exist, so the absolute path is used
        // instead.
        config.tableFile =
            info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    }
    config.board = m_hooks.boardName ? m_hooks.boardName() : QString();
    config.hardware = m_hooks.station.lanes;
    auto run = std::make_unique<SeriesRun>(*m_ledger, std::move(config), m_messages);
    SeriesRun* r = run.get();
    connect(r, &SeriesRun::capcodeShown, this, &Form2::onCapcodeShown);
    QStringList notes;
    QString error;
    // On failure the local unique_ptr destroys the run and m_run stays null, so the next write
    // tries to start again.
    if (!r->start(&notes, &error)) {
        m_messages.message(error, MsgIcon::Warning);
        return false;
    }
    // What the ledger found left open is for the operator to see, not to skip over.
    if (!notes.isEmpty())
        m_messages.message(notes.join("\n\n"), MsgIcon::Warning);
    connect(r, &SeriesRun::laneStateChanged, this, &Form2::onLaneState);
    // In production a lane's progress goes to its row. In the classic view it drives this dialog's
    // own bar through ProgressSink::start.
    connect(r, &SeriesRun::laneProgress, this, [this](int lane, const LaneProgress& p) {
        if (m_production) {
            const int row = rowOfLane(lane);
            if (row >= 0)
                m_view->setRowProgress(row, p);
        } else {
            ProgressSink::start(p.maximum, p.position, p.color, p.phase);
        }
    });
    connect(r, &SeriesRun::pagerStarted, this, &Form2::onPagerStarted);
    connect(r, &SeriesRun::pagerFinished, this, &Form2::onPagerFinished);
    connect(r, &SeriesRun::stopped, this, &Form2::onRunStopped);
    // After Exit with pagers still on the boards, the end of the run closes the dialog. checkWait
    // also wakes any waitUntil.
    connect(r, &SeriesRun::finished, this, [this] {
        if (m_closing)
            accept();
        checkWait();
    });
    m_run = std::move(run);
    // The field now shows the network the run chose and can no longer be edited.
    m_txtNetwork->setText(m_run->network());
    m_txtNetwork->setReadOnly(true);
    // Boards found before the run started get their lanes now. Later boards get theirs in
    // addBoard.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i].ended)
            addLaneFor(int(i));
    return true;
}

void Form2::showLedger()
{
    // For example: "Ledger: <location>", then "Written in this series: 3, last capcode 1002" once
    // the run has written.
    QString text = "Ledger: " + (m_ledger ? m_ledger->location() : QString());
    if (m_run) {
        text += QString("\nWritten in this series: %1").arg(m_run->writtenCount());
        if (m_run->lastCapcode())
            text += QString(", last capcode %1").arg(*m_run->lastCapcode());
    }
    if (m_stopped)
        text += "\nSeries stopped: see the message.";
    m_lblLedger->setText(text);
}

// ---- the boards of the series

void Form2::openStation()
{
    // The presence hold lasts as long as the dialog, and the destructor releases it.
    if (m_hooks.holdPresence) {
        m_hooks.holdPresence(true);
        m_presenceHeld = true;
    }
    if (m_hooks.board)
        if (const auto board = m_hooks.board())
            addBoard(*board);
    // Boards plugged in while the station is open become lanes of their own.
    if (m_programmer.portType() != PortType::USB)
        return;
    const StationHardware& hw = m_hooks.station;
    m_scanner = std::make_unique<BoardScanner>(hw.scanPorts, hw.scanProbe);
    connect(m_scanner.get(), &BoardScanner::boardFound, this, &Form2::addBoard);
    connect(m_scanner.get(), &BoardScanner::portGone, this, &Form2::boardGone);
    updateOwned();
    m_scanner->start(hw.scanIntervalMs);
}

void Form2::addBoard(const LaneBoard& board)
{
    // A device that already has a live row is ignored. An ended row does not block it, so a board
    // that is plugged in again gets a new row.
    for (const Row& r : m_rows)
        if (!r.ended && r.board.device == board.device)
            return;
    Row row;
    row.board = board;
    m_rows.push_back(row);
    const int index = int(m_rows.size()) - 1;
    if (m_view)
        m_view->addRow(board.shownName());
    if (m_run)
        addLaneFor(index);
    updateOwned();
    // The second live board switches to the production view, and the switch is never undone.
    if (!m_production && liveRows() >= 2)
        switchToProduction();
    else if (m_production)
        updateRow(index);
    updateTotals();
}

void Form2::boardGone(const QString& device)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (r.ended || r.board.device != device)
            continue;
        // A board with a lane is reported to the run, and its row ends later through onLaneState.
        // A board without a lane ends its row here.
        if (m_run && r.lane >= 0) {
            m_run->boardGone(device);
        } else {
            r.ended = true;
            r.reason = "the board went away (" + r.board.shownName() + ')';
        }
        if (m_production)
            updateRow(int(i));
    }
    updateOwned();
    checkWait();
}

void Form2::addLaneFor(int row)
{
    // A null lane means the run gave no lane to this board, and the row ends with that reason.
    Lane* lane = m_run->addLane(m_rows[size_t(row)].board);
    if (lane) {
        m_rows[size_t(row)].lane = lane->id();
    } else {
        m_rows[size_t(row)].ended = true;
        m_rows[size_t(row)].reason = QStringLiteral("no lane: the series has stopped");
    }
    if (m_production)
        updateRow(row);
}

int Form2::rowOfLane(int lane) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].lane == lane)
            return int(i);
    return -1;
}

int Form2::liveRows() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.ended; }));
}

// The last live row, that is the most recently added board still present, is the one the classic
// Write button uses.
int Form2::classicRow() const
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (!m_rows[size_t(i)].ended)
            return i;
    return -1;
}

// Devices in live rows and those the run owns are reported to the scanner as owned, so boardFound
// does not report them again.
void Form2::updateOwned()
{
    if (!m_scanner)
        return;
    QStringList owned;
    for (const Row& r : m_rows)
        if (!r.ended)
            owned << r.board.device;
    if (m_run)
        owned << m_run->ownedDevices();
    m_scanner->setOwned(owned);
}

// The classic widgets are hidden, and the network field, ledger label and Exit button move into
// the view's footer. The fixed size is lifted and a layout with a minimum-size constraint is
// added.
void Form2::switchToProduction()
{
    m_production = true;
    for (QWidget* w : {static_cast<QWidget*>(m_lblAuto1), static_cast<QWidget*>(m_lblAuto2),
                       static_cast<QWidget*>(m_label1), static_cast<QWidget*>(m_pb1),
                       static_cast<QWidget*>(m_cmdWrite)})
        w->hide();
    m_view = new ProductionView(this);
    connect(m_view, &ProductionView::writeRequested, this, &Form2::rowWrite);
    for (const Row& r : m_rows)
        m_view->addRow(r.board.shownName());
    auto* network = new QHBoxLayout;
    auto* networkLabel = new QLabel("Network:", m_view);
    networkLabel->setBuddy(m_txtNetwork);
    m_txtNetwork->setAccessibleName("Network");
    network->addWidget(networkLabel);
    network->addWidget(m_txtNetwork, 1);
    m_view->footer()->addLayout(network);
    m_view->footer()->addWidget(m_lblLedger);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdExit);
    m_view->footer()->addLayout(buttons);
    m_cmdExit->setMinimumSize(twipsToPixels(1116), twipsToPixels(432));

    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(m_view);
    m_view->show();
    // The window is at least 860 wide and as tall as the view asks.
    resize(std::max(width(), 860), std::max(height(), m_view->sizeHint().height()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        updateRow(int(i));
    updateTotals();
    // The keyboard stays on the rows: Tab walks the Write buttons, digits press them.
    if (!m_running)
        if (auto* first = m_view->findChild<QPushButton*>("cmdWrite_1");
            first && first->isEnabled())
            first->setFocus(Qt::OtherFocusReason);
}

void Form2::updateRow(int row)
{
    if (!m_view || row < 0 || row >= m_view->rowCount())
        return;
    const Row& r = m_rows[size_t(row)];
    Lane* lane = (m_run && r.lane >= 0) ? m_run->lane(r.lane) : nullptr;
    QString state;
    // A row is writable only if the series has neither stopped nor is closing, and the row is not
    // ended, queued or busy.
    bool writable = !m_stopped && !m_closing && !r.ended && !r.queued && !r.busy;
    if (lane) {
        state = laneStateText(lane->state());
        if (!lane->reason().isEmpty())
            state += ": " + lane->reason();
        // A lane still Starting counts as writable, so a click on it queues the pager and does not
        // drop it.
        writable = writable && (lane->ready() || lane->state() == LaneState::Starting);
    } else if (r.ended) {
        state = "ended: " + r.reason;
    } else {
        state = laneStateText(LaneState::Waiting);
    }
    // The queued text replaces any other state text.
    if (r.queued)
        state = laneStateText(LaneState::Starting) + ", then writing";
    m_view->setRowState(row, state);
    m_view->setRowWritten(row, r.written);
    m_view->setRowWritable(row, writable);
}

void Form2::updateTotals()
{
    if (!m_view)
        return;
    if (!m_run) {
        m_view->setTotals(QString("Boards: %1. No pager written yet.").arg(liveRows()));
        return;
    }
    m_view->setTotals(QString("Boards: %1. Written: %2, failed: %3, on the boards now: %4. "
                              "Rate: %5 pagers per hour.")
                          .arg(liveRows())
                          .arg(m_run->writtenCount())
                          .arg(m_run->failedCount())
                          .arg(m_run->inFlight())
                          .arg(qRound(m_run->ratePerHour())));
    showLedger();
}

void Form2::rowWrite(int row)
{
    // Clicks are ignored after a stop, while closing, during a synchronous transfer, or for a row
    // out of range.
    if (m_stopped || m_closing || m_running || row < 0 || row >= int(m_rows.size()))
        return;
    Row& r = m_rows[size_t(row)];
    if (r.ended || r.busy || r.queued)
        return;
    // The first click on any row starts the series run.
    if (!m_run && !startRun()) {
        updateTotals();
        return;
    }
    // Starting can itself stop the series or leave this row without a lane, so both are checked
    // again.
    if (m_stopped || m_rows[size_t(row)].lane < 0)
        return;
    Lane* lane = m_run->lane(m_rows[size_t(row)].lane);
    if (!lane)
        return;
    // A pager is queued while its lane is not ready or while other rows already wait. This keeps
    // the writes in click order.
    if (!lane->ready() || !m_queue.empty()) {
        // The lane is still checking its board, or rows before it wait: the pager goes on
        // as soon as it may, in turn.
        if (lane->state() == LaneState::Ended)
            return;
        m_rows[size_t(row)].queued = true;
        m_queue.push_back(row);
        updateRow(row);
        writeQueued();
        return;
    }
    writeOnLane(row);
}

// Entries that are stale, because they were unqueued, lost their lane, ended or were stopped, are
// dropped from the front. The loop stops at the first lane that is not ready, so rows behind it
// wait even if their own lanes are ready.
void Form2::writeQueued()
{
    while (!m_queue.empty() && m_run) {
        const int row = m_queue.front();
        Row& r = m_rows[size_t(row)];
        Lane* lane = m_run->lane(r.lane);
        if (!r.queued || !lane || lane->state() == LaneState::Ended || m_stopped) {
            r.queued = false;
            m_queue.pop_front();
            updateRow(row);
            continue;
        }
        if (!lane->ready())
            return;
        m_queue.pop_front();
        writeOnLane(row);
    }
}

void Form2::writeOnLane(int row)
{
    Row& r = m_rows[size_t(row)];
    r.queued = false;
    QString error;
    // A failed write shows its error on the row only while the run is still Running and has an
    // error text. Otherwise the row simply refreshes.
    if (!m_run->writeNext(r.lane, &error) && m_run->state() == SeriesRun::State::Running &&
        !error.isEmpty() && m_view)
        m_view->setRowState(row, "not written: " + error);
    else
        updateRow(row);
    updateTotals();
}

void Form2::onLaneState(int lane, LaneState state, const QString& reason)
{
    Q_UNUSED(reason);
    const int row = rowOfLane(lane);
    if (row >= 0) {
        Row& r = m_rows[size_t(row)];
        if (state == LaneState::Ended) {
            r.ended = true;
            r.queued = false;
            Lane* l = m_run->lane(lane);
            // The lane's own reason is used if the lane can still be found. Otherwise the reason
            // carried by the signal is used.
            r.reason = l ? l->reason() : reason;
            updateOwned();
        }
        updateRow(row);
        // Any lane change, becoming ready in particular, gives the queue a chance to move.
        writeQueued();
    }
    updateTotals();
    checkWait();
}

namespace {

// " 1st capcode : 0001000" -> "0001000"
QString capcodeOf(const QString& labelText)
{
    // No colon means the whole text, trimmed, is the capcode.
    const qsizetype colon = labelText.indexOf(':');
    return (colon >= 0 ? labelText.mid(colon + 1) : labelText).trimmed();
}

} // namespace

void Form2::onPagerStarted(int lane, int pager, const QString& c1, const QString& c2)
{
    Q_UNUSED(pager);
    const int row = rowOfLane(lane);
    if (row >= 0)
        m_rows[size_t(row)].busy = true;
    if (!m_production) {
        // The labels show the capcodes this write puts into the pager, as the fields say.
        const QString t1 = m_hooks.capcodeText ? m_hooks.capcodeText(0) : capcodeOf(c1);
        const QString t2 = m_hooks.capcodeText ? m_hooks.capcodeText(1) : capcodeOf(c2);
        m_lblAuto1->setText(" 1st capcode : " + t1);
        m_lblAuto2->setText(" 2nd capcode : " + t2);
    } else if (row >= 0) {
        // A row lists only the capcodes that auto-increase. With neither on, its capcode text is
        // empty.
        QStringList shown;
        if (m_series.AutoIncrease1)
            shown << "1st " + capcodeOf(c1);
        if (m_series.AutoIncrease2)
            shown << "2nd " + capcodeOf(c2);
        m_view->setRowCapcodes(row, shown.join(", "));
        updateRow(row);
    }
    updateTotals();
}

void Form2::onPagerFinished(const PagerResult& result)
{
    const int row = rowOfLane(result.lane);
    if (row >= 0) {
        Row& r = m_rows[size_t(row)];
        r.busy = false;
        if (result.written())
            ++r.written;
    }
    // Once a capcode cannot advance its warning has been given, so onRunStopped does not show the
    // stop reason again.
    if (result.cannotAdvance)
        m_capcodeWarned = true;
    // cmdWrite_Click reads this result after its wait ends.
    m_lastResult = result;
    if (m_production) {
        updateRow(row);
        updateTotals();
    }
    // This wakes the wait in cmdWrite_Click, whose condition is the row's busy flag cleared above.
    checkWait();
}

void Form2::onRunStopped(const QString& reason)
{
    m_stopped = true;
    // A capcode that cannot advance has had its warning; stop() itself says nothing.
    if (!reason.isEmpty() && !m_capcodeWarned) {
        // During a synchronous click the reason is kept, and finishClick shows it after the
        // transfer's own messages.
        if (m_running)
            m_stopMessage = reason; // after the transfer's own messages
        else
            m_messages.message(reason, MsgIcon::Warning);
    }
    // With m_stopped set, writeQueued drops every waiting row.
    writeQueued(); // drops the rows that waited
    for (size_t i = 0; i < m_rows.size(); ++i)
        updateRow(int(i));
    updateTotals();
    checkWait();
}

void Form2::onCapcodeShown(int n, const QString& text)
{
    bool ok = false;
    // For example, "0001000" parses to 1000. If the image already holds 1000, the field keeps its
    // padded text.
    const qint32 value = text.toInt(&ok);
    // The field keeps its own form (zero-padded) until the value itself moves.
    if (!ok || value == capcodeValue(m_state.image, n))
        return;
    if (m_hooks.storeCapcode)
        m_hooks.storeCapcode(n, text);
}

void Form2::waitUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    // A nested event loop keeps the signals flowing, and every checkWait re-tests the condition.
    // Only one waiter is held at a time: m_waitCheck is replaced by each call and cleared after
    // the loop ends, so the loop it captures is not used after it is gone.
    QEventLoop loop;
    m_waitCheck = [&] {
        if (done())
            loop.quit();
    };
    loop.exec();
    m_waitCheck = nullptr;
}

void Form2::checkWait()
{
    if (m_waitCheck)
        m_waitCheck();
}

void Form2::onExit()
{
    if (m_running)
        return;
    if (m_run && m_run->inFlight() > 0) {
        // The pagers on the boards are finished and recorded first; then the window goes.
        m_closing = true;
        // With m_closing set, every row becomes unwritable, and the run's finished signal then
        // accepts.
        m_run->stop();
        for (size_t i = 0; i < m_rows.size(); ++i)
            updateRow(int(i));
        return;
    }
    accept();
}

// The classic single-board write: start the run if needed, wait for the lane to be ready, write
// one pager, then wait for it to finish.
void Form2::cmdWrite_Click()
{
    if (m_stopped || !m_ledger || m_running)
        return;
    m_cmdWrite->setEnabled(false);
    m_cmdExit->setEnabled(false);
    m_running = true;
    m_lastResult.reset();
    m_stopMessage.clear();
    // finishClick restores the buttons and m_running and shows any deferred stop message. Write
    // stays disabled after a stop.
    const auto finishClick = [this] {
        showLedger();
        m_running = false;
        if (!m_stopMessage.isEmpty()) {
            m_messages.message(m_stopMessage, MsgIcon::Warning);
            m_stopMessage.clear();
        }
        m_cmdWrite->setEnabled(!m_stopped);
        m_cmdExit->setEnabled(true);
        if (m_production)
            return;
        // Disabling the buttons took the focus away; the next pager is one key press again.
        (m_stopped ? m_cmdExit : m_cmdWrite)->setFocus(Qt::OtherFocusReason);
    };
    if (!m_run && !startRun()) {
        finishClick();
        return;
    }
    const int row = classicRow();
    const int laneId = row >= 0 ? m_rows[size_t(row)].lane : -1;
    // A lane checks its board before it takes the first pager.
    waitUntil([&] {
        Lane* l = m_run->lane(laneId);
        return !l || l->ready() || l->state() == LaneState::Ended;
    });
    Lane* lane = m_run->lane(laneId);
    if (!lane || !lane->ready()) {
        // The lane's reason is shown first, then the row's reason, then a generic message when
        // neither has one.
        const QString why = lane && !lane->reason().isEmpty() ? lane->reason()
                            : row >= 0 && !m_rows[size_t(row)].reason.isEmpty()
                                ? m_rows[size_t(row)].reason
                                : QStringLiteral("No programmer board is connected.");
        m_messages.message(why, MsgIcon::Warning);
        finishClick();
        return;
    }
    QString error;
    if (!m_run->writeNext(laneId, &error)) {
        // Nothing is shown if a stop is already reported or deferred.
        if (!error.isEmpty() && m_stopMessage.isEmpty() && !m_stopped)
            m_messages.message(error, MsgIcon::Warning);
        finishClick();
        return;
    }
    // The row is marked busy here, so the wait below lasts until onPagerFinished clears the flag.
    m_rows[size_t(row)].busy = true;
    waitUntil([&] { return !m_rows[size_t(row)].busy; });
    // The outcome of the pager just written is shown like any other transfer.
    if (m_lastResult)
        showTransfer(m_lastResult->transfer);
    finishClick();
}

} // namespace rq517
