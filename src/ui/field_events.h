// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QObject>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace rq517 {

// The four events a field editor reacts to, taken from a text field with an event filter.
// Focus changes caused by another window being activated (a message box, a menu) are not
// the user leaving or entering the field, so they are not reported.
//
// A key release is reported only once the user has edited the field since entering it: a
// shortcut, a modifier or an arrow key let go in a field just emptied for entry must not
// store that empty text over the setting. Backspace and Delete are edits even when there is
// nothing left to delete: they say the field is meant to be empty.
//
// Pasted text takes the path of typed keys: each character goes through the field's key
// mapping, and what does not fit the field's typed length is cut off.
class FieldEvents : public QObject {
public:
    struct Handlers {
        std::function<void()> focusIn;
        // Return true to swallow the key.
        std::function<bool(QKeyEvent*)> keyPress;
        std::function<void(QKeyEvent*)> keyRelease;
        std::function<void()> focusOut;
        // The character that reaches the field for a typed or pasted one; none keeps it.
        std::function<QChar(QChar)> mapKey;
        // A paste (by key or from a menu) was asked for, whatever it brought.
        std::function<void()> pasted;
    };

    // The filter is owned by the field.
    static FieldEvents* attach(QLineEdit* field, Handlers handlers);

    // Enter or Return, which every field editor turns into leaving the field.
    static bool isEnter(const QKeyEvent* event);

    // The next time the field gets the focus, for whatever reason (also when its window is
    // activated again after a message box), counts as the user entering it.
    void enterAtNextFocus() { m_enterAtNextFocus = true; }

    // Inserts text at the cursor as if its characters were typed one by one.
    void paste(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldEvents(QLineEdit* field, Handlers handlers);
    bool keyPress(QKeyEvent* key);
    void pasteFrom(QClipboard::Mode mode, bool byKey);
    void showContextMenu(const QPoint& globalPos);

    QLineEdit* m_field;
    Handlers m_handlers;
    bool m_edited = false;
    bool m_enterAtNextFocus = false;
};

} // namespace rq517
