#pragma once

#include "editor/field_entry.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QChar>
#include <QString>
#include <array>

namespace rq517 {

// The pager's display characters; the index is the character's code in the image.
// All are one character long except code 10, "no".
constexpr int CharCount = 43;
const std::array<QString, CharCount>& CharTable();

// Phrase p (0 for "Phrase 71" to 9 for "Phrase 80") occupies twelve bytes; the flag
// "External Phrase Enable" (chkCtl(6)) enables the fields.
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

// lblPhrase(p): "Phrase 71" to "Phrase 80".
QString phraseLabel(int p);

// txtPhrase(p): the characters of the twelve codes (codes above 42 show nothing), with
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

// Key release in txtPhrase(p): stores the whole field text as codes padded with blanks,
// or refuses it when a character has no code (the window then restores all ten fields
// with read_phrase). Only the first twelve characters are stored, so a phrase never
// reaches into the next one or past the end of the image. An empty text stores twelve
// blanks (a key released in a field just entered and so emptied).
EntryResult phraseKeyRelease(PagerImage& image, int p, const QString& text);

} // namespace rq517
