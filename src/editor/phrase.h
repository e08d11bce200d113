// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/field_entry.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QChar>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace rq517 {

// The pager's display characters; the index is the character's code in the image.
// All are one character long except code 10, "no".
constexpr int CharCount = 43;
const std::array<QString, CharCount>& CharTable();

// Phrase p (0 for "Phrase 71" to 9 for "Phrase 80") occupies twelve bytes; the flag
// "External Phrase Enable" enables the fields.
constexpr int PhraseCount = bytemap::PhraseCount;
constexpr int PhraseLength = bytemap::PhraseLength;
constexpr int phraseAddress(int p)
{
    return bytemap::phraseAddress(p);
}
constexpr quint8 BlankCode = 12;

inline const QString kPhraseInvalidChar = QStringLiteral("Please insert a valid char!");

// The code of the first CharTable entry equal to text (case-sensitive), or -1.
int Ch_To_Code(const QString& text);

// The caption of phrase p: "Phrase 71" to "Phrase 80".
QString phraseLabel(int p);

// Phrase field p: the characters of the twelve codes (codes above 42 show nothing), with
// trailing blanks removed. A phrase holding code 10 can show more than twelve characters.
QString phraseText(const PagerImage& image, int p);
std::array<QString, PhraseCount> read_phrase(const PagerImage& image);

// Key typed in a phrase field (Enter aside, which the window handles like every field):
// the character that reaches the field. o and O become the digit zero, a character with
// an entry passes, another takes the first entry equal to its upper- or lower-case form,
// anything else passes unchanged to be refused at the key release.
QChar mapPhraseKey(QChar c);

// True when every character of text has a code: the condition for storing it.
bool isValidPhraseText(const QString& text);

// A phrase as a text that names every code a byte can hold, for files edited as text: a
// code that typing its character gives back stands as that character; any other (10
// "no", 29 "o", codes above 42) as {N}, N its decimal code. Trailing blanks are left off
// as in the field; storing pads with blanks again.
QString phraseCodeText(const PagerImage& image, int p);

// The codes such a text stands for: {N} is code N; every other character is mapped as
// the key typed (mapPhraseKey), -1 when it then has no code. Nothing when a {...} does
// not hold a code from 0 to 255. A plain text thus gives what typing it gives.
std::optional<QList<int>> phraseCodesFromText(const QString& text);

// Stores codes (at most PhraseLength, none below 0) into phrase p, padded with blanks.
void storePhraseCodes(PagerImage& image, int p, const QList<int>& codes);

// Key release in phrase field p: stores the whole field text as codes padded with blanks,
// or refuses it when a character has no code (the window then restores all ten fields
// with read_phrase). Only the first twelve characters are stored, so a phrase never
// reaches into the next one or past the end of the image. An empty text stores twelve
// blanks (a key released in a field just entered and so emptied).
EntryResult phraseKeyRelease(PagerImage& image, int p, const QString& text);

} // namespace rq517
