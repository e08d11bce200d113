// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/setting_layout.h"

#include <QRect>
#include <array>
#include <string_view>

// The designed layout of the main window, in twips. The client area is 9465 x 6600 twips;
// every resize scales from these figures.
namespace rq517::layout {

constexpr int ClientWidth = 9465;
constexpr int ClientHeight = 6600;

// Where a page sits on the background, and the status line below the pages.
constexpr QRect Page{60, 420, 9345, 5760};
constexpr QRect StatusLine{60, 6240, 9345, 300};
QRect tabButton(int tab);
constexpr QRect ModifyOption{6000, 75, 1650, 300};
constexpr QRect WriteOption{7710, 75, 1665, 300};

// Rows of a frame: a row is 330 twips high, the rows 450 twips apart.
constexpr int RowHeight = 330;
constexpr int rowTop(int row, int first = 360)
{
    return first + 450 * row;
}

// The frames of the three pages.
enum class Frame { Frequency, AutoIncrease, Capcode, Alerts, Others, Status, Phrase, Music };
constexpr int FrameCount = 8;
struct FrameLayout {
    Frame id;
    int page;
    std::string_view objectName;
    std::string_view caption;
    QRect rect;
};
// In the order they are built, page by page.
extern const std::array<FrameLayout, FrameCount> Frames;

// The rows of the frame "Music and Tone": "Power On:", "Battery  Low:", "Capcode #1:" to
// "Capcode #4:"; each has a line of check boxes and a line with its music type and time.
constexpr std::array<std::string_view, 6> MusicRows = {
    "Power On:", "Battery  Low:", "Capcode #1:", "Capcode #2:", "Capcode #3:", "Capcode #4:"};
int musicRowIndex(std::string_view row);
constexpr int musicRowTop(int r)
{
    return 840 + 780 * r;
}
constexpr int musicRowSecondLine(int r)
{
    return musicRowTop(r) + 360;
}

// A setting's control in its frame, and its caption label's place (empty for a check box,
// which carries its own caption).
struct ControlPlace {
    Frame frame;
    QRect control;
    QRect label;
};
// Indexed by setting id.
const ControlPlace& controlPlace(SettingId id);

} // namespace rq517::layout
