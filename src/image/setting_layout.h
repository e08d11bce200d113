// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The byte map of the pager image, declared once: every setting with its name, caption,
// kind, the bits it occupies and what enables it, and every byte no setting uses as a
// named reserved range. Every address of the image that code uses comes from here; the
// settings table (settings/settings_table.h) adds each setting's entries and codec.

#include <QtGlobal>
#include <array>
#include <span>
#include <string_view>

namespace rq517 {

// In the order `show` lists them.
enum class SettingId : int {
    Range,
    Frequency,
    Capcode1, Capcode1Enable,
    Capcode2, Capcode2Enable,
    Capcode3, Capcode3Enable,
    Capcode4, Capcode4Enable,
    Baud,
    Polarity,
    Charset,
    Language,
    AirWrite,
    AirCommand,
    BatterySaving,
    LowBatteryGap,
    OutOfRange,
    SequentialLock,
    Password,
    PhraseCall,
    ExternalPhrases,
    Phrase71, Phrase72, Phrase73, Phrase74, Phrase75,
    Phrase76, Phrase77, Phrase78, Phrase79, Phrase80,
    FlashLengthAlert,
    FlashLengthPowerOn,
    PowerOnVibrate, PowerOnBeep, PowerOnFlash, PowerOnMusic, PowerOnMusicTime,
    BatteryLowVibrate, BatteryLowBeep, BatteryLowFlash, BatteryLowMusic, BatteryLowMusicTime,
    Capcode1Vibrate, Capcode1Beep, Capcode1Flash, Capcode1VibrateThenBeep, Capcode1ToneOfFun,
    Capcode1Music, Capcode1MusicTime,
    Capcode2Vibrate, Capcode2Beep, Capcode2Flash, Capcode2VibrateThenBeep, Capcode2ToneOfFun,
    Capcode2Music, Capcode2MusicTime,
    Capcode3Vibrate, Capcode3Beep, Capcode3Flash, Capcode3VibrateThenBeep, Capcode3ToneOfFun,
    Capcode3Music, Capcode3MusicTime,
    Capcode4Vibrate, Capcode4Beep, Capcode4Flash, Capcode4VibrateThenBeep, Capcode4ToneOfFun,
    Capcode4Music, Capcode4MusicTime,
    Count,
    None = -1,
};
constexpr int SettingCount = int(SettingId::Count);

constexpr SettingId operator+(SettingId id, int n) { return SettingId(int(id) + n); }

// How a setting is shown and entered.
enum class SettingKind {
    Check,     // a check box: 0 or 1
    List,      // a list of entries
    Number,    // decimal digits in a text field
    HexNumber, // hexadecimal digits in a text field
    Phrase,    // display characters
    Frequency, // a frequency in 10 Hz units, with the synthesiser words it implies
    Range,     // the frequency range: a list whose choice also rewrites the frequency
};

// The bits one setting occupies in one byte.
struct ByteBits {
    int address;
    quint8 mask;
};

struct SettingLayout {
    SettingId id;
    std::string_view name;    // command-line name
    std::string_view caption; // what the window calls it
    SettingKind kind;
    std::span<const ByteBits> bits;
    // The check box that must be ticked for the window to let this setting be edited.
    SettingId enabledBy = SettingId::None;
};

// Bytes (or bits of bytes) that no setting edits; they are carried unchanged.
struct ReservedRange {
    std::string_view name;
    int first;
    int last;
    quint8 mask = 0xFF; // the bits reserved in each byte of first..last
};

namespace bytemap {

// The synthesiser words that the frequency is stored as.
inline constexpr int SynthRHigh = 0x03;   // third byte of R in the GP range
inline constexpr int FreqDigits = 0x30;   // seven decimal digits, most significant first
inline constexpr int FreqDigitCount = 7;
inline constexpr int SynthIncd = 0x37;    // step value ("INCD:"), 0 in the GP range
inline constexpr int SynthN = 0x38;       // divider word N, three bytes, high first
inline constexpr int SynthControl = 0x3B; // control value written with the frequency
inline constexpr int SynthR = 0x3C;       // reference word R, two bytes, high first

inline constexpr int CapcodeBase = 0x08; // slot n at CapcodeBase + 4n: enable bit 7, 21 bits
inline constexpr int CapcodeStride = 4;
inline constexpr quint8 CapcodeEnableMask = 0x80;
inline constexpr int PasswordBase = 0x04; // one decimal digit per byte
inline constexpr int PasswordDigits = 4;
inline constexpr int BatterySaving = 0x1D;
inline constexpr int Polarity = 0x1E;
inline constexpr int Baud = 0x1F;
inline constexpr int Switches = 0x20; // ORC, SLC, air write/command, fixed-range bit
inline constexpr int Charset = 0x21;
inline constexpr int Timers = 0x24; // SLC time, low-battery gap, ORC time
inline constexpr int PhraseCall = 0x26;
inline constexpr int FlashLengths = 0x40; // alert and battery low, then power on
inline constexpr int PowerOnMusic = 0x42; // type, time; then the alert bits at 0x44
inline constexpr int PowerOnAlert = 0x44;
inline constexpr int BatteryLowAlert = 0x45;
inline constexpr int PhraseFlags = 0x48; // external phrases, language
inline constexpr int BatteryLowMusic = 0x4E; // type, time
inline constexpr int CapcodeMusic = 0x50; // row k: type at 0x50 + 2k, time after it
inline constexpr int AlertRows = 0x58;    // row k at 0x58 + 2k
inline constexpr int Phrases = 0x88;      // phrase p at 0x88 + 12p
inline constexpr int PhraseLength = 12;
inline constexpr int PhraseCount = 10;

// Bits of the switch byte and the timer byte.
inline constexpr quint8 OrcEnable = 0x01, SlcEnable = 0x02, AirWrite = 0x04, AirCommand = 0x08,
                        FixedRange = 0x40;
inline constexpr quint8 SlcTime = 0x03, LowBatteryGap = 0x0C, OrcTime = 0x30;
// Bits of an alert byte (rows of the capcodes, power on, battery low).
inline constexpr quint8 VibrateThenBeep = 0x80, Vibrate = 0x40, Beep = 0x20, Flash = 0x10,
                        ToneOfFun = 0x08;

constexpr int capcodeAddress(int n) { return CapcodeBase + CapcodeStride * n; }
constexpr int alertRowAddress(int k) { return AlertRows + 2 * k; }
constexpr int phraseAddress(int p) { return Phrases + PhraseLength * p; }
// Music type combo c: 0 power on, 1 battery low, 2 to 5 capcodes 1 to 4.
constexpr int musicTypeAddress(int c)
{
    return c == 0 ? PowerOnMusic : c == 1 ? BatteryLowMusic : CapcodeMusic + 2 * (c - 2);
}
// Time field i: 0 and 1 the flash lengths, 2 to 7 the music times of the rows above.
constexpr int musicLenAddress(int i)
{
    return i < 2 ? FlashLengths + i : musicTypeAddress(i - 2) + 1;
}

// The bit number of a one-bit mask.
constexpr int shiftOf(quint8 mask)
{
    int s = 0;
    while (s < 8 && !(mask & (1 << s)))
        ++s;
    return s;
}
constexpr int widthOf(quint8 mask)
{
    int w = 0;
    for (int s = 0; s < 8; ++s)
        w += (mask >> s) & 1;
    return w;
}

// The bits of each setting.
namespace bits {
inline constexpr ByteBits Range[] = {{Switches, FixedRange}};
inline constexpr ByteBits Frequency[] = {
    {SynthRHigh, 0xFF},  {FreqDigits, 0xFF},     {FreqDigits + 1, 0xFF}, {FreqDigits + 2, 0xFF},
    {FreqDigits + 3, 0xFF}, {FreqDigits + 4, 0xFF}, {FreqDigits + 5, 0xFF}, {FreqDigits + 6, 0xFF},
    {SynthIncd, 0xFF},   {SynthN, 0xFF},         {SynthN + 1, 0xFF},     {SynthN + 2, 0xFF},
    {SynthControl, 0xFF}, {SynthR, 0xFF},        {SynthR + 1, 0xFF},
};
template <int N> inline constexpr ByteBits Capcode[] = {
    {capcodeAddress(N), 0x7F}, {capcodeAddress(N) + 1, 0xFF}, {capcodeAddress(N) + 2, 0xFF}};
template <int N> inline constexpr ByteBits CapcodeEnable[] = {{capcodeAddress(N), CapcodeEnableMask}};
inline constexpr ByteBits Baud[] = {{bytemap::Baud, 0x30}};
inline constexpr ByteBits Polarity[] = {{bytemap::Polarity, 0x80}};
inline constexpr ByteBits Charset[] = {{bytemap::Charset, 0x40}};
inline constexpr ByteBits Language[] = {{PhraseFlags, 0x10}};
inline constexpr ByteBits AirWrite[] = {{Switches, bytemap::AirWrite}};
inline constexpr ByteBits AirCommand[] = {{Switches, bytemap::AirCommand}};
inline constexpr ByteBits BatterySaving[] = {{bytemap::BatterySaving, 0xFF}};
inline constexpr ByteBits LowBatteryGap[] = {{Timers, bytemap::LowBatteryGap}};
inline constexpr ByteBits OutOfRange[] = {{Switches, OrcEnable}, {Timers, OrcTime}};
inline constexpr ByteBits SequentialLock[] = {{Switches, SlcEnable}, {Timers, SlcTime}};
inline constexpr ByteBits Password[] = {{PasswordBase, 0xFF},
                                        {PasswordBase + 1, 0xFF},
                                        {PasswordBase + 2, 0xFF},
                                        {PasswordBase + 3, 0xFF}};
inline constexpr ByteBits PhraseCall[] = {{bytemap::PhraseCall, 0xFF}};
inline constexpr ByteBits ExternalPhrases[] = {{PhraseFlags, 0x40}};
template <int P> inline constexpr auto Phrase = [] {
    std::array<ByteBits, PhraseLength> a{};
    for (int i = 0; i < PhraseLength; ++i)
        a[size_t(i)] = {phraseAddress(P) + i, 0xFF};
    return a;
}();
template <int I> inline constexpr ByteBits MusicLen[] = {{musicLenAddress(I), 0xFF}};
template <int C> inline constexpr ByteBits MusicType[] = {{musicTypeAddress(C), 0xFF}};
template <int A, quint8 M> inline constexpr ByteBits Alert[] = {{A, M}};
} // namespace bits

using K = SettingKind;
using S = SettingId;

template <int K_> constexpr std::array<SettingLayout, 7> capcodeRow(std::string_view v,
    std::string_view b, std::string_view f, std::string_view vtb, std::string_view tof,
    std::string_view music, std::string_view time, std::string_view cv, std::string_view cb,
    std::string_view cf, std::string_view cvtb, std::string_view ctof, std::string_view cm,
    std::string_view ct)
{
    constexpr int a = alertRowAddress(K_);
    constexpr S first = S::Capcode1Vibrate + 7 * K_;
    constexpr S enable = S::Capcode1Enable + 2 * K_;
    return {{
        {first, v, cv, K::Check, bits::Alert<a, Vibrate>, enable},
        {first + 1, b, cb, K::Check, bits::Alert<a, Beep>, enable},
        {first + 2, f, cf, K::Check, bits::Alert<a, Flash>, enable},
        {first + 3, vtb, cvtb, K::Check, bits::Alert<a, VibrateThenBeep>, enable},
        {first + 4, tof, ctof, K::Check, bits::Alert<a, ToneOfFun>, enable},
        {first + 5, music, cm, K::List, bits::MusicType<K_ + 2>, enable},
        {first + 6, time, ct, K::Number, bits::MusicLen<K_ + 4>, enable},
    }};
}

} // namespace bytemap

// Every setting, indexed by SettingId.
inline constexpr auto kSettingLayouts = [] {
    using namespace bytemap;
    std::array<SettingLayout, SettingCount> t{{
        {S::Range, "range", "Range Of Frequency", K::Range, bits::Range},
        {S::Frequency, "frequency", "Frequency Of Pager", K::Frequency, bits::Frequency},
        {S::Capcode1, "capcode1", "1st Decimal Address", K::Number, bits::Capcode<0>},
        {S::Capcode1Enable, "capcode1_enable", "1st Capcode Enable", K::Check, bits::CapcodeEnable<0>},
        {S::Capcode2, "capcode2", "2nd Decimal Address", K::Number, bits::Capcode<1>},
        {S::Capcode2Enable, "capcode2_enable", "2nd Capcode Enable", K::Check, bits::CapcodeEnable<1>},
        {S::Capcode3, "capcode3", "3rd Decimal Address", K::Number, bits::Capcode<2>},
        {S::Capcode3Enable, "capcode3_enable", "3rd Capcode Enable", K::Check, bits::CapcodeEnable<2>},
        {S::Capcode4, "capcode4", "4th Decimal Address", K::Number, bits::Capcode<3>},
        {S::Capcode4Enable, "capcode4_enable", "4th Capcode Enable", K::Check, bits::CapcodeEnable<3>},
        {S::Baud, "baud", "POCSAG Signal Baud Rate", K::List, bits::Baud},
        {S::Polarity, "polarity", "Pager Signal Polarity", K::List, bits::Polarity},
        {S::Charset, "charset", "Character Set Of Pager ", K::List, bits::Charset},
        {S::Language, "language", "Language", K::List, bits::Language},
        {S::AirWrite, "air_write", "Air Write Of Pager", K::Check, bits::AirWrite},
        {S::AirCommand, "air_command", "Air Command For Power OFF", K::Check, bits::AirCommand},
        {S::BatterySaving, "battery_saving", "Battery Saving Without Time", K::Check, bits::BatterySaving},
        {S::LowBatteryGap, "low_battery_gap", "Low Battery Alter Gap", K::List, bits::LowBatteryGap},
        {S::OutOfRange, "out_of_range", "Out Of Range", K::List, bits::OutOfRange},
        {S::SequentialLock, "sequential_lock", "Sequential Lock Gap", K::List, bits::SequentialLock},
        {S::Password, "password", "Password Code Of Pager( 4 Dec Digit )", K::Number, bits::Password},
        {S::PhraseCall, "phrase_call", "Code Of Phrase Called", K::HexNumber, bits::PhraseCall},
        {S::ExternalPhrases, "external_phrases", "External Phrase Enable", K::Check, bits::ExternalPhrases},
        {S::Phrase71, "phrase71", "Phrase 71", K::Phrase, bits::Phrase<0>, S::ExternalPhrases},
        {S::Phrase72, "phrase72", "Phrase 72", K::Phrase, bits::Phrase<1>, S::ExternalPhrases},
        {S::Phrase73, "phrase73", "Phrase 73", K::Phrase, bits::Phrase<2>, S::ExternalPhrases},
        {S::Phrase74, "phrase74", "Phrase 74", K::Phrase, bits::Phrase<3>, S::ExternalPhrases},
        {S::Phrase75, "phrase75", "Phrase 75", K::Phrase, bits::Phrase<4>, S::ExternalPhrases},
        {S::Phrase76, "phrase76", "Phrase 76", K::Phrase, bits::Phrase<5>, S::ExternalPhrases},
        {S::Phrase77, "phrase77", "Phrase 77", K::Phrase, bits::Phrase<6>, S::ExternalPhrases},
        {S::Phrase78, "phrase78", "Phrase 78", K::Phrase, bits::Phrase<7>, S::ExternalPhrases},
        {S::Phrase79, "phrase79", "Phrase 79", K::Phrase, bits::Phrase<8>, S::ExternalPhrases},
        {S::Phrase80, "phrase80", "Phrase 80", K::Phrase, bits::Phrase<9>, S::ExternalPhrases},
        {S::FlashLengthAlert, "flash_length_alert", "Flash Length: Alert and Battery Low", K::Number, bits::MusicLen<0>},
        {S::FlashLengthPowerOn, "flash_length_power_on", "Flash Length: Power On", K::Number, bits::MusicLen<1>},
        {S::PowerOnVibrate, "power_on_vibrate", "Power On: Vibrate", K::Check, bits::Alert<PowerOnAlert, Vibrate>},
        {S::PowerOnBeep, "power_on_beep", "Power On: Beep", K::Check, bits::Alert<PowerOnAlert, Beep>},
        {S::PowerOnFlash, "power_on_flash", "Power On: Flash", K::Check, bits::Alert<PowerOnAlert, Flash>},
        {S::PowerOnMusic, "power_on_music", "Power On: Music Type", K::List, bits::MusicType<0>},
        {S::PowerOnMusicTime, "power_on_music_time", "Power On: Music Time", K::Number, bits::MusicLen<2>},
        {S::BatteryLowVibrate, "battery_low_vibrate", "Battery  Low: Vibrate", K::Check, bits::Alert<BatteryLowAlert, Vibrate>},
        {S::BatteryLowBeep, "battery_low_beep", "Battery  Low: Beep", K::Check, bits::Alert<BatteryLowAlert, Beep>},
        {S::BatteryLowFlash, "battery_low_flash", "Battery  Low: Flash", K::Check, bits::Alert<BatteryLowAlert, Flash>},
        {S::BatteryLowMusic, "battery_low_music", "Battery  Low: Music Type", K::List, bits::MusicType<1>},
        {S::BatteryLowMusicTime, "battery_low_music_time", "Battery  Low: Music Time", K::Number, bits::MusicLen<3>},
    }};
    const auto r1 = capcodeRow<0>("capcode1_vibrate", "capcode1_beep", "capcode1_flash",
        "capcode1_vibrate_then_beep", "capcode1_tone_of_fun", "capcode1_music", "capcode1_music_time",
        "Capcode #1: Vibrate", "Capcode #1: Beep", "Capcode #1: Flash", "Capcode #1: Vibrate Then Beep",
        "Capcode #1: Tone Of Fun. Bit", "Capcode #1: Music Type", "Capcode #1: Music Time");
    const auto r2 = capcodeRow<1>("capcode2_vibrate", "capcode2_beep", "capcode2_flash",
        "capcode2_vibrate_then_beep", "capcode2_tone_of_fun", "capcode2_music", "capcode2_music_time",
        "Capcode #2: Vibrate", "Capcode #2: Beep", "Capcode #2: Flash", "Capcode #2: Vibrate Then Beep",
        "Capcode #2: Tone Of Fun. Bit", "Capcode #2: Music Type", "Capcode #2: Music Time");
    const auto r3 = capcodeRow<2>("capcode3_vibrate", "capcode3_beep", "capcode3_flash",
        "capcode3_vibrate_then_beep", "capcode3_tone_of_fun", "capcode3_music", "capcode3_music_time",
        "Capcode #3: Vibrate", "Capcode #3: Beep", "Capcode #3: Flash", "Capcode #3: Vibrate Then Beep",
        "Capcode #3: Tone Of Fun. Bit", "Capcode #3: Music Type", "Capcode #3: Music Time");
    const auto r4 = capcodeRow<3>("capcode4_vibrate", "capcode4_beep", "capcode4_flash",
        "capcode4_vibrate_then_beep", "capcode4_tone_of_fun", "capcode4_music", "capcode4_music_time",
        "Capcode #4: Vibrate", "Capcode #4: Beep", "Capcode #4: Flash", "Capcode #4: Vibrate Then Beep",
        "Capcode #4: Tone Of Fun. Bit", "Capcode #4: Music Type", "Capcode #4: Music Time");
    int i = int(S::Capcode1Vibrate);
    for (const auto* row : {&r1, &r2, &r3, &r4})
        for (const SettingLayout& l : *row)
            t[size_t(i++)] = l;
    return t;
}();

inline constexpr ReservedRange kReservedRanges[] = {
    {"head", 0x00, 0x02},
    {"capcode1 pad", 0x0B, 0x0B},
    {"capcode2 pad", 0x0F, 0x0F},
    {"capcode3 pad", 0x13, 0x13},
    {"before battery saving", 0x17, 0x1C},
    {"polarity byte, other bits", 0x1E, 0x1E, 0x7F},
    {"baud byte, other bits", 0x1F, 0x1F, 0xCF},
    {"switch byte, bits 4, 5, 7", 0x20, 0x20, 0xB0},
    {"character set byte, other bits", 0x21, 0x21, 0xBF},
    {"after character set", 0x22, 0x23},
    {"timer byte, bits 6-7", 0x24, 0x24, 0xC0},
    {"before phrase call", 0x25, 0x25},
    {"after phrase call", 0x27, 0x2F},
    {"after synthesiser", 0x3E, 0x3F},
    {"power-on alert, other bits", 0x44, 0x44, 0x8F},
    {"battery-low alert, other bits", 0x45, 0x45, 0x8F},
    {"after alerts", 0x46, 0x47},
    {"phrase byte, other bits", 0x48, 0x48, 0xAF},
    {"after phrase byte", 0x49, 0x4D},
    {"capcode1 row, bits 0-2", 0x58, 0x58, 0x07},
    {"capcode1 row pad", 0x59, 0x59},
    {"capcode2 row, bits 0-2", 0x5A, 0x5A, 0x07},
    {"capcode2 row pad", 0x5B, 0x5B},
    {"capcode3 row, bits 0-2", 0x5C, 0x5C, 0x07},
    {"capcode3 row pad", 0x5D, 0x5D},
    {"capcode4 row, bits 0-2", 0x5E, 0x5E, 0x07},
    {"capcode4 row pad", 0x5F, 0x5F},
    {"before phrases", 0x60, 0x87},
};

constexpr const SettingLayout& settingLayout(SettingId id) { return kSettingLayouts[size_t(id)]; }

// The first (or only) byte of a setting and, for one-byte settings, its shift and width.
constexpr int settingAddress(SettingId id) { return settingLayout(id).bits[0].address; }
constexpr int settingShift(SettingId id) { return bytemap::shiftOf(settingLayout(id).bits[0].mask); }
constexpr int settingWidth(SettingId id) { return bytemap::widthOf(settingLayout(id).bits[0].mask); }

} // namespace rq517
