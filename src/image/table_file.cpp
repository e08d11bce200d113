// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/table_file.h"

#include "image/band_defaults.h"
#include "image/safe_file.h"

#include <QFile>

namespace rq517 {

namespace {
// The 256 image bytes plus one range byte and one multiplier byte, the layout serializeTable
// writes and parseTable reads back.
constexpr int TableSize = PagerImage::Size + 2;
}

std::optional<TableContent> parseTable(const QByteArray& bytes, TableError* error)
{
    if (error)
        *error = TableError::None;
    if (bytes.size() < MinTableSize) {
        if (error)
            *error = TableError::TooShort;
        return std::nullopt;
    }
    TableContent t;
    // Shorter input was refused above and MinTableSize equals PagerImage::Size, so this always
    // copies the full image; min only stops longer input from being copied too.
    const int cells = int(std::min<qsizetype>(bytes.size(), PagerImage::Size));
    for (int i = 0; i < cells; ++i)
        t.image[i] = quint8(bytes[i]);
    // Byte 256 is the range index. A 257-byte file sets it and leaves the multiplier empty.
    if (bytes.size() > PagerImage::Size) {
        const quint8 r = quint8(bytes[PagerImage::Size]);
        // An out-of-range byte fails the whole parse rather than being clamped, so no partly valid
        // content is returned.
        if (r >= RangeCount) {
            if (error)
                *error = TableError::BadRange;
            return std::nullopt;
        }
        t.rangeIndex = r;
    }
    // Byte 257 is the multiplier; every value is accepted.
    if (bytes.size() > PagerImage::Size + 1)
        t.PllMultiplier = quint8(bytes[PagerImage::Size + 1]);
    return t;
}

std::optional<TableContent> readTableFile(const QString& path, TableError* error, QString* reason)
{
    return readTableFileNative(QFile::encodeName(path), error, reason);
}

std::optional<TableContent> readTableFileNative(const QByteArray& path, TableError* error,
                                                QString* reason)
{
    FileReadError readError = FileReadError::None;
    // Only the first 258 bytes belong to the table; anything after them is ignored.
    const auto bytes = readFileHead(path, TableSize, &readError, reason);
    // A non-regular file maps to NotRegular; every other read failure maps to CannotOpen.
    if (!bytes) {
        if (error)
            *error = readError == FileReadError::NotRegular ? TableError::NotRegular
                                                            : TableError::CannotOpen;
        return std::nullopt;
    }
    TableError e = TableError::None;
    auto content = parseTable(*bytes, &e);
    if (error)
        *error = e;
    // On a parse failure, TooShort reports the actual size, e.g. a 100-byte file gives "shorter
    // than 256 bytes (100)"; any other parse error gets the range text.
    if (!content && reason)
        *reason = e == TableError::TooShort
                      ? QStringLiteral("shorter than 256 bytes (%1)").arg(bytes->size())
                      : QStringLiteral("range byte above 4");
    return content;
}

QByteArray serializeTable(const PagerImage& image, quint8 rangeIndex, quint8 multiplier)
{
    // The image bytes come first, then the two trailing bytes, giving 258 bytes.
    QByteArray out(reinterpret_cast<const char*>(image.data()), PagerImage::Size);
    out.append(char(rangeIndex));
    out.append(char(multiplier));
    return out;
}

bool writeTableFile(const QString& path, const PagerImage& image, quint8 rangeIndex,
                    quint8 multiplier, QString* errorText)
{
    return writeTableFileNative(QFile::encodeName(path), image, rangeIndex, multiplier, errorText);
}

bool writeTableFileNative(const QByteArray& path, const PagerImage& image, quint8 rangeIndex,
                          quint8 multiplier, QString* errorText)
{
    return replaceFileHead(path, serializeTable(image, rangeIndex, multiplier), errorText);
}

void applyTableContent(PagerState& state, const TableContent& content)
{
    state.image = content.image;
    // An empty field keeps the value the state already holds.
    if (content.rangeIndex)
        state.rangeIndex = *content.rangeIndex;
    if (content.PllMultiplier)
        state.PllMultiplier = *content.PllMultiplier;
    // Runs after the stored values, so a multiplier or index detected from the image overrides the
    // file's trailing bytes.
    const DetectedRange d = detect_range(state.image, LoadedFrom::TableFile);
    if (d.multiplier)
        state.PllMultiplier = *d.multiplier;
    if (d.index)
        state.rangeIndex = *d.index;
}

} // namespace rq517
