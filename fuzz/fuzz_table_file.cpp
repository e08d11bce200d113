// SPDX-License-Identifier: GPL-3.0-or-later
// Table-file loading from a real file: a file shorter than the image, or with a range byte
// above 4, is refused with its reason and changes nothing; any other loads whole (every image
// cell from the file, bytes after the table ignored). A name that is not a regular file is
// refused before it is opened.
#include "fuzz_check.h"

#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "image/table_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <sys/stat.h>

using namespace rq517;

namespace {

QString scratch(const char* what)
{
    return QDir::tempPath() + "/rq517-fuzz-table-" +
           QString::number(QCoreApplication::applicationPid()) + what;
}

// The scratch names go when the run ends (libFuzzer ends it through exit()).
void removeScratch()
{
    for (const char* what : {".tbl", ".fifo", "-prefix.tbl"})
        QFile::remove(scratch(what));
}

const QString& scratchPath()
{
    static const QString path = scratch(".tbl");
    return path;
}

void writeScratch(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    f.close();
    FUZZ_CHECK(f.error() == QFileDevice::NoError, "scratch file written");
}

// A FIFO nobody writes to: opening it for reading would block.
const QString& fifoPath()
{
    static const QString path = [] {
        const QString p = scratch(".fifo");
        QFile::remove(p);
        std::atexit(removeScratch);
        if (::mkfifo(QFile::encodeName(p).constData(), 0600) != 0) {
            std::perror("mkfifo");
            std::abort();
        }
        return p;
    }();
    return path;
}

bool sameState(const PagerState& a, const PagerState& b)
{
    return a.image == b.image && a.rangeIndex == b.rangeIndex &&
           a.PllMultiplier == b.PllMultiplier && a.ChannelStepKHz == b.ChannelStepKHz;
}

// The load as the window and the command line do it: read, and apply only what was read
// whole.
bool load(PagerState& state, const QString& path, TableError* error)
{
    const auto content = readTableFile(path, error);
    if (!content)
        return false;
    applyTableContent(state, *content);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    writeScratch(scratchPath(), bytes);

    static const PagerState start = load_defaults_state();
    PagerState state = start;
    const PagerState before = state;

    // Not a regular file: refused unopened, whatever the state.
    TableError error = TableError::None;
    FUZZ_CHECK(!load(state, fifoPath(), &error), "a FIFO is refused");
    FUZZ_CHECK(error == TableError::NotRegular, "a FIFO is refused as not a regular file");
    FUZZ_CHECK(!load(state, QDir::tempPath(), &error), "a folder is refused");
    FUZZ_CHECK(error == TableError::NotRegular, "a folder is refused as not a regular file");
    FUZZ_CHECK(sameState(state, before), "a name that is not a regular file changes nothing");

    const bool tooShort = bytes.size() < PagerImage::Size;
    const bool badRange = !tooShort && bytes.size() > PagerImage::Size &&
                          quint8(bytes[PagerImage::Size]) >= RangeCount;
    error = TableError::None;
    const bool loaded = load(state, scratchPath(), &error);
    FUZZ_CHECK(loaded == (!tooShort && !badRange),
               "loaded exactly when the image is whole and the range byte at most 4");
    if (!loaded) {
        FUZZ_CHECK(error == (tooShort ? TableError::TooShort : TableError::BadRange),
                   "a refused file carries its reason");
        FUZZ_CHECK(sameState(state, before), "a refused file changes nothing");
        return 0;
    }
    FUZZ_CHECK(error == TableError::None, "an accepted file carries no error");
    for (int i = 0; i < PagerImage::Size; ++i)
        FUZZ_CHECK(state.image[i] == quint8(bytes[i]),
                   "an accepted file replaces every image cell");
    // The range list is set from this index; it has five entries.
    FUZZ_CHECK(state.rangeIndex >= -1 && state.rangeIndex < RangeCount, "range index usable");

    // Bytes after the table belong to nobody: the table alone loads the same.
    constexpr int TableSize = PagerImage::Size + 2;
    if (bytes.size() > TableSize) {
        static const QString prefixPath = scratch("-prefix.tbl");
        writeScratch(prefixPath, bytes.left(TableSize));
        PagerState fromPrefix = before;
        FUZZ_CHECK(load(fromPrefix, prefixPath, &error), "the table alone loads");
        FUZZ_CHECK(sameState(fromPrefix, state), "bytes after the table change nothing");
    }

    // The loaded words must decode without fault, whatever they hold.
    PagerState shown = state;
    const PllReading r = read_pll(shown);
    FUZZ_CHECK(!r.freqText.isEmpty(), "a loaded image shows a frequency");
    FUZZ_CHECK(shown.image == state.image, "showing the words leaves the image alone");
    return 0;
}
