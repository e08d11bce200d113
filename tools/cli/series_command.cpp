// SPDX-License-Identifier: GPL-3.0-or-later
// series: a production series on one board, or on several at once (one lane per board), as
// a view of the core's SeriesRun: the run reserves, records, saves and logs; this file says
// what happens and takes the operator's keys.
#include "board_connection.h"
#include "commands.h"
#include "interruption.h"
#include "native_names.h"
#include "series_log.h"
#include "table_io.h"
#include "terminal_output.h"

#include "editor/capcode.h"
#include "editor/frequency.h"
#include "link_lpt/ppdev_port_io.h"
#include "link_usb/port_names.h"
#include "production/board_scanner.h"
#include "production/series_run.h"
#include "production/table_lock.h"
#include "registry/com_port_numbers.h"
#include "registry/serial_device_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

namespace rq517::cli {

namespace {

// The board as the ledger names it: the port's by-id name when it has one.
QString boardName(const BoardChoice& choice)
{
    // Three kinds of name. A COM number gives "COMn". A printer port gives its device, or the base
    // in hex when none was named (base 888 gives "LPT 0x378"). A device gives its by-id name.
    switch (choice.kind) {
    case BoardChoice::Kind::ComNumber:
        return QString("COM%1").arg(choice.com);
    case BoardChoice::Kind::PrinterPort:
        return choice.device.isEmpty() ? QString("LPT 0x%1").arg(choice.lptBase, 0, 16)
                                       : choice.device;
    // A device leaves the switch and is named below.
    case BoardChoice::Kind::Device:
        break;
    }
    // When byIdName finds no by-id name, the device path is used as given.
    const QString byId = byIdName(choice.device);
    return byId.isEmpty() ? choice.device : byId;
}

// The table file as the ledger names it, the same for every name that leads to it.
QString ledgerTableName(const QString& path)
{
    // The raw bytes are decoded the way Qt's file functions expect. canonicalFilePath resolves
    // symlinks and "..", and is empty for a file that does not exist. In that case the absolute
    // path serves, so a relative name and a symlink to the same file give one ledger name.
    const QFileInfo info(QFile::decodeName(nativeName(path)));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Written to stderr and flushed at once, so these lines keep their order with the fprintf prompts
// and the progress line.
void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The lane's board for a choice: a USB lane knows its serial device, a printer-port lane
// its /dev/parportN. None, with why, when the system has no such port now.
std::optional<LaneBoard> laneBoard(const BoardChoice& choice, QString* error)
{
    LaneBoard board;
    board.name = boardName(choice);
    switch (choice.kind) {
    // The device is taken as named without looking it up; a missing device shows when its lane
    // starts.
    case BoardChoice::Kind::Device:
        board.type = PortType::USB;
        board.device = choice.device;
        return board;
    case BoardChoice::Kind::ComNumber: {
        // The numbers of this moment's listing, as `ports` shows them.
        ComPortNumbers numbers;
        SerialDeviceRegistry system(numbers);
        system.currentDevices();
        board.type = PortType::USB;
        board.device = numbers.devicePath(choice.com);
        // An empty path means that no port has this number in the listing just taken.
        if (board.device.isEmpty()) {
            *error = QString("no serial port has COM number %1 now; `rq517-cli ports` lists "
                             "them")
                         .arg(choice.com);
            return std::nullopt;
        }
        return board;
    }
    case BoardChoice::Kind::PrinterPort:
        break;
    }
    // A printer port is named either by device or by base, and the missing half is looked up from
    // the one given.
    board.type = PortType::LPT;
    const PpdevPortIO io;
    if (!choice.device.isEmpty()) {
        // baseOfDevice gives nothing for a device the system lists no base for.
        const auto base = io.baseOfDevice(choice.device);
        if (!base) {
            *error = shownName(choice.device) + " is not a parallel port the system lists a "
                                                "base for: name one such as /dev/parport0";
            return std::nullopt;
        }
        board.device = choice.device;
        board.lptBase = *base;
        return board;
    }
    // Only a base was given: the device that serves it is looked up.
    board.device = io.deviceFor(choice.lptBase);
    board.lptBase = choice.lptBase;
    if (board.device.isEmpty()) {
        *error = QString("the system has no parallel port at base %1").arg(choice.lptBase, 0, 16);
        return std::nullopt;
    }
    return board;
}

// A lane started with the interrupting signals held: its thread inherits them held, so
// that they always reach the main thread, which hands them to the event loop.
Lane* addLane(SeriesRun& run, const LaneBoard& board)
{
    // Held only while addLane runs. Threads started inside it inherit the blocked mask, as POSIX
    // threads inherit their creator's signal mask.
    const InterruptsHeld held;
    return run.addLane(board);
}

// Interrupting signals and the lines of standard input, as events of the loop.
class SeriesInputs : public QObject {
    Q_OBJECT
public:
    // Deferral is switched off before the pipe ends are closed. The reverse order would leave the
    // handler a descriptor that is already closed.
    ~SeriesInputs() override
    {
        deferInterrupts(-1);
        for (int fd : m_pipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // From now on interruptions come as interrupted(); lines of standard input as line()
    // when readInput. False, with why, when the pipe cannot be made.
    bool open(bool readInput, QString* error)
    {
        // O_NONBLOCK lets readSignals drain the pipe and stop at EAGAIN instead of blocking the
        // event loop. O_CLOEXEC keeps the descriptors out of any child process.
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            *error = QString("cannot make a pipe for Ctrl+C: ") + std::strerror(errno);
            return false;
        }
        // Each byte read from the pipe is handled by readSignals as one signal number; the write
        // end goes to deferInterrupts below.
        m_signals = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        connect(m_signals.get(), &QSocketNotifier::activated, this, &SeriesInputs::readSignals);
        deferInterrupts(m_pipe[1]);
        // Standard input is watched only when the operator is waited for. With --no-wait it is
        // never read.
        if (readInput) {
            m_input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
            connect(m_input.get(), &QSocketNotifier::activated, this, &SeriesInputs::readInput);
        }
        return true;
    }

    // The next whole line typed, if one came.
    std::optional<QString> takeLine()
    {
        // Never blocks; callers run the event loop until lineReady, then ask again.
        if (m_lines.empty())
            return std::nullopt;
        QString l = m_lines.front();
        m_lines.pop_front();
        return l;
    }
    bool inputEnded() const { return m_ended; }

signals:
    void interrupted(int signal);
    void lineReady();

private:
    void readSignals()
    {
        // Reads until the pipe is empty: EINTR retries, while 0 or EAGAIN (n < 0) ends the drain.
        char bytes[16];
        for (;;) {
            const ssize_t n = ::read(m_pipe[0], bytes, sizeof bytes);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            // Each byte is emitted as its own interruption, in arrival order, so two quick Ctrl+C
            // give two signals.
            for (ssize_t i = 0; i < n; ++i)
                emit interrupted(int(bytes[i]));
        }
    }

    void readInput()
    {
        char bytes[4096];
        // One read per activation. If more is waiting, the notifier fires again on the next pass
        // of the loop.
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        // An interrupted read returns without a line; the notifier reports the same data again.
        if (n < 0 && errno == EINTR)
            return;
        if (n <= 0) {
            // The end of the input, or input that cannot be read: no more keys. A last line
            // without its line break still counts.
            m_input->setEnabled(false);
            m_ended = true;
            if (!m_partial.isEmpty())
                m_lines.push_back(QString::fromLocal8Bit(std::exchange(m_partial, {})));
            emit lineReady();
            return;
        }
        m_partial.append(bytes, n);
        // Each complete line is taken and the rest is kept. For example, "3\r\nq" queues "3", and
        // "q" waits in m_partial for its line break or the end of input.
        for (qsizetype end; (end = m_partial.indexOf('\n')) >= 0;) {
            QByteArray l = m_partial.left(end);
            m_partial.remove(0, end + 1);
            if (l.endsWith('\r'))
                l.chop(1);
            m_lines.push_back(QString::fromLocal8Bit(l));
        }
        // Also emitted when no whole line came; listeners then find takeLine empty and wait again.
        emit lineReady();
    }

    // Stays -1 until open succeeds, so the destructor closes only ends that were made.
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_signals;
    std::unique_ptr<QSocketNotifier> m_input;
    // Bytes after the last line break, kept for the next read.
    QByteArray m_partial;
    std::deque<QString> m_lines;
    bool m_ended = false;
};

// count is the total over all lanes; wait is false with --no-wait; path is the table file's name
// as typed, used in messages.
struct SeriesOptions {
    int count = 0;
    bool wait = true;
    QString path; // the table file as given
};

// One board: exactly the series as it always was, one pager after another, Enter before
// each.
class SingleBoardSeries : public QObject {
    Q_OBJECT
public:
    // Every run and input event the view listens to quits m_loop. run() spins m_loop.exec() until
    // the state it waits for holds, and re-checks it after each event.
    SingleBoardSeries(SeriesRun& run, SeriesInputs& inputs, TerminalProgress& progress,
                      StderrMessages& messages, SeriesOptions options)
        : m_run(run), m_inputs(inputs), m_progress(progress), m_messages(messages),
          m_options(std::move(options))
    {
        connect(&m_run, &SeriesRun::laneStateChanged, this, [this] { m_loop.quit(); });
        // Progress goes straight to the single terminal bar; the lane number is ignored because
        // there is one lane.
        connect(&m_run, &SeriesRun::laneProgress, this, [this](int, const LaneProgress& p) {
            m_progress.setPhaseText(p.phase);
            m_progress.setMaximum(p.maximum);
            m_progress.setPosition(p.position);
        });
        connect(&m_run, &SeriesRun::pagerStarted, this, &SingleBoardSeries::onPagerStarted);
        // The result is stored before the loop is quit, so the wait in run() finds it set.
        connect(&m_run, &SeriesRun::pagerFinished, this, [this](const PagerResult& r) {
            m_result = r;
            m_loop.quit();
        });
        // A typed line or the end of input wakes waitForEnter to look again.
        connect(&m_inputs, &SeriesInputs::lineReady, &m_loop, &QEventLoop::quit);
        // Between two events nothing is half-saved: the program ends as a signal always
        // ended it, saying what the pager may hold.
        connect(&m_inputs, &SeriesInputs::interrupted, this,
                [](int signal) { interruptNow(signal); });
    }

    // missingBoard says why no board answers, in the words of the other commands.
    int run(const LaneBoard& board, const std::function<void(const QString&)>& missingBoard)
    {
        // A null lane means the run would not take this board.
        Lane* lane = addLane(m_run, board);
        if (!lane) {
            note("the series cannot take the board " + board.shownName());
            return ExitFailed;
        }
        const int id = lane->id();
        {
            // Searching lasts while the lane starts; each laneStateChanged quits the loop, so the
            // state is checked again.
            const PagerActivityScope activity(PagerActivity::Searching);
            while (lane->state() == LaneState::Starting)
                m_loop.exec();
        }
        // An ended lane here means no board answered; missingBoard gives the reason in the other
        // commands' words.
        if (lane->state() == LaneState::Ended) {
            missingBoard(lane->reason());
            return ExitFailed;
        }
        const SeriesSettings& settings = m_run.settings();
        const int count = m_options.count;
        // Pagers are numbered from 1. A stop before pager n reports n-1 written, and a stop in
        // finishPager reports n.
        for (int pager = 1; pager <= count; ++pager) {
            // The template's capcodes are read before each pager, so the operator sees what this
            // pager should get. onPagerStarted compares them with what the ledger actually hands
            // out.
            m_first = capcodeText(m_run.templateState().image, 0);
            m_second = capcodeText(m_run.templateState().image, 1);
            if (settings.AutoIncrease1)
                printLine(" 1st capcode : " + m_first);
            if (settings.AutoIncrease2)
                printLine(" 2nd capcode : " + m_second);
            // Without --no-wait, each pager waits for a line; a refusal stops the series with what
            // was done so far.
            if (m_options.wait && !waitForEnter(pager, count)) {
                note(QString("series stopped after %1 of %2 pagers").arg(pager - 1).arg(count));
                return ExitFailed;
            }
            // Scoped to this iteration: it covers the write, the wait for its result and
            // finishPager.
            const PagerActivityScope activity(PagerActivity::SeriesWriting);
            // Cleared so that the wait below takes this pager's result, not the previous one's.
            m_result.reset();
            QString error;
            if (!m_run.writeNext(id, &error)) {
                note(QString("series stopped after %1 of %2 pagers: ").arg(pager - 1).arg(count) +
                     error);
                return ExitFailed;
            }
            while (!m_result)
                m_loop.exec();
            m_progress.finishLine();
            // A false return stops with ExitFailed; pagers already written stay written and
            // recorded.
            if (!finishPager(*m_result, pager))
                return ExitFailed;
        }
        return ExitOk;
    }

private:
    // The same capcodes as shown: nothing to say.
    void onPagerStarted(int, int, const QString& capcode1, const QString& capcode2)
    {
        if (capcode1 == m_first && capcode2 == m_second)
            return;
        // Another series took those meanwhile: this pager gets the ledger's.
        note("the ledger gives this pager other capcodes:");
        if (m_run.settings().AutoIncrease1)
            printLine(" 1st capcode : " + capcode1);
        if (m_run.settings().AutoIncrease2)
            printLine(" 2nd capcode : " + capcode2);
    }

    // The prompt ends without a line break so the answer follows on the same line. Enter alone, or
    // any line other than an exact "q" or "Q", writes. Input that ends with no line left returns
    // false.
    bool waitForEnter(int pager, int count)
    {
        std::fprintf(stderr,
                     "rq517-cli: pager %d of %d in the board: Enter writes it, q stops the "
                     "series. ",
                     pager, count);
        std::fflush(stderr);
        std::optional<QString> line;
        while (!(line = m_inputs.takeLine()) && !m_inputs.inputEnded())
            m_loop.exec();
        return line && *line != "q" && *line != "Q";
    }

    // What became of the pager, in the series' own words; false when the series stops.
    bool finishPager(const PagerResult& r, int pager)
    {
        const int count = m_options.count;
        showOutcome(m_messages, r.transfer);
        if (!r.ledgerLine.isEmpty())
            printLine(r.ledgerLine);
        const QString stoppedAfter =
            QString("series stopped after %1 of %2 pagers").arg(pager).arg(count);
        if (!r.written()) {
            // When no ledger line was printed, the part of the reason from "the ledger could not
            // record" on is shown alone.
            const qsizetype unrecorded = r.reason.indexOf("the ledger could not record");
            if (r.ledgerLine.isEmpty() && unrecorded >= 0)
                note(r.reason.mid(unrecorded));
            // The record of the failed pager could not be kept either.
            if (const QString why = m_run.stopReason(); !why.isEmpty() && !r.reason.contains(why))
                note(why);
            note(QString("pager %1 of %2 not written; %3 still holds its capcodes")
                     .arg(pager)
                     .arg(count)
                     .arg(shownName(m_options.path)));
            return false;
        }
        // The pager was written and counts in stoppedAfter, yet a reason still ends the series.
        if (!r.reason.isEmpty()) {
            note(stoppedAfter + ": " + r.reason);
            return false;
        }
        // A capcode that cannot go on stops the series after this written pager.
        if (r.cannotAdvance) {
            note(stoppedAfter + ": a capcode cannot advance");
            return false;
        }
        std::fprintf(stderr, "rq517-cli: pager %d of %d written.\n", pager, count);
        return true;
    }

    SeriesRun& m_run;
    SeriesInputs& m_inputs;
    TerminalProgress& m_progress;
    MessageService& m_messages;
    SeriesOptions m_options;
    QEventLoop m_loop;
    // Empty while the current pager's transfer is under way.
    std::optional<PagerResult> m_result;
    // The capcodes shown before the prompt, compared in onPagerStarted.
    QString m_first;
    QString m_second;
};

// Several boards at once: each lane takes the next pager as soon as it is free (--no-wait)
// or when the operator types its number; one line per pager, a summary at the end.
class LanesSeries : public QObject {
    Q_OBJECT
public:
    // Unlike SingleBoardSeries, everything here happens in handlers. Each handler ends by calling
    // checkEnd, which quits m_loop once the run has stopped and nothing is in flight.
    LanesSeries(SeriesRun& run, SeriesInputs& inputs, SeriesOptions options)
        : m_run(run), m_inputs(inputs), m_options(std::move(options))
    {
        connect(&m_run, &SeriesRun::laneStateChanged, this, &LanesSeries::onLaneState);
        // The activity is emplaced again for each pager that starts, and dropped in
        // onPagerFinished once nothing is in flight.
        connect(&m_run, &SeriesRun::pagerStarted, this,
                [this] { m_activity.emplace(PagerActivity::SeriesWriting); });
        connect(&m_run, &SeriesRun::pagerFinished, this, &LanesSeries::onPagerFinished);
        connect(&m_run, &SeriesRun::stopped, this, &LanesSeries::onStopped);
        connect(&m_run, &SeriesRun::finished, this, &LanesSeries::checkEnd);
        connect(&m_inputs, &SeriesInputs::interrupted, this, &LanesSeries::onInterrupt);
        connect(&m_inputs, &SeriesInputs::lineReady, this, &LanesSeries::onInput);
    }

    // Lanes for the boards named; with none, every board the scanner finds.
    int run(const std::vector<LaneBoard>& boards, bool scan)
    {
        // Started before the first lane, so the summary's seconds cover board search as well as
        // writing.
        m_timer.start();
        for (const LaneBoard& b : boards)
            startLane(b);
        if (scan) {
            m_scanner = std::make_unique<BoardScanner>();
            // The check tells the scanner whether a lane already holds a device.
            m_scanner->setOwnerCheck(
                [this](const QString& device) { return m_run.laneFor(device) != nullptr; });
            connect(m_scanner.get(), &BoardScanner::boardFound, this, &LanesSeries::startLane);
            connect(m_scanner.get(), &BoardScanner::portGone, this,
                    [this](const QString& device) { m_run.boardGone(device); });
            connect(m_scanner.get(), &BoardScanner::scanFinished, this,
                    &LanesSeries::onScanFinished);
            // The first scan starts at once, then one every 3000 ms, matching the 3 s promised in
            // --all-boards' help.
            scanOnce();
            // Boards that come later become lanes too, as in the window.
            connect(&m_scanTimer, &QTimer::timeout, this, &LanesSeries::scanOnce);
            m_scanTimer.start(3000);
        }
        if (m_options.wait)
            note("put a pager into a board, then type the board's lane number and Enter (Enter "
                 "alone: the first lane waiting; q: stop after the transfers under way)");
        // The run may already be over, for example with no board given and nothing scanned.
        // checkEnd then sets m_done, and exec is skipped because nothing would quit it.
        checkEnd();
        if (!m_done)
            m_loop.exec();
        m_scanTimer.stop();
        // Runs after the loop whatever ended it, and settles m_exit.
        summary();
        return m_exit;
    }

private:
    // One entry per lane id. written and failed feed the summary; announced lets "board found" be
    // printed once.
    struct LaneInfo {
        QString board;
        int written = 0;
        int failed = 0;
        bool ended = false;
        QString endReason;
        bool announced = false;
    };

    // For example "lane 2 (COM3)". An id with no entry gives "lane 2 ()".
    QString laneName(int lane) const
    {
        const auto it = m_lanes.find(lane);
        return QString("lane %1 (%2)")
            .arg(lane)
            .arg(it == m_lanes.end() ? QString() : it->second.board);
    }

    // The capcodes that advance, seven digits as the window shows them.
    static QString capcodesShown(const PagerResult& r)
    {
        QStringList parts;
        if (r.capcode1)
            parts << QString("1st capcode %1").arg(*r.capcode1, 7, 10, QLatin1Char('0'));
        if (r.capcode2)
            parts << QString("2nd capcode %1").arg(*r.capcode2, 7, 10, QLatin1Char('0'));
        return parts.join(", ");
    }

    void startLane(const LaneBoard& board)
    {
        // Boards found after the run started stopping get no lane.
        if (m_run.state() != SeriesRun::State::Running && m_run.state() != SeriesRun::State::Idle)
            return;
        Lane* lane = addLane(m_run, board);
        if (!lane) {
            note("the series cannot take the board " + board.shownName() +
                 ": a lane has it already");
            m_trouble = true;
            return;
        }
        m_lanes[lane->id()].board = board.shownName();
        if (board.type == PortType::LPT)
            ++m_printerPorts;
        // Said once, when the LPT lane count first passes the core count. With 4 cores the fifth
        // printer-port lane prints it, and the sixth does not.
        if (board.type == PortType::LPT && m_printerPorts == QThread::idealThreadCount() + 1)
            note(QString("%1 printer-port lanes on %2 cores: each busy-waits its bit delay on a "
                         "core of its own, so the lanes beyond %2 slow all of them down")
                     .arg(m_printerPorts)
                     .arg(QThread::idealThreadCount()));
    }

    void scanOnce()
    {
        // Its probe threads inherit the signals held.
        const InterruptsHeld held;
        m_scanner->scan();
    }

    void onScanFinished()
    {
        // Only the first scan decides whether any board exists; later scans just add lanes through
        // boardFound.
        if (m_firstScanDone)
            return;
        m_firstScanDone = true;
        // --all-boards gives no named boards, so no lane after the first scan means nothing
        // answered.
        if (m_lanes.empty()) {
            note("no board found on any serial port; `rq517-cli ports --probe` shows which "
                 "port a board answers on");
            m_trouble = true;
            m_run.stop();
        }
        checkEnd();
    }

    void onLaneState(int lane, LaneState state, const QString& reason)
    {
        // operator[] makes an entry for a lane id not yet seen.
        LaneInfo& info = m_lanes[lane];
        if (state == LaneState::Ended) {
            // Each lane's end is reported once. It counts as trouble only when the series was not
            // already stopping.
            if (!info.ended) {
                info.ended = true;
                info.endReason = reason;
                printLine("rq517-cli: " + laneName(lane) + " ended: " + reason);
                if (!m_stopping)
                    m_trouble = true;
                // The device is passed to forget, or an empty name when the run no longer has this
                // lane.
                if (m_scanner)
                    m_scanner->forget(m_run.lane(lane) ? m_run.lane(lane)->board().device
                                                       : QString());
            }
            // Without a lane left, nobody writes the rest.
            if (std::all_of(m_lanes.begin(), m_lanes.end(),
                            [](const auto& l) { return l.second.ended; }) &&
                (!m_scanner || m_firstScanDone))
                stopRun();
            checkEnd();
            return;
        }
        // With the operator present, a failed lane goes on to feed below and is offered again.
        if (state == LaneState::Failed && !m_options.wait) {
            // No operator takes the pager that failed out of its board: the lane ends, and
            // the capcodes that pager may hold stay kept for that board.
            m_run.removeLane(lane, reason.isEmpty() ? QString("a pager failed") : reason);
            return;
        }
        if (state == LaneState::Waiting && !info.announced) {
            info.announced = true;
            printLine("rq517-cli: " + laneName(lane) + ": board found");
        }
        feed(lane);
    }

    // A lane that is free takes a pager now (--no-wait), or is offered to the operator.
    void feed(int lane)
    {
        Lane* l = m_run.lane(lane);
        // A lane takes work only when it exists, is ready, and the run is running and not
        // stopping.
        if (!l || !l->ready() || m_stopping || m_run.state() != SeriesRun::State::Running)
            return;
        // Written plus in flight already reach the count. For example, with count 10, 8 written
        // and 2 in flight, nothing more starts.
        if (m_run.writtenCount() + m_run.inFlight() >= m_options.count)
            return;
        if (!m_options.wait) {
            write(lane);
            return;
        }
        // Without --no-wait the lane is only announced; onInput starts the write when its number
        // is typed.
        std::fprintf(stderr, "rq517-cli: %s waiting for a pager: %d and Enter writes it\n",
                     qPrintable(laneName(lane)), lane);
        std::fflush(stderr);
    }

    void feedAll()
    {
        for (Lane* l : m_run.lanes())
            feed(l->id());
    }

    void write(int lane)
    {
        QString error;
        // A refused write is reported but not counted as trouble.
        if (!m_run.writeNext(lane, &error))
            note(laneName(lane) + ": " + error);
    }

    void onPagerFinished(const PagerResult& r)
    {
        LaneInfo& info = m_lanes[r.lane];
        // The activity ends when the last transfer in flight has finished.
        if (m_run.inFlight() == 0)
            m_activity.reset();
        // Aborted pagers were already named in onInterrupt.
        if (r.outcome == PagerResult::Outcome::Aborted)
            return; // said when aborted
        // Numbered as handed out, as in the log: a failed pager's capcodes come again
        // under a new number.
        QString line = "rq517-cli: " + laneName(r.lane) + QString(": pager %1 ").arg(r.pager);
        if (r.written()) {
            ++info.written;
            line += "written";
        } else {
            ++info.failed;
            m_trouble = true;
            QStringList why = r.transfer.texts();
            line += "not written (" + why.join(' ') + ")";
        }
        // A ledger line, when present, replaces the plain capcode list.
        line += r.ledgerLine.isEmpty() ? ", " + capcodesShown(r) : "; " + r.ledgerLine;
        if (!r.reason.isEmpty() && r.written())
            line += "; " + r.reason;
        printLine(line);
        // Enough written: stop. Otherwise --no-wait offers every lane, so survivors take an ended
        // lane's share, while waiting mode offers only the lane that just finished.
        if (m_run.writtenCount() >= m_options.count)
            stopRun();
        else if (!m_options.wait)
            feedAll(); // a lane that ended leaves its share to the others
        else
            feed(r.lane);
        checkEnd();
    }

    void onStopped(const QString& reason)
    {
        // An empty reason is an ordinary stop and is not trouble.
        if (!reason.isEmpty()) {
            note("the series stops: " + reason);
            m_trouble = true;
        }
        checkEnd();
    }

    void onInput()
    {
        // All lines queued since the last call are handled in order.
        while (auto line = m_inputs.takeLine()) {
            const QString t = line->trimmed();
            // After q, later lines still arrive; with m_stopping set they are answered by the
            // check below.
            if (t == "q" || t == "Q") {
                note("the series stops after the transfers under way");
                stopRun();
                continue;
            }
            int lane = -1;
            // Enter alone takes the first ready lane in the run's lane order.
            if (t.isEmpty()) {
                for (Lane* l : m_run.lanes()) {
                    if (l->ready()) {
                        lane = l->id();
                        break;
                    }
                }
                if (lane < 0) {
                    note("no lane is waiting for a pager");
                    continue;
                }
            } else {
                bool ok = false;
                // The trimmed text is read as a lane id. "2" gives lane 2, while text that is not
                // a number fails ok and gives no lane.
                lane = t.toInt(&ok);
                Lane* l = ok ? m_run.lane(lane) : nullptr;
                if (!l) {
                    note("no lane " + t + "; type a lane's number and Enter, or q");
                    continue;
                }
                if (!l->ready()) {
                    note(laneName(lane) + " is not waiting for a pager");
                    continue;
                }
            }
            if (m_stopping || m_run.writtenCount() + m_run.inFlight() >= m_options.count) {
                note(QString("the %1 pagers of the series are written or under way")
                         .arg(m_options.count));
                continue;
            }
            write(lane);
        }
        // The end of input stops the series after the transfers under way, as q does.
        if (m_inputs.inputEnded() && !m_stopping) {
            note("the input ended: the series stops after the transfers under way");
            stopRun();
        }
    }

    void onInterrupt(int signal)
    {
        // The status is 128 plus the signal, so SIGINT (2) gives 130, as the help text says.
        m_exit = 128 + signal;
        if (!m_interrupted) {
            m_interrupted = true;
            note("interrupted: the transfers under way finish and are recorded; Ctrl+C again "
                 "gives them up");
            stopRun();
            return;
        }
        // Given up: what those pagers hold is unknown, and their capcodes stay reserved.
        const std::vector<PagerResult> cut = m_run.abort();
        if (cut.empty())
            note("interrupted again; no transfer was under way");
        for (const PagerResult& r : cut) {
            note(laneName(r.lane) + QString(": pager %1 may be half-written (").arg(r.pager) +
                 capcodesShown(r) +
                 "): write it again before using it; its capcodes stay reserved in the ledger");
        }
        m_activity.reset();
        // Ends the loop at once, without waiting for the run to report Stopped.
        m_done = true;
        m_loop.quit();
    }

    // Can be called more than once. The run is told to stop only while it is running or idle.
    void stopRun()
    {
        m_stopping = true;
        if (m_run.state() == SeriesRun::State::Running || m_run.state() == SeriesRun::State::Idle)
            m_run.stop();
        checkEnd();
    }

    // Done only when the run is Stopped and no transfer is in flight. With a scanner, never before
    // the first scan has finished.
    void checkEnd()
    {
        if (m_done)
            return;
        if (m_scanner && !m_firstScanDone)
            return;
        if (m_run.state() == SeriesRun::State::Stopped && m_run.inFlight() == 0) {
            m_done = true;
            m_loop.quit();
        }
    }

    void summary()
    {
        // nsecsElapsed divided by 1e9 gives seconds, shown with one decimal.
        const double seconds = double(m_timer.nsecsElapsed()) / 1e9;
        note(QString("%1 of %2 pagers written on %3 boards in %4 s: %5 pagers per hour")
                 .arg(m_run.writtenCount())
                 .arg(m_options.count)
                 .arg(m_lanes.size())
                 .arg(seconds, 0, 'f', 1)
                 .arg(m_run.ratePerHour(), 0, 'f', 0));
        for (const auto& [lane, info] : m_lanes) {
            QString line = laneName(lane) +
                           QString(": %1 written, %2 failed").arg(info.written).arg(info.failed);
            if (info.ended && !info.endReason.isEmpty())
                line += "; ended: " + info.endReason;
            note(line);
        }
        // An interruption's status is kept. Otherwise trouble or a short count turns ExitOk into
        // ExitFailed.
        if (m_exit == ExitOk && (m_trouble || m_run.writtenCount() < m_options.count))
            m_exit = ExitFailed;
    }

    SeriesRun& m_run;
    SeriesInputs& m_inputs;
    SeriesOptions m_options;
    QEventLoop m_loop;
    QElapsedTimer m_timer;
    std::map<int, LaneInfo> m_lanes;
    std::unique_ptr<BoardScanner> m_scanner;
    QTimer m_scanTimer;
    // Optional so that a scope can span the events between pagerStarted and the last
    // pagerFinished.
    std::optional<PagerActivityScope> m_activity;
    bool m_firstScanDone = false;
    bool m_stopping = false;
    bool m_interrupted = false;
    bool m_trouble = false;
    bool m_done = false;
    int m_printerPorts = 0;
    int m_exit = ExitOk;
};

} // namespace

// The steps run in order: parse and check the arguments, resolve the lane boards, read the table,
// lock it, open the ledger, build the run's config, start the run, open the log, run one view
// until it ends, then close the log. Each failure returns before the next step.
int runSeries(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument("FILE.tbl", "The table file; its capcodes advance after each write.");
    addBoardOptions(p);
    p.addOption({"all-boards",
                 "A lane on every serial port a board answers on (the ports no lane has are "
                 "looked at again every 3 s, so a board plugged in later joins)."});
    p.addOption({"count", "Number of pagers to write (over all the boards).", "N"});
    p.addOption({"step", "Step of the 1st capcode: 1 (default) or 8.", "1|8"});
    p.addOption({"first", "Advance the 1st capcode after each write."});
    p.addOption({"second", "Advance the 2nd capcode (always by 1) after each write."});
    p.addOption({"no-wait",
                 "Do not wait for the operator: each board takes the next pager as soon as it "
                 "is free (a jig)."});
    p.addOption({"log",
                 "Append one CSV line per pager to FILE.csv (time, pager, capcodes "
                 "written, result); the series stops when it cannot.",
                 "FILE.csv"});
    p.addOption({"ledger",
                 "The capcode ledger: a postgresql:// URL (no password: ~/.pgpass, a service "
                 "file or PG* variables) or an SQLite file; default the setting production/ledger "
                 "of ~/.config/rq517/rq517.conf, else " +
                     CapcodeLedger::defaultPath() + ".",
                 "URL|PATH"});
    p.addOption({"network",
                 "The paging network whose capcodes must stay unique; default the channel the "
                 "image is set to.",
                 "NAME"});
    const QString usage = "series (BOARD... | --all-boards) FILE.tbl --count N [--step 1|8] "
                          "[--first] [--second] [--no-wait] [--log FILE.csv] [--ledger URL|PATH] "
                          "[--network NAME]";
    const QString description =
        "A production series: for each pager, wait for Enter, write (no verify), advance the "
        "capcodes and save them into the file, so that a stopped series goes on where it "
        "stopped. Every capcode is reserved in the ledger before its pager is written, so no "
        "two pagers of a network get one capcode.\n"
        "BOARD is --port DEVICE, --com N or --lpt BASE; name several (--port A --port B, "
        "--lpt /dev/parport0 --lpt /dev/parport1) or give --all-boards, and the boards write "
        "at once, one lane each, numbered in that order, sharing one count and one run of "
        "capcodes. Each pager gets a line (its lane and board, its ledger line), the end a "
        "summary with the rate per hour. Without --no-wait a line per lane says when it "
        "waits for a pager: put the pager in and type the lane's number and Enter (Enter "
        "alone: the first lane waiting; q: stop). A board that goes away ends its lane only; "
        "the capcodes of the pager it was writing stay reserved for that board's next "
        "attempt. With --no-wait a pager that fails ends its lane. Ctrl+C lets the transfers "
        "under way finish and records them; a second Ctrl+C gives them up and names the "
        "pagers that may be half-written. Printer-port boards busy-wait their bit delay, each "
        "on a core of its own: as many at full speed as the PC has cores.\n"
        "Exit status: 0 all N pagers written, 1 fewer, or a pager or board failed, 2 wrong "
        "arguments, 130 Ctrl+C.";
    if (auto done = parseArguments(p, args, usage, description))
        return *done;
    const bool allBoards = p.isSet("all-boards");
    std::vector<BoardChoice> choices;
    QString error;
    if (allBoards) {
        // --all-boards and named boards exclude each other.
        if (p.isSet("port") || p.isSet("com") || p.isSet("lpt")) {
            note("--all-boards takes no --port, --com or --lpt");
            return ExitUsage;
        }
    } else if (auto c = boardChoices(p, &error)) {
        choices = *c;
    } else {
        note(error);
        return ExitUsage;
    }
    bool countOk = false;
    // A missing --count gives an empty value, so toInt fails and countOk stays false.
    const int count = p.value("count").toInt(&countOk);
    const QString stepText = p.isSet("step") ? p.value("step") : "1";
    if (p.positionalArguments().size() != 1 || !countOk || count < 1 ||
        (stepText != "1" && stepText != "8")) {
        note("usage: rq517-cli " + usage);
        return ExitUsage;
    }
    // A series that advances neither capcode would write the same image each time.
    if (!p.isSet("first") && !p.isSet("second")) {
        note("a series advances --first, --second or both; for one plain write use `write`");
        return ExitUsage;
    }
    // One board named once: the series as it always was.
    const bool single = !allBoards && choices.size() == 1;
    std::vector<LaneBoard> boards;
    // With a single board the loop breaks at once. That board is resolved only after the run has
    // started, so a missing board is reported through missingBoard.
    for (const BoardChoice& c : choices) {
        if (single)
            break;
        const auto b = laneBoard(c, &error);
        if (!b) {
            note(error);
            return ExitFailed;
        }
        // Two names for one board, such as a by-id symlink and its /dev/ttyUSB device, are caught
        // through the canonical path. When the path cannot be resolved, only exact names are
        // compared.
        const QString canonical = QFileInfo(b->device).canonicalFilePath();
        for (const LaneBoard& other : boards) {
            if (other.device == b->device ||
                (!canonical.isEmpty() &&
                 QFileInfo(other.device).canonicalFilePath() == canonical)) {
                note(shownName(b->device) + " is named twice; each board gets one lane");
                return ExitUsage;
            }
        }
        boards.push_back(*b);
    }

    SeriesSettings settings;
    settings.AutoIncrease1 = p.isSet("first");
    settings.AutoIncrease2 = p.isSet("second");
    settings.IncreaseStep = stepText.toInt();

    const QString path = p.positionalArguments()[0];
    const auto content = readTable(path, &error);
    if (!content) {
        note(error);
        return ExitFailed;
    }
    // Defaults first, then the table's content over them, as the window loads a file.
    PagerState state = load_defaults_state();
    applyTableContent(state, *content);

    // One series per table file, and the ledger decides which capcodes it may give.
    TableLock tableLock;
    // The lock is taken before the ledger is opened; tableLock lives until runSeries returns.
    if (!tableLock.lock(nativeName(path), shownName(path), &error)) {
        note(error);
        return ExitFailed;
    }
    // --ledger wins; otherwise the configured location is used.
    const auto ledger = CapcodeLedger::open(
        p.isSet("ledger") ? p.value("ledger") : CapcodeLedger::configuredLocation(), &error);
    if (!ledger) {
        note(error);
        return ExitFailed;
    }
    SeriesLog log;
    SeriesRunConfig config;
    config.state = state;
    config.series = settings;
    config.network = p.value("network");
    config.tableFile = ledgerTableName(path);
    if (single)
        config.board = boardName(choices.front());
    // Only the capcodes change: the file keeps its own range and multiplier bytes.
    const quint8 rangeByte = content->rangeIndex.value_or(quint8(state.rangeIndex));
    const quint8 multiplierByte = content->PllMultiplier.value_or(state.PllMultiplier);
    // Saved under the name as given, whatever its bytes, and never cut by an interruption.
    config.saveTable = [path, rangeByte, multiplierByte](const PagerImage& image, QString* error) {
        return saveTable(path, image, rangeByte, multiplierByte, error);
    };
    // log is declared before run and so outlives it, which keeps this reference valid while the
    // run can call it.
    config.log = [&log](int pager, const QString& c1, const QString& c2, const QString& result) {
        return log.record(pager, c1, c2, result);
    };

    // A terminal bar only for a single board on a terminal. Lanes report by whole lines instead.
    TerminalProgress progress{stderr, !single ? false : isatty(STDERR_FILENO) == 1};
    StderrMessages messages{stderr, AnswerPolicy::Ok, &progress};
    SeriesRun run(*ledger, config, messages);
    QStringList notes;
    // Notes from start are printed whether it succeeds or not.
    const bool started = run.start(&notes, &error);
    for (const QString& n : notes)
        note(n);
    if (!started) {
        note(error);
        return ExitFailed;
    }
    // The log opens only after the run has started; an empty text means it opened.
    if (const QString e = p.isSet("log") ? log.open(p.value("log")) : QString(); !e.isEmpty()) {
        note(e);
        return ExitFailed;
    }

    SeriesOptions options;
    options.count = count;
    options.wait = !p.isSet("no-wait");
    options.path = path;
    int status = ExitFailed;
    if (single) {
        // A board that does not answer is looked for once more as the other commands look,
        // so that the reason comes in their words.
        const auto missingBoard = [&](const QString& why) {
            BoardConnection check(choices.front(), messages);
            const PagerActivityScope activity(PagerActivity::Searching);
            if (check.connect()) {
                check.finishCommand();
                note(why);
            }
        };
        const auto board = laneBoard(choices.front(), &error);
        if (!board) {
            missingBoard(error);
            return ExitFailed;
        }
        // Each branch makes its own inputs, destroyed before the log is closed.
        SeriesInputs inputs;
        if (!inputs.open(options.wait, &error)) {
            note(error);
            return ExitFailed;
        }
        SingleBoardSeries view(run, inputs, progress, messages, options);
        status = view.run(*board, missingBoard);
    } else {
        SeriesInputs inputs;
        if (!inputs.open(options.wait, &error)) {
            note(error);
            return ExitFailed;
        }
        LanesSeries view(run, inputs, options);
        status = view.run(boards, allBoards);
    }
    // A log that cannot be closed turns any status into ExitFailed.
    if (const QString e = log.close(); !e.isEmpty()) {
        note(e);
        return ExitFailed;
    }
    return status;
}

} // namespace rq517::cli

#include "series_command.moc"
