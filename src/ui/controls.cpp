// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/controls.h"

#include "ui/twips.h"
#include "ui/value_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QValidator>

namespace rq517 {

namespace {

// QLineEdit's own maximum length also cuts text set by the program; this limits typing only.
class TypedLengthValidator : public QValidator {
public:
    // The field passed as parent owns the validator and deletes it with itself.
    TypedLengthValidator(int maxLength, QObject* parent) : QValidator(parent), m_max(maxLength) {}
    State validate(QString& input, int&) const override
    {
        // Only edits run through validate. Invalid makes QLineEdit refuse an edit that would pass
        // m_max, while setText bypasses the validator, so longer program text stays whole. An
        // empty field is Acceptable.
        return input.size() > m_max ? Invalid : Acceptable;
    }
    int maxLength() const { return m_max; }

private:
    int m_max;
};

} // namespace

// tw is in twips and converted to pixels; an empty tool tip leaves the label without one.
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
    // Each call makes a new validator; setValidator replaces the field's current one, which stays
    // a child of the field until the field is deleted.
    field->setValidator(new TypedLengthValidator(maxLength, field));
}

int typedLengthLimit(const QLineEdit* field)
{
    // Only a TypedLengthValidator counts. A field with another validator, or with none, reports
    // -1, which FieldEvents::paste treats as no limit.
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
    // setBuddy makes the label's mnemonic give the focus to the field.
    label->setBuddy(field);
}

QString latin1(std::string_view text)
{
    // The explicit length is needed because a string_view need not end in a NUL; each byte becomes
    // the character with the same code.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Every group is derived from the surface colour, the disabled one included: a disabled
// control on it must look disabled.
QPalette surfacePalette(const QColor& background, const QColor& text)
{
    // QPalette(button, window) derives every role of every group from the surface colour, shades
    // and disabled text included. The loops below replace only what must not follow that colour.
    QPalette pal(background, background);
    const QPalette standard = QApplication::style()->standardPalette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Selection, link and tool-tip colours come group by group from the style's standard
        // palette, so they keep their usual contrast on the surface.
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText, QPalette::Link,
                          QPalette::LinkVisited, QPalette::ToolTipBase, QPalette::ToolTipText})
            pal.setColor(group, role, standard.color(group, role));
        pal.setColor(group, QPalette::PlaceholderText, Qt::darkGray);
    }
    // The Disabled group keeps its derived text colours, which is what makes disabled text look
    // dimmed.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::ButtonText, text);
    }
    // A disabled field is filled with the surface itself, not the white of one that takes
    // entries.
    pal.setColor(QPalette::Disabled, QPalette::Base, background);
    return pal;
}

void setPaletteColors(QWidget* widget, const QColor& background, const QColor& text)
{
    widget->setPalette(surfacePalette(background, text));
    // autoFillBackground makes the widget paint its Window colour itself; a palette alone would
    // leave a label or page transparent over its parent.
    widget->setAutoFillBackground(true);
}

} // namespace rq517
