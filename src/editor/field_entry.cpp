// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/field_entry.h"

#include "editor/frequency.h"

#include <cmath>

namespace rq517 {

std::optional<double> numericValue(const QString& text)
{
    if (!isNumeric(text))
        return std::nullopt;
    // The number test also takes the D exponent of double-precision literals.
    QString t = text.trimmed();
    t.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace rq517
