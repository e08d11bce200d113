#include "table_io.h"

#include "interruption.h"
#include "native_names.h"

namespace rq517::cli {

bool openTable(HeadlessSession& session, const QString& path, QString* error)
{
    const auto content = readTable(path, error);
    if (!content)
        return false;
    session.settledOnOpen = session.load(*content);
    return true;
}

std::optional<PagerState> openWithoutReload(const QString& path, QString* error)
{
    const auto content = readTable(path, error);
    if (!content)
        return std::nullopt;
    return stateFromTable(*content);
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
    bool saved = false;
    {
        // A save is finished before an interruption ends the program: never a file half
        // saved, nor a temporary file left.
        const InterruptsHeld held;
        saved = writeTableFileNative(nativeName(path), image, rangeIndex, multiplier, &reason);
    }
    if (saved)
        return true;
    if (error)
        *error = shownName(path) + ": not saved (" + reason + ")";
    return false;
}

bool saveTable(const QString& path, const EditSession& session, QString* error)
{
    const TableContent c = session.tableContent();
    return saveTable(path, c.image, c.rangeIndex.value_or(0), c.PllMultiplier.value_or(1), error);
}

} // namespace rq517::cli
