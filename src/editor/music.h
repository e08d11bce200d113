// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/field_entry.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

namespace rq517 {

// One entry of a music type combo: its text and the code stored in the byte (item data).
struct MusicEntry {
    const char* text;
    quint8 code;
};

// Music type list 0 Power On, (1) Battery Low, (2) to (5) capcodes 1 to 4; one byte each.
constexpr int MusicTypeCombos = 6;
constexpr int musicTypeAddress(int combo)
{
    return bytemap::musicTypeAddress(combo);
}

// The setting of music type list combo.
SettingId musicTypeSetting(int combo);
// "Tone 1" to "Tone 8", "Music 1" to "Music 16", and for Power On "Silent", for Battery
// Low "Batlow" as the 25th entry; the capcode combos have 24 entries (the settings' rows).
std::span<const MusicEntry> musicTypeEntries(int combo);

// read_MusicType for one combo: the first entry whose code equals its byte, or -1 when
// none does (the combo then shows no entry and the byte stays as it is).
int musicTypeIndex(const PagerImage& image, int combo);
std::array<int, MusicTypeCombos> read_MusicType(const PagerImage& image);

// Click of music type list combo: the byte takes the code of the selected entry. An index
// of -1 (no selection, as after showing an unknown byte) stores nothing.
void storeMusicType(PagerImage& image, int combo, int entry);

// The time fields 0 to 7: (0) flash length for alerts and battery low
// and (1) flash length at power on, both in units of a quarter (shown as byte / 4, two
// digits, 0 to 63 s); (2) to (7) the music times of the rows Power On, Battery Low and
// capcodes 1 to 4, each in the byte after its music type, in half units (shown as
// byte / 2, three digits, 0 to 127 s).
constexpr int MusicLenFields = 8;
constexpr int musicLenAddress(int i)
{
    return bytemap::musicLenAddress(i);
}
constexpr bool isFlashLength(int i)
{
    return i < 2;
}
constexpr int musicLenMaxLength(int i)
{
    return isFlashLength(i) ? 2 : 3;
}
// The largest value field i takes, in seconds.
constexpr int musicLenMax(int i)
{
    return isFlashLength(i) ? 63 : 127;
}

inline const QString kTimeNotNumeric = QStringLiteral("Please insert a decimal numeric!");
inline const QString kFlashOutOfRange = QStringLiteral("Please insert a number between 00 to 63");
inline const QString kMusicTimeOutOfRange =
    QStringLiteral("Please insert a number between 000 to 127");

QString musicLenText(const PagerImage& image, int i);
std::array<QString, MusicLenFields> read_MusicLen(const PagerImage& image);

// Key release in time field i: stores the whole byte (value x 4 or x 2, a fraction
// rounded half to even) or refuses; the window then restores all eight fields with
// read_MusicLen and keeps the focus in field i.
EntryResult musicLenKeyRelease(PagerImage& image, int i, const QString& text);

} // namespace rq517
