// SPDX-License-Identifier: GPL-3.0-or-later
#include "native_names.h"

namespace rq517::cli {

namespace {

// Byte b of 0x80..0xFF is stored as U+DC00+b. For example, byte 0xE9 becomes U+DCE9. Bytes below
// 0x80 are valid UTF-8 on their own and are never escaped.
constexpr char16_t EscapeBase = 0xDC00;

bool isEscapedByte(char16_t c)
{
    return c >= EscapeBase + 0x80 && c <= EscapeBase + 0xFF;
}

// Length of the well-formed UTF-8 sequence at i, or 0.
int utf8Length(const QByteArray& b, qsizetype i)
{
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut short at the
    // end counts as malformed.
    const auto at = [&](qsizetype k) { return k < b.size() ? quint8(b[k]) : 0; };
    const auto cont = [&](qsizetype k) { return (at(k) & 0xC0) == 0x80; };
    const quint8 c = at(i);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const quint8 c1 = at(i + 1);
        // After 0xE0 the second byte must be at least 0xA0, which rejects overlong forms. After
        // 0xED it must be below 0xA0, which rejects encoded surrogates that would collide with the
        // escapes.
        const bool ok = (c == 0xE0 ? c1 >= 0xA0 : c == 0xED ? c1 < 0xA0 : true);
        return ok && cont(i + 1) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const quint8 c1 = at(i + 1);
        // After 0xF0 the second byte must be at least 0x90 (overlong). After 0xF4 it must be below
        // 0x90, which keeps the code point within U+10FFFF.
        const bool ok = (c == 0xF0 ? c1 >= 0x90 : c == 0xF4 ? c1 < 0x90 : true);
        return ok && cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QString argumentFromBytes(const QByteArray& bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8Length(bytes, i);
        if (n == 0) {
            // Only the one bad byte is escaped, and decoding resumes at the next byte.
            out += QChar(char16_t(EscapeBase + quint8(bytes[i])));
            ++i;
        } else {
            out += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
        }
    }
    return out;
}

QStringList argumentsFromArgv(int argc, char** argv)
{
    QStringList args;
    // Starts at 1, so the program's own name is left out.
    for (int i = 1; i < argc; ++i)
        args << argumentFromBytes(QByteArray(argv[i]));
    return args;
}

QByteArray nativeName(const QString& argument)
{
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t c = argument[i].unicode();
        // A low surrogate right after a high one belongs to a real character beyond U+FFFF, not to
        // an escaped byte.
        const bool pairedLow = i > 0 && argument[i - 1].isHighSurrogate();
        if (isEscapedByte(c) && !pairedLow) {
            // The text before the escape is encoded as UTF-8, then the raw byte is put back in its
            // place.
            out += argument.mid(runStart, i - runStart).toUtf8();
            out += char(c - EscapeBase);
            runStart = i + 1;
        }
    }
    out += argument.mid(runStart).toUtf8();
    return out;
}

QString shownName(const QString& argument)
{
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const char16_t c = argument[i].unicode();
        const bool pairedLow = i > 0 && argument[i - 1].isHighSurrogate();
        // C0 controls, DEL and C1 controls are shown too. For example, a tab becomes \x09 and
        // escaped byte 0xE9 becomes \xE9.
        if ((isEscapedByte(c) && !pairedLow) || c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            const uint byte = isEscapedByte(c) ? uint(c - EscapeBase) : uint(c);
            out += "\\x" + QString::number(byte, 16).toUpper().rightJustified(2, '0');
        } else
            out += argument[i];
    }
    return out;
}

} // namespace rq517::cli
