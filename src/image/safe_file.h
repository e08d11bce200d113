// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files named by the system's own bytes (the name as the folder holds it, which need not be
// UTF-8), read and written so that a failure never leaves a file half-written.
namespace rq517 {

enum class FileReadError { None, CannotOpen, NotRegular };

// Up to maxBytes from the start of a regular file. Anything else (a FIFO, a device, a
// folder) is refused before it is opened, so nothing blocks and no device is touched.
std::optional<QByteArray> readFileHead(const QByteArray& path, qsizetype maxBytes,
                                       FileReadError* error = nullptr, QString* reason = nullptr);

// Writes head at the start of the file, keeping whatever an existing longer file holds after
// it. A symbolic link is followed and kept, except where the kernel itself would not follow
// it: another user's link in a sticky folder anyone may write to, which is refused. A
// regular file with one link is replaced through a complete, synced temporary file beside
// it that takes its mode, owner, group and extended attributes (ACLs included); the
// temporary file has no name until just before the rename where the file system allows,
// and a later save removes what a killed one left. A file with more links, or whose owner
// or attributes cannot be given to a new file, or whose folder takes no new files is
// written in place. Anything that is not a regular file is refused untouched. A file
// replaced by someone else between our look and the open is looked at once more. On
// failure the old file is left as it was and reason says why.
bool replaceFileHead(const QByteArray& path, const QByteArray& head, QString* reason = nullptr);

// Whether saves may use an unnamed temporary file (the default). Off, they use the named
// one that file systems without unnamed files get.
void setUnnamedTemporaryFiles(bool allowed);

// True when something (even a dangling link) has this name, and also when the name cannot be
// looked up (a folder we may not enter): then reason says why, as nothing may be replaced
// unseen.
bool pathExists(const QByteArray& path, QString* reason = nullptr);

} // namespace rq517
