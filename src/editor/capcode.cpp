// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/capcode.h"

#include "editor/frequency.h"

namespace rq517 {

qint32 capcodeValue(const PagerImage& image, int n)
{
    const int a = capcodeAddress(n);
    // The & 0xFF drops the high bits that ~ sets in an int, so only the enable flag is cleared.
    // Bytes 0x81 0x00 0x05 give 65536 + 5 = 65541.
    const int high = image[a] & ~bytemap::CapcodeEnableMask & 0xFF;
    return qint32(high) * 65536 + qint32(image[a + 1]) * 256 + image[a + 2];
}

QString capcodeText(const PagerImage& image, int n)
{
    return QStringLiteral("%1").arg(capcodeValue(image, n), 7, 10, QLatin1Char('0'));
}

std::array<QString, CapcodeSlots> read_capcode(const PagerImage& image)
{
    std::array<QString, CapcodeSlots> texts;
    for (int n = 0; n < CapcodeSlots; ++n)
        texts[size_t(n)] = capcodeText(image, n);
    return texts;
}

void store_capcode(PagerImage& image, int n, qint32 v)
{
    const int a = capcodeAddress(n);
    // Only the enable flag survives from the old byte. A v up to 2097151 has at most five bits
    // above bit 15, so bits 5 and 6 come out clear.
    image[a] = quint8((image[a] & bytemap::CapcodeEnableMask) | ((v >> 16) & 0xFF));
    image[a + 1] = quint8((v >> 8) & 0xFF);
    image[a + 2] = quint8(v & 0xFF);
}

EntryResult capcodeKeyRelease(PagerImage& image, int n, const QString& text)
{
    if (text.isEmpty())
        return EntryResult::empty();
    const std::optional<double> v = numericValue(text);
    if (!v)
        return EntryResult::refused(kCapcodeNotNumeric);
    if (*v < 0 || *v > CapcodeMax)
        return EntryResult::refused(kCapcodeOutOfRange);
    // The range is checked before rounding half to even: 2097151.4 passes and stores 2097151, and
    // 2.5 stores 2.
    store_capcode(image, n, qint32(roundHalfEven(*v)));
    return EntryResult::stored();
}

} // namespace rq517
