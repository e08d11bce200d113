// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace rq517 {

// One CSV field as RFC 4180 has it: quoted, with its quotes doubled, when it holds a comma,
// a quote or a line break; as it is otherwise.
QString csvField(const QString& text);
// A record of fields, without the line ending.
QString csvRecord(const QStringList& fields);

} // namespace rq517
