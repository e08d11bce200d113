// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The byte map of the pager image, declared once: the settings table's rows
// (setting_rows.h) with the bits, entries and places they name, and every byte no setting
// uses as a named reserved range. Every address of the image that code uses comes from
// here; settings/settings_table.h gives each row its codec.

#include <QtGlobal>
#include <array>
#include <span>
#include <string_view>

#include <QRect>

#include "image/setting_rows.h"

namespace rq517 {

// In the order `show` lists them: one enumerator per row of the settings table.
enum class SettingId : int {
#define RQ517_SETTING_ID(id, ...) id,
    RQ517_SETTING_ROWS(RQ517_SETTING_ID)
#undef RQ517_SETTING_ID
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

// An entry of a list setting: its text and the value its bits hold for it.
struct ListEntry {
    std::string_view text;
    int value;
};

// The frames of the window's three pages that settings stand in.
enum class Frame { Frequency, AutoIncrease, Capcode, Alerts, Others, Status, Phrase, Music };
constexpr int FrameCount = 8;
// The page a frame stands on: 0 "Code and Features", 1 "Alert and Phase", 2 "Music and Tone".
constexpr int framePage(Frame f)
{
    return f <= Frame::Capcode ? 0 : f == Frame::Music ? 2 : 1;
}

// Where a setting stands in the window, in twips inside its frame: its control, and its
// caption label (empty for a check box, which carries its own caption).
struct WindowPlace {
    Frame frame;
    QRect control;
    QRect label = {};
};

// One row of the settings table: everything about one setting that does not need code.
// Check boxes and lists of one byte get their codec from the row (settings_table.cpp);
// the special fields have codecs of their own.
struct SettingLayout {
    SettingId id;
    std::string_view name;    // command-line name
    std::string_view caption; // what the window calls it
    SettingKind kind;
    std::span<const ByteBits> bits;
    // The check box that must be ticked for the window to let this setting be edited.
    SettingId enabledBy = SettingId::None;
    // A list's entries with their values, in the window's order.
    std::span<const ListEntry> entries = {};
    // Interlocks of a check box, run whenever it changes. Ticking it while `yieldsTo` is
    // ticked asks `question`: OK unticks that box, Cancel this one; ticking that box unticks
    // every box that yields to it without a word. Ticking a box that `locks` a list asks
    // `question`: OK selects the list's first entry and locks it, Cancel unticks the box;
    // unticking it unlocks the list.
    SettingId yieldsTo = SettingId::None;
    SettingId locks = SettingId::None;
    std::string_view question = {};
    // The settings this box enables follow it after every check-box click, not only its own.
    bool enablesAfterEveryClick = false;
    WindowPlace place = {Frame::Frequency, {}};
    // The control's index among the window's numbered controls of its sort; -1 for none.
    int slot = -1;
    std::string_view toolTip = {};
    std::string_view labelToolTip = {};
    bool disabledAtStart = false;
};
// Bytes (or bits of bytes) that no setting edits; they are carried unchanged. A new check
// box may take one of these bits by its row alone: the bit is then the row's.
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

// Places in the window: a row of a frame is 330 twips high, the rows 450 twips apart.
inline constexpr int RowHeight = 330;
constexpr int rowTop(int row, int first = 360)
{
    return first + 450 * row;
}
constexpr QRect at(int left, int top, int width, int height = RowHeight)
{
    return QRect(left, top, width, height);
}
// The rows of the frame "Music and Tone": Power On, Battery Low, capcodes 1 to 4; each has
// a line of check boxes (Vibrate, Beep, Flash, Vibrate Then Beep, Tone Of Fun. Bit, left to
// right) and a line with its music type and time.
constexpr int musicRowTop(int r)
{
    return 840 + 780 * r;
}
constexpr int musicRowSecondLine(int r)
{
    return musicRowTop(r) + 360;
}
constexpr WindowPlace alertBoxPlace(int r, int column)
{
    constexpr int left[] = {1590, 2730, 3630, 4620, 6900};
    constexpr int width[] = {1110, 870, 960, 2250, 2100};
    return {Frame::Music, at(left[column], musicRowTop(r), width[column])};
}
constexpr WindowPlace musicTypePlace(int r)
{
    return {Frame::Music, at(2760, musicRowSecondLine(r), 1680), at(1590, musicRowSecondLine(r), 1140)};
}
constexpr WindowPlace musicTimePlace(int r)
{
    return {Frame::Music, at(5760, musicRowSecondLine(r), 540), at(4560, musicRowSecondLine(r), 1170)};
}
// Row 1 of the frame "Phrase" starts with "External Phrase Enable"; phrase p fills cell p + 1
// of three a row.
constexpr WindowPlace phrasePlace(int p)
{
    const int cell = p + 1;
    const int left = 120 + 3000 * (cell % 3);
    return {Frame::Phrase, at(left + 1080, rowTop(cell / 3), 1770), at(left, rowTop(cell / 3), 1050)};
}
constexpr WindowPlace capcodePlace(int n)
{
    return {Frame::Capcode, at(2460, rowTop(n), 1140), at(150, rowTop(n), 2250)};
}
constexpr WindowPlace capcodeEnablePlace(int n)
{
    return {Frame::Capcode, at(3840, rowTop(n), 2550)};
}

// The entries of the lists whose bits hold them directly.
namespace entries {
inline constexpr ListEntry Baud[] = {{"2400 bps", 1}, {" 512 bps", 2}, {"1200 bps", 3}};
inline constexpr ListEntry Polarity[] = {{"Normal", 0}, {"Invert", 1}};
inline constexpr ListEntry Charset[] = {{"Standard", 0}, {"OEC(china)", 1}};
inline constexpr ListEntry Language[] = {{"English", 0}, {"Spanish", 1}};
inline constexpr ListEntry LowBatteryGap[] = {
    {"Disable", 0}, {"120 sec", 1}, {"10 min", 2}, {"60 min", 3}};
// The melodies of a capcode row, by the code its music byte holds.
inline constexpr ListEntry CapcodeMusic[] = {
    {"Tone 1", 0x24},   {"Tone 2", 0x25},   {"Tone 3", 0x26},   {"Tone 4", 0x27},
    {"Tone 5", 0x19},   {"Tone 6", 0x20},   {"Tone 7", 0x21},   {"Tone 8", 0x23},
    {"Music 1", 0x00},  {"Music 2", 0x01},  {"Music 3", 0x02},  {"Music 4", 0x03},
    {"Music 5", 0x04},  {"Music 6", 0x05},  {"Music 7", 0x06},  {"Music 8", 0x07},
    {"Music 9", 0x08},  {"Music 10", 0x09}, {"Music 11", 0x10}, {"Music 12", 0x11},
    {"Music 13", 0x12}, {"Music 14", 0x13}, {"Music 15", 0x14}, {"Music 16", 0x15},
};
// Power On and Battery Low add one melody of their own after the capcodes' list.
constexpr std::array<ListEntry, std::size(CapcodeMusic) + 1> withExtra(ListEntry extra)
{
    std::array<ListEntry, std::size(CapcodeMusic) + 1> list{};
    for (size_t i = 0; i < std::size(CapcodeMusic); ++i)
        list[i] = CapcodeMusic[i];
    list.back() = extra;
    return list;
}
inline constexpr auto PowerOnMusic = withExtra({"Silent", 0x31});
inline constexpr auto BatteryLowMusic = withExtra({"Batlow", 0x28});
} // namespace entries

inline constexpr std::string_view VibrateThenBeepQuestion =
    "The Vibrate Then Beep will be disable ! Are you sure ?";
inline constexpr std::string_view ToneOneQuestion =
    "The Music Type will change to Tone 1 ! Are you sure ?";

using K = SettingKind;
using S = SettingId;

// Every setting, indexed by SettingId (setting_rows.h).
inline constexpr std::array<SettingLayout, SettingCount> kRows = {{
#define RQ517_SETTING_ROW(id_, ...) {.id = SettingId::id_, __VA_ARGS__},
    RQ517_SETTING_ROWS(RQ517_SETTING_ROW)
#undef RQ517_SETTING_ROW
}};

} // namespace bytemap

inline constexpr const auto& kSettingLayouts = bytemap::kRows;

namespace bytemap {
constexpr bool isCheck(SettingId id)
{
    return id != SettingId::None && kRows[size_t(id)].kind == SettingKind::Check;
}
// The rows agree with their ids and with each other: what enables or yields is a check
// box, what is locked is a list, and a question goes with an interlock that asks it.
constexpr bool rowsAreSound()
{
    for (size_t i = 0; i < kRows.size(); ++i) {
        const SettingLayout& r = kRows[i];
        if (int(r.id) != int(i) || r.name.empty() || r.caption.empty() || r.bits.empty())
            return false;
        if (r.enabledBy != SettingId::None && !isCheck(r.enabledBy))
            return false;
        if (r.yieldsTo != SettingId::None && (!isCheck(r.yieldsTo) || r.kind != SettingKind::Check))
            return false;
        if (r.locks != SettingId::None && kRows[size_t(r.locks)].kind != SettingKind::List)
            return false;
        if (r.question.empty() != (r.yieldsTo == SettingId::None && r.locks == SettingId::None))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (kRows[j].name == r.name)
                return false;
    }
    return true;
}
static_assert(rowsAreSound(), "a row of the settings table contradicts its id or another row");
} // namespace bytemap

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
