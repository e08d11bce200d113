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

EditSession::EditSession(MessageService& m)
    : state(load_defaults_state()), messages(m), controls(state.image, messages)
{
    reload();
}

void EditSession::load(const TableContent& content)
{
    applyTableContent(state, content);
    const PagerImage before = state.image;
    reload();
    settledOnOpen = state.image != before;
}

void EditSession::reload()
{
    messages.quiet = true;
    controls.load();
    messages.quiet = false;
    const bool ticked = saveChecked(state.image);
    if (ticked != saveTicked) {
        saveTicked = ticked;
        storeSave(state.image, ticked);
    }
    read_pll(state);
    state.ImageLoaded = false;
    state.FreqRefused = false;
}

TableContent EditSession::tableContent() const
{
    return {state.image, quint8(qMax(state.rangeIndex, 0)), state.PllMultiplier};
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
