// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/setting_layout.h"
#include "settings/edit_session.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rq517 {

// A setting's value as text, and how it goes into JSON. The text is what `set` takes back
// to give the same bits: the window's text except for a phrase, whose codes that typing
// cannot give stand as {N} (see phraseCodeText).
struct ShownValue {
    enum class Json { String, Number, Bool };
    QString text;
    Json json = Json::String;
    // What the window shows beside the value and the value alone does not tell: for the
    // frequency, the PLL line (two files at one frequency on different channel steps differ
    // there). Part of the comparison; never part of what `set` takes.
    QString detail;

    bool operator==(const ShownValue&) const = default;
};

// A setting's row (image/setting_rows.h) with its codec: how its value is shown from a
// state and how a text is set through the editor's own checks. Check boxes and one-byte
// lists take their codec from the row; the special fields have their own.
struct Setting {
    SettingId id = SettingId::None;
    const SettingLayout* layout = nullptr;
    QString name;
    QString caption;
    QStringList entries; // list settings: the entries, in the window's order
    QList<int> values;   // the value each entry stands for in the setting's bits
    int minimum = 0;     // number settings: the values the field takes
    int maximum = 0;
    int maxLength = 0; // text fields: the characters the field takes
    std::function<ShownValue(const PagerState&)> show;
    std::function<Outcome(EditSession&, const QString&)> set;
    // A text as typed into the window's field; set() unless the field differs.
    std::function<Outcome(EditSession&, const QString&)> enter;
    // The text the window's field shows; show().text unless the field differs.
    std::function<QString(const PagerState&)> fieldText;
    // A list: the entry shown, -1 for none.
    std::function<int(const PagerState&)> entryOf;
};

// What a setting's control shows: a check box its tick, a list its entry, a field its text.
struct FieldView {
    bool checked = false;
    int entry = -1;
    QString text;
};
FieldView fieldView(const Setting& setting, const PagerState& state);

// Every setting, indexed by SettingId (the order show prints them in).
const std::vector<Setting>& settingsTable();
const Setting& setting(SettingId id);
// nullptr when no setting has that command-line name.
const Setting* findSetting(const QString& name);

// The values a setting takes, in words, for help texts: from its kind, its entries and
// its number bounds.
QString settingValues(const Setting& setting);

// The PLL line as the window shows it: R, N, INCD, MUTL and the channel step.
struct PllLine {
    QString r, n, incd, mutl, channel;
};
PllLine pllLine(const PagerState& state);
// "PLL-R(BASE): 82F1  PLL-N(RFHX): ...  INCD: ..  MUTL: ..  Channel: 12.5KHz".
QString pllLineText(const PllLine& line);

// The settings whose shown values differ between two states, in table order.
struct SettingDifference {
    SettingId id = SettingId::None;
    ShownValue a;
    ShownValue b;
};
std::vector<SettingDifference> differingSettings(const PagerState& a, const PagerState& b);

} // namespace rq517
