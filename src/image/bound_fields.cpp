// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/bound_fields.h"

namespace rq517 {
namespace {

using S = SettingId;

// Entries follow the window's control order, which the reload walks, so keep new rows in that
// order. Address, shift and width come from each setting through BoundField's member initializers.
// Alert boxes follow alertBoxIndex(k, j) = 100 + 10k + j: Capcode2Beep is k = 1, j = 1, so
// chkCtl_111. Within each row the j = 3 box (VibrateThenBeep) comes first. Object names must stay
// unique, because lookup returns the first match.
constexpr BoundField kFields[] = {
    {S::Capcode1Enable, FieldKind::Chk, "chkCtl_10", true},
    {S::Capcode2Enable, FieldKind::Chk, "chkCtl_11", false},
    {S::Capcode3Enable, FieldKind::Chk, "chkCtl_12", false},
    {S::Capcode4Enable, FieldKind::Chk, "chkCtl_13", false},
    {S::Polarity, FieldKind::Cbo, "cboCtl_6", false},
    {S::AirCommand, FieldKind::Chk, "chkCtl_5", false},
    {S::AirWrite, FieldKind::Chk, "chkCtl_4", false},
    {S::Charset, FieldKind::Cbo, "cboCtl_7", false},
    {S::LowBatteryGap, FieldKind::Cbo, "cboCtl_1", false},
    {S::PowerOnMusic, FieldKind::ItemData, "cboMusicType_0", false},
    {S::PowerOnVibrate, FieldKind::Chk, "chkCtl_27", false},
    {S::PowerOnBeep, FieldKind::Chk, "chkCtl_28", false},
    {S::PowerOnFlash, FieldKind::Chk, "chkCtl_29", false},
    {S::BatteryLowVibrate, FieldKind::Chk, "chkCtl_30", false},
    {S::BatteryLowBeep, FieldKind::Chk, "chkCtl_31", false},
    {S::BatteryLowFlash, FieldKind::Chk, "chkCtl_32", false},
    {S::ExternalPhrases, FieldKind::Chk, "chkCtl_6", false},
    {S::Language, FieldKind::Cbo, "cboCtl_8", false},
    {S::BatteryLowMusic, FieldKind::ItemData, "cboMusicType_1", false},
    {S::Capcode1Music, FieldKind::ItemData, "cboMusicType_2", false},
    {S::Capcode2Music, FieldKind::ItemData, "cboMusicType_3", true},
    {S::Capcode3Music, FieldKind::ItemData, "cboMusicType_4", true},
    {S::Capcode4Music, FieldKind::ItemData, "cboMusicType_5", true},
    {S::Capcode1VibrateThenBeep, FieldKind::Chk, "chkCtl_103", false},
    {S::Capcode1Vibrate, FieldKind::Chk, "chkCtl_100", false},
    {S::Capcode1Beep, FieldKind::Chk, "chkCtl_101", false},
    {S::Capcode1Flash, FieldKind::Chk, "chkCtl_102", false},
    {S::Capcode1ToneOfFun, FieldKind::Chk, "chkCtl_104", false},
    {S::Capcode2VibrateThenBeep, FieldKind::Chk, "chkCtl_113", true},
    {S::Capcode2Vibrate, FieldKind::Chk, "chkCtl_110", true},
    {S::Capcode2Beep, FieldKind::Chk, "chkCtl_111", true},
    {S::Capcode2Flash, FieldKind::Chk, "chkCtl_112", true},
    {S::Capcode2ToneOfFun, FieldKind::Chk, "chkCtl_114", true},
    {S::Capcode3VibrateThenBeep, FieldKind::Chk, "chkCtl_123", true},
    {S::Capcode3Vibrate, FieldKind::Chk, "chkCtl_120", true},
    {S::Capcode3Beep, FieldKind::Chk, "chkCtl_121", true},
    {S::Capcode3Flash, FieldKind::Chk, "chkCtl_122", true},
    {S::Capcode3ToneOfFun, FieldKind::Chk, "chkCtl_124", true},
    {S::Capcode4VibrateThenBeep, FieldKind::Chk, "chkCtl_133", true},
    {S::Capcode4Vibrate, FieldKind::Chk, "chkCtl_130", true},
    {S::Capcode4Beep, FieldKind::Chk, "chkCtl_131", true},
    {S::Capcode4Flash, FieldKind::Chk, "chkCtl_132", true},
    {S::Capcode4ToneOfFun, FieldKind::Chk, "chkCtl_134", true},
};

} // namespace

// The span views the static table, so it stays valid for the whole run and needs no copy.
std::span<const BoundField> boundFields()
{
    return kFields;
}

// Scans the table in order and compares names exactly, without ignoring case. On a duplicate name
// the earlier entry wins. A name missing from the table falls through to nullptr.
const BoundField* findBoundField(std::string_view objectName)
{
    for (const auto& f : kFields)
        if (f.objectName == objectName)
            return &f;
    return nullptr;
}

} // namespace rq517
