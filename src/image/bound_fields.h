// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/setting_layout.h"

#include <array>
#include <span>
#include <string_view>

namespace rq517 {

// How a bound control shows its field: a check box's state, a combo box's selected
// index, or a combo box's item data standing for a whole byte (the music types).
enum class FieldKind { Chk, Cbo, ItemData };

// One control of the main window tied to a bit field of the image, in the window's
// control order; the reload walks them. Captions and entries are the settings table's.
struct BoundField {
    SettingId setting; // the setting whose bits the control shows
    FieldKind kind;
    std::string_view objectName; // control array element as name_index, e.g. "chkCtl_100"
    bool disabledAtStart;
    int address = settingAddress(setting);
    int shift = settingShift(setting);
    int width = settingWidth(setting);
};

// Every bound control, in the window's control order (the order of the reload).
std::span<const BoundField> boundFields();

// nullptr when no bound control has that object name.
const BoundField* findBoundField(std::string_view objectName);

// Alert row k (0 to 3) of capcode k + 1 lives in one byte (setting_layout.h); its check boxes are
// chkCtl(100 + 10k + j) with j: 0 Vibrate (bit 6), 1 Beep (bit 5), 2 Flash (bit 4),
// 3 Vibrate Then Beep (bit 7), 4 Tone Of Fun. Bit (bit 3).
constexpr int alertRowAddress(int k)
{
    return bytemap::alertRowAddress(k);
}
constexpr int alertBoxIndex(int k, int j)
{
    return 100 + 10 * k + j;
}
constexpr int alertBoxShift(int j)
{
    constexpr int shifts[] = {6, 5, 4, 7, 3};
    return shifts[j];
}

} // namespace rq517
