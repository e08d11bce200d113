// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/music.h"

#include "editor/frequency.h"

namespace rq517 {

namespace {

constexpr std::array<MusicEntry, 24> kCapcode = {{
    {"Tone 1", 0x24},   {"Tone 2", 0x25},   {"Tone 3", 0x26},   {"Tone 4", 0x27},
    {"Tone 5", 0x19},   {"Tone 6", 0x20},   {"Tone 7", 0x21},   {"Tone 8", 0x23},
    {"Music 1", 0x00},  {"Music 2", 0x01},  {"Music 3", 0x02},  {"Music 4", 0x03},
    {"Music 5", 0x04},  {"Music 6", 0x05},  {"Music 7", 0x06},  {"Music 8", 0x07},
    {"Music 9", 0x08},  {"Music 10", 0x09}, {"Music 11", 0x10}, {"Music 12", 0x11},
    {"Music 13", 0x12}, {"Music 14", 0x13}, {"Music 15", 0x14}, {"Music 16", 0x15},
}};

// Power On and Battery Low add one entry of their own after the common list.
constexpr std::array<MusicEntry, 25> withExtra(MusicEntry extra)
{
    std::array<MusicEntry, 25> list{};
    for (size_t i = 0; i < kCapcode.size(); ++i)
        list[i] = kCapcode[i];
    list[24] = extra;
    return list;
}

constexpr auto kPowerOn = withExtra({"Silent", 0x31});
constexpr auto kBatteryLow = withExtra({"Batlow", 0x28});

} // namespace

std::span<const MusicEntry> musicTypeEntries(int combo)
{
    switch (combo) {
    case 0:
        return kPowerOn;
    case 1:
        return kBatteryLow;
    default:
        return kCapcode;
    }
}

int musicTypeIndex(const PagerImage& image, int combo)
{
    const auto entries = musicTypeEntries(combo);
    const quint8 byte = image[musicTypeAddress(combo)];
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
    if (entry < 0 || size_t(entry) >= entries.size())
        return;
    image[musicTypeAddress(combo)] = entries[size_t(entry)].code;
}

QString musicLenText(const PagerImage& image, int i)
{
    const int byte = image[musicLenAddress(i)];
    const int shown = isFlashLength(i) ? byte / 4 : byte / 2;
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
    if (isFlashLength(i) && (*v < 0 || *v > musicLenMax(i)))
        return EntryResult::refused(kFlashOutOfRange);
    if (*v < 0 || *v > musicLenMax(i))
        return EntryResult::refused(kMusicTimeOutOfRange);
    const double factor = isFlashLength(i) ? 4.0 : 2.0;
    image[musicLenAddress(i)] = quint8(roundHalfEven(*v * factor));
    return EntryResult::stored();
}

} // namespace rq517
