// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls.h"

#include "ui/twips.h"
#include "ui/value_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace rq517 {

namespace {

// QLineEdit's own maximum length also cuts text set by the program; this limits typing only.
class TypedLengthValidator : public QValidator {
public:
    TypedLengthValidator(int maxLength, QObject* parent) : QValidator(parent), m_max(maxLength) {}
    State validate(QString& input, int&) const override
    {
        return input.size() > m_max ? Invalid : Acceptable;
    }
    int maxLength() const { return m_max; }

private:
    int m_max;
};

} // namespace

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect tw,
                  const QString& toolTip)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(twipsRect(tw.x(), tw.y(), tw.width(), tw.height()));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (!toolTip.isEmpty())
        l->setToolTip(toolTip);
    return l;
}

ValueLabel* makeValueLabel(QWidget* parent, const QString& name, const QString& caption, QRect tw)
{
    auto* l = new ValueLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(twipsRect(tw.x(), tw.y(), tw.width(), tw.height()));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLineEdit* makeField(QWidget* parent, const QString& name, int maxLength, QRect tw)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setGeometry(twipsRect(tw.x(), tw.y(), tw.width(), tw.height()));
    limitTypedLength(f, maxLength);
    return f;
}

void limitTypedLength(QLineEdit* field, int maxLength)
{
    field->setValidator(new TypedLengthValidator(maxLength, field));
}

int typedLengthLimit(const QLineEdit* field)
{
    const auto* v = dynamic_cast<const TypedLengthValidator*>(field->validator());
    return v ? v->maxLength() : -1;
}

QComboBox* makeCombo(QWidget* parent, const QString& name, const QStringList& entries, QRect tw)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(entries);
    // A list starts without a selection; selecting the first entry later runs its handler.
    c->setCurrentIndex(-1);
    c->setGeometry(twipsRect(tw.x(), tw.y(), tw.width(), tw.height()));
    return c;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& caption, QRect tw,
                     const QString& toolTip)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(twipsRect(tw.x(), tw.y(), tw.width(), tw.height()));
    if (!toolTip.isEmpty())
        c->setToolTip(toolTip);
    return c;
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption, QRect tw)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    g->setGeometry(twipsRect(tw.x(), tw.y(), tw.width(), tw.height()));
    return g;
}

void setCaption(QLabel* label, QWidget* field)
{
    label->setBuddy(field);
}

} // namespace rq517
