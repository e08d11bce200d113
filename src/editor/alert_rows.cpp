// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/alert_rows.h"

#include "editor/music.h"

#include <vector>

namespace rq517 {

namespace {

using S = SettingId;

// The window's control order of the check boxes and lists bound by their bits.
constexpr SettingId kControlOrder[] = {
    S::Capcode1Enable,
    S::Capcode2Enable,
    S::Capcode3Enable,
    S::Capcode4Enable,
    S::Polarity,
    S::AirCommand,
    S::AirWrite,
    S::Charset,
    S::LowBatteryGap,
    S::PowerOnVibrate,
    S::PowerOnBeep,
    S::PowerOnFlash,
    S::BatteryLowVibrate,
    S::BatteryLowBeep,
    S::BatteryLowFlash,
    S::ExternalPhrases,
    S::Language,
    S::Capcode1VibrateThenBeep,
    S::Capcode1Vibrate,
    S::Capcode1Beep,
    S::Capcode1Flash,
    S::Capcode1ToneOfFun,
    S::Capcode2VibrateThenBeep,
    S::Capcode2Vibrate,
    S::Capcode2Beep,
    S::Capcode2Flash,
    S::Capcode2ToneOfFun,
    S::Capcode3VibrateThenBeep,
    S::Capcode3Vibrate,
    S::Capcode3Beep,
    S::Capcode3Flash,
    S::Capcode3ToneOfFun,
    S::Capcode4VibrateThenBeep,
    S::Capcode4Vibrate,
    S::Capcode4Beep,
    S::Capcode4Flash,
    S::Capcode4ToneOfFun,
    // The timers and battery saving, then the special fields.
    S::SequentialLock,
    S::OutOfRange,
    S::BatterySaving,
    S::Frequency,
    S::Capcode1,
    S::Capcode2,
    S::Capcode3,
    S::Capcode4,
    S::Password,
    S::Baud,
    S::Phrase71,
    S::Phrase72,
    S::Phrase73,
    S::Phrase74,
    S::Phrase75,
    S::Phrase76,
    S::Phrase77,
    S::Phrase78,
    S::Phrase79,
    S::Phrase80,
    S::PhraseCall,
    S::PowerOnMusic,
    S::BatteryLowMusic,
    S::Capcode1Music,
    S::Capcode2Music,
    S::Capcode3Music,
    S::Capcode4Music,
    S::FlashLengthAlert,
    S::FlashLengthPowerOn,
    S::PowerOnMusicTime,
    S::BatteryLowMusicTime,
    S::Capcode1MusicTime,
    S::Capcode2MusicTime,
    S::Capcode3MusicTime,
    S::Capcode4MusicTime,
};

// True when any row whose locks names this list has its box ticked. Step 5 uses it so that
// enabling a box's settings does not reopen a list that another ticked box holds locked.
bool lockedByTickedBox(const AlertControls& controls, SettingId list)
{
    for (const SettingLayout& r : kSettingLayouts)
        if (r.locks == list && controls.isChecked(r.id))
            return true;
    return false;
}

} // namespace

// Built once, on the first call: the control order, then each layout row not yet in it, in
// kSettingLayouts order, with Range skipped. The find keeps a row from appearing twice.
std::span<const SettingId> reloadOrder()
{
    // A setting the order leaves out is shown last; the range is followed, not shown.
    static const std::vector<SettingId> order = [] {
        std::vector<SettingId> o(std::begin(kControlOrder), std::end(kControlOrder));
        for (const SettingLayout& r : kSettingLayouts)
            if (r.id != S::Range && std::find(o.begin(), o.end(), r.id) == o.end())
                o.push_back(r.id);
        return o;
    }();
    return order;
}

// Only the row's first ByteBits is read, so the row must have at least one; the mask gives both
// the shift and the width.
int rowBits(const PagerImage& image, const SettingLayout& r)
{
    const ByteBits& b = r.bits[0];
    return image.get_bits(b.address, bytemap::shiftOf(b.mask), bytemap::widthOf(b.mask));
}

void storeRowBits(PagerImage& image, const SettingLayout& r, int value)
{
    const ByteBits& b = r.bits[0];
    image.set_bits(b.address, bytemap::shiftOf(b.mask), value, bytemap::widthOf(b.mask));
}

// Index of the first entry whose value equals the bits. A value that no entry holds gives -1,
// which selectEntry records without storing: with entries valued 0, 1 and 3, bits holding 2 give
// -1.
int rowEntry(const PagerImage& image, const SettingLayout& r)
{
    const int value = rowBits(image, r);
    for (size_t i = 0; i < r.entries.size(); ++i)
        if (r.entries[i].value == value)
            return int(i);
    return -1;
}

void checkBoxClicked(PagerImage& image, AlertControls& controls, MessageService& messages,
                   SettingId box)
{
    const SettingLayout& row = settingLayout(box);
    // On HeadlessControls each untick that changes a box runs that box's click handling nested,
    // before this one goes on.
    if (controls.isChecked(box)) {
        for (const SettingLayout& r : kSettingLayouts)
            if (r.yieldsTo == box)
                controls.setChecked(r.id, false);
    }

    // OK leaves this box ticked and the other unticked, running that box's handling nested. Cancel
    // unticks this box; on HeadlessControls its nested handling then runs before the rest of this
    // one.
    if (row.yieldsTo != S::None && controls.isChecked(row.yieldsTo) && controls.isChecked(box)) {
        const MsgAnswer a = messages.message(
            QString::fromLatin1(row.question.data(), qsizetype(row.question.size())), MsgIcon::None,
            MsgButtons::OkCancel);
        if (a == MsgAnswer::Ok)
            controls.setChecked(row.yieldsTo, false);
        else
            controls.setChecked(box, false);
    }

    // Read after the question, so a Cancel stores 0 for this box.
    if (codedByRow(row))
        storeRowBits(image, row, controls.isChecked(box) ? 1 : 0);

    // Runs on every click of any box: the settings under each such enabler are enabled exactly
    // when it is ticked.
    for (const SettingLayout& enabler : kSettingLayouts) {
        if (!enabler.enablesAfterEveryClick)
            continue;
        for (const SettingLayout& r : kSettingLayouts)
            if (r.enabledBy == enabler.id)
                controls.setEnabled(r.id, controls.isChecked(enabler.id));
    }

    // Skipped for such a box, whose settings the loop above has just set.
    if (!row.enablesAfterEveryClick) {
        const bool on = controls.isChecked(box);
        for (const SettingLayout& r : kSettingLayouts) {
            if (r.enabledBy != box)
                continue;
            if (!on)
                controls.setEnabled(r.id, false);
            else if (!lockedByTickedBox(controls, r.id))
                controls.setEnabled(r.id, true);
        }
    }

    if (row.locks != S::None) {
        if (controls.isChecked(box)) {
            const MsgAnswer a = messages.message(
                QString::fromLatin1(row.question.data(), qsizetype(row.question.size())),
                MsgIcon::None, MsgButtons::OkCancel);
            if (a == MsgAnswer::Ok) {
                const SettingLayout& list = settingLayout(row.locks);
                // Selecting entry 0 stores nothing when it is already selected, so the value is
                // stored explicitly; the list must have at least one entry.
                controls.selectEntry(row.locks, 0);
                controls.setEnabled(row.locks, false);
                storeRowBits(image, list, list.entries[0].value);
            } else {
                controls.setChecked(box, false);
            }
        } else {
            controls.setEnabled(row.locks, true);
        }
    }
}

// Indexed by id. m_enabled starts all false, so an id without a layout row starts disabled.
HeadlessControls::HeadlessControls(PagerImage& image, MessageService& messages)
    : m_image(image), m_messages(messages)
{
    for (const SettingLayout& r : kSettingLayouts)
        m_enabled[size_t(r.id)] = !r.disabledAtStart;
}

// A change of state runs the click handling, so a later box in the order can untick or lock what
// an earlier one set. Rows not coded by their row alone are skipped.
void HeadlessControls::load()
{
    for (SettingId id : reloadOrder()) {
        const SettingLayout& r = settingLayout(id);
        if (!codedByRow(r))
            continue;
        if (r.kind == SettingKind::Check)
            setChecked(id, rowBits(m_image, r) != 0);
        else
            selectEntry(id, rowEntry(m_image, r));
    }
}

bool HeadlessControls::isChecked(SettingId box) const
{
    const auto it = m_checked.find(box);
    return it != m_checked.end() && it->second;
}

// The same state returns at once, which ends the nested click handling. The new state is recorded
// before the handling runs, so nested calls see it.
void HeadlessControls::setChecked(SettingId box, bool checked)
{
    if (isChecked(box) == checked)
        return;
    m_checked[box] = checked;
    checkBoxClicked(m_image, *this, m_messages, box);
}

int HeadlessControls::selectedEntry(SettingId list) const
{
    const auto it = m_entry.find(list);
    return it == m_entry.end() ? -1 : it->second;
}

void HeadlessControls::selectEntry(SettingId list, int entry)
{
    if (selectedEntry(list) == entry)
        return;
    m_entry[list] = entry;
    const SettingLayout& r = settingLayout(list);
    // An entry outside the list, such as -1 from rowEntry, is remembered but leaves the image
    // unchanged.
    if (entry >= 0 && size_t(entry) < r.entries.size())
        storeRowBits(m_image, r, r.entries[size_t(entry)].value);
}

bool HeadlessControls::musicTypeEnabled(int combo) const
{
    return isEnabled(musicTypeSetting(combo));
}

int HeadlessControls::musicTypeSelected(int combo) const
{
    return selectedEntry(musicTypeSetting(combo));
}

} // namespace rq517
