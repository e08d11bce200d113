// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/board_status.h"
#include "common/message_service.h"
#include "common/port_type.h"
#include "image/pager_state.h"
#include "image/setting_layout.h"
#include "ui/layout_scaler.h"
#include "ui/mode_strip.h"
#include "ui/table_folders.h"
#include "ui/window_menus.h"
#include "ui/window_state.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QTimer;

namespace rq517 {

class EditSession;
class FrequencyField;
class PageAlertControls;
class SettingEditors;
class SettingPages;
class TabBack;
class TableCommands;
class TableStore;
class WindowSession;

// The start-up steps that need the platform or the programmer board. Each may be left
// empty, which skips the step; tests run the window without any hardware this way.
struct Form1Hardware {
    // Creates the registry access object, kept for the whole run by whoever made it.
    std::function<void()> createRegistry;
    std::function<void(bool)> setProbeVerbose;
    std::function<bool()> find_board;
    // Timer1's tick: the board presence watch.
    std::function<void()> presenceTick;
};

// Form1, the main window: every setting of the pager image on three pages, the menus, the
// Modify and Write modes and the board status line. It puts its parts together (the pages,
// their editors, the frequency field, the menus, the mode strip) and runs the start-up; the
// display procedures keep their names here.
class Form1 : public QMainWindow, public BoardStatusView {
    Q_OBJECT
public:
    explicit Form1(PortType portType, MessageService& messages, QWidget* parent = nullptr);
    ~Form1() override;

    void setHardware(Form1Hardware hardware) { m_hardware = std::move(hardware); }
    void setCommands(Form1Commands commands) { m_commands = std::move(commands); }
    // Where default.tbl is looked for; the program's own folder unless set before load().
    void setAppFolder(const QString& folder) { m_appFolder = folder; }
    // Where default.tbl is kept and the file dialogs start; found from the program's folder
    // unless set before load().
    void setTableFolders(const TableFolders& folders)
    {
        m_folders = folders;
        m_foldersSet = true;
    }

    // The start-up sequence (the load of the window). Call once, before showing it.
    void load();
    void load_defaults();

    // Reloads every control from the image, then clears ImageLoaded and FreqRefused.
    void init_ctl();
    // The generic write of a check box or list coded by its row: its state or selected
    // entry's value into its bits, through the session.
    void genericWrite(QWidget* control);
    // Replaces the click handling of a check box (the session's interlocks), for tests.
    void setCheckClickHandler(std::function<void(QCheckBox*, SettingId)> handler);

    // The frequency field and PLL line.
    void read_freq();
    void read_pll();
    // The lost-focus handler of txtFreq, also run by the range handler.
    void commitFrequency();
    // The four capcode fields.
    void read_capcode();
    // The special readers: each shows its settings through the settings table.
    void read_phrase();
    void read_MusicType();
    void read_MusicLen();
    // The password, phrase-call code and baud rate, also init_ctl's special readers.
    void read_pass();
    void READ_CONTROL();
    void read_baud();

    // Gives the focus to the background, so that a field being edited checks and stores
    // its entry.
    void focusTabBack();
    // Tab switch for the tab buttons (0 "Code and Features", 1 "Alert and Phase", 2 "Music
    // and Tone").
    void selectTab(int tab);
    int activeTab() const;
    EditMode mode() const;
    // Runs the Write command (F4, or the space bar in Write Mode).
    void writeCommand();

    // The edit session over the window's state, its check boxes and its message service:
    // the settings table's rules for every setting the window changes.
    EditSession& session();
    // Open, Save and Save As on that session, and the current table file.
    TableCommands& tableFiles();
    // The control of a setting (a check box, a list or a text field) and its caption label
    // (none for a check box).
    QWidget* settingControl(SettingId id) const;
    QLabel* captionLabel(SettingId id) const;
    // Selects an entry of the range list; its handler reacts as to the user's choice,
    // unless ImageLoaded holds the reaction back.
    void selectRange(int index);
    // txtAddr(n), capcode n's field, as it shows now.
    QString capcodeText(int n) const;
    void setCapcodeText(int n, const QString& text);

    PagerState& state() { return m_state; }
    const PagerState& state() const { return m_state; }
    // The window's own flags between events.
    WindowState& viewState() { return m_view; }
    const WindowState& viewState() const { return m_view; }
    PortType portType() const { return m_portType; }
    MessageService& messages() { return m_messages; }
    QWidget* picTabBack() const;
    const LayoutScaler& scaler() const { return m_scaler; }
    QString appFolder() const { return m_appFolder; }
    const TableFolders& tableFolders() const { return m_folders; }
    // Where the Open and Save dialogs start now.
    QString dialogFolder() const;
    QString currentTablePath() const;
    void setCurrentTablePath(const QString& path);
    int increaseStep() const;

    // BoardStatusView
    void setBoardConnected(bool connected) override;
    void setPresenceTimerEnabled(bool enabled) override;
    bool presenceTimerEnabled() const;

signals:
    void modeChanged(rq517::EditMode mode);
    // "1st Capcode Auto Increase" (slot 0) or "2rd Capcode Auto Increase" (slot 1) changed.
    void autoIncreaseChanged(int slot, bool on);
    // The capcode increase step list chose 1 or 8.
    void increaseStepChanged(int step);
    // "Calculate..." was pressed.
    void calculatorRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusLine();

    PortType m_portType;
    MessageService& m_messages;
    PagerState m_state;
    WindowState m_view;
    Form1Hardware m_hardware;
    Form1Commands m_commands;
    LayoutScaler m_scaler;

    QString m_appFolder;
    TableFolders m_folders;
    bool m_foldersSet = false;
    bool m_loaded = false;

    TabBack* m_picTabBack = nullptr;
    QLabel* m_lblMsg = nullptr;
    QTimer* m_timer1 = nullptr;

    std::unique_ptr<WindowMenus> m_menus;
    std::unique_ptr<ModeStrip> m_modes;
    std::unique_ptr<SettingPages> m_pages;
    std::unique_ptr<PageAlertControls> m_alertControls;
    std::unique_ptr<WindowSession> m_session;
    std::unique_ptr<SettingEditors> m_editors;
    std::unique_ptr<FrequencyField> m_frequency;
    std::unique_ptr<TableStore> m_tableStore;
    std::unique_ptr<TableCommands> m_tableFiles;
};

} // namespace rq517
