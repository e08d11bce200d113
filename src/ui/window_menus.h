// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/port_type.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;

namespace rq517 {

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

// The main window's menu bar: File, Pager and Help with their keys, F10 to the bar, and
// the About box. The commands are looked up when chosen, so they may be set later.
class WindowMenus : public QObject {
public:
    // leaveField moves the focus out of a field being edited, before the About box.
    WindowMenus(QMainWindow* window, PortType portType, const Form1Commands& commands,
                std::function<void()> leaveField);

    // The Pager menu and its items, whose keys follow it, with or without a board.
    void setPagerEnabled(bool enabled);
    // The Write item, for the space bar in Write Mode.
    QAction* writeItem() const { return m_mnuWrite; }
    // Runs the Write command (F4, or the space bar in Write Mode).
    void write();

private:
    void showAbout();

    QMainWindow* m_window;
    PortType m_portType;
    const Form1Commands& m_commands;
    std::function<void()> m_leaveField;
    QMenu* m_mnuPager = nullptr;
    QAction* m_mnuWrite = nullptr;
};

} // namespace rq517
