// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/field_entry.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QString>

namespace rq517 {

// The pager password code: one decimal digit per byte, thousands first.
constexpr int PasswordAddress = bytemap::PasswordBase;
constexpr int PasswordDigits = bytemap::PasswordDigits;

inline const QString kPasswordNotNumeric = QStringLiteral("Please insert a decimal numeric!");
inline const QString kPasswordOutOfRange =
    QStringLiteral("Please insert a number between 0000 to 9999");

// The password field: the decimal renderings of bytes 4 to 7 one after another ("0042").
QString read_pass(const PagerImage& image);

// Key release in the password field: the digits typed so far are stored right-aligned with zero
// digits in front ("42" stores 0, 0, 4, 2). A text that passes the number test but is not
// plain digits with surrounding blanks (a sign, a decimal point, an exponent) is refused
// with the range message, so that each byte keeps one decimal digit. On a refusal the
// window restores the field with read_pass and keeps the focus in it.
EntryResult passKeyRelease(PagerImage& image, const QString& text);

} // namespace rq517
