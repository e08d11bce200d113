// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form1_layout.h"

namespace rq517::layout {

QRect tabButton(int tab)
{
    return QRect(60 + 1980 * tab, 60, 1950, 330);
}

const std::array<FrameLayout, FrameCount> Frames = {{
    {Frame::Frequency, 0, "fraFrequency", "Frequency", QRect(90, 90, 4680, 2250)},
    {Frame::AutoIncrease, 0, "fraAuto", "Auto Increase After Write", QRect(4860, 90, 4395, 2250)},
    {Frame::Capcode, 0, "fraCapcode", "Capcode(Address)", QRect(90, 2460, 9165, 2250)},
    {Frame::Alerts, 1, "fraAlerts", "Alerts", QRect(90, 90, 4500, 1290)},
    {Frame::Others, 1, "fraOthers", "Otehrs", QRect(90, 1470, 4500, 1290)},
    {Frame::Status, 1, "fraStatus", "Status", QRect(4680, 90, 4575, 3210)},
    {Frame::Phrase, 1, "fraPhrase", "Phrase", QRect(90, 3390, 9165, 2280)},
    {Frame::Music, 2, "fraMusic", "Music and Tone", QRect(90, 90, 9165, 5580)},
}};

int musicRowIndex(std::string_view row)
{
    for (size_t i = 0; i < MusicRows.size(); ++i)
        if (MusicRows[i] == row)
            return int(i);
    return -1;
}

namespace {

using S = SettingId;
constexpr int H = RowHeight;

constexpr QRect at(int left, int top, int width, int height = H)
{
    return QRect(left, top, width, height);
}

// The settings of one music row, Power On, Battery Low, then the capcodes: the alert check
// boxes left to right, then the music type and time on the row's second line.
struct MusicRowSettings {
    S vibrate, beep, flash, vibrateThenBeep, toneOfFun, music, time;
};
constexpr MusicRowSettings RowSettings[] = {
    {S::PowerOnVibrate, S::PowerOnBeep, S::PowerOnFlash, S::None, S::None, S::PowerOnMusic,
     S::PowerOnMusicTime},
    {S::BatteryLowVibrate, S::BatteryLowBeep, S::BatteryLowFlash, S::None, S::None,
     S::BatteryLowMusic, S::BatteryLowMusicTime},
    {S::Capcode1Vibrate, S::Capcode1Beep, S::Capcode1Flash, S::Capcode1VibrateThenBeep,
     S::Capcode1ToneOfFun, S::Capcode1Music, S::Capcode1MusicTime},
    {S::Capcode2Vibrate, S::Capcode2Beep, S::Capcode2Flash, S::Capcode2VibrateThenBeep,
     S::Capcode2ToneOfFun, S::Capcode2Music, S::Capcode2MusicTime},
    {S::Capcode3Vibrate, S::Capcode3Beep, S::Capcode3Flash, S::Capcode3VibrateThenBeep,
     S::Capcode3ToneOfFun, S::Capcode3Music, S::Capcode3MusicTime},
    {S::Capcode4Vibrate, S::Capcode4Beep, S::Capcode4Flash, S::Capcode4VibrateThenBeep,
     S::Capcode4ToneOfFun, S::Capcode4Music, S::Capcode4MusicTime},
};

// Left edge and width of the alert check box columns: Vibrate, Beep, Flash, Vibrate Then
// Beep, Tone Of Fun. Bit.
constexpr int AlertColumnLeft[] = {1590, 2730, 3630, 4620, 6900};
constexpr int AlertColumnWidth[] = {1110, 870, 960, 2250, 2100};

constexpr auto Places = [] {
    std::array<ControlPlace, SettingCount> t{};
    auto put = [&t](S id, Frame frame, QRect control, QRect label = {}) {
        t[size_t(id)] = {frame, control, label};
    };
    put(S::Range, Frame::Frequency, at(2730, rowTop(0), 1800), at(150, rowTop(0), 2550));
    put(S::Frequency, Frame::Frequency, at(2730, rowTop(1), 1200), at(150, rowTop(1), 2550));
    put(S::Baud, Frame::Frequency, at(2730, rowTop(2), 1800), at(150, rowTop(2), 2550));
    put(S::Language, Frame::Frequency, at(2730, rowTop(3), 1800), at(150, rowTop(3), 2550));
    for (int n = 0; n < 4; ++n) {
        put(S::Capcode1 + 2 * n, Frame::Capcode, at(2460, rowTop(n), 1140),
            at(150, rowTop(n), 2250));
        put(S::Capcode1Enable + 2 * n, Frame::Capcode, at(3840, rowTop(n), 2550));
    }
    put(S::OutOfRange, Frame::Alerts, at(2580, rowTop(0), 1770), at(120, rowTop(0), 2400));
    put(S::LowBatteryGap, Frame::Alerts, at(2580, rowTop(1), 1770), at(120, rowTop(1), 2400));
    put(S::AirWrite, Frame::Others, at(150, rowTop(0), 4200));
    put(S::BatterySaving, Frame::Others, at(150, rowTop(1), 4200));
    put(S::SequentialLock, Frame::Status, at(2640, 720, 1770), at(120, 720, 2490));
    put(S::PhraseCall, Frame::Status, at(2640, 1110, 600), at(120, 1110, 2490));
    put(S::Password, Frame::Status, at(3060, 1575, 840), at(120, 1500, 2850, 480));
    put(S::Polarity, Frame::Status, at(2640, 2100, 1770), at(120, 2100, 2490));
    put(S::Charset, Frame::Status, at(2640, 2490, 1770), at(120, 2490, 2490));
    put(S::AirCommand, Frame::Status, at(120, 2835, 4350));
    // Row 1 starts with "External Phrase Enable", so the phrases fill the cells after it.
    put(S::ExternalPhrases, Frame::Phrase, at(120, rowTop(0), 2850));
    for (int p = 0; p < bytemap::PhraseCount; ++p) {
        const int cell = p + 1;
        const int left = 120 + 3000 * (cell % 3);
        put(S::Phrase71 + p, Frame::Phrase, at(left + 1080, rowTop(cell / 3), 1770),
            at(left, rowTop(cell / 3), 1050));
    }
    put(S::FlashLengthPowerOn, Frame::Music, at(2610, 360, 450), at(1680, 360, 900));
    put(S::FlashLengthAlert, Frame::Music, at(6330, 360, 450), at(3960, 360, 2340));
    for (int r = 0; r < int(std::size(RowSettings)); ++r) {
        const MusicRowSettings& row = RowSettings[r];
        const S boxes[] = {row.vibrate, row.beep, row.flash, row.vibrateThenBeep, row.toneOfFun};
        for (int c = 0; c < 5; ++c) {
            if (boxes[c] != S::None)
                put(boxes[c], Frame::Music,
                    at(AlertColumnLeft[c], musicRowTop(r), AlertColumnWidth[c]));
        }
        const int second = musicRowSecondLine(r);
        put(row.music, Frame::Music, at(2760, second, 1680), at(1590, second, 1140));
        put(row.time, Frame::Music, at(5760, second, 540), at(4560, second, 1170));
    }
    return t;
}();

} // namespace

const ControlPlace& controlPlace(SettingId id)
{
    return Places[size_t(id)];
}

} // namespace rq517::layout
