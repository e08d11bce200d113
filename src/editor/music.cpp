// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/music.h"

#include "editor/frequency.h"

namespace rq517 {

namespace {

// The six settings in combo order, 0 Power On, 1 Battery Low and 2 to 5 capcodes 1 to 4;
// musicTypeSetting and the entry lists index this array directly, so combo must be 0 to 5.
constexpr SettingId kMusicTypes[MusicTypeCombos] = {
    SettingId::PowerOnMusic,  SettingId::BatteryLowMusic, SettingId::Capcode1Music,
    SettingId::Capcode2Music, SettingId::Capcode3Music,   SettingId::Capcode4Music};

} // namespace

SettingId musicTypeSetting(int combo)
{
    return kMusicTypes[combo];
}

std::span<const MusicEntry> musicTypeEntries(int combo)
{
    // The rows' entries as this editor's entries; the literals they view end in a zero.
    static const auto lists = [] {
        // Built once, on the first call, into a function-local static, so the spans handed out
        // stay valid for the rest of the program; each row's value is narrowed to one byte as it
        // is copied.
        std::array<std::vector<MusicEntry>, MusicTypeCombos> l;
        for (int c = 0; c < MusicTypeCombos; ++c)
            for (const ListEntry& e : settingLayout(kMusicTypes[c]).entries)
                l[size_t(c)].push_back({e.text.data(), quint8(e.value)});
        return l;
    }();
    return lists[size_t(combo)];
}

int musicTypeIndex(const PagerImage& image, int combo)
{
    const auto entries = musicTypeEntries(combo);
    const quint8 byte = image[musicTypeAddress(combo)];
    // A linear scan where the first matching code wins, so if two entries shared a code, the later
    // one could never be shown.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].code == byte)
            return int(i);
    }
    return -1;
}

std::array<int, MusicTypeCombos> read_MusicType(const PagerImage& image)
{
    std::array<int, MusicTypeCombos> indexes;
    for (int c = 0; c < MusicTypeCombos; ++c)
        indexes[size_t(c)] = musicTypeIndex(image, c);
    return indexes;
}

void storeMusicType(PagerImage& image, int combo, int entry)
{
    const auto entries = musicTypeEntries(combo);
    // Any index outside the list, including the -1 an unknown byte leaves, returns before the byte
    // is touched.
    if (entry < 0 || size_t(entry) >= entries.size())
        return;
    image[musicTypeAddress(combo)] = entries[size_t(entry)].code;
}

QString musicLenText(const PagerImage& image, int i)
{
    const int byte = image[musicLenAddress(i)];
    // Integer division drops the remainder: a flash byte of 10 shows 2 (10 / 4), and a music byte
    // of 255 shows 127.
    const int shown = isFlashLength(i) ? byte / 4 : byte / 2;
    // Zero-padded to the field width, so 5 shows as "05" in a flash field and "005" in a music
    // field.
    return QStringLiteral("%1").arg(shown, musicLenMaxLength(i), 10, QLatin1Char('0'));
}

std::array<QString, MusicLenFields> read_MusicLen(const PagerImage& image)
{
    std::array<QString, MusicLenFields> texts;
    for (int i = 0; i < MusicLenFields; ++i)
        texts[size_t(i)] = musicLenText(image, i);
    return texts;
}

EntryResult musicLenKeyRelease(PagerImage& image, int i, const QString& text)
{
    if (text.isEmpty())
        return EntryResult::empty();
    const std::optional<double> v = numericValue(text);
    if (!v)
        return EntryResult::refused(kTimeNotNumeric);
    // The flash check must come first; otherwise a flash field given 100 would fail only the
    // second test and get the music message.
    if (isFlashLength(i) && (*v < 0 || *v > musicLenMax(i)))
        return EntryResult::refused(kFlashOutOfRange);
    if (*v < 0 || *v > musicLenMax(i))
        return EntryResult::refused(kMusicTimeOutOfRange);
    const double factor = isFlashLength(i) ? 4.0 : 2.0;
    // Fractions round half to even after scaling: 12.25 x 2 = 24.5 stores 24, 12.75 x 2 = 25.5
    // stores 26. The limits keep the byte in range: 63 x 4 = 252 and 127 x 2 = 254.
    image[musicLenAddress(i)] = quint8(roundHalfEven(*v * factor));
    return EntryResult::stored();
}

} // namespace rq517
