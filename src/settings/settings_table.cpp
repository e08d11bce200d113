// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_table.h"

#include "editor/baud_rate.h"
#include "editor/capcode.h"
#include "editor/frequency.h"
#include "editor/music.h"
#include "editor/password.h"
#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "editor/timers.h"
#include "image/band_defaults.h"
#include "image/bound_fields.h"

#include <optional>
#include <string>

namespace rq517 {

namespace {

using Json = ShownValue::Json;

Outcome applied()
{
    return Outcome::done();
}
Outcome refused(const QString& message)
{
    return Outcome::refused(message);
}

Outcome fromEntry(const EntryResult& r, const QString& name)
{
    switch (r.status) {
    case EntryStatus::Stored:
        return applied();
    case EntryStatus::Refused:
        return refused(r.message);
    case EntryStatus::Empty:
        break;
    }
    return refused(name + ": no value given");
}

std::optional<bool> parseBool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == "1" || t == "true" || t == "on" || t == "yes")
        return true;
    if (t == "0" || t == "false" || t == "off" || t == "no")
        return false;
    return std::nullopt;
}

// The entry a text names: exactly as listed, or else ignoring case and surrounding blanks
// (so "512 bps" finds " 512 bps").
int entryIndex(const QStringList& entries, const QString& text)
{
    const int exact = int(entries.indexOf(text));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString entriesList(const QStringList& entries)
{
    QStringList quoted;
    for (const QString& e : entries)
        quoted << '"' + e + '"';
    return quoted.join(", ");
}

Outcome notAnEntry(const QString& name, const QStringList& entries)
{
    return refused(name + ": expected one of " + entriesList(entries));
}

QString entryText(const QStringList& entries, int index)
{
    return index >= 0 && index < entries.size() ? entries[index] : QString();
}

QList<int> musicCodes(int combo)
{
    QList<int> out;
    for (const MusicEntry& e : musicTypeEntries(combo))
        out << e.code;
    return out;
}

QStringList musicEntryTexts(int combo)
{
    QStringList out;
    for (const MusicEntry& e : musicTypeEntries(combo))
        out << QString::fromLatin1(e.text);
    return out;
}

Setting make(const QString& name, const QString& caption,
             std::function<ShownValue(const PagerState&)> show,
             std::function<Outcome(EditSession&, const QString&)> set)
{
    Setting st;
    st.name = name;
    st.caption = caption;
    st.show = std::move(show);
    st.set = std::move(set);
    return st;
}

Setting withBounds(Setting st, int minimum, int maximum)
{
    st.minimum = minimum;
    st.maximum = maximum;
    return st;
}

Setting withEntries(Setting st, const QStringList& entries, QList<int> values = {})
{
    if (values.isEmpty()) {
        for (int i = 0; i < entries.size(); ++i)
            values << i;
    }
    st.entries = entries;
    st.values = values;
    return st;
}

const BoundField& bound(const std::string& objectName)
{
    const BoundField* f = findBoundField(objectName);
    Q_ASSERT(f);
    return *f;
}

// A bound check box: shown from its bit, set through the click handling so that the
// interlocks apply. A question answered Cancel leaves the box as it was: not applied.
Setting checkBox(const QString& name, int box)
{
    const BoundField& f = bound("chkCtl_" + std::to_string(box));
    return make(
        name, {},
        [&f](const PagerState& s) {
            return ShownValue{s.image.get_bits(f.address, f.shift, f.width) ? "1" : "0",
                              Json::Bool};
        },
        [name, box](EditSession& s, const QString& text) {
            const auto v = parseBool(text);
            if (!v)
                return refused(name + ": expected 0 or 1");
            s.controls.setChecked(box, *v);
            if (s.controls.isChecked(box) != *v)
                return refused(name + ": not changed, the question was answered Cancel");
            return applied();
        });
}

// A bound combo box: the entry's index is the field's value.
Setting comboBox(const QString& name, const std::string& objectName, const QStringList& entries)
{
    const BoundField& f = bound(objectName);
    return withEntries(make(
                           name, {},
                           [&f, entries](const PagerState& s) {
                               return ShownValue{entryText(
                                   entries, s.image.get_bits(f.address, f.shift, f.width))};
                           },
                           [name, &f, entries](EditSession& s, const QString& text) {
                               const int i = entryIndex(entries, text);
                               if (i < 0)
                                   return notAnEntry(name, entries);
                               s.state.image.set_bits(f.address, f.shift, i, f.width);
                               return applied();
                           }),
                       entries);
}

// A combo box of entries with its own encoding (baud rate, the two timers).
Setting listSetting(const QString& name, const QString& caption, const QStringList& entries,
                    std::function<int(const PagerImage&)> read,
                    std::function<void(PagerImage&, int)> store, QList<int> values = {})
{
    return withEntries(make(
                           name, caption,
                           [entries, read](const PagerState& s) {
                               return ShownValue{entryText(entries, read(s.image))};
                           },
                           [name, entries, store](EditSession& s, const QString& text) {
                               const int i = entryIndex(entries, text);
                               if (i < 0)
                                   return notAnEntry(name, entries);
                               store(s.state.image, i);
                               return applied();
                           }),
                       entries, values);
}

Setting musicType(const QString& name, const QString& caption, int combo)
{
    const QStringList entries = musicEntryTexts(combo);
    return withEntries(make(
                           name, caption,
                           [combo, entries](const PagerState& s) {
                               return ShownValue{
                                   entryText(entries, musicTypeIndex(s.image, combo))};
                           },
                           [name, combo, entries](EditSession& s, const QString& text) {
                               const int i = entryIndex(entries, text);
                               if (i < 0)
                                   return notAnEntry(name, entries);
                               // The chosen melody is stored, also in a row whose "Tone Of Fun.
                               // Bit" is ticked (its list locks only when the bit is ticked).
                               s.controls.selectMusicType(combo, i);
                               storeMusicType(s.state.image, combo, i);
                               return applied();
                           }),
                       entries, musicCodes(combo));
}

Setting musicLen(const QString& name, const QString& caption, int field)
{
    return withBounds(make(
                          name, caption,
                          [field](const PagerState& s) {
                              return ShownValue{musicLenText(s.image, field), Json::Number};
                          },
                          [name, field](EditSession& s, const QString& text) {
                              return fromEntry(musicLenKeyRelease(s.state.image, field, text),
                                               name);
                          }),
                      0, musicLenMax(field));
}

Setting rangeSetting()
{
    QStringList entries;
    for (const FrequencyRange& r : frequencyRanges())
        entries << QString::fromLatin1(r.entryText);
    return withEntries(make(
                           "range", "Range Of Frequency",
                           [](const PagerState& s) {
                               return ShownValue{QString::number(s.rangeIndex), Json::Number};
                           },
                           [entries](EditSession& s, const QString& text) {
                               bool ok = false;
                               int r = text.trimmed().toInt(&ok);
                               if (!ok)
                                   r = entryIndex(entries, text);
                               if (r < 0 || r >= RangeCount)
                                   return refused("range: expected 0 to 4 or one of " +
                                                  entriesList(entries));
                               // The window's list does nothing when the shown entry is chosen
                               // again.
                               if (r == s.state.rangeIndex)
                                   return applied();
                               select_range(s.state, r, s.gpFrequencyText());
                               read_pll(s.state);
                               return applied();
                           }),
                       entries);
}

Setting frequencySetting()
{
    return make(
        "frequency", "Frequency Of Pager",
        [](const PagerState& s) {
            PagerState copy = s;
            const PllReading r = read_pll(copy);
            return ShownValue{r.freqText, Json::Number,
                              pllLineText({r.pllR, r.pllN, r.incd, r.mutl, r.channel})};
        },
        [](EditSession& s, const QString& text) {
            const FreqCommitResult r = commit_frequency(s.state, text);
            if (r.status == FreqCommit::Empty)
                return refused("frequency: no value given");
            if (r.status != FreqCommit::Accepted)
                return refused(r.message);
            read_pll(s.state);
            return applied();
        });
}

Setting capcodeSetting(int n)
{
    static const char* ordinals[] = {"1st", "2nd", "3rd", "4th"};
    const QString name = "capcode" + QString::number(n + 1);
    return withBounds(make(
                          name, QString(ordinals[n]) + " Decimal Address",
                          [n](const PagerState& s) {
                              return ShownValue{capcodeText(s.image, n), Json::Number};
                          },
                          [name, n](EditSession& s, const QString& text) {
                              return fromEntry(capcodeKeyRelease(s.state.image, n, text), name);
                          }),
                      0, CapcodeMax);
}

Setting phraseSetting(int p)
{
    const QString name = "phrase" + QString::number(71 + p);
    return make(
        name, phraseLabel(p),
        [p](const PagerState& s) { return ShownValue{phraseCodeText(s.image, p)}; },
        [name, p](EditSession& s, const QString& text) {
            const auto codes = phraseCodesFromText(text);
            if (!codes)
                return refused(name + ": {N} stands for a code from 0 to 255");
            // The field takes twelve typed characters; more would be cut off unseen.
            if (codes->size() > PhraseLength)
                return refused(name + ": at most 12 characters");
            if (codes->contains(-1))
                return refused(kPhraseInvalidChar);
            storePhraseCodes(s.state.image, p, *codes);
            return applied();
        });
}

Setting passwordSetting()
{
    return withBounds(make(
                          "password", "Password Code Of Pager( 4 Dec Digit )",
                          [](const PagerState& s) {
                              return ShownValue{read_pass(s.image), Json::Number};
                          },
                          [](EditSession& s, const QString& text) {
                              return fromEntry(passKeyRelease(s.state.image, text), "password");
                          }),
                      0, 9999);
}

Setting phraseCallSetting()
{
    return withBounds(make(
                          "phrase_call", "Code Of Phrase Called",
                          [](const PagerState& s) { return ShownValue{READ_CONTROL(s.image)}; },
                          [](EditSession& s, const QString& text) {
                              QString typed;
                              for (QChar c : text)
                                  typed += mapPhraseCallKey(c);
                              return fromEntry(phraseCallKeyRelease(s.state.image, typed),
                                               "phrase_call");
                          }),
                      0, 0xFF);
}

Setting batterySavingSetting()
{
    return make(
        "battery_saving", kSaveCaption,
        [](const PagerState& s) {
            return ShownValue{saveChecked(s.image) ? "1" : "0", Json::Bool};
        },
        [](EditSession& s, const QString& text) {
            const auto v = parseBool(text);
            if (!v)
                return refused("battery_saving: expected 0 or 1");
            s.setSaveTicked(*v);
            return applied();
        });
}

// One alert row: its check boxes, music type and music time.
void addRow(std::vector<Setting>& out, const QString& row, const QString& rowCaption,
            const std::vector<std::pair<QString, int>>& boxes, int combo, int timeField)
{
    for (const auto& [suffix, box] : boxes)
        out.push_back(checkBox(row + "_" + suffix, box));
    out.push_back(musicType(row + "_music", rowCaption + " Music Type", combo));
    out.push_back(musicLen(row + "_music_time", rowCaption + " Music Time", timeField));
}

std::vector<Setting> buildCatalogue()
{
    std::vector<Setting> c;
    c.push_back(rangeSetting());
    c.push_back(frequencySetting());
    for (int n = 0; n < CapcodeSlots; ++n) {
        c.push_back(capcodeSetting(n));
        c.push_back(checkBox("capcode" + QString::number(n + 1) + "_enable", capcodeEnableBox(n)));
    }
    c.push_back(listSetting("baud", kBaudLabel, baudEntries(), read_baud, storeBaud, {1, 2, 3}));
    c.push_back(comboBox("polarity", "cboCtl_6", {"Normal", "Invert"}));
    c.push_back(comboBox("charset", "cboCtl_7", {"Standard", "OEC(china)"}));
    c.push_back(comboBox("language", "cboCtl_8", {"English", "Spanish"}));
    c.push_back(checkBox("air_write", 4));
    c.push_back(checkBox("air_command", 5));
    c.push_back(batterySavingSetting());
    c.push_back(
        comboBox("low_battery_gap", "cboCtl_1", {"Disable", "120 sec", "10 min", "60 min"}));
    c.push_back(listSetting("out_of_range", kOrcLabel, orcEntries(), orcEntry, storeOrc));
    c.push_back(listSetting("sequential_lock", kSlcLabel, slcEntries(), slcEntry, storeSlc));
    c.push_back(passwordSetting());
    c.push_back(phraseCallSetting());
    c.push_back(checkBox("external_phrases", ExternalPhraseBox));
    for (int p = 0; p < PhraseCount; ++p)
        c.push_back(phraseSetting(p));
    c.push_back(musicLen("flash_length_alert", "Flash Length: Alert and Battery Low", 0));
    c.push_back(musicLen("flash_length_power_on", "Flash Length: Power On", 1));
    addRow(c, "power_on", "Power On:", {{"vibrate", 27}, {"beep", 28}, {"flash", 29}}, 0, 2);
    addRow(c, "battery_low", "Battery  Low:", {{"vibrate", 30}, {"beep", 31}, {"flash", 32}}, 1, 3);
    for (int k = 0; k < 4; ++k) {
        std::vector<std::pair<QString, int>> boxes = {
            {"vibrate", alertBoxIndex(k, 0)},     {"beep", alertBoxIndex(k, 1)},
            {"flash", alertBoxIndex(k, 2)},       {"vibrate_then_beep", alertBoxIndex(k, 3)},
            {"tone_of_fun", alertBoxIndex(k, 4)},
        };
        addRow(c, "capcode" + QString::number(k + 1), "Capcode #" + QString::number(k + 1) + ":",
               boxes, k + 2, k + 4);
    }
    return c;
}

} // namespace

const std::vector<Setting>& settingsTable()
{
    static const std::vector<Setting> table = [] {
        std::vector<Setting> t = buildCatalogue();
        if (int(t.size()) != SettingCount)
            qFatal("settings table: %d codecs for %d settings", int(t.size()), SettingCount);
        for (int i = 0; i < SettingCount; ++i) {
            const SettingLayout& l = kSettingLayouts[size_t(i)];
            if (t[size_t(i)].name != QLatin1StringView(l.name.data(), qsizetype(l.name.size())))
                qFatal("settings table: codec %d is not for %s", i, l.name.data());
            t[size_t(i)].id = l.id;
            t[size_t(i)].layout = &l;
            t[size_t(i)].caption = QString::fromUtf8(l.caption.data(), qsizetype(l.caption.size()));
        }
        return t;
    }();
    return table;
}

const Setting* findSetting(const QString& name)
{
    for (const Setting& s : settingsTable()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const Setting& setting(SettingId id)
{
    return settingsTable()[size_t(id)];
}

std::vector<SettingDifference> differingSettings(const PagerState& a, const PagerState& b)
{
    std::vector<SettingDifference> out;
    for (const Setting& s : settingsTable()) {
        const ShownValue va = s.show(a);
        const ShownValue vb = s.show(b);
        if (!(va == vb))
            out.push_back({s.id, va, vb});
    }
    return out;
}

QString settingValues(const Setting& st)
{
    switch (st.layout->kind) {
    case SettingKind::Check:
        return "0 or 1";
    case SettingKind::List:
        return "one of " + entriesList(st.entries);
    case SettingKind::Range:
        return QString("0 to %1, or one of ").arg(st.entries.size() - 1) + entriesList(st.entries) +
               "; choosing another range sets its own frequency, choosing the range "
               "already shown does nothing";
    case SettingKind::Number:
        return QString("%1 to %2").arg(st.minimum).arg(st.maximum);
    case SettingKind::HexNumber:
        return QString("%1 to %2 in hexadecimal")
            .arg(QString::number(st.minimum, 16).toUpper().rightJustified(2, '0'),
                 QString::number(st.maximum, 16).toUpper());
    case SettingKind::Phrase:
        return QString("up to %1 characters as typed into the field (o is 0), {N} for code N "
                       "(0 to 255)")
            .arg(PhraseLength);
    case SettingKind::Frequency: {
        QStringList limits;
        for (const FrequencyRange& r : frequencyRanges()) {
            const QString e = QString::fromLatin1(r.entryText);
            limits << e + ": " + e.left(3) + "00000 to " + e.mid(4, 3) + "00000";
        }
        return QString("10 Hz units, a whole number of at most %1 characters, inside the "
                       "range (")
                   .arg(FreqFieldLength) +
               limits.join(", ") + ") on its channel step";
    }
    }
    return {};
}

PllLine pllLine(const PagerState& state)
{
    PagerState copy = state;
    const PllReading r = read_pll(copy);
    return {r.pllR, r.pllN, r.incd, r.mutl, r.channel};
}

QString pllLineText(const PllLine& line)
{
    return "PLL-R(BASE): " + line.r + "  PLL-N(RFHX): " + line.n + "  INCD: " + line.incd +
           "  MUTL: " + line.mutl + "  Channel: " + line.channel;
}

} // namespace rq517
