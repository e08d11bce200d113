// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/progress.h"
#include "image/pager_state.h"
#include "operations/programmer.h"
#include "operations/series.h"
#include "production/production_run.h"
#include "production/table_lock.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace rq517 {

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
        // A series advanced capcode n: txtAddr(n) shows the new value in plain decimal.
        std::function<void(int, const QString&)> setCapcodeText;
        // The series' ledger (empty: the default file), the table file it runs from (empty:
        // none) and the board, for the ledger's rows.
        std::function<QString()> ledgerLocation;
        std::function<QString()> tablePath;
        std::function<QString()> boardName;
    };

    Form2(Programmer& programmer, PagerState& state, const SeriesSettings& series,
          MessageService& messages, Hooks hooks, QWidget* parent = nullptr);

    void setMaximum(int max) override;
    void setPosition(int pos) override;
    void setBarColor(BarColor color) override;
    void setPhaseText(const QString& text) override;

    bool isRunning() const { return m_running; }
    // What the last transfer of this window came to (shown already); none before one ran.
    const std::optional<TransferOutcome>& lastOutcome() const { return m_outcome; }
    // One write of the series (the Write button).
    void cmdWrite_Click();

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
    // The ledger refused or failed: the series stops before the next pager.
    void stopSeries(const QString& reason);
    void showLedger();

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

    TableLock m_tableLock;
    std::unique_ptr<CapcodeLedger> m_ledger;
    std::unique_ptr<ProductionRun> m_run;
    bool m_stopped = false;
};

} // namespace rq517
