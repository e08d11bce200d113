// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/phrase_call.h"

#include <algorithm>

namespace rq517 {

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

} // namespace

QString READ_CONTROL(const PagerImage& image)
{
    return QStringLiteral("%1").arg(image[PhraseCallAddress], 2, 16, QLatin1Char('0')).toUpper();
}

QChar mapPhraseCallKey(QChar c)
{
    return c.toUpper();
}

EntryResult phraseCallKeyRelease(PagerImage& image, const QString& text)
{
    if (text.isEmpty())
        return EntryResult::empty();
    if (text.size() >= 3)
        return EntryResult::refused(kPhraseCallTooLong);
    // Only hex digits: no blanks, sign or prefix, whatever a looser parse would take.
    if (!std::all_of(text.begin(), text.end(), isHexDigit))
        return EntryResult::refused(kPhraseCallNotHex);
    image[PhraseCallAddress] = quint8(text.toUInt(nullptr, 16));
    return EntryResult::stored();
}

} // namespace rq517
