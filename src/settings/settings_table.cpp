// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_table.h"

#include "editor/alert_rows.h"
#include "editor/baud_rate.h"
#include "editor/capcode.h"
#include "editor/frequency.h"
#include "editor/music.h"
#include "editor/password.h"
#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "editor/timers.h"
#include "image/band_defaults.h"

#include <algorithm>
#include <optional>
#include <string>

namespace rq517 {

namespace {

using Json = ShownValue::Json;
using S = SettingId;

// The codecs below return these two instead of naming Outcome's static makers each time.
Outcome applied()
{
    return Outcome::done();
}
Outcome refused(const QString& message)
{
    return Outcome::refused(message);
}

// Maps an editor key-release result to an Outcome. Stored applies, Refused passes the editor's own
// message on, and Empty becomes a refusal that names the setting, e.g. "capcode1: no value given".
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
    // Blanks and case do not count: " ON " reads as true and "No" as false. Any other text gives
    // nullopt, which every caller refuses with "expected 0 or 1".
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
    // An exact match is tried first, so an entry that differs from another only in blanks or case
    // is still found as listed.
    const int exact = int(entries.indexOf(text));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Each entry is wrapped in double quotes and the entries are joined by ", " for refusal and help
// texts. An empty list gives an empty string.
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

// Any index outside the list, including the -1 that stands for no entry, shows as empty text
// rather than failing.
QString entryText(const QStringList& entries, int index)
{
    return index >= 0 && index < entries.size() ? entries[index] : QString();
}

// Fills only the name, caption and the two codecs. Bounds, entries and maxLength are added by the
// with* helpers, and settingsTable later replaces the name and caption with the row's own.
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

// Takes the setting by value and returns it, so the helpers chain around make().
Setting withBounds(Setting st, int minimum, int maximum)
{
    st.minimum = minimum;
    st.maximum = maximum;
    return st;
}

Setting withEntries(Setting st, const QStringList& entries, QList<int> values = {})
{
    // Without explicit values, each entry stands for its own position (0, 1, 2, ...). rowList
    // passes the row's values instead.
    if (values.isEmpty()) {
        for (int i = 0; i < entries.size(); ++i)
            values << i;
    }
    st.entries = entries;
    st.values = values;
    return st;
}

QString latin(std::string_view t)
{
    // The row's texts are Latin-1 bytes. The length is passed, so they need no terminator.
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

// A check box coded by its row: shown from its bit, set through the click handling so that
// the interlocks apply. A question answered Cancel leaves the box as it was: not applied.
Setting rowCheck(const SettingLayout& r)
{
    // r is an element of kSettingLayouts that settingsTable passes by reference, so the lambdas
    // that capture it by reference read that array's row.
    const QString name = latin(r.name);
    const SettingId id = r.id;
    return make(
        name, {},
        [&r](const PagerState& s) {
            return ShownValue{rowBits(s.image, r) ? "1" : "0", Json::Bool};
        },
        [name, id](EditSession& s, const QString& text) {
            const auto v = parseBool(text);
            if (!v)
                return refused(name + ": expected 0 or 1");
            // Reading the box back, instead of trusting the call, is what tells whether the click
            // handling let the change stand.
            s.controls.setChecked(id, *v);
            if (s.controls.isChecked(id) != *v)
                return refused(name + ": not changed, the question was answered Cancel");
            return applied();
        });
}

// A list coded by its row: the entry whose value its bits hold.
Setting rowList(const SettingLayout& r)
{
    // Entries and values are built in the row's order, so index i of one matches index i of the
    // other.
    const QString name = latin(r.name);
    QStringList entries;
    QList<int> values;
    for (const ListEntry& e : r.entries) {
        entries << latin(e.text);
        values << e.value;
    }
    const SettingId id = r.id;
    Setting st = withEntries(make(
                                 name, {},
                                 [&r, entries](const PagerState& s) {
                                     return ShownValue{entryText(entries, rowEntry(s.image, r))};
                                 },
                                 [name, id, &r, entries](EditSession& s, const QString& text) {
                                     // entryIndex lets "512 BPS" find an entry listed with other
                                     // case or blanks. An unknown text lists every accepted entry
                                     // in its refusal.
                                     const int i = entryIndex(entries, text);
                                     if (i < 0)
                                         return notAnEntry(name, entries);
                                     // The list follows at once: an interlock that locks it reads
                                     // its entry.
                                     s.controls.selectEntry(id, i);
                                     // The value the entry stands for is stored, not its position.
                                     // An entry at index 2 whose value is 5 writes 5 into the
                                     // row's bits.
                                     storeRowBits(s.state.image, r, r.entries[size_t(i)].value);
                                     return applied();
                                 }),
                             entries, values);
    // The entry is read back from the bits, so bits that match no entry show as none.
    st.entryOf = [&r](const PagerState& s) { return rowEntry(s.image, r); };
    return st;
}

// A list of entries with its own encoding (the two timers).
Setting timerSetting(const QString& name, const QStringList& entries,
                     int (*read)(const PagerImage&), void (*store)(PagerImage&, int))
{
    // The read and store functions already work in entry positions. That is why no values list is
    // given, and withEntries numbers them 0 to n-1.
    Setting st = withEntries(make(
                                 name, {},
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
                             entries);
    st.entryOf = [read](const PagerState& s) { return read(s.image); };
    return st;
}

// The row is not used: the name and entries of both timers are fixed here.
Setting outOfRangeSetting(const SettingLayout&)
{
    return timerSetting("out_of_range", orcEntries(), orcEntry, storeOrc);
}

Setting sequentialLockSetting(const SettingLayout&)
{
    return timerSetting("sequential_lock", slcEntries(), slcEntry, storeSlc);
}

// Time field I: the flash lengths, then the music times of the rows.
template <int I> Setting musicLenSetting(const SettingLayout& r)
{
    const QString name = latin(r.name);
    Setting st =
        withBounds(make(
                       name, {},
                       [](const PagerState& s) {
                           return ShownValue{musicLenText(s.image, I), Json::Number};
                       },
                       [name](EditSession& s, const QString& text) {
                           return fromEntry(musicLenKeyRelease(s.state.image, I, text), name);
                       }),
                   0, musicLenMax(I));
    st.maxLength = musicLenMaxLength(I);
    return st;
}

// A range is named either by its number or by its list entry. The shown value is always the
// number.
Setting rangeSetting(const SettingLayout&)
{
    QStringList entries;
    for (const FrequencyRange& r : frequencyRanges())
        entries << QString::fromLatin1(r.entryText);
    Setting st = withEntries(make(
                                 "range", "Range Of Frequency",
                                 [](const PagerState& s) {
                                     return ShownValue{QString::number(s.rangeIndex), Json::Number};
                                 },
                                 [entries](EditSession& s, const QString& text) {
                                     bool ok = false;
                                     // An entry text fails toInt, so it falls back to the entry
                                     // match. A number with blanks such as " 2 " is trimmed first.
                                     int r = text.trimmed().toInt(&ok);
                                     if (!ok)
                                         r = entryIndex(entries, text);
                                     // This one check catches numbers past the list and the -1
                                     // that entryIndex gives for an unknown text.
                                     if (r < 0 || r >= RangeCount)
                                         return refused("range: expected 0 to 4 or one of " +
                                                        entriesList(entries));
                                     // The window's list does nothing when the shown entry is
                                     // chosen again.
                                     if (r == s.state.rangeIndex)
                                         return applied();
                                     // The GP start frequency comes from the session, so a window
                                     // can hand over the last GP frequency entered. read_pll then
                                     // re-derives the state from the newly selected range.
                                     select_range(s.state, r, s.gpFrequencyText());
                                     read_pll(s.state);
                                     return applied();
                                 }),
                             entries);
    st.entryOf = [](const PagerState& s) { return s.rangeIndex; };
    return st;
}

Setting frequencySetting(const SettingLayout&)
{
    Setting st = make(
        "frequency", "Frequency Of Pager",
        [](const PagerState& s) {
            // read_pll needs a mutable state and show only has a const one, so it works on a copy.
            // Showing the frequency never changes the caller's state.
            PagerState copy = s;
            const PllReading r = read_pll(copy);
            return ShownValue{r.freqText, Json::Number,
                              pllLineText({r.pllR, r.pllN, r.incd, r.mutl, r.channel})};
        },
        [](EditSession& s, const QString& text) {
            // An empty field gets its own refusal text. Every other status that is not Accepted
            // passes commit_frequency's message on unchanged.
            const FreqCommitResult r = commit_frequency(s.state, text);
            if (r.status == FreqCommit::Empty)
                return refused("frequency: no value given");
            if (r.status != FreqCommit::Accepted)
                return refused(r.message);
            // Re-reading after the commit brings the channel step in line with the new frequency,
            // as the window's display does.
            read_pll(s.state);
            return applied();
        });
    st.maxLength = FreqFieldLength;
    return st;
}

template <int N> Setting capcodeSetting(const SettingLayout&)
{
    // N counts from 0 but the name counts from 1: capcodeSetting<2> becomes "capcode3" with the
    // caption "3rd Decimal Address". ordinals has four entries, so only N from 0 to 3 is valid,
    // which is all the table uses.
    constexpr int n = N;
    static const char* ordinals[] = {"1st", "2nd", "3rd", "4th"};
    const QString name = "capcode" + QString::number(n + 1);
    Setting st =
        withBounds(make(
                       name, QString(ordinals[n]) + " Decimal Address",
                       [](const PagerState& s) {
                           return ShownValue{capcodeText(s.image, n), Json::Number};
                       },
                       [name](EditSession& s, const QString& text) {
                           return fromEntry(capcodeKeyRelease(s.state.image, n, text), name);
                       }),
                   0, CapcodeMax);
    st.maxLength = 7; // the seven digits of the largest capcode
    return st;
}

template <int P> Setting phraseSetting(const SettingLayout&)
{
    constexpr int p = P;
    // P from 0 to 9 names phrase71 to phrase80.
    const QString name = "phrase" + QString::number(71 + p);
    Setting st = make(
        name, phraseLabel(p),
        [](const PagerState& s) { return ShownValue{phraseCodeText(s.image, p)}; },
        [name](EditSession& s, const QString& text) {
            // This path takes the shown form, where a code that typing cannot give appears as {N}.
            // A text whose codes cannot be read is refused with the {N} rule.
            const auto codes = phraseCodesFromText(text);
            if (!codes)
                return refused(name + ": {N} stands for a code from 0 to 255");
            // The field takes twelve typed characters; more would be cut off unseen.
            if (codes->size() > PhraseLength)
                return refused(name + ": at most 12 characters");
            // The length is checked before this test, so an overlong text with an unusable
            // character reports its length first.
            if (codes->contains(-1))
                return refused(kPhraseInvalidChar);
            storePhraseCodes(s.state.image, p, *codes);
            return applied();
        });
    // The field takes the keys as typed, and shows the characters without {N}.
    st.enter = [](EditSession& s, const QString& typed) {
        // Unlike fromEntry, any result that is not refused counts as applied here, an empty one
        // included.
        const EntryResult r = phraseKeyRelease(s.state.image, p, typed);
        return r.isRefused() ? refused(r.message) : applied();
    };
    st.fieldText = [](const PagerState& s) { return phraseText(s.image, p); };
    st.maxLength = PhraseLength;
    return st;
}

Setting passwordSetting(const SettingLayout&)
{
    Setting st =
        withBounds(make(
                       "password", "Password Code Of Pager( 4 Dec Digit )",
                       [](const PagerState& s) {
                           return ShownValue{read_pass(s.image), Json::Number};
                       },
                       [](EditSession& s, const QString& text) {
                           return fromEntry(passKeyRelease(s.state.image, text), "password");
                       }),
                   0, 9999);
    st.maxLength = 4;
    return st;
}

Setting phraseCallSetting(const SettingLayout&)
{
    Setting st = withBounds(
        make(
            "phrase_call", "Code Of Phrase Called",
            [](const PagerState& s) { return ShownValue{READ_CONTROL(s.image)}; },
            [](EditSession& s, const QString& text) {
                QString typed;
                // Each character is first mapped as the field maps a pressed key, so the command
                // line and typing reach the key-release check with the same text.
                for (QChar c : text)
                    typed += mapPhraseCallKey(c);
                return fromEntry(phraseCallKeyRelease(s.state.image, typed), "phrase_call");
            }),
        0, 0xFF);
    st.maxLength = 2;
    return st;
}

Setting batterySavingSetting(const SettingLayout&)
{
    return make(
        "battery_saving", kSaveCaption,
        [](const PagerState& s) {
            // The tick is read from the image's byte, not from any box, so the shown value always
            // follows the bits.
            return ShownValue{saveChecked(s.image) ? "1" : "0", Json::Bool};
        },
        [](EditSession& s, const QString& text) {
            const auto v = parseBool(text);
            if (!v)
                return refused("battery_saving: expected 0 or 1");
            // The tick goes through the session rather than into the byte, so the byte is
            // rewritten by the box's own handling. Nothing here can refuse it.
            s.setSaveTicked(*v);
            return applied();
        });
}

// The settings with codecs of their own; every other row codes itself (rowCheck, rowList).
using MakeSetting = Setting (*)(const SettingLayout&);
// Pairs a setting with the function that builds its codec.
struct SpecialCodec {
    SettingId id;
    MakeSetting make;
};
// Each id listed here must not be coded by its row. The static_assert below enforces this when
// compiling.
constexpr SpecialCodec kSpecialCodecs[] = {
    {S::Range, rangeSetting},
    {S::Frequency, frequencySetting},
    {S::Capcode1, capcodeSetting<0>},
    {S::Capcode2, capcodeSetting<1>},
    {S::Capcode3, capcodeSetting<2>},
    {S::Capcode4, capcodeSetting<3>},
    {S::BatterySaving, batterySavingSetting},
    {S::OutOfRange, outOfRangeSetting},
    {S::SequentialLock, sequentialLockSetting},
    {S::Password, passwordSetting},
    {S::PhraseCall, phraseCallSetting},
    {S::Phrase71, phraseSetting<0>},
    {S::Phrase72, phraseSetting<1>},
    {S::Phrase73, phraseSetting<2>},
    {S::Phrase74, phraseSetting<3>},
    {S::Phrase75, phraseSetting<4>},
    {S::Phrase76, phraseSetting<5>},
    {S::Phrase77, phraseSetting<6>},
    {S::Phrase78, phraseSetting<7>},
    {S::Phrase79, phraseSetting<8>},
    {S::Phrase80, phraseSetting<9>},
    {S::FlashLengthAlert, musicLenSetting<0>},
    {S::FlashLengthPowerOn, musicLenSetting<1>},
    {S::PowerOnMusicTime, musicLenSetting<2>},
    {S::BatteryLowMusicTime, musicLenSetting<3>},
    {S::Capcode1MusicTime, musicLenSetting<4>},
    {S::Capcode2MusicTime, musicLenSetting<5>},
    {S::Capcode3MusicTime, musicLenSetting<6>},
    {S::Capcode4MusicTime, musicLenSetting<7>},
};

constexpr MakeSetting specialCodec(SettingId id)
{
    // Searches the whole list so that a second entry for the same id is noticed. Both "none" and
    // "two" give nullptr, and either one fails the check below.
    MakeSetting found = nullptr;
    for (const SpecialCodec& c : kSpecialCodecs) {
        if (c.id == id) {
            if (found)
                return nullptr; // two codecs for one setting
            found = c.make;
        }
    }
    return found;
}

// Every row has exactly one codec: its own, or a special one, never both.
constexpr bool everyRowHasOneCodec()
{
    // A row coded by itself must have no special codec, and any other row must have exactly one. A
    // row that breaks either rule fails at once.
    for (const SettingLayout& r : kSettingLayouts)
        if (codedByRow(r) == (specialCodec(r.id) != nullptr))
            return false;
    // The counts must also add up: each special entry matches a distinct row. An entry whose id
    // names no row would make the sum exceed the number of rows.
    return std::size(kSpecialCodecs) +
               size_t(std::count_if(kSettingLayouts.begin(), kSettingLayouts.end(), codedByRow)) ==
           kSettingLayouts.size();
}
// Any break of these rules stops the build instead of leaving a setting that cannot be shown or
// set.
static_assert(everyRowHasOneCodec(), "a setting has no codec, or two");

Setting codecFor(const SettingLayout& r)
{
    // A special codec wins. Otherwise a check box gets rowCheck, and any other row coded by itself
    // is treated as a list.
    if (const MakeSetting make = specialCodec(r.id))
        return make(r);
    return r.kind == SettingKind::Check ? rowCheck(r) : rowList(r);
}

} // namespace

const std::vector<Setting>& settingsTable()
{
    // Built once, on the first call, by a function-local static, so every later call returns the
    // same vector and Setting pointers into it stay valid.
    static const std::vector<Setting> table = [] {
        std::vector<Setting> t;
        for (const SettingLayout& r : kSettingLayouts) {
            Setting st = codecFor(r);
            // id, layout, name and caption always come from the row. The names given inside the
            // codecs appear only in their refusal messages.
            st.id = r.id;
            st.layout = &r;
            st.name = latin(r.name);
            st.caption = latin(r.caption);
            // Fields with no typing or display of their own fall back to set() and show().text.
            if (!st.enter)
                st.enter = st.set;
            if (!st.fieldText)
                st.fieldText = [show = st.show](const PagerState& s) { return show(s).text; };
            // setting() indexes this vector by SettingId, so the rows of kSettingLayouts must
            // stand in id order.
            t.push_back(std::move(st));
        }
        return t;
    }();
    return table;
}

FieldView fieldView(const Setting& st, const PagerState& state)
{
    FieldView v;
    // layout is set for every setting in the table, so this works for any Setting taken from
    // settingsTable().
    switch (st.layout->kind) {
    case SettingKind::Check:
        // A check box is ticked exactly when its shown text is "1".
        v.checked = st.show(state).text == "1";
        break;
    case SettingKind::List:
    case SettingKind::Range:
        v.entry = st.entryOf(state);
        break;
    default:
        // Every other kind shows fieldText. For a phrase this is the typed characters, not the {N}
        // form that show() gives.
        v.text = st.fieldText(state);
        break;
    }
    return v;
}

const Setting* findSetting(const QString& name)
{
    // A linear search by exact, case-sensitive name.
    for (const Setting& s : settingsTable()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

const Setting& setting(SettingId id)
{
    // No bounds check is made, so id must be one of the table's ids.
    return settingsTable()[size_t(id)];
}

std::vector<SettingDifference> differingSettings(const PagerState& a, const PagerState& b)
{
    std::vector<SettingDifference> out;
    for (const Setting& s : settingsTable()) {
        const ShownValue va = s.show(a);
        const ShownValue vb = s.show(b);
        // The whole ShownValue is compared, JSON kind and detail included. Two frequencies with
        // the same text but different PLL lines are therefore listed.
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
        // The upper number is derived from the entry count: five entries give "0 to 4".
        return QString("0 to %1, or one of ").arg(st.entries.size() - 1) + entriesList(st.entries) +
               "; choosing another range sets its own frequency, choosing the range "
               "already shown does nothing";
    case SettingKind::Number:
        return QString("%1 to %2").arg(st.minimum).arg(st.maximum);
    case SettingKind::HexNumber:
        // The minimum is padded to two upper-case digits, so bounds 0 and 0xFF read "00 to FF in
        // hexadecimal".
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
            // Characters 0 to 2 and 4 to 6 of each entry text, each followed by five zeros, give
            // the limits in 10 Hz units. An entry "123-456" would give "12300000 to 45600000".
            limits << e + ": " + e.left(3) + "00000 to " + e.mid(4, 3) + "00000";
        }
        return QString("10 Hz units, a whole number of at most %1 characters, inside the "
                       "range (")
                   .arg(FreqFieldLength) +
               limits.join(", ") + ") on its channel step";
    }
    }
    // Reached only for a kind the switch does not list, which then gets empty help.
    return {};
}

PllLine pllLine(const PagerState& state)
{
    // read_pll needs a mutable state, so the line is read from a copy and the caller's state stays
    // untouched.
    PagerState copy = state;
    const PllReading r = read_pll(copy);
    return {r.pllR, r.pllN, r.incd, r.mutl, r.channel};
}

QString pllLineText(const PllLine& line)
{
    // Fields are separated by two blanks, as in the window's line.
    return "PLL-R(BASE): " + line.r + "  PLL-N(RFHX): " + line.n + "  INCD: " + line.incd +
           "  MUTL: " + line.mutl + "  Channel: " + line.channel;
}

} // namespace rq517
