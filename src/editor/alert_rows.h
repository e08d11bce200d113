// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "image/pager_image.h"

#include <QString>
#include <map>

namespace rq517 {

inline const QString kVibrateThenBeepQuestion =
    QStringLiteral("The Vibrate Then Beep will be disable ! Are you sure ?");
inline const QString kToneOneQuestion =
    QStringLiteral("The Music Type will change to Tone 1 ! Are you sure ?");

// Capcode row k (0 to 3): check boxes chkCtl(100 + 10k + j) (see alertBoxIndex), music
// type combo cboMusicType(k + 2), time field txtMusicLen(k + 4), enabled by the capcode
// enable box chkCtl(10 + k).
constexpr int capcodeEnableBox(int k)
{
    return 10 + k;
}
constexpr int ExternalPhraseBox = 6;

// What the click handling of a check box reads and changes besides the image. The
// window implements it over its widgets; HeadlessControls below over plain state.
class AlertControls {
public:
    virtual ~AlertControls() = default;
    virtual bool isChecked(int box) const = 0;
    // Sets chkCtl(box). When the state actually changes, the click handling of that box
    // (chkCtlClicked) must run to its end before this returns, as a widget's change
    // signal on a direct connection does; setting the same state again runs nothing.
    virtual void setChecked(int box, bool checked) = 0;
    // The ten phrase fields and their labels.
    virtual void setPhraseFieldsEnabled(bool enabled) = 0;
    // The time field and the five check boxes of capcode row k (not its combo).
    virtual void setCapcodeRowEnabled(int k, bool enabled) = 0;
    virtual void setMusicTypeEnabled(int combo, bool enabled) = 0;
    // Selects an entry of cboMusicType(combo); a change runs that combo's click handling
    // (storeMusicType), as the widget's change signal does.
    virtual void selectMusicType(int combo, int entry) = 0;
};

// The click handling of chkCtl(box), run whenever its state changes, whether by the
// user or from code (init_ctl, or these interlocks themselves, nested). In order:
//  1. "Vibrate Then Beep" ticked: untick Vibrate and Beep of its row.
//  2. Vibrate or Beep ticked while the row's "Vibrate Then Beep" is ticked: ask
//     kVibrateThenBeepQuestion (OK, Cancel). OK unticks "Vibrate Then Beep"; Cancel
//     unticks the box again.
//  3. The box's own bit gets its current state.
//  4. Phrase fields enabled from "External Phrase Enable".
//  5. A capcode enable box enables or disables its row (the combo stays disabled while
//     "Tone Of Fun. Bit" is ticked).
//  6. "Tone Of Fun. Bit" ticked: ask kToneOneQuestion (OK, Cancel). OK selects "Tone 1",
//     locks the combo and stores code 36; Cancel unticks the box. Unticked: the combo is
//     unlocked.
void chkCtlClicked(PagerImage& image, AlertControls& controls, MessageService& messages, int box);

// The check boxes, combos and enabling of the main window without widgets, for the
// command line and the tests. Starts as the window is created: all boxes unticked, no
// music type selected, capcode rows 1 to 3 disabled, phrase fields enabled.
class HeadlessControls : public AlertControls {
public:
    HeadlessControls(PagerImage& image, MessageService& messages);

    // The check-box and music-type part of the reload: every bound check box takes its
    // bit in the window's control order (running the click handling on each change,
    // questions included), then every music type combo its entry.
    void load();

    bool isChecked(int box) const override;
    void setChecked(int box, bool checked) override;
    void setPhraseFieldsEnabled(bool enabled) override { m_phraseEnabled = enabled; }
    void setCapcodeRowEnabled(int k, bool enabled) override;
    void setMusicTypeEnabled(int combo, bool enabled) override;
    void selectMusicType(int combo, int entry) override;

    bool phraseFieldsEnabled() const { return m_phraseEnabled; }
    bool capcodeRowEnabled(int k) const { return m_rowEnabled[k]; }
    bool musicTypeEnabled(int combo) const { return m_comboEnabled[combo]; }
    int musicTypeSelected(int combo) const { return m_comboEntry[combo]; }

private:
    PagerImage& m_image;
    MessageService& m_messages;
    std::map<int, bool> m_checked;
    bool m_phraseEnabled = true;
    bool m_rowEnabled[4] = {true, false, false, false};
    bool m_comboEnabled[6] = {true, true, true, false, false, false};
    int m_comboEntry[6] = {-1, -1, -1, -1, -1, -1};
};

} // namespace rq517
