// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/csv.h"

namespace rq517 {

QString csvField(const QString& text)
{
    // A carriage return also forces quoting, so a value that holds a CRLF stays one field and is
    // not split into two records.
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') &&
        !text.contains('\r'))
        return text;
    QString quoted = text;
    // Quotes are doubled before the field is wrapped, so a"b becomes "a""b".
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

QString csvRecord(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields)
        out << csvField(f);
    return out.join(',');
}

} // namespace rq517
