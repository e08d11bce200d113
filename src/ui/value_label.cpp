// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/value_label.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace rq517 {

namespace {

// The spoken name is the caption alone while no value is shown, else the caption, one space and
// the value.
QString spokenName(const QString& caption, const QString& value)
{
    return value.isEmpty() ? caption : caption + ' ' + value;
}

// Presents the label to assistive tools as static text whose Value is the label's shown text, so
// the value can be read apart from the name.
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Builds the accessible object only for ValueLabel widgets; any other class gets null here.
QAccessibleInterface* valueLabelFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(ValueLabel::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ValueLabelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

ValueLabel::ValueLabel(const QString& caption, QWidget* parent) : QLabel(parent), m_caption(caption)
{
    // The function-local static installs the factory once per process, however many labels are
    // built.
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(caption);
}

void ValueLabel::setValue(const QString& value)
{
    // An unchanged value returns early, so no name change or value event is sent for it.
    if (value == text())
        return;
    setText(value);
    // The name change is announced by the widget itself (a NameChanged event).
    setAccessibleName(spokenName(m_caption, value));
    // The event carries the new text, the same text ValueLabelAccessible reports as the Value.
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

} // namespace rq517
