// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace rq517 {

// A label that shows a value next to its caption label. For screen readers its name is the
// caption followed by the value shown ("PLL-R(BASE): 82F1"), kept current as the value
// changes: the desktop's accessibility bus passes a name on, but not a label's value text.
// The value alone is its accessible value as well.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    ValueLabel(const QString& caption, QWidget* parent);
    void setValue(const QString& value);
    QString caption() const { return m_caption; }

private:
    QString m_caption;
};

} // namespace rq517
