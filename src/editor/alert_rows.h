// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QString>
#include <algorithm>
#include <map>
#include <span>

namespace rq517 {

inline const QString kVibrateThenBeepQuestion = QString::fromLatin1(
    bytemap::VibrateThenBeepQuestion.data(), qsizetype(bytemap::VibrateThenBeepQuestion.size()));
inline const QString kToneOneQuestion = QString::fromLatin1(
    bytemap::ToneOneQuestion.data(), qsizetype(bytemap::ToneOneQuestion.size()));

// Capcode row k (0 to 3): its check boxes j = 0 Vibrate, 1 Beep, 2 Flash, 3 Vibrate Then
// Beep, 4 Tone Of Fun. Bit, its music type and time, all enabled by capcode k's enable box.
constexpr SettingId alertBox(int k, int j)
{
    return SettingId::Capcode1Vibrate + (7 * k + j);
}
constexpr int alertRowAddress(int k)
{
    return bytemap::alertRowAddress(k);
}
constexpr SettingId capcodeEnableBox(int k)
{
    return SettingId::Capcode1Enable + 2 * k;
}
constexpr SettingId ExternalPhraseBox = SettingId::ExternalPhrases;

// What the click handling of a check box reads and changes besides the image, by setting.
// The window implements it over its widgets; HeadlessControls below over plain state.
class AlertControls {
public:
    virtual ~AlertControls() = default;
    virtual bool isChecked(SettingId box) const = 0;
    // Sets a check box. When the state actually changes, its click handling
    // (checkBoxClicked) must run to its end before this returns, as a widget's change signal
    // on a direct connection does; setting the same state again runs nothing.
    virtual void setChecked(SettingId box, bool checked) = 0;
    virtual void setEnabled(SettingId id, bool enabled) = 0;
    // Selects an entry of a list; a change stores the entry's value, as the widget's
    // change signal does.
    virtual void selectEntry(SettingId list, int entry) = 0;
};

// The click handling of a check box, run whenever its state changes, whether by the user
// or from code (the reload, or these interlocks themselves, nested), by its row's
// interlocks. In order:
//  1. Ticked: untick the boxes that yield to it (Vibrate and Beep under "Vibrate Then
//     Beep").
//  2. Ticked while the box it yields to is ticked: ask the row's question (OK, Cancel). OK
//     unticks that box; Cancel unticks this one again.
//  3. The box's own bit gets its current state.
//  4. The settings of a box that enables after every click follow it (the phrases).
//  5. The settings this box enables follow it; a list locked by a ticked box stays locked.
//  6. A box that locks a list, ticked: ask its question (OK, Cancel). OK selects the list's
//     first entry ("Tone 1"), locks the list and stores its value; Cancel unticks the box.
//     Unticked: the list is unlocked.
void checkBoxClicked(PagerImage& image, AlertControls& controls, MessageService& messages,
                   SettingId box);

// The check boxes, lists and enabling of the main window without widgets, for the command
// line and the tests. Starts as the window is created: all boxes unticked, no entry
// selected, the settings disabled at start disabled.
class HeadlessControls : public AlertControls {
public:
    HeadlessControls(PagerImage& image, MessageService& messages);

    // The check-box and list part of the reload: every check box and list that its row
    // codes takes its bits in the reload's order (running the click handling on each
    // change, questions included).
    void load();

    bool isChecked(SettingId box) const override;
    void setChecked(SettingId box, bool checked) override;
    void setEnabled(SettingId id, bool enabled) override { m_enabled[size_t(id)] = enabled; }
    void selectEntry(SettingId list, int entry) override;

    bool isEnabled(SettingId id) const { return m_enabled[size_t(id)]; }
    int selectedEntry(SettingId list) const;
    bool phraseFieldsEnabled() const { return isEnabled(SettingId::Phrase71); }
    bool capcodeRowEnabled(int k) const { return isEnabled(SettingId::Capcode1MusicTime + 7 * k); }
    bool musicTypeEnabled(int combo) const;
    int musicTypeSelected(int combo) const;

private:
    PagerImage& m_image;
    MessageService& m_messages;
    std::map<SettingId, bool> m_checked;
    std::map<SettingId, int> m_entry;
    std::array<bool, SettingCount> m_enabled{};
};

// The order a reload shows the settings in: the check boxes and lists the window binds by
// their bits, in its control order (it decides the order of the interlocks' questions
// when an image holds conflicting alert bits); then the timers, battery saving and the
// special fields. The range is not among them: the reload follows it instead.
std::span<const SettingId> reloadOrder();

// A check box or one-byte list coded by its row alone.
constexpr bool codedByRow(const SettingLayout& r)
{
    if (r.bits.size() != 1)
        return false;
    if (r.kind == SettingKind::Check)
        return bytemap::widthOf(r.bits[0].mask) == 1;
    return r.kind == SettingKind::List && !r.entries.empty();
}

// The value a row-coded setting's bits hold, and its list entry (-1 for none).
int rowBits(const PagerImage& image, const SettingLayout& r);
void storeRowBits(PagerImage& image, const SettingLayout& r, int value);
int rowEntry(const PagerImage& image, const SettingLayout& r);

} // namespace rq517
