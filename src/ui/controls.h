// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace rq517 {

// Small factories for the window's controls. Rectangles are in twips; every control gets
// its object name (the scaler and the tests find controls by it) and, where given, its
// tool tip.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, QRect twips,
                  const QString& toolTip = {});
class ValueLabel;
// A value shown after its caption label; screen readers read the caption as its name.
ValueLabel* makeValueLabel(QWidget* parent, const QString& name, const QString& caption,
                           QRect twips);
// A text field that takes at most maxLength typed characters. Text set by the program is
// never cut: what the image gives is shown whole.
QLineEdit* makeField(QWidget* parent, const QString& name, int maxLength, QRect twips);
// Limits a field's typing to maxLength characters without cutting text set by the program.
void limitTypedLength(QLineEdit* field, int maxLength);
// The typed length set by limitTypedLength, or -1 for a field without one.
int typedLengthLimit(const QLineEdit* field);
QComboBox* makeCombo(QWidget* parent, const QString& name, const QStringList& entries, QRect twips);
QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& caption, QRect twips,
                     const QString& toolTip = {});
QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption, QRect twips);

// A caption label names its field for screen readers and gives it a mnemonic target.
void setCaption(QLabel* label, QWidget* field);

// The tables' texts are Latin-1.
QString latin1(std::string_view text);

// The grey of the pages, the tabs and the status line.
inline const QColor PageGrey(224, 224, 224);

// A whole palette for one of the window's own surfaces, so that the design's colours hold
// under any system palette.
QPalette surfacePalette(const QColor& background, const QColor& text);
// Gives a widget that palette and fills its background with it.
void setPaletteColors(QWidget* widget, const QColor& background, const QColor& text);

} // namespace rq517
