// Table-file loading from a real file: the file either replaces the whole image (every
// cell from the file, cells the file does not reach cleared) or is refused with a reason
// and changes nothing.
#include "fuzz_check.h"

#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "image/table_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>

using namespace rq517;

namespace {

const QString& scratchPath()
{
    static const QString path = QDir::tempPath() + "/rq517-fuzz-table-" +
                                QString::number(QCoreApplication::applicationPid()) + ".tbl";
    return path;
}

bool sameState(const PagerState& a, const PagerState& b)
{
    return a.image == b.image && a.rangeIndex == b.rangeIndex &&
           a.PllMultiplier == b.PllMultiplier && a.ChannelStepKHz == b.ChannelStepKHz &&
           a.GpFreqText == b.GpFreqText && a.ImageLoaded == b.ImageLoaded &&
           a.FreqRefused == b.FreqRefused;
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
    {
        QFile f(scratchPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(scratchPath()));
            std::abort();
        }
        f.close();
        FUZZ_CHECK(f.error() == QFileDevice::NoError, "scratch file written");
    }

    static const PagerState start = load_defaults_state();
    PagerState state = start;
    state.ImageLoaded = size % 2 == 1; // a load must not depend on leftovers of the last one
    state.FreqRefused = size % 3 == 1;
    const PagerState before = state;

    TableError error = TableError::None;
    if (!load(state, scratchPath(), &error)) {
        FUZZ_CHECK(error != TableError::None, "a refused file carries its reason");
        FUZZ_CHECK(sameState(state, before), "a refused file changes nothing");
        return 0;
    }
    FUZZ_CHECK(error == TableError::None, "an accepted file carries no error");
    for (int i = 0; i < PagerImage::Size; ++i) {
        const quint8 expected = i < bytes.size() ? quint8(bytes[i]) : 0;
        FUZZ_CHECK(state.image[i] == expected, "an accepted file replaces every image cell");
    }
    if (bytes.size() > PagerImage::Size)
        FUZZ_CHECK(quint8(bytes[PagerImage::Size]) < RangeCount, "range byte above 4 refused");
    // The range list is set from this index; it has five entries.
    FUZZ_CHECK(state.rangeIndex >= -1 && state.rangeIndex < RangeCount, "range index usable");
    FUZZ_CHECK(!state.ImageLoaded && !state.FreqRefused, "no leftover flags after a load");

    // The loaded words must decode without fault, whatever they hold.
    PagerState shown = state;
    const PllReading r = read_pll(shown);
    FUZZ_CHECK(!r.freqText.isEmpty(), "a loaded image shows a frequency");
    FUZZ_CHECK(shown.image == state.image, "showing the words leaves the image alone");
    return 0;
}
