#include "image/bound_fields.h"

namespace rq517 {
namespace {

using sv = std::string_view;

constexpr sv kPolarity[] = {"Normal", "Invert"};
constexpr sv kCharSet[] = {"Standard", "OEC(china)"};
constexpr sv kLowBattery[] = {"Disable", "120 sec", "10 min", "60 min"};
constexpr sv kLanguage[] = {"English", "Spanish"};
constexpr std::span<const sv> kNone{};

constexpr sv kMusic = "Music and Tone";

constexpr BoundField kFields[] = {
    {0x08, 7, 1, FieldKind::Chk, "chkCtl_10", "1st Capcode Enable", kNone, "Capcode(Address)", "", true},
    {0x0C, 7, 1, FieldKind::Chk, "chkCtl_11", "2nd Capcode Enable", kNone, "Capcode(Address)", "", false},
    {0x10, 7, 1, FieldKind::Chk, "chkCtl_12", "3rd Capcode Enable", kNone, "Capcode(Address)", "", false},
    {0x14, 7, 1, FieldKind::Chk, "chkCtl_13", "4th Capcode Enable", kNone, "Capcode(Address)", "", false},
    {0x1E, 7, 1, FieldKind::Cbo, "cboCtl_6", "Pager Signal Polarity", kPolarity, "Status", "", false},
    {0x20, 3, 1, FieldKind::Chk, "chkCtl_5", "Air Command For Power OFF", kNone, "Status", "", false},
    {0x20, 2, 1, FieldKind::Chk, "chkCtl_4", "Air Write Of Pager", kNone, "Otehrs", "", false},
    {0x21, 6, 1, FieldKind::Cbo, "cboCtl_7", "Character Set Of Pager ", kCharSet, "Status", "", false},
    {0x24, 2, 2, FieldKind::Cbo, "cboCtl_1", "Low Battery Alter Gap", kLowBattery, "Alerts", "", false},
    {0x42, 0, 8, FieldKind::ItemData, "cboMusicType_0", "Music Type", kNone, kMusic, "Power On:", false},
    {0x44, 6, 1, FieldKind::Chk, "chkCtl_27", "Vibrate", kNone, kMusic, "Power On:", false},
    {0x44, 5, 1, FieldKind::Chk, "chkCtl_28", "Beep", kNone, kMusic, "Power On:", false},
    {0x44, 4, 1, FieldKind::Chk, "chkCtl_29", "Flash", kNone, kMusic, "Power On:", false},
    {0x45, 6, 1, FieldKind::Chk, "chkCtl_30", "Vibrate", kNone, kMusic, "Battery  Low:", false},
    {0x45, 5, 1, FieldKind::Chk, "chkCtl_31", "Beep", kNone, kMusic, "Battery  Low:", false},
    {0x45, 4, 1, FieldKind::Chk, "chkCtl_32", "Flash", kNone, kMusic, "Battery  Low:", false},
    {0x48, 6, 1, FieldKind::Chk, "chkCtl_6", "External Phrase Enable", kNone, "Phrase", "", false},
    {0x48, 4, 1, FieldKind::Cbo, "cboCtl_8", "Language", kLanguage, "Frequency", "", false},
    {0x4E, 0, 8, FieldKind::ItemData, "cboMusicType_1", "Music Type", kNone, kMusic, "Battery  Low:", false},
    {0x50, 0, 8, FieldKind::ItemData, "cboMusicType_2", "Music Type", kNone, kMusic, "Capcode #1:", false},
    {0x52, 0, 8, FieldKind::ItemData, "cboMusicType_3", "Music Type", kNone, kMusic, "Capcode #2:", true},
    {0x54, 0, 8, FieldKind::ItemData, "cboMusicType_4", "Music Type", kNone, kMusic, "Capcode #3:", true},
    {0x56, 0, 8, FieldKind::ItemData, "cboMusicType_5", "Music Type", kNone, kMusic, "Capcode #4:", true},
    {0x58, 7, 1, FieldKind::Chk, "chkCtl_103", "Vibrate Then Beep", kNone, kMusic, "Capcode #1:", false},
    {0x58, 6, 1, FieldKind::Chk, "chkCtl_100", "Vibrate", kNone, kMusic, "Capcode #1:", false},
    {0x58, 5, 1, FieldKind::Chk, "chkCtl_101", "Beep", kNone, kMusic, "Capcode #1:", false},
    {0x58, 4, 1, FieldKind::Chk, "chkCtl_102", "Flash", kNone, kMusic, "Capcode #1:", false},
    {0x58, 3, 1, FieldKind::Chk, "chkCtl_104", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #1:", false},
    {0x5A, 7, 1, FieldKind::Chk, "chkCtl_113", "Vibrate Then Beep", kNone, kMusic, "Capcode #2:", true},
    {0x5A, 6, 1, FieldKind::Chk, "chkCtl_110", "Vibrate", kNone, kMusic, "Capcode #2:", true},
    {0x5A, 5, 1, FieldKind::Chk, "chkCtl_111", "Beep", kNone, kMusic, "Capcode #2:", true},
    {0x5A, 4, 1, FieldKind::Chk, "chkCtl_112", "Flash", kNone, kMusic, "Capcode #2:", true},
    {0x5A, 3, 1, FieldKind::Chk, "chkCtl_114", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #2:", true},
    {0x5C, 7, 1, FieldKind::Chk, "chkCtl_123", "Vibrate Then Beep", kNone, kMusic, "Capcode #3:", true},
    {0x5C, 6, 1, FieldKind::Chk, "chkCtl_120", "Vibrate", kNone, kMusic, "Capcode #3:", true},
    {0x5C, 5, 1, FieldKind::Chk, "chkCtl_121", "Beep", kNone, kMusic, "Capcode #3:", true},
    {0x5C, 4, 1, FieldKind::Chk, "chkCtl_122", "Flash", kNone, kMusic, "Capcode #3:", true},
    {0x5C, 3, 1, FieldKind::Chk, "chkCtl_124", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #3:", true},
    {0x5E, 7, 1, FieldKind::Chk, "chkCtl_133", "Vibrate Then Beep", kNone, kMusic, "Capcode #4:", true},
    {0x5E, 6, 1, FieldKind::Chk, "chkCtl_130", "Vibrate", kNone, kMusic, "Capcode #4:", true},
    {0x5E, 5, 1, FieldKind::Chk, "chkCtl_131", "Beep", kNone, kMusic, "Capcode #4:", true},
    {0x5E, 4, 1, FieldKind::Chk, "chkCtl_132", "Flash", kNone, kMusic, "Capcode #4:", true},
    {0x5E, 3, 1, FieldKind::Chk, "chkCtl_134", "Tone Of Fun. Bit", kNone, kMusic, "Capcode #4:", true},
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
