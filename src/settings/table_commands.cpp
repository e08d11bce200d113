// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/table_commands.h"

#include <QFileInfo>

namespace rq517 {

bool TableStore::exists(const QString& path)
{
    // True for any existing path, directories included. read() is what reports a path that is not
    // a regular file.
    return QFileInfo::exists(path);
}

std::optional<TableContent> TableStore::read(const QString& path, TableError* error,
                                             QString* reason)
{
    return readTableFile(path, error, reason);
}

bool TableStore::write(const QString& path, const TableContent& content, QString* reason)
{
    // A content that lacks a range or multiplier is written with range 0 and multiplier 1.
    return writeTableFile(path, content.image, content.rangeIndex.value_or(0),
                          content.PllMultiplier.value_or(1), reason);
}

QString TableFileOutcome::message() const
{
    // Done gives empty text. NotOpened falls through to the switch below, which explains the
    // reader's error.
    switch (result) {
    case Result::Done:
        return {};
    case Result::NoSuchFile:
        return kTableNotThere;
    case Result::NotSaved:
        // A save that failed must never look like one that worked.
        return "This file can not be saved!\n" + path + "\n" + reason;
    case Result::NotOpened:
        break;
    }
    // Nothing was replaced; say so rather than leave the user guessing.
    QString why;
    switch (error) {
    case TableError::BadRange:
        why = QStringLiteral("Its range byte is not one of 0 to 4.");
        break;
    case TableError::NotRegular:
        why = QStringLiteral("It is not a regular file.");
        break;
    case TableError::TooShort:
        why = QStringLiteral("It is shorter than a table (256 bytes).");
        break;
    case TableError::CannotOpen:
    case TableError::None:
        // With no specific error, the reader's own reason is the only explanation available.
        why = "It can not be read: " + reason;
        break;
    }
    return "This file can not be opened!\n" + path + "\n" + why;
}

TableFileOutcome readTable(TableStore& store, const QString& path)
{
    TableFileOutcome o;
    o.path = path;
    // The store fills in error and reason. A missing content alone marks the outcome NotOpened.
    o.content = store.read(path, &o.error, &o.reason);
    if (!o.content)
        o.result = TableFileOutcome::Result::NotOpened;
    return o;
}

TableFileOutcome TableCommands::checkOpenChoice(const QString& path) const
{
    TableFileOutcome o;
    o.path = path;
    if (!m_store.exists(path))
        o.result = TableFileOutcome::Result::NoSuchFile;
    return o;
}

bool TableCommands::confirmSaveChoice(const QString& path) const
{
    // The user is asked only when the file already exists, and any answer but Yes declines the
    // save.
    return !m_store.exists(path) || m_session.messages.message(kTableOverwrite, MsgIcon::None,
                                                               MsgButtons::YesNo) == MsgAnswer::Yes;
}

TableFileOutcome TableCommands::open(const QString& path)
{
    // The path is recorded before reading, so a failed open still changes the current table path.
    CurrentTablePath = path;
    TableFileOutcome o = readTable(m_store, path);
    // The session is loaded only from a read that succeeded. changedOnLoad then tells the caller
    // whether the reload settled bits.
    if (o.ok())
        o.changedOnLoad = m_session.load(*o.content);
    return o;
}

TableFileOutcome TableCommands::saveAs(const QString& path)
{
    // As with open, the path is recorded even when the write fails.
    CurrentTablePath = path;
    QString reason;
    if (!m_store.write(path, m_session.tableContent(), &reason))
        return TableFileOutcome::notSaved(path, reason);
    TableFileOutcome o;
    o.path = path;
    return o;
}

} // namespace rq517
