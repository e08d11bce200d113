// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <array>
#include <functional>

class QAction;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QWidget;

namespace rq517 {

enum class EditMode { Modify, Write };

// The strip above the pages: the three tab buttons and the Modify and Write options, with
// the keys that reach them, and the keys the window sees before its controls (the space
// bar writes a pager in Write Mode; Return presses a focused button).
class ModeStrip : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Moves the focus out of a field being edited, which commits its entry.
        std::function<void()> leaveField;
        // True, once, when leaving the field refused its entry: the tab switch is dropped.
        std::function<bool()> takeRefusal;
    };

    // Builds the strip on the window's background. writeItem is the Pager menu's Write.
    ModeStrip(QMainWindow* window, QWidget* tabBack, QAction* writeItem, Hooks hooks);

    // The pages the tabs switch between; given once they are built.
    void setPages(const std::array<QWidget*, 3>& pages) { m_pages = pages; }
    // Alt+1 to Alt+3, Alt+M and Alt+W.
    void installKeyShortcuts();
    // From here on every key pressed in the window comes here first.
    void watchKeys();

    // Tab switch for the tab buttons (0 "Code and Features", 1 "Alert and Phase", 2 "Music
    // and Tone").
    void selectTab(int tab);
    int activeTab() const { return m_activeTab; }
    EditMode mode() const { return m_mode; }

signals:
    void modeChanged(rq517::EditMode mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onModeOption(EditMode mode, bool selected);
    // Modify Mode enables and Write Mode disables every editing control, by its name.
    void setEditingControlsEnabled(bool enabled);

    QMainWindow* m_window;
    QAction* m_writeItem;
    Hooks m_hooks;
    std::array<QPushButton*, 3> m_tabButtons{};
    std::array<QWidget*, 3> m_pages{};
    QRadioButton* m_modifyOpt = nullptr;
    QRadioButton* m_writeOpt = nullptr;
    int m_activeTab = 0;
    EditMode m_mode = EditMode::Modify;
};

} // namespace rq517
