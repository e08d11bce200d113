// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_state.h"
#include "image/table_file.h"
#include "settings/edit_session.h"
#include "settings/table_commands.h"

#include <QString>
#include <optional>

namespace rq517::cli {

// "-" as a table file's name: standard input where a file is read, standard output where
// one is written, so that table files go through pipes.
bool isStdStream(const QString& path);
// The name a note gives a table file: "standard input"/"standard output" for "-".
QString tableName(const QString& path, bool writing = false);

// Table files as the command line names them: a name's own bytes, "-" for the standard
// streams. A write is finished before an interruption ends the program.
TableStore& cliTableStore();

// The note a failed file command prints.
QString outcomeNote(const TableFileOutcome& outcome);

// A table file as the window's Open leaves it, without the control reload: the image,
// the range and multiplier, the channel step from the words. For showing a file.
std::optional<PagerState> openWithoutReload(const QString& path, QString* error);

// A table file named by a command-line argument, read or refused with the note to print.
std::optional<TableContent> readTable(const QString& path, QString* error);

// The text of a table-file failure, for the command line's own note.
QString tableErrorText(const QString& path, TableError error, const QString& reason);

// Saves a table file named by a command-line argument; error gets the note to print.
bool saveTable(const QString& path, const PagerImage& image, quint8 rangeIndex, quint8 multiplier,
               QString* error);

} // namespace rq517::cli
