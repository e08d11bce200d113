// SPDX-License-Identifier: GPL-3.0-or-later
// The menus of the main window and the About box.

#include "ui/about_box.h"
#include "ui/form1.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace rq517 {

namespace {

// An empty key sequence leaves the action without a shortcut. The object name gives each action
// the name it is looked up by.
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

} // namespace

// Every File and Pager item except Write runs its command from m_commands through run, so a
// command left empty turns its item into a no-op. Write always goes through writeCommand, and its
// action is kept in m_mnuWrite, as the Pager menu is in m_mnuPager.
void Form1::buildMenus()
{
    auto run = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    // Every menu and item has its Alt or underlined letter, as desktop users expect; the
    // marker does not show in the captions.
    QMenu* file = addMenu(menuBar(), "mnuFile", "&File");
    connect(addItem(file, "mnuOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this, run] { run(m_commands.open); });
    connect(addItem(file, "mnuSave", "&Save ", QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this, run] { run(m_commands.save); });
    connect(addItem(file, "mnuSA", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, [this, run] { run(m_commands.saveAs); });
    file->addSeparator()->setObjectName("mnuDash");
    // Exit uses Ctrl+X and QWidget::close, so closeEvent runs just as for the title bar's close
    // button.
    connect(addItem(file, "mnuExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X)),
            &QAction::triggered, this, &Form1::close);

    m_mnuPager = addMenu(menuBar(), "mnuPager", "&Pager");
    connect(addItem(m_mnuPager, "mnuRead", "&Read", QKeySequence(Qt::Key_F3)), &QAction::triggered,
            this, [this, run] { run(m_commands.read); });
    m_mnuWrite = addItem(m_mnuPager, "mnuWrite", "&Write", QKeySequence(Qt::Key_F4));
    connect(m_mnuWrite, &QAction::triggered, this, [this] { writeCommand(); });
    connect(addItem(m_mnuPager, "mnuVerify", "&Verify", QKeySequence(Qt::Key_F9)),
            &QAction::triggered, this, [this, run] { run(m_commands.verify); });

    QMenu* help = addMenu(menuBar(), "mnuHelp", "&Help");
    connect(addItem(help, "mnuAbout", "&About", QKeySequence(Qt::Key_F1)), &QAction::triggered,
            this, [this] { showAbout(); });

    // F10 opens the menu bar at its first menu.
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, [this] {
        // The guard keeps F10 harmless on a menu bar that has no menus.
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty())
            menuBar()->setActiveAction(menus.first());
    });
}

void Form1::showAbout()
{
    // The focus moves first, so that a field still being edited checks and stores its entry before
    // the modal box opens.
    focusTabBack();
    AboutBox about(m_portType, this);
    about.exec();
}

} // namespace rq517
