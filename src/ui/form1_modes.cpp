// Tabs, Modify and Write modes, and the keys the window sees before its controls.

#include "ui/form1.h"
#include "ui/tab_back.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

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

void Form1::writeCommand()
{
    if (m_commands.write)
        m_commands.write();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application: the window sees every key before its controls do.
    if (event->type() == QEvent::KeyPress && m_mode == EditMode::Write) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (widget && widget->window() == this && key->text() == " ") {
            writeCommand();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace rq517
