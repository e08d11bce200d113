#include "image/table_file.h"

#include "image/band_defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace rq517 {

namespace {
constexpr int TableSize = PagerImage::Size + 2;
}

std::optional<TableContent> parseTable(const QByteArray& bytes, TableError* error)
{
    if (error)
        *error = TableError::None;
    TableContent t;
    const int cells = int(std::min<qsizetype>(bytes.size(), PagerImage::Size));
    for (int i = 0; i < cells; ++i)
        t.image[i] = quint8(bytes[i]);
    if (bytes.size() > PagerImage::Size) {
        const quint8 r = quint8(bytes[PagerImage::Size]);
        if (r >= RangeCount) {
            if (error)
                *error = TableError::BadRange;
            return std::nullopt;
        }
        t.rangeIndex = r;
    }
    if (bytes.size() > PagerImage::Size + 1)
        t.PllMultiplier = quint8(bytes[PagerImage::Size + 1]);
    return t;
}

std::optional<TableContent> readTableFile(const QString& path, TableError* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = TableError::CannotOpen;
        return std::nullopt;
    }
    // Only the first 258 bytes belong to the table; anything after them is ignored.
    const QByteArray bytes = f.read(TableSize);
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = TableError::CannotOpen;
        return std::nullopt;
    }
    return parseTable(bytes, error);
}

QByteArray serializeTable(const PagerImage& image, quint8 rangeIndex, quint8 multiplier)
{
    QByteArray out(reinterpret_cast<const char*>(image.data()), PagerImage::Size);
    out.append(char(rangeIndex));
    out.append(char(multiplier));
    return out;
}

bool writeTableFile(const QString& path, const PagerImage& image, quint8 rangeIndex,
                    quint8 multiplier, QString* errorText)
{
    QByteArray content = serializeTable(image, rangeIndex, multiplier);

    // An existing longer file keeps whatever follows the table.
    QFile old(path);
    if (old.exists() && QFileInfo(path).size() > TableSize) {
        if (!old.open(QIODevice::ReadOnly)) {
            if (errorText)
                *errorText = old.errorString();
            return false;
        }
        old.seek(TableSize);
        const QByteArray tail = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            if (errorText)
                *errorText = old.errorString();
            return false;
        }
        content.append(tail);
    }

    QSaveFile out(path);
    // In a folder that takes no new files, an existing writable file is still written in
    // place.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    return true;
}

void applyTableContent(PagerState& state, const TableContent& content)
{
    state.image = content.image;
    if (content.rangeIndex)
        state.rangeIndex = *content.rangeIndex;
    if (content.PllMultiplier)
        state.PllMultiplier = *content.PllMultiplier;
    const DetectedRange d = detect_range(state.image, LoadedFrom::TableFile);
    if (d.multiplier)
        state.PllMultiplier = *d.multiplier;
    if (d.index)
        state.rangeIndex = *d.index;
    state.ImageLoaded = false;
    state.FreqRefused = false;
}

} // namespace rq517
