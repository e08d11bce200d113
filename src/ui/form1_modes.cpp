// SPDX-License-Identifier: GPL-3.0-or-later
// Tabs, Modify and Write modes, and the keys the window sees before its controls.

#include "ui/form1.h"
#include "ui/tab_back.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace rq517 {

QWidget* Form1::picTabBack() const
{
    return m_picTabBack;
}

void Form1::focusTabBack()
{
    m_picTabBack->setFocus(Qt::OtherFocusReason);
}

void Form1::selectTab(int tab)
{
    focusTabBack();
    // A refused frequency keeps the user in its field, on its page: the switch is the
    // command that refusal drops, so the next one runs.
    if (m_view.FreqRefused && focusWidget() == m_txtFreq) {
        m_view.FreqRefused = false;
        return;
    }
    for (int t = 0; t < 3; ++t)
        m_tabButtons[size_t(t)]->setVisible(t != tab);
    // The pages behind are hidden as well, so that neither the keyboard nor a screen reader
    // reaches a control the user cannot see.
    for (int t = 0; t < 3; ++t)
        m_pages[size_t(t)]->setVisible(t == tab);
    m_pages[size_t(tab)]->raise();
    m_activeTab = tab;
}

static bool isEditingControl(const QString& name)
{
    return name.startsWith("opt") || name.startsWith("txt") || name.startsWith("cbo") ||
           name.startsWith("chk");
}

void Form1::setEditingControlsEnabled(bool enabled)
{
    for (QWidget* w : findChildren<QWidget*>())
        if (isEditingControl(w->objectName()))
            w->setEnabled(enabled);
}

void Form1::onModeOption(EditMode mode, bool selected)
{
    // Only the option that is selected after the click acts.
    if (!selected)
        return;
    m_mode = mode;
    setEditingControlsEnabled(mode == EditMode::Modify);
    emit modeChanged(mode);
}

void Form1::installKeyShortcuts()
{
    // In Write Mode the space bar writes a pager, so the keyboard needs other ways to the
    // tabs and to Modify Mode. Each first takes the focus from a field being edited, as a
    // click would.
    for (int t = 0; t < 3; ++t) {
        const QKeySequence keys(Qt::ALT | Qt::Key(Qt::Key_1 + t));
        m_tabButtons[size_t(t)]->setToolTip(keys.toString(QKeySequence::NativeText));
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, t] {
            if (t != m_activeTab)
                selectTab(t);
        });
    }
    const std::pair<QRadioButton*, QKeySequence> modes[] = {
        {m_modifyOpt, QKeySequence(Qt::ALT | Qt::Key_M)},
        {m_writeOpt, QKeySequence(Qt::ALT | Qt::Key_W)},
    };
    for (const auto& mode : modes) {
        QRadioButton* option = mode.first;
        const QKeySequence& keys = mode.second;
        option->setToolTip(keys.toString(QKeySequence::NativeText));
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, option] {
            focusTabBack();
            option->click();
        });
    }
}

void Form1::writeCommand()
{
    if (m_commands.write)
        m_commands.write();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application: the window sees every key before its controls do.
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!widget || widget->window() != this)
        return QMainWindow::eventFilter(watched, event);
    // The space bar is the Write item's other key: like F4, it does nothing while the Pager
    // menu is disabled (no board).
    if (m_mode == EditMode::Write && key->text() == " ") {
        if (m_mnuWrite->isEnabled())
            m_mnuWrite->trigger();
        return true;
    }
    // Return or Enter presses a focused button or option, the way out of Write Mode for the
    // keyboard, since the space bar writes there. A check box is left alone: Return is not
    // a click on it, and a tick flipped by it would go unnoticed.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && !qobject_cast<QPushButton*>(button) && !qobject_cast<QRadioButton*>(button))
        button = nullptr;
    if (button && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && button->isEnabled()) {
        button->click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace rq517
