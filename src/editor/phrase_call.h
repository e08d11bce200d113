// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/field_entry.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QChar>
#include <QString>

namespace rq517 {

// The code of phrase called, one byte; 00 switches the phrase call off.
constexpr int PhraseCallAddress = bytemap::PhraseCall;

inline const QString kPhraseCallTooLong = QStringLiteral("Please do not input over 2 Hex digit");
inline const QString kPhraseCallNotHex = QStringLiteral("Please insert a heximal numeric!");

// The phrase-call field: the byte as two upper-case hexadecimal digits ("0A").
QString READ_CONTROL(const PagerImage& image);

// Key typed in the phrase-call field: the character in upper case; no key is swallowed.
QChar mapPhraseCallKey(QChar c);

// Key release in the phrase-call field: one or two hexadecimal digits are stored at once; on a
// refusal the window restores the field with READ_CONTROL.
EntryResult phraseCallKeyRelease(PagerImage& image, const QString& text);

} // namespace rq517
