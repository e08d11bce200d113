// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/field_entry.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QString>
#include <array>

namespace rq517 {

// Capcode slot n (0 to 3) lives in three bytes (setting_layout.h): bit 7 of the first byte is
// the enable flag ("1st Capcode Enable" and so on), the rest the address, most significant first.
constexpr int CapcodeSlots = 4;
constexpr qint32 CapcodeMax = 2097151;
constexpr int capcodeAddress(int n)
{
    return bytemap::capcodeAddress(n);
}

inline const QString kCapcodeNotNumeric = QStringLiteral("Please insert a numeric!");
inline const QString kCapcodeOutOfRange =
    QStringLiteral("Please insert a number between 9 to 2097151");

// The value shown for slot n: bits 0-6 of the first byte and the next two bytes. Bits 5
// and 6 are included, so a loaded image can show up to 8388607.
qint32 capcodeValue(const PagerImage& image, int n);

// Capcode field n: the value in decimal, zero-padded to seven digits ("0000123").
QString capcodeText(const PagerImage& image, int n);

// read_capcode: the texts of the four capcode fields.
std::array<QString, CapcodeSlots> read_capcode(const PagerImage& image);

// Writes v (0 to 2097151) into slot n keeping the enable flag; bits 5 and 6 of the first
// byte end up clear. Also used by the production series.
void store_capcode(PagerImage& image, int n, qint32 v);

// Key release in capcode field n: checks the field text and stores it at once. On a refusal
// the window shows the message, restores all four fields with read_capcode and keeps
// the focus in field n. Values 0 to 8 are accepted despite the message's wording.
EntryResult capcodeKeyRelease(PagerImage& image, int n, const QString& text);

} // namespace rq517
