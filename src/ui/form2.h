// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/progress.h"
#include "image/pager_state.h"
#include "operations/programmer.h"
#include "operations/series.h"
#include "production/board_scanner.h"
#include "production/series_run.h"
#include "production/table_lock.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace rq517 {

class ProductionView;

// What a series station's lanes and its board scanner run on; every part left empty is the
// real one (the machine's serial devices and the board's own probe).
struct StationHardware {
    LaneHardwareFactory lanes;
    BoardScanner::PortList scanPorts;
    BoardScanner::Probe scanProbe;
    // How often the scanner looks for boards that came or went.
    int scanIntervalMs = 3000;
};

// The modal progress window "Pager Program": runs the command's transfer once each time
// it is shown, and is the station of a production series.
class Form2 : public QDialog, public ProgressSink {
    Q_OBJECT
public:
    // What the window needs of the main window.
    struct Hooks {
        std::function<bool()> isModifyMode;
        // Selects an entry of cboDefault while ImageLoaded is set (the range handler then
        // only clears the flag).
        std::function<void(int)> selectRange;
        std::function<void()> init_ctl;
        // txtAddr(n) as the main window shows it.
        std::function<QString(int)> capcodeText;
        // A series advanced capcode n: the main window stores the new value through its edit
        // session, and txtAddr(n) shows it in plain decimal.
        std::function<void(int, const QString&)> storeCapcode;
        // The series' ledger (empty: the default file), the table file it runs from (empty:
        // none) and the board, for the ledger's rows.
        std::function<QString()> ledgerLocation;
        std::function<QString()> tablePath;
        std::function<QString()> boardName;
        // The board the main window found, none when it knows of none; a series makes it
        // its first lane.
        std::function<std::optional<LaneBoard>()> board;
        // While a series runs, its lanes own the boards: the main window's presence watch
        // must not probe them (true), and takes over again after (false).
        std::function<void(bool)> holdPresence;
        StationHardware station;
    };

    Form2(Programmer& programmer, PagerState& state, const SeriesSettings& series,
          MessageService& messages, Hooks hooks, QWidget* parent = nullptr);
    ~Form2() override;

    void setMaximum(int max) override;
    void setPosition(int pos) override;
    void setBarColor(BarColor color) override;
    void setPhaseText(const QString& text) override;

    bool isRunning() const { return m_running; }
    // What the last transfer of this window came to (shown already); none before one ran.
    const std::optional<TransferOutcome>& lastOutcome() const { return m_outcome; }
    // One write of the series (the Write button).
    void cmdWrite_Click();
    // The series of this station, once its first pager was asked for; null before.
    SeriesRun* run() const { return m_run.get(); }
    // Several boards: the station shows one row per board.
    bool isProduction() const { return m_production; }

signals:
    // The window stays open as a series station, waiting for its Write button.
    void seriesOpened();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void runOperation();
    void runRead();
    // A verify's outcome, shown: the USB build reloads the window's controls after a
    // success, before its message.
    void finishVerify(const TransferOutcome& outcome);
    void showTransfer(const TransferOutcome& outcome);
    // The series' table lock and ledger, before the station opens; false after the message.
    bool openLedger();
    // The run starts at the first Write, with the network the field names then.
    bool startRun();
    void showLedger();

    // The boards of the series, one row each; a row gets its lane when the run starts.
    struct Row {
        LaneBoard board;
        int lane = -1;
        bool ended = false;
        bool queued = false; // a Write asked for before the lane was ready
        bool busy = false;   // a pager is on the board
        int written = 0;
        QString reason;
    };
    void openStation();
    void addBoard(const LaneBoard& board);
    void boardGone(const QString& device);
    int rowOfLane(int lane) const;
    int liveRows() const;
    // The row the one-board window writes with: the newest board still there.
    int classicRow() const;
    void updateOwned();
    void switchToProduction();
    void addLaneFor(int row);
    // A row's Write (button or key) with several boards: the pager goes on at once or as
    // soon as the lane is ready; the window stays free for the next row.
    void rowWrite(int row);
    void writeOnLane(int row);
    // Rows whose Write came while their lane was still checking its board, in key order:
    // pagers are handed out in the order they were asked for.
    void writeQueued();
    void updateRow(int row);
    void updateTotals();
    void onLaneState(int lane, LaneState state, const QString& reason);
    void onPagerStarted(int lane, int pager, const QString& c1, const QString& c2);
    void onPagerFinished(const PagerResult& result);
    void onRunStopped(const QString& reason);
    void onCapcodeShown(int n, const QString& text);
    // Runs the event loop until done() holds; the one-board Write waits so.
    void waitUntil(const std::function<bool()>& done);
    void checkWait();
    void onExit();

    Programmer& m_programmer;
    PagerState& m_state;
    const SeriesSettings& m_series;
    MessageService& m_messages;
    Hooks m_hooks;
    bool m_started = false;
    bool m_running = false;
    std::optional<TransferOutcome> m_outcome;

    QLabel* m_lblAuto1;
    QLabel* m_lblAuto2;
    QLabel* m_label1;
    QProgressBar* m_pb1;
    QPushButton* m_cmdWrite;
    QPushButton* m_cmdExit;
    QLabel* m_lblLedger;
    QLineEdit* m_txtNetwork;

    ProductionView* m_view = nullptr;

    TableLock m_tableLock;
    std::unique_ptr<CapcodeLedger> m_ledger;
    std::unique_ptr<BoardScanner> m_scanner;
    std::unique_ptr<SeriesRun> m_run;
    std::vector<Row> m_rows;
    std::deque<int> m_queue;
    bool m_stopped = false;
    bool m_production = false;
    bool m_closing = false;
    bool m_presenceHeld = false;
    std::function<void()> m_waitCheck;
    // What the one-board Write waits for, and what it shows after.
    std::optional<PagerResult> m_lastResult;
    QString m_stopMessage;
    bool m_capcodeWarned = false;
};

} // namespace rq517
