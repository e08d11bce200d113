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

// Rows of a frame and of the frame "Music and Tone", as the settings' places use them.
using bytemap::musicRowSecondLine;
using bytemap::musicRowTop;
using bytemap::RowHeight;
using bytemap::rowTop;

// The frames of the three pages.
using rq517::Frame;
using rq517::FrameCount;
struct FrameLayout {
    Frame id;
    int page;
    std::string_view objectName;
    std::string_view caption;
    QRect rect;
};
// In the order they are built, page by page.
extern const std::array<FrameLayout, FrameCount> Frames;

// The captions of the rows of the frame "Music and Tone".
constexpr std::array<std::string_view, 6> MusicRows = {
    "Power On:", "Battery  Low:", "Capcode #1:", "Capcode #2:", "Capcode #3:", "Capcode #4:"};

} // namespace rq517::layout
