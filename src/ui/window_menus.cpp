// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_menus.h"

#include "ui/about_box.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace rq517 {

namespace {

// Each item gets an object name so it can be found by name; an empty shortcut leaves the item
// without one.
QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                 const QKeySequence& shortcut = {})
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    return m;
}

// An empty std::function is skipped, so a command not yet set does nothing when chosen.
void run(const std::function<void()>& command)
{
    if (command)
        command();
}

} // namespace

// commands is kept by reference, so the Form1Commands object must outlive this one. Each lambda
// reads its member only when triggered, so commands assigned after construction still take effect.
WindowMenus::WindowMenus(QMainWindow* window, PortType portType, const Form1Commands& commands,
                         std::function<void()> leaveField)
    : m_window(window), m_portType(portType), m_commands(commands),
      m_leaveField(std::move(leaveField))
{
    QMenuBar* bar = window->menuBar();
    // Every menu and item has its Alt or underlined letter, as desktop users expect; the
    // marker does not show in the captions.
    QMenu* file = addMenu(bar, "mnuFile", "&File");
    connect(addItem(file, "mnuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { run(m_commands.open); });
    connect(addItem(file, "mnuSave", "&Save ", QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { run(m_commands.save); });
    connect(addItem(file, "mnuSA", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, [this] { run(m_commands.saveAs); });
    file->addSeparator()->setObjectName("mnuDash");
    // Exit closes the window directly instead of going through a command.
    connect(addItem(file, "mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, window, &QMainWindow::close);

    m_mnuPager = addMenu(bar, "mnuPager", "&Pager");
    connect(addItem(m_mnuPager, "mnuRead", "&Read", QKeySequence(Qt::Key_F3)), &QAction::triggered,
            this, [this] { run(m_commands.read); });
    // Write is kept in m_mnuWrite for writeItem(), and it goes through write() so that F4 and the
    // space bar share one path.
    m_mnuWrite = addItem(m_mnuPager, "mnuWrite", "&Write", QKeySequence(Qt::Key_F4));
    connect(m_mnuWrite, &QAction::triggered, this, [this] { write(); });
    connect(addItem(m_mnuPager, "mnuVerify", "&Verify", QKeySequence(Qt::Key_F9)),
            &QAction::triggered, this, [this] { run(m_commands.verify); });

    QMenu* help = addMenu(bar, "mnuHelp", "&Help");
    connect(addItem(help, "mnuAbout", "&About", QKeySequence(Qt::Key_F1)), &QAction::triggered,
            this, [this] { showAbout(); });

    // F10 opens the menu bar at its first menu.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), window), &QShortcut::activated, this, [bar] {
        // Making the bar's first action active opens the bar at its first menu, File; an empty bar
        // is left alone.
        const QList<QAction*> menus = bar->actions();
        if (!menus.isEmpty())
            bar->setActiveAction(menus.first());
    });
}

void WindowMenus::setPagerEnabled(bool enabled)
{
    // The items too, so that their shortcuts follow the menu.
    m_mnuPager->setEnabled(enabled);
    // Read, Write and Verify each get the same state as the menu.
    for (QAction* a : m_mnuPager->actions())
        a->setEnabled(enabled);
}

void WindowMenus::write()
{
    run(m_commands.write);
}

void WindowMenus::showAbout()
{
    // The field being edited loses focus before the modal box opens.
    m_leaveField();
    // The box lives on the stack, and exec() returns only once it is closed.
    AboutBox about(m_portType, m_window);
    about.exec();
}

} // namespace rq517
