// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/alert_rows.h"

#include "editor/music.h"
#include "image/bound_fields.h"

#include <string>

namespace rq517 {

namespace {

constexpr int CapcodeRows = 4;
constexpr int Vibrate = 0;
constexpr int Beep = 1;
constexpr int VibrateThenBeep = 3;
constexpr int ToneOfFunBit = 4;
constexpr int ToneOneEntry = 0;

const BoundField* boxField(int box)
{
    return findBoundField("chkCtl_" + std::to_string(box));
}

} // namespace

void chkCtlClicked(PagerImage& image, AlertControls& controls, MessageService& messages, int box)
{
    for (int k = 0; k < CapcodeRows; ++k) {
        const int vtb = alertBoxIndex(k, VibrateThenBeep);
        if (box == vtb && controls.isChecked(vtb)) {
            controls.setChecked(alertBoxIndex(k, Vibrate), false);
            controls.setChecked(alertBoxIndex(k, Beep), false);
        }
    }

    for (int k = 0; k < CapcodeRows; ++k) {
        const int vtb = alertBoxIndex(k, VibrateThenBeep);
        if (!controls.isChecked(vtb))
            continue;
        const bool vibrateOrBeep =
            box == alertBoxIndex(k, Vibrate) || box == alertBoxIndex(k, Beep);
        if (vibrateOrBeep && controls.isChecked(box)) {
            const MsgAnswer a =
                messages.message(kVibrateThenBeepQuestion, MsgIcon::None, MsgButtons::OkCancel);
            if (a == MsgAnswer::Ok)
                controls.setChecked(vtb, false);
            else
                controls.setChecked(box, false);
        }
    }

    if (const BoundField* f = boxField(box))
        image.set_bits(f->address, f->shift, controls.isChecked(box) ? 1 : 0, f->width);

    controls.setPhraseFieldsEnabled(controls.isChecked(ExternalPhraseBox));

    for (int k = 0; k < CapcodeRows; ++k) {
        if (box != capcodeEnableBox(k))
            continue;
        const bool on = controls.isChecked(box);
        controls.setCapcodeRowEnabled(k, on);
        if (!on)
            controls.setMusicTypeEnabled(k + 2, false);
        else if (!controls.isChecked(alertBoxIndex(k, ToneOfFunBit)))
            controls.setMusicTypeEnabled(k + 2, true);
    }

    for (int k = 0; k < CapcodeRows; ++k) {
        const int tone = alertBoxIndex(k, ToneOfFunBit);
        if (box != tone)
            continue;
        if (controls.isChecked(tone)) {
            const MsgAnswer a =
                messages.message(kToneOneQuestion, MsgIcon::None, MsgButtons::OkCancel);
            if (a == MsgAnswer::Ok) {
                controls.selectMusicType(k + 2, ToneOneEntry);
                controls.setMusicTypeEnabled(k + 2, false);
                storeMusicType(image, k + 2, ToneOneEntry);
            } else {
                controls.setChecked(tone, false);
            }
        } else {
            controls.setMusicTypeEnabled(k + 2, true);
        }
    }
}

HeadlessControls::HeadlessControls(PagerImage& image, MessageService& messages)
    : m_image(image), m_messages(messages)
{
}

void HeadlessControls::load()
{
    for (const BoundField& f : boundFields()) {
        if (f.kind != FieldKind::Chk || !f.objectName.starts_with("chkCtl_"))
            continue;
        const int box = std::stoi(std::string(f.objectName.substr(7)));
        setChecked(box, m_image.get_bits(f.address, f.shift, f.width) != 0);
    }
    for (int c = 0; c < MusicTypeCombos; ++c)
        selectMusicType(c, musicTypeIndex(m_image, c));
}

bool HeadlessControls::isChecked(int box) const
{
    const auto it = m_checked.find(box);
    return it != m_checked.end() && it->second;
}

void HeadlessControls::setChecked(int box, bool checked)
{
    if (isChecked(box) == checked)
        return;
    m_checked[box] = checked;
    chkCtlClicked(m_image, *this, m_messages, box);
}

void HeadlessControls::setCapcodeRowEnabled(int k, bool enabled)
{
    m_rowEnabled[k] = enabled;
}

void HeadlessControls::setMusicTypeEnabled(int combo, bool enabled)
{
    m_comboEnabled[combo] = enabled;
}

void HeadlessControls::selectMusicType(int combo, int entry)
{
    if (m_comboEntry[combo] == entry)
        return;
    m_comboEntry[combo] = entry;
    storeMusicType(m_image, combo, entry);
}

} // namespace rq517
