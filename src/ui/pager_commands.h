// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/operation_state.h"
#include "operations/programmer.h"
#include "operations/series.h"
#include "ui/form2.h"

#include <QObject>
#include <functional>
#include <optional>

namespace rq517 {

class Form1;
class Form2;

// The main window's commands that move the image as a whole: Read, Write and Verify
// through the progress window, the production series settings and calculator, and the
// table files (Open, Save, Save As, and default.tbl at start-up).
class PagerCommands : public QObject {
    Q_OBJECT
public:
    static constexpr const char* TableFilter = "Table files (*.tbl)|*.tbl";

    PagerCommands(Form1& form, Programmer& programmer, MessageService& messages,
                  QObject* parent = nullptr);

    // Hooks the commands into the window's menus and controls.
    void attach();

    void read() { runCommand(0); }
    void write() { runCommand(1); }
    void verify() { runCommand(2); }
    void open();
    void save();
    void saveAs();
    void openDefaultTable(const QString& path);
    // Open with the file given instead of chosen in the dialog (a table file named on the
    // command line).
    void openFile(const QString& path);
    void showCalculator();

    SeriesSettings& series() { return m_series; }
    bool UseCurrentPath = false;

    // The board the window found, for a series' first lane; none when it knows of none.
    std::function<std::optional<LaneBoard>()> currentBoard;
    // What a series' lanes and board scanner run on (empty: the real devices).
    StationHardware station;

    // Called with the progress window when it opens as a series station.
    std::function<void(Form2&)> onProgressShown;
    // What the last transfer came to (shown already); none when the last command ran none.
    const std::optional<TransferOutcome>& lastOutcome() const { return m_lastOutcome; }

private:
    void runCommand(int kind);
    void captionUpdate();
    // The start both file commands share: the field being edited is committed, and a
    // command after a refused frequency is dropped once; then the file is CurrentTablePath while
    // UseCurrentPath is set, or the one chosen in the dialog (Open: an existing file; Save As: a
    // new one or Yes to overwriting it). Empty when there is nothing to do.
    QString tablePath(bool forSave);
    // The start-up load of default.tbl says nothing, even when the file is unusable.
    bool m_quietLoad = false;

    Form1& m_form;
    Programmer& m_programmer;
    MessageService& m_messages;
    SeriesSettings m_series;
    std::optional<TransferOutcome> m_lastOutcome;
};

} // namespace rq517
