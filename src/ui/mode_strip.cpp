// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mode_strip.h"

#include "ui/controls.h"
#include "ui/form1_layout.h"
#include "ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace rq517 {

namespace {

const QColor Teal(0, 128, 128);
const QColor ModeLit(255, 255, 192);

// The selected mode decides whether the space bar writes a pager: it is shown lit, with a
// dot in its circle; the other one in the plain teal of the strip, its circle empty.
void showModeOption(QRadioButton* option, bool selected)
{
    const QColor background = selected ? ModeLit : Teal;
    QPalette pal = surfacePalette(background, selected ? Qt::black : Qt::white);
    pal.setColor(QPalette::Base, background);
    option->setPalette(pal);
    option->setAutoFillBackground(true);
}

bool isEditingControl(const QString& name)
{
    return name.startsWith("opt") || name.startsWith("txt") || name.startsWith("cbo") ||
           name.startsWith("chk");
}

} // namespace

ModeStrip::ModeStrip(QMainWindow* window, QWidget* tabBack, QAction* writeItem, Hooks hooks)
    : m_window(window), m_writeItem(writeItem), m_hooks(std::move(hooks))
{
    struct Tab {
        const char* button;
        const char* label;
        const char* caption;
    };
    static constexpr Tab Tabs[] = {
        {"EMoptCode", "Label3", "Code and Features"},
        {"EMoptStatus", "Label4", "Alert and Phase"},
        {"EMoptPhrase", "Label5", "Music and Tone"},
    };
    QFont tabFont("Arial", 9);
    tabFont.setBold(true);
    for (int t = 0; t < 3; ++t) {
        const QRect r = layout::tabButton(t);
        // The label behind the button shows through as the selected tab when its button
        // is hidden.
        QLabel* label = makeLabel(tabBack, Tabs[t].label, Tabs[t].caption, r);
        label->setFont(tabFont);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        setPaletteColors(label, PageGrey, Qt::black);

        auto* button = new QPushButton(Tabs[t].caption, tabBack);
        button->setObjectName(Tabs[t].button);
        button->setFont(tabFont);
        button->setGeometry(twipsRect(r.x(), r.y(), r.width(), r.height()));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, t] { selectTab(t); });
        m_tabButtons[size_t(t)] = button;
    }

    QFont modeFont = window->font();
    modeFont.setBold(true);
    m_modifyOpt = new QRadioButton("Modify Mode", tabBack);
    m_modifyOpt->setObjectName("ModifyOpt");
    m_writeOpt = new QRadioButton("Write Mode", tabBack);
    m_writeOpt->setObjectName("WriteOpt");
    const QRect modify = layout::ModifyOption;
    const QRect write = layout::WriteOption;
    m_modifyOpt->setGeometry(twipsRect(modify.x(), modify.y(), modify.width(), modify.height()));
    m_writeOpt->setGeometry(twipsRect(write.x(), write.y(), write.width(), write.height()));
    for (QRadioButton* opt : {m_modifyOpt, m_writeOpt}) {
        opt->setFont(modeFont);
        connect(opt, &QRadioButton::toggled, opt, [opt](bool on) { showModeOption(opt, on); });
        showModeOption(opt, false);
    }
    m_modifyOpt->setChecked(true);
    connect(m_modifyOpt, &QRadioButton::toggled, this,
            [this](bool on) { onModeOption(EditMode::Modify, on); });
    connect(m_writeOpt, &QRadioButton::toggled, this,
            [this](bool on) { onModeOption(EditMode::Write, on); });
}

void ModeStrip::installKeyShortcuts()
{
    // In Write Mode the space bar writes a pager, so the keyboard needs other ways to the
    // tabs and to Modify Mode. Each first takes the focus from a field being edited, as a
    // click would.
    for (int t = 0; t < 3; ++t) {
        const QKeySequence keys(Qt::ALT | Qt::Key(Qt::Key_1 + t));
        m_tabButtons[size_t(t)]->setToolTip(keys.toString(QKeySequence::NativeText));
        connect(new QShortcut(keys, m_window), &QShortcut::activated, this, [this, t] {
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
        connect(new QShortcut(keys, m_window), &QShortcut::activated, this, [this, option] {
            m_hooks.leaveField();
            option->click();
        });
    }
}

void ModeStrip::selectTab(int tab)
{
    m_hooks.leaveField();
    // A refused frequency keeps the user in its field, on its page: the switch is the
    // command that refusal drops, so the next one runs.
    if (m_hooks.takeRefusal())
        return;
    for (int t = 0; t < 3; ++t)
        m_tabButtons[size_t(t)]->setVisible(t != tab);
    // The pages behind are hidden as well, so that neither the keyboard nor a screen reader
    // reaches a control the user cannot see.
    for (int t = 0; t < 3; ++t)
        m_pages[size_t(t)]->setVisible(t == tab);
    m_pages[size_t(tab)]->raise();
    m_activeTab = tab;
}

void ModeStrip::setEditingControlsEnabled(bool enabled)
{
    for (QWidget* w : m_window->findChildren<QWidget*>())
        if (isEditingControl(w->objectName()))
            w->setEnabled(enabled);
}

void ModeStrip::onModeOption(EditMode mode, bool selected)
{
    // Only the option that is selected after the click acts.
    if (!selected)
        return;
    m_mode = mode;
    setEditingControlsEnabled(mode == EditMode::Modify);
    emit modeChanged(mode);
}

void ModeStrip::watchKeys()
{
    qApp->installEventFilter(this);
}

bool ModeStrip::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application: the window sees every key before its controls do.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!widget || widget->window() != m_window)
        return false;
    // The space bar is the Write item's other key: like F4, it does nothing while the Pager
    // menu is disabled (no board).
    if (m_mode == EditMode::Write && key->text() == " ") {
        if (m_writeItem->isEnabled())
            m_writeItem->trigger();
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
    return false;
}

} // namespace rq517
