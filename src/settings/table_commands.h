// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/table_file.h"
#include "settings/edit_session.h"

#include <QString>
#include <optional>

namespace rq517 {

// Where table files are read and written: files by name. The command line adds its own
// (names in the system's bytes, standard input and output).
class TableStore {
public:
    virtual ~TableStore() = default;
    virtual bool exists(const QString& path);
    // The whole file, checked, or none with the kind of failure and its cause in the
    // system's words.
    virtual std::optional<TableContent> read(const QString& path, TableError* error,
                                             QString* reason);
    // All 258 bytes or nothing of them (see writeTableFile); reason says why not.
    virtual bool write(const QString& path, const TableContent& content, QString* reason);
};

// What a file command came to. A view shows message() in its box, or words the failure
// from its parts in its own terse form.
struct TableFileOutcome {
    enum class Result { Done, NoSuchFile, NotOpened, NotSaved };

    Result result = Result::Done;
    QString path;
    TableError error = TableError::None; // NotOpened: what was wrong with the file
    QString reason;                      // the cause in the system's words
    std::optional<TableContent> content; // a file read: its content as stored
    bool changedOnLoad = false;          // Open: settling the controls rewrote the image

    bool ok() const { return result == Result::Done; }
    // The box's text; empty when the command was done.
    QString message() const;

    static TableFileOutcome notSaved(const QString& path, const QString& reason)
    {
        return {Result::NotSaved, path, TableError::None, reason, std::nullopt, false};
    }
};

inline const QString kTableNotThere = QStringLiteral("This file is not exit!");
inline const QString kTableOverwrite =
    QStringLiteral("This file is arealy exist ! \nAre you sure overwrite this file?");

// Reads a table file whole, without loading it anywhere (for showing or comparing one).
TableFileOutcome readTable(TableStore& store, const QString& path);

// Open, Save and Save As on an edit session, and the file they leave current. The view
// picks the file (a dialog, an argument) and hands the name over; a question about it goes
// through the session's message service.
class TableCommands {
public:
    TableCommands(EditSession& session, TableStore& store) : m_session(session), m_store(store) {}

    // Open's check of a chosen name: nothing there is refused (the window then asks again).
    TableFileOutcome checkOpenChoice(const QString& path) const;
    // Save As' check of a chosen name: an existing file is replaced only on Yes.
    bool confirmSaveChoice(const QString& path) const;

    // The file becomes the current one whatever comes of it, so that a later Save goes
    // there. It is read and checked whole before anything is replaced; then the image,
    // range and multiplier are loaded and the controls settled.
    TableFileOutcome open(const QString& path);
    // Writes the image, the range shown and the multiplier. A failure leaves an existing
    // file as it was.
    TableFileOutcome saveAs(const QString& path);
    TableFileOutcome save() { return saveAs(CurrentTablePath); }

    QString CurrentTablePath;

private:
    EditSession& m_session;
    TableStore& m_store;
};

} // namespace rq517
