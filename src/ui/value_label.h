#pragma once

#include <QLabel>

namespace rq517 {

// A label that shows a value next to its caption label. For screen readers its name is the
// caption and its value the text shown, so the value is read once, after what it is.
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    ValueLabel(const QString& caption, QWidget* parent);
    void setValue(const QString& value);
};

} // namespace rq517
