// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form1_layout.h"

namespace rq517::layout {

// Tab n's button starts 1980 twips to the right of tab n-1's and is 1950 wide, leaving a 30-twip
// gap: tab 0 spans x 60 to 2010, tab 1 spans 2040 to 3990 and tab 2 spans 4020 to 5970.
QRect tabButton(int tab)
{
    return QRect(60 + 1980 * tab, 60, 1950, 330);
}

// Each frame's page is the tab index (0 to 2), and its rect is in twips on that page. Frames on
// the same page must not overlap.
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

} // namespace rq517::layout
