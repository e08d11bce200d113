// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/field_events.h"

#include "ui/controls.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>

namespace rq517 {

FieldEvents::FieldEvents(QLineEdit* field, Handlers handlers)
    : QObject(field), m_field(field), m_handlers(std::move(handlers))
{
    // Only the user's changes count: text set by the program does not emit this.
    connect(field, &QLineEdit::textEdited, this, [this] { m_edited = true; });
}

FieldEvents* FieldEvents::attach(QLineEdit* field, Handlers handlers)
{
    auto* filter = new FieldEvents(field, std::move(handlers));
    field->installEventFilter(filter);
    // A drop would put text into the field past its key rules.
    field->setAcceptDrops(false);
    return filter;
}

bool FieldEvents::isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

static bool isUserFocusChange(const QFocusEvent* event)
{
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

void FieldEvents::paste(const QString& text)
{
    int room = typedLengthLimit(m_field);
    if (room >= 0)
        room -= int(m_field->text().size() - m_field->selectedText().size());
    QString typed;
    for (QChar c : text) {
        if (room >= 0 && typed.size() >= room)
            break;
        // Line breaks and tabs are keys that leave the field, not characters of it.
        if (c.category() == QChar::Other_Control)
            continue;
        typed += m_handlers.mapKey ? m_handlers.mapKey(c) : c;
    }
    if (!typed.isEmpty())
        m_field->insert(typed);
}

void FieldEvents::pasteFrom(QClipboard::Mode mode, bool byKey)
{
    if (m_field->isReadOnly())
        return;
    paste(QGuiApplication::clipboard()->text(mode));
    if (m_handlers.pasted)
        m_handlers.pasted();
    // A paste by mouse has no key release to store it, and leaving the field would show the
    // stored value again: it is checked and stored at once, as a released key would be.
    if (!byKey && m_edited && m_handlers.keyRelease) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
        m_handlers.keyRelease(&release);
    }
}

void FieldEvents::showContextMenu(const QPoint& globalPos)
{
    QMenu* menu = m_field->createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste takes the same path as Ctrl+V: its action is the one connected to the
    // field's own paste.
    const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
    const QMetaObject* fieldMeta = m_field->metaObject();
    const QMetaMethod fieldPaste = fieldMeta->method(fieldMeta->indexOfSlot("paste()"));
    for (QAction* action : menu->actions()) {
        if (disconnect(action, triggered, m_field, fieldPaste)) {
            action->setObjectName("edit-paste");
            connect(action, &QAction::triggered, this,
                    [this] { pasteFrom(QClipboard::Clipboard, false); });
        }
    }
    menu->popup(globalPos);
}

bool FieldEvents::keyPress(QKeyEvent* key)
{
    if (key->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard, true);
        return true;
    }
    if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        m_edited = true;
    if (m_handlers.keyPress && m_handlers.keyPress(key))
        return true;
    if (!m_handlers.mapKey || key->text().size() != 1)
        return false;
    const QChar typed = key->text()[0];
    const QChar mapped = m_handlers.mapKey(typed);
    if (mapped == typed)
        return false;
    // The typed key is swallowed and its replacement sent in its place; the replacement
    // maps to itself, so it passes.
    QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(mapped),
                       key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(m_field, &replaced);
    return true;
}

bool FieldEvents::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (isUserFocusChange(static_cast<QFocusEvent*>(event)) || m_enterAtNextFocus) {
            m_enterAtNextFocus = false;
            m_edited = false;
            if (m_handlers.focusIn)
                m_handlers.focusIn();
        }
        break;
    case QEvent::FocusOut:
        if (m_handlers.focusOut && isUserFocusChange(static_cast<QFocusEvent*>(event)))
            m_handlers.focusOut();
        break;
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats its press only; the editors check once, when it is let go.
        if (m_handlers.keyRelease && m_edited && !key->isAutoRepeat())
            m_handlers.keyRelease(key);
        break;
    }
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection on X11; it too takes the key rules.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            pasteFrom(QClipboard::Selection, false);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace rq517
