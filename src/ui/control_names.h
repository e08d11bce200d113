// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/setting_layout.h"

#include <QString>

namespace rq517 {

// The object names of a setting's control and caption label, derived from its row: the
// numbered controls (chkCtl_10, cboCtl_6, txtAddr_0, ...) from the row's slot, the few
// single controls by their own names, and a setting that has neither from its name
// ("chk", "cbo" or "txt" and the name in camel case).
QString controlName(const SettingLayout& row);
QString labelName(const SettingLayout& row);

// The alert check box j of capcode row k is chkCtl(100 + 10k + j).
constexpr int alertBoxIndex(int k, int j)
{
    return 100 + 10 * k + j;
}

} // namespace rq517
