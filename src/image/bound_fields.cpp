#include "image/bound_fields.h"

namespace rq517 {
namespace {

using sv = std::string_view;
using S = SettingId;

constexpr sv kPolarity[] = {"Normal", "Invert"};
constexpr sv kCharSet[] = {"Standard", "OEC(china)"};
constexpr sv kLowBattery[] = {"Disable", "120 sec", "10 min", "60 min"};
constexpr sv kLanguage[] = {"English", "Spanish"};
constexpr std::span<const sv> kNone{};

constexpr sv kMusic = "Music and Tone";

constexpr BoundField kFields[] = {
    {S::Capcode1Enable, FieldKind::Chk, "chkCtl_10", "1st Capcode Enable", kNone, "Capcode(Address)", "", true},
    {S::Capcode2Enable, FieldKind::Chk, "chkCtl_11", "2nd Capcode Enable", kNone, "Capcode(Address)", "", false},
    {S::Capcode3Enable, FieldKind::Chk, "chkCtl_12", "3rd Capcode Enable", kNone, "Capcode(Address)", "", false},
    {S::Capcode4Enable, FieldKind::Chk, "chkCtl_13", "4th Capcode Enable", kNone, "Capcode(Address)", "", false},
    {S::Polarity, FieldKind::Cbo, "cboCtl_6", "Pager Signal Polarity", kPolarity, "Status", "", false},
    {S::AirCommand, FieldKind::Chk, "chkCtl_5", "Air Command For Power OFF", kNone, "Status", "", false},
    {S::AirWrite, FieldKind::Chk, "chkCtl_4", "Air Write Of Pager", kNone, "Otehrs", "", false},
    {S::Charset, FieldKind::Cbo, "cboCtl_7", "Character Set Of Pager ", kCharSet, "Status", "", false},
    {S::LowBatteryGap, FieldKind::Cbo, "cboCtl_1", "Low Battery Alter Gap", kLowBattery, "Alerts", "", false},
    {S::PowerOnMusic, FieldKind::ItemData, "cboMusicType_0", "Music Type", kNone, kMusic, "Power On:", false},
    {S::PowerOnVibrate, FieldKind::Chk, "chkCtl_27", "Vibrate", kNone, kMusic, "Power On:", false},
    {S::PowerOnBeep, FieldKind::Chk, "chkCtl_28", "Beep", kNone, kMusic, "Power On:", false},
    {S::PowerOnFlash, FieldKind::Chk, "chkCtl_29", "Flash", kNone, kMusic, "Power On:", false},
    {S::BatteryLowVibrate, FieldKind::Chk, "chkCtl_30", "Vibrate", kNone, kMusic, "Battery  Low:", false},
    {S::BatteryLowBeep, FieldKind::Chk, "chkCtl_31", "Beep", kNone, kMusic, "Battery  Low:", false},
    {S::BatteryLowFlash, FieldKind::Chk, "chkCtl_32", "Flash", kNone, kMusic, "Battery  Low:", false},
    {S::ExternalPhrases, FieldKind::Chk, "chkCtl_6", "External Phrase Enable", kNone, "Phrase", "", false},
    {S::Language, FieldKind::Cbo, "cboCtl_8", "Language", kLanguage, "Frequency", "", false},
    {S::BatteryLowMusic, FieldKind::ItemData, "cboMusicType_1", "Music Type", kNone, kMusic, "Battery  Low:", false},
    {S::Capcode1Music, FieldKind::ItemData, "cboMusicType_2", "Music Type", kNone, kMusic, "Capcode #1:", false},
    {S::Capcode2Music, FieldKind::ItemData, "cboMusicType_3", "Music Type", kNone, kMusic, "Capcode #2:", true},
    {S::Capcode3Music, FieldKind::ItemData, "cboMusicType_4", "Music Type", kNone, kMusic, "Capcode #3:", true},
    {S::Capcode4Music, FieldKind::ItemData, "cboMusicType_5", "Music Type", kNone, kMusic, "Capcode #4:", true},
    {S::Capcode1VibrateThenBeep, FieldKind::Chk, "chkCtl_103", "Vibrate Then Beep", kNone, kMusic, "Capcode #1:", false},
    {S::Capcode1Vibrate, FieldKind::Chk, "chkCtl_100", "Vibrate", kNone, kMusic, "Capcode #1:", false},
    {S::Capcode1Beep, FieldKind::Chk, "chkCtl_101", "Beep", kNone, kMusic, "Capcode #1:", false},
    {S::Capcode1Flash, FieldKind::Chk, "chkCtl_102", "Flash", kNone, kMusic, "Capcode #1:", false},
    {S::Capcode1ToneOfFun, FieldKind::Chk, "chkCtl_104", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #1:", false},
    {S::Capcode2VibrateThenBeep, FieldKind::Chk, "chkCtl_113", "Vibrate Then Beep", kNone, kMusic, "Capcode #2:", true},
    {S::Capcode2Vibrate, FieldKind::Chk, "chkCtl_110", "Vibrate", kNone, kMusic, "Capcode #2:", true},
    {S::Capcode2Beep, FieldKind::Chk, "chkCtl_111", "Beep", kNone, kMusic, "Capcode #2:", true},
    {S::Capcode2Flash, FieldKind::Chk, "chkCtl_112", "Flash", kNone, kMusic, "Capcode #2:", true},
    {S::Capcode2ToneOfFun, FieldKind::Chk, "chkCtl_114", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #2:", true},
    {S::Capcode3VibrateThenBeep, FieldKind::Chk, "chkCtl_123", "Vibrate Then Beep", kNone, kMusic, "Capcode #3:", true},
    {S::Capcode3Vibrate, FieldKind::Chk, "chkCtl_120", "Vibrate", kNone, kMusic, "Capcode #3:", true},
    {S::Capcode3Beep, FieldKind::Chk, "chkCtl_121", "Beep", kNone, kMusic, "Capcode #3:", true},
    {S::Capcode3Flash, FieldKind::Chk, "chkCtl_122", "Flash", kNone, kMusic, "Capcode #3:", true},
    {S::Capcode3ToneOfFun, FieldKind::Chk, "chkCtl_124", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #3:", true},
    {S::Capcode4VibrateThenBeep, FieldKind::Chk, "chkCtl_133", "Vibrate Then Beep", kNone, kMusic, "Capcode #4:", true},
    {S::Capcode4Vibrate, FieldKind::Chk, "chkCtl_130", "Vibrate", kNone, kMusic, "Capcode #4:", true},
    {S::Capcode4Beep, FieldKind::Chk, "chkCtl_131", "Beep", kNone, kMusic, "Capcode #4:", true},
    {S::Capcode4Flash, FieldKind::Chk, "chkCtl_132", "Flash", kNone, kMusic, "Capcode #4:", true},
    {S::Capcode4ToneOfFun, FieldKind::Chk, "chkCtl_134", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #4:", true},
};

} // namespace

std::span<const BoundField> boundFields() { return kFields; }

const BoundField* findBoundField(std::string_view objectName)
{
    for (const auto& f : kFields)
        if (f.objectName == objectName)
            return &f;
    return nullptr;
}

} // namespace rq517
