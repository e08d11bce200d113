// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/control_names.h"

namespace rq517 {

namespace {

using S = SettingId;

// Compares the enum's underlying values with both ends included, so it relies on the ids of a
// range being declared in order.
bool between(SettingId id, SettingId first, SettingId last)
{
    return int(id) >= int(first) && int(id) <= int(last);
}

// A list row whose first bit field covers the whole byte is a music-type list; other list rows
// with a slot are named cboCtl_n.
bool isMusicType(const SettingLayout& r)
{
    return r.kind == SettingKind::List && r.bits[0].mask == 0xFF;
}

// numbered("chkCtl", 10) gives "chkCtl_10".
QString numbered(const QString& array, int slot)
{
    return array + '_' + QString::number(slot);
}

// "low_battery_gap" -> "LowBatteryGap".
QString camel(std::string_view name)
{
    QString out;
    // upper starts true, so the first letter is capitalised. Each underscore is dropped and only
    // arms the next letter, so "a__b" gives "AB".
    bool upper = true;
    for (char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper ? QChar(c).toUpper() : QChar(c);
        upper = false;
    }
    return out;
}

} // namespace

// Named single controls come first. A row without a slot (slot below zero) is named from its kind
// and name, so a Check row "low_battery_gap" gives "chkLowBatteryGap". Rows with a slot take
// numbered names by kind.
QString controlName(const SettingLayout& r)
{
    switch (r.id) {
    case S::Range:
        return "cboDefault";
    case S::Frequency:
        return "txtFreq";
    case S::Baud:
        return "cboBaud";
    case S::OutOfRange:
        return "cboORC";
    case S::SequentialLock:
        return "cboSLC";
    case S::BatterySaving:
        return "chkSave";
    case S::Password:
        return "txtPass";
    case S::PhraseCall:
        return numbered("txtControl", r.slot);
    default:
        break;
    }
    if (r.slot < 0) {
        const char* prefix = r.kind == SettingKind::Check  ? "chk"
                             : r.kind == SettingKind::List ? "cbo"
                                                           : "txt";
        return prefix + camel(r.name);
    }
    switch (r.kind) {
    case SettingKind::Check:
        return numbered("chkCtl", r.slot);
    case SettingKind::List:
        return numbered(isMusicType(r) ? "cboMusicType" : "cboCtl", r.slot);
    case SettingKind::Phrase:
        return numbered("txtPhrase", r.slot);
    default:
        // Any other kind with a slot lands here: Capcode1 to Capcode4 give txtAddr_n, and every
        // other id gives txtMusicLen_n.
        return numbered(between(r.id, S::Capcode1, S::Capcode4) ? "txtAddr" : "txtMusicLen",
                        r.slot);
    }
}

QString labelName(const SettingLayout& r)
{
    switch (r.id) {
    case S::Range:
        return "lblRange";
    case S::Frequency:
        return "lblFreq";
    case S::Baud:
        return "lblBaud";
    case S::OutOfRange:
        return "lblORC";
    case S::SequentialLock:
        return "lblSLC";
    case S::Password:
        return "lblPass";
    case S::PhraseCall:
        return "lblControl";
    case S::FlashLengthAlert:
        return "lblFlashAlert";
    case S::FlashLengthPowerOn:
        return "lblFlashPowerOn";
    default:
        break;
    }
    if (r.slot >= 0 && r.kind == SettingKind::Phrase)
        return numbered("lblPhrase", r.slot);
    if (r.slot >= 0 && r.kind == SettingKind::Number)
        return numbered(between(r.id, S::Capcode1, S::Capcode4) ? "lblAddr" : "lblMusicTime",
                        r.slot);
    // Everything else prefixes the control's name, so a Check row "low_battery_gap" gets
    // "lblchkLowBatteryGap" and a slotted check box "lblchkCtl_10".
    return "lbl" + controlName(r);
}

} // namespace rq517
