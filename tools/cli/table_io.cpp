// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_io.h"

#include "interruption.h"
#include "native_names.h"

#include "image/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace rq517::cli {

namespace {

// The two bytes past the image are what a table file holds beyond PagerImage::Size, so this is the
// most any table needs from a stream; serializeTable is given the range and multiplier alongside
// the image.
constexpr int TableFileSize = PagerImage::Size + 2;

// The table's bytes from standard input: at most the 258 a table holds, as a file's head
// is read. A terminal is refused rather than waited on.
std::optional<QByteArray> readStdin(QString* reason)
{
    // Refused before any read, so the command ends with a note at once instead of waiting for
    // typed input that will never form a table.
    if (isatty(STDIN_FILENO) == 1) {
        *reason = "a terminal; pipe a table file in";
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[TableFileSize];
    // Stops at TableFileSize or end of input, whichever comes first; a short stream is returned as
    // it is and parseTable decides whether it is too short.
    while (bytes.size() < TableFileSize) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, size_t(TableFileSize - bytes.size()));
        // A signal that interrupts the read is not a failure; the same read is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *reason = QString::fromLocal8Bit(std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

bool writeStdout(const QByteArray& bytes, QString* reason)
{
    // Table bytes on a terminal are noise and a lost file.
    if (isatty(STDOUT_FILENO) == 1) {
        *reason = "a terminal; redirect it to a file or a pipe";
        return false;
    }
    // The flush is part of success, because buffered bytes that never reach the pipe are a lost
    // table.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    return true;
}

} // namespace

bool isStdStream(const QString& path)
{
    return path == QLatin1String("-");
}

QString tableName(const QString& path, bool writing)
{
    if (isStdStream(path))
        return writing ? QStringLiteral("standard output") : QStringLiteral("standard input");
    return shownName(path);
}

namespace {

class CliTableStore : public TableStore {
public:
    bool exists(const QString& path) override
    {
        QString lookup;
        // "-" always counts as present, since standard input cannot be looked up like a file.
        return isStdStream(path) || pathExists(nativeName(path), &lookup);
    }

    std::optional<TableContent> read(const QString& path, TableError* error,
                                     QString* reason) override
    {
        if (!isStdStream(path))
            return readTableFileNative(nativeName(path), error, reason);
        const auto bytes = readStdin(reason);
        // readStdin has already put its reason in place; only the error kind is added here.
        if (!bytes) {
            *error = TableError::CannotOpen;
            return std::nullopt;
        }
        auto content = parseTable(*bytes, error);
        // The reason is chosen from the error kind: TooShort reports the byte count actually
        // received, and any other parse failure is taken as the range byte.
        if (!content)
            *reason = *error == TableError::TooShort
                          ? QStringLiteral("shorter than 256 bytes (%1)").arg(bytes->size())
                          : QStringLiteral("range byte above 4");
        return content;
    }

    bool write(const QString& path, const TableContent& c, QString* reason) override
    {
        // Content without a range or multiplier is saved with 0 and 1.
        const quint8 range = c.rangeIndex.value_or(0);
        const quint8 multiplier = c.PllMultiplier.value_or(1);
        // A save is finished before an interruption ends the program: never a file half
        // saved, nor a temporary file left.
        const InterruptsHeld held;
        return isStdStream(path)
                   ? writeStdout(serializeTable(c.image, range, multiplier), reason)
                   : writeTableFileNative(nativeName(path), c.image, range, multiplier, reason);
    }
};

} // namespace

TableStore& cliTableStore()
{
    // One store, made on the first call and shared by every later caller.
    static CliTableStore store;
    return store;
}

QString outcomeNote(const TableFileOutcome& o)
{
    switch (o.result) {
    case TableFileOutcome::Result::Done:
        return {};
    case TableFileOutcome::Result::NoSuchFile:
        return tableName(o.path) + ": no such file";
    case TableFileOutcome::Result::NotSaved:
        // Passing true makes "-" read "standard output", since a save writes to it.
        return tableName(o.path, true) + ": not saved (" + o.reason + ")";
    case TableFileOutcome::Result::NotOpened:
        // A failed open or read falls through to tableErrorText, which words it by error kind.
        break;
    }
    return tableErrorText(o.path, o.error, o.reason);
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
    // Qualified with the outer namespace so the shared reader is called rather than this function
    // of the same name.
    TableFileOutcome read = rq517::readTable(cliTableStore(), path);
    if (!read.ok() && error)
        *error = outcomeNote(read);
    return std::move(read.content);
}

QString tableErrorText(const QString& path, TableError error, const QString& reason)
{
    const QString name = tableName(path);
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
    // CannotOpen and None both land here; for "-" it says "cannot read", because standard input is
    // never opened by name.
    return name + (isStdStream(path) ? ": cannot read (" : ": cannot open (") + reason + ")";
}

bool saveTable(const QString& path, const PagerImage& image, quint8 rangeIndex, quint8 multiplier,
               QString* error)
{
    QString reason;
    // Goes through the same store as every other write, so an interruption is held until the save
    // is finished.
    if (cliTableStore().write(path, {image, rangeIndex, multiplier}, &reason))
        return true;
    if (error)
        *error = outcomeNote(TableFileOutcome::notSaved(path, reason));
    return false;
}

} // namespace rq517::cli
