// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/edit_session.h"

#include "editor/alert_rows.h"
#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "editor/timers.h"
#include "settings/settings_table.h"

namespace rq517 {

MsgAnswer ReloadAwareMessages::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    if (!quiet)
        return m_target.message(text, icon, buttons);
    // While quiet, nothing is shown: a yes/no question is answered Yes and any other message Ok,
    // so a reload goes on as if the user had agreed.
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

bool EditSession::load(const TableContent& content)
{
    applyTableContent(state, content);
    // The image after the table is applied, to compare with the one reload leaves, since showing
    // fields can store bits back into it.
    const PagerImage before = state.image;
    reload();
    return state.image != before;
}

TableContent EditSession::tableContent() const
{
    // A negative range index is stored as 0.
    return {state.image, quint8(qMax(state.rangeIndex, 0)), state.PllMultiplier};
}

HeadlessSession::HeadlessSession(MessageService& m)
    : EditSession(m_state, m_controls, m_messages), m_state(load_defaults_state()),
      m_messages(m), m_controls(m_state.image, m_messages)
{
    // The defaults are shown once at construction, with messages answered silently by reload.
    reload();
}

void HeadlessSession::reload()
{
    // Quiet only around showing the fields; later edits show their messages again.
    m_messages.quiet = true;
    showAll();
    m_messages.quiet = false;
}

void HeadlessSession::show(SettingId id)
{
    const FieldView v = fieldView(setting(id), m_state);
    const SettingLayout& row = settingLayout(id);
    // Battery saving goes through setSaveTicked, which writes to the image only when the tick
    // changes; other coded rows only set their controls.
    if (id == SettingId::BatterySaving)
        setSaveTicked(v.checked);
    else if (codedByRow(row) && row.kind == SettingKind::Check)
        m_controls.setChecked(id, v.checked);
    else if (codedByRow(row))
        m_controls.selectEntry(id, v.entry);
}

void EditSession::showAll()
{
    for (SettingId id : reloadOrder()) {
        // The frequency's display re-derives the channel step from the stored words.
        if (id == SettingId::Frequency)
            read_pll(state);
        show(id);
    }
}

void HeadlessSession::setSaveTicked(bool ticked)
{
    // The same tick again stores nothing, so showing fields repeatedly leaves the image alone.
    if (ticked == m_saveTicked)
        return;
    m_saveTicked = ticked;
    storeSave(m_state.image, ticked);
}

Outcome EditSession::set(SettingId id, const QString& text)
{
    return setting(id).set(*this, text);
}

Outcome EditSession::enter(SettingId id, const QString& typed)
{
    return setting(id).enter(*this, typed);
}

void EditSession::checkClicked(SettingId box)
{
    checkBoxClicked(state.image, controls, messages, box);
}

void EditSession::storeBits(SettingId id, int value)
{
    const SettingLayout& row = settingLayout(id);
    // A list without a selection, or a value its bits cannot hold, has nothing to store.
    if (codedByRow(row) && value >= 0 && value < (1 << bytemap::widthOf(row.bits[0].mask)))
        storeRowBits(state.image, row, value);
}

void EditSession::saveClicked(bool ticked)
{
    storeSave(state.image, ticked);
}

void EditSession::loadStartImage()
{
    state.image = DefaultImage();
}

void EditSession::followRange(int index)
{
    apply_range(state, index, nullptr, gpFrequencyText());
}

PagerState stateFromTable(const TableContent& content)
{
    // Built from the defaults with the table applied and the PLL read, without any session,
    // controls or messages.
    PagerState s = load_defaults_state();
    applyTableContent(s, content);
    read_pll(s);
    return s;
}

} // namespace rq517
