/*
 * Runs the window's Open and Save of table files without a window. EditSession holds a PagerState
 * with HeadlessControls over its image: each load applies the file's content, then reload runs the
 * controls' load with the message boxes silenced, keeps the battery-saving byte in step with its
 * tick and re-derives the frequency values. openWithoutReload stops short of the control step, for
 * showing a file as stored. readTable and saveTable map command-line names through nativeName and
 * turn failures into one-line notes.
 */
#include "edit_session.h"

#include "native_names.h"

#include "editor/frequency.h"
#include "editor/timers.h"

namespace rq517::cli {

// While quiet nothing is shown: a Yes/No question gets Yes, every other box gets Ok.
MsgAnswer ReloadAwareMessages::message(const QString& text, MsgIcon icon, MsgButtons buttons)
{
    if (!quiet)
        return m_target.message(text, icon, buttons);
    return buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

// The constructor reloads once, so the start-up image already has the controls' changes before any
// file is opened.
EditSession::EditSession(MessageService& m)
    : state(load_defaults_state()), messages(m), controls(state.image, messages)
{
    reload();
}

bool EditSession::open(const QString& path, QString* error)
{
    const auto content = readTable(path, error);
    if (!content)
        return false;
    load(*content);
    return true;
}

void EditSession::load(const TableContent& content)
{
    applyTableContent(state, content);
    const PagerImage before = state.image;
    reload();
    // The comparison tells whether the reload itself changed the image the file gave.
    settledOnOpen = state.image != before;
}

void EditSession::reload()
{
    messages.quiet = true;
    controls.load();
    messages.quiet = false;
    const bool ticked = saveChecked(state.image);
    // storeSave runs only when the tick changes, as the click handler fires only on a change.
    if (ticked != saveTicked) {
        saveTicked = ticked;
        storeSave(state.image, ticked);
    }
    read_pll(state);
    // Both flags are cleared after every reload, whatever state the file left.
    state.ImageLoaded = false;
    state.FreqRefused = false;
}

bool EditSession::save(const QString& path, QString* error) const
{
    // A negative range index is stored as 0.
    return saveTable(path, state.image, quint8(qMax(state.rangeIndex, 0)), state.PllMultiplier,
                     error);
}

std::optional<PagerState> openWithoutReload(const QString& path, QString* error)
{
    const auto content = readTable(path, error);
    if (!content)
        return std::nullopt;
    PagerState s = load_defaults_state();
    applyTableContent(s, *content);
    read_pll(s);
    return s;
}

std::optional<TableContent> readTable(const QString& path, QString* error)
{
    TableError e = TableError::None;
    QString reason;
    auto content = readTableFileNative(nativeName(path), &e, &reason);
    if (!content && error)
        *error = tableErrorText(path, e, reason);
    return content;
}

QString tableErrorText(const QString& path, TableError error, const QString& reason)
{
    const QString name = shownName(path);
    // TableError::None falls through to the cannot-open text as well.
    switch (error) {
    case TableError::BadRange:
    case TableError::TooShort:
        return name + ": not a table file (" + reason + ")";
    case TableError::NotRegular:
        return name + ": " + reason;
    case TableError::CannotOpen:
    case TableError::None:
        break;
    }
    return name + ": cannot open (" + reason + ")";
}

bool saveTable(const QString& path, const PagerImage& image, quint8 rangeIndex, quint8 multiplier,
               QString* error)
{
    QString reason;
    if (writeTableFileNative(nativeName(path), image, rangeIndex, multiplier, &reason))
        return true;
    if (error)
        *error = shownName(path) + ": not saved (" + reason + ")";
    return false;
}

} // namespace rq517::cli
