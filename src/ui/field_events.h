#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace rq517 {

// The four events a field editor reacts to, taken from a text field with an event filter.
// Focus changes caused by another window being activated (a message box, a menu) are not
// the user leaving or entering the field, so they are not reported.
class FieldEvents : public QObject {
public:
    struct Handlers {
        std::function<void()> focusIn;
        // Return true to swallow the key.
        std::function<bool(QKeyEvent*)> keyPress;
        std::function<void(QKeyEvent*)> keyRelease;
        std::function<void()> focusOut;
    };

    // The filter is owned by the field.
    static FieldEvents* attach(QWidget* field, Handlers handlers);

    // Enter or Return, which every field editor turns into leaving the field.
    static bool isEnter(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldEvents(QWidget* field, Handlers handlers);
    Handlers m_handlers;
};

} // namespace rq517
