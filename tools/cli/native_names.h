// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rq517::cli {

// The arguments as text that keeps every byte: bytes that are not UTF-8 become the lone
// surrogates U+DC80..U+DCFF, which no UTF-8 text decodes to, so nativeName gives them back.
QString argumentFromBytes(const QByteArray& bytes);
QStringList argumentsFromArgv(int argc, char** argv);

// The exact bytes of a file name taken from argumentFromBytes.
QByteArray nativeName(const QString& argument);

// A name fit for a message on a terminal: control characters and bytes that are not UTF-8
// are shown as \xNN.
QString shownName(const QString& argument);

} // namespace rq517::cli
