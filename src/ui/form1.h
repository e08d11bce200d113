// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/board_status.h"
#include "common/message_service.h"
#include "common/port_type.h"
#include "editor/field_entry.h"
#include "image/pager_state.h"
#include "image/setting_layout.h"
#include "ui/form1_layout.h"
#include "ui/layout_scaler.h"
#include "ui/table_folders.h"
#include "ui/window_state.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace rq517 {

class AlertControls;
class EditSession;
class TableCommands;
class TableStore;
class FieldEvents;
class WindowSession;
class TabBack;
class ValueLabel;

enum class EditMode { Modify, Write };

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

// The menu commands handled outside the window (files, transfers). An empty one does
// nothing.
struct Form1Commands {
    std::function<void()> open;
    std::function<void()> save;
    std::function<void()> saveAs;
    std::function<void()> read;
    std::function<void()> write;
    std::function<void()> verify;
    // The start-up load of default.tbl, given its path; run only when the file exists.
    std::function<void(const QString&)> openDefaultTable;
};

// Form1, the main window: every setting of the pager image on three pages, the menus, the
// Modify and Write modes and the board status line.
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
    int activeTab() const { return m_activeTab; }
    EditMode mode() const { return m_mode; }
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
    int increaseStep() const { return m_increaseStep; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // form1_pages.cpp
    void buildTabStrip();
    void buildPages();
    void buildCodePage(QWidget* page);
    void buildAlertPage();
    void buildMusicPage();
    // form1_bound.cpp
    void buildSettingControls();
    void onCheckClicked(QCheckBox* box, SettingId id);
    // Shows a setting in its control through the settings table; a change runs the
    // control's handler.
    void showSetting(SettingId id);
    void showSettings(SettingId first, SettingId last);
    void onListSelected(SettingId id, int index);
    void onRangeSelected(int index);
    // The session's reload: the range list follows the image, then init_ctl.
    void reloadWithRange();
    // form1_menus.cpp
    void buildMenus();
    void showAbout();
    // form1_frequency.cpp
    void attachFrequencyEvents();
    // form1_alerts.cpp
    void installAlertRows();
    // form1_editors.cpp
    // A field whose every released key stores its whole text: emptied when entered, left
    // with Enter (but for the phrase-call code), and shown from the image again when left
    // or when its entry is refused.
    void bindEntryField(QLineEdit* field, SettingId id, SettingKind kind);
    // A field's text committed; a refusal is shown and the field shown from the image
    // again.
    void commitEntry(SettingId id, const QString& text);
    void showEntry(SettingId id);
    // form1_modes.cpp
    void setEditingControlsEnabled(bool enabled);
    void installKeyShortcuts();
    void onModeOption(EditMode mode, bool selected);

    QGroupBox* frame(layout::Frame id) const;
    void orderFocusChain();

    PortType m_portType;
    MessageService& m_messages;
    PagerState m_state;
    WindowState m_view;
    Form1Hardware m_hardware;
    Form1Commands m_commands;
    std::function<void(QCheckBox*, SettingId)> m_checkClick;
    LayoutScaler m_scaler;

    QString m_appFolder;
    TableFolders m_folders;
    bool m_foldersSet = false;
    int m_increaseStep = 1;
    int m_activeTab = 0;
    EditMode m_mode = EditMode::Modify;
    bool m_loaded = false;
    bool m_reloading = false;

    TabBack* m_picTabBack = nullptr;
    std::array<QPushButton*, 3> m_tabButtons{};
    std::array<QLabel*, 3> m_tabLabels{};
    std::array<QWidget*, 3> m_pages{};
    QRadioButton* m_modifyOpt = nullptr;
    QRadioButton* m_writeOpt = nullptr;
    QLabel* m_lblMsg = nullptr;
    QTimer* m_timer1 = nullptr;
    QMenu* m_mnuPager = nullptr;
    QAction* m_mnuWrite = nullptr;

    QComboBox* m_cboDefault = nullptr;
    QLineEdit* m_txtFreq = nullptr;
    FieldEvents* m_freqEvents = nullptr;
    ValueLabel* m_lblPLLR = nullptr;
    ValueLabel* m_lblPLLN = nullptr;
    ValueLabel* m_lblINCD = nullptr;
    ValueLabel* m_lblMUTL = nullptr;
    ValueLabel* m_lblCHANNEL = nullptr;
    QCheckBox* m_chkSave = nullptr;
    std::unique_ptr<AlertControls> m_alertControls;
    std::unique_ptr<WindowSession> m_session;
    std::unique_ptr<TableStore> m_tableStore;
    std::unique_ptr<TableCommands> m_tableFiles;
    QComboBox* m_cboIncrease = nullptr;

    std::array<QWidget*, SettingCount> m_settingControls{};
    std::array<QLabel*, SettingCount> m_captionLabels{};
    std::array<QGroupBox*, layout::FrameCount> m_frames{};
};

} // namespace rq517
