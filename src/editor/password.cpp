// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/password.h"

namespace rq517 {

namespace {

bool isPlainDigits(const QString& text)
{
    // Only ASCII 0 to 9 pass, so signs, points, exponents and inner blanks fail; an empty text is
    // false as well.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

QString read_pass(const PagerImage& image)
{
    QString text;
    for (int i = 0; i < PasswordDigits; ++i)
        text += QString::number(image[PasswordAddress + i]);
    return text;
}

EntryResult passKeyRelease(PagerImage& image, const QString& text)
{
    if (text.isEmpty())
        return EntryResult::empty();
    const std::optional<double> v = numericValue(text);
    if (!v)
        return EntryResult::refused(kPasswordNotNumeric);
    // The length check counts the untrimmed text, so surrounding blanks count towards the limit.
    if (*v < 0 || *v > 9999 || text.size() > PasswordDigits)
        return EntryResult::refused(kPasswordOutOfRange);
    const QString digits = text.trimmed();
    // "1e3" or "+12" pass the number test but cannot be split into one digit per byte.
    if (!isPlainDigits(digits))
        return EntryResult::refused(kPasswordOutOfRange);
    const QString padded = digits.rightJustified(PasswordDigits, QLatin1Char('0'));
    for (int i = 0; i < PasswordDigits; ++i)
        image[PasswordAddress + i] = quint8(padded[i].unicode() - '0');
    return EntryResult::stored();
}

} // namespace rq517
