// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/phrase.h"

namespace rq517 {

const std::array<QString, CharCount>& CharTable()
{
    // Code 12 is the blank " ", the same code BlankCode pads with, which is why phraseText can
    // trim padding as trailing spaces.
    static const std::array<QString, CharCount> table = {
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "no", "U", " ", "-", "]",
        "[", "A", "b", "C", "D", "E", "F", "G", "H", "I", "J",  "L", "M", "n", "o",
        "P", "q", "r", "S", "T", "u", "W", "Y", "_", "?", "N",  "!", "=",
    };
    return table;
}

int Ch_To_Code(const QString& text)
{
    const auto& table = CharTable();
    // Exact, case-sensitive comparison, first match wins; "no" can only match a two-character
    // text.
    for (int code = 0; code < CharCount; ++code) {
        if (table[size_t(code)] == text)
            return code;
    }
    return -1;
}

QString phraseLabel(int p)
{
    // p is offset by 71, so 0 gives "Phrase 71" and 9 gives "Phrase 80".
    return QStringLiteral("Phrase %1").arg(71 + p);
}

QString phraseText(const PagerImage& image, int p)
{
    QString text;
    const int a = phraseAddress(p);
    for (int i = 0; i < PhraseLength; ++i) {
        const int code = image[a + i];
        // Codes 43 to 255 add nothing, so such a phrase shows fewer characters than it holds and
        // cannot be typed back from this text.
        if (code < CharCount)
            text += CharTable()[size_t(code)];
    }
    qsizetype end = text.size();
    // Only trailing spaces are cut, whether they come from padding or from a typed blank; blanks
    // inside the phrase stay.
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.left(end);
}

std::array<QString, PhraseCount> read_phrase(const PagerImage& image)
{
    std::array<QString, PhraseCount> texts;
    for (int p = 0; p < PhraseCount; ++p)
        texts[size_t(p)] = phraseText(image, p);
    return texts;
}

QChar mapPhraseKey(QChar c)
{
    // Checked before the table, so typing never yields code 29 "o"; it always becomes code 0.
    if (c == QLatin1Char('o') || c == QLatin1Char('O'))
        return QLatin1Char('0');
    const QString s(c);
    if (Ch_To_Code(s) >= 0)
        return c;
    // A case fallback: 'a' is not in the table but "A" is (code 16), and 'B' falls back to "b"
    // (code 17).
    const QString upper = s.toUpper();
    const QString lower = s.toLower();
    for (const QString& entry : CharTable()) {
        if (entry == upper || entry == lower)
            return entry[0];
    }
    return c;
}

bool isValidPhraseText(const QString& text)
{
    for (QChar c : text) {
        // An empty text passes, so it is stored as twelve blanks.
        if (Ch_To_Code(QString(c)) < 0)
            return false;
    }
    return true;
}

namespace {

// The character that stands for a code in a phrase's text form, or none when typing
// could not give the code back.
std::optional<QChar> typedCharacter(int code)
{
    if (code < 0 || code >= CharCount)
        return std::nullopt;
    const QString& entry = CharTable()[size_t(code)];
    // Code 10 ("no", two characters) and code 29 ("o", which typing turns into '0') fail here and
    // are written as {N}.
    if (entry.size() != 1 || mapPhraseKey(entry[0]) != entry[0])
        return std::nullopt;
    return entry[0];
}

} // namespace

QString phraseCodeText(const PagerImage& image, int p)
{
    const int a = phraseAddress(p);
    int end = PhraseLength;
    // Padding blanks at the end are dropped first; blanks inside still come out as ' ' because ' '
    // maps to itself.
    while (end > 0 && image[a + end - 1] == BlankCode)
        --end;
    QString text;
    for (int i = 0; i < end; ++i) {
        const int code = image[a + i];
        if (const auto c = typedCharacter(code))
            text += *c;
        else
            text += QLatin1Char('{') + QString::number(code) + QLatin1Char('}');
    }
    return text;
}

std::optional<QList<int>> phraseCodesFromText(const QString& text)
{
    QList<int> codes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('{')) {
            // A character without a code adds -1 to the list instead of ending the parse;
            // storePhraseCodes expects no such value.
            codes << Ch_To_Code(QString(mapPhraseKey(text[i])));
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        const QString number = close < 0 ? QString() : text.mid(i + 1, close - i - 1);
        // At most three ASCII digits: "{29}" gives 29, while "{}", "{1234}", a non-ASCII digit or
        // a missing '}' returns nothing.
        bool ok = !number.isEmpty() && number.size() <= 3;
        for (QChar c : number)
            ok = ok && c.isDigit() && c.unicode() < 128;
        const int code = ok ? number.toInt() : -1;
        if (code < 0 || code > 255)
            return std::nullopt;
        codes << code;
        // The loop's increment then steps past the '}'.
        i = close;
    }
    return codes;
}

void storePhraseCodes(PagerImage& image, int p, const QList<int>& codes)
{
    const int a = phraseAddress(p);
    for (int i = 0; i < PhraseLength; ++i)
        image[a + i] = i < codes.size() ? quint8(codes[i]) : BlankCode;
}

EntryResult phraseKeyRelease(PagerImage& image, int p, const QString& text)
{
    if (!isValidPhraseText(text))
        return EntryResult::refused(kPhraseInvalidChar);
    const int a = phraseAddress(p);
    for (int i = 0; i < PhraseLength; ++i)
        image[a + i] = i < text.size() ? quint8(Ch_To_Code(QString(text[i]))) : BlankCode;
    return EntryResult::stored();
}

} // namespace rq517
