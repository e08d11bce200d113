// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/edit_session.h"

#include "editor/frequency.h"
#include "editor/timers.h"
#include "settings/settings_table.h"

namespace rq517 {

MsgAnswer ReloadAwareMessages::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    if (!quiet)
        return m_target.message(text, icon, buttons);
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

bool EditSession::load(const TableContent& content)
{
    applyTableContent(state, content);
    const PagerImage before = state.image;
    reload();
    return state.image != before;
}

TableContent EditSession::tableContent() const
{
    return {state.image, quint8(qMax(state.rangeIndex, 0)), state.PllMultiplier};
}

HeadlessSession::HeadlessSession(MessageService& m)
    : EditSession(m_state, m_controls, m_messages), m_state(load_defaults_state()),
      m_messages(m), m_controls(m_state.image, m_messages)
{
    reload();
}

void HeadlessSession::reload()
{
    m_messages.quiet = true;
    m_controls.load();
    m_messages.quiet = false;
    setSaveTicked(saveChecked(m_state.image));
    read_pll(m_state);
}

void HeadlessSession::setSaveTicked(bool ticked)
{
    if (ticked == m_saveTicked)
        return;
    m_saveTicked = ticked;
    storeSave(m_state.image, ticked);
}

Outcome EditSession::set(SettingId id, const QString& text)
{
    return setting(id).set(*this, text);
}

PagerState stateFromTable(const TableContent& content)
{
    PagerState s = load_defaults_state();
    applyTableContent(s, content);
    read_pll(s);
    return s;
}

} // namespace rq517
