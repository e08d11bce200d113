#include "edit_session.h"

#include "editor/frequency.h"
#include "editor/timers.h"

namespace rq517::cli {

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

bool EditSession::open(const QString& path, QString* error)
{
    TableError e = TableError::None;
    const auto content = readTableFile(path, &e);
    if (!content) {
        if (error)
            *error = tableErrorText(path, e);
        return false;
    }
    load(*content);
    return true;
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

bool EditSession::save(const QString& path, QString* error) const
{
    return writeTableFile(path, state.image, quint8(qMax(state.rangeIndex, 0)), state.PllMultiplier,
                          error);
}

std::optional<PagerState> openWithoutReload(const QString& path, QString* error)
{
    TableError e = TableError::None;
    const auto content = readTableFile(path, &e);
    if (!content) {
        if (error)
            *error = tableErrorText(path, e);
        return std::nullopt;
    }
    PagerState s = load_defaults_state();
    applyTableContent(s, *content);
    read_pll(s);
    return s;
}

QString tableErrorText(const QString& path, TableError error)
{
    if (error == TableError::BadRange)
        return path + ": not a table file (range byte above 4)";
    return path + ": cannot open";
}

} // namespace rq517::cli
