#include "ui/field_events.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace rq517 {

FieldEvents::FieldEvents(QWidget* field, Handlers handlers)
    : QObject(field), m_handlers(std::move(handlers))
{
}

FieldEvents* FieldEvents::attach(QWidget* field, Handlers handlers)
{
    auto* filter = new FieldEvents(field, std::move(handlers));
    field->installEventFilter(filter);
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

bool FieldEvents::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (m_handlers.focusIn && isUserFocusChange(static_cast<QFocusEvent*>(event)))
            m_handlers.focusIn();
        break;
    case QEvent::FocusOut:
        if (m_handlers.focusOut && isUserFocusChange(static_cast<QFocusEvent*>(event)))
            m_handlers.focusOut();
        break;
    case QEvent::KeyPress:
        if (m_handlers.keyPress && m_handlers.keyPress(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats its press only; the editors check once, when it is let go.
        if (m_handlers.keyRelease && !key->isAutoRepeat())
            m_handlers.keyRelease(key);
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace rq517
