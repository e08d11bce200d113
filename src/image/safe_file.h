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
// it. A symbolic link is followed and kept. A regular file with one link is replaced through
// a complete, synced temporary file beside it that takes its mode, owner and group; a file
// with more links, whose owner cannot be kept or whose folder takes no new files is written
// in place. Anything that is not a regular file is refused untouched. On failure the old
// file is left as it was and reason says why.
bool replaceFileHead(const QByteArray& path, const QByteArray& head, QString* reason = nullptr);

// True when something (even a dangling link) has this name, and also when the name cannot be
// looked up (a folder we may not enter): then reason says why, as nothing may be replaced
// unseen.
bool pathExists(const QByteArray& path, QString* reason = nullptr);

} // namespace rq517
