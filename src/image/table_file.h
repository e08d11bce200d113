#pragma once

#include "image/pager_state.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace rq517 {

// A table file: the 256 image bytes, the range index, the multiplier (258 bytes).
struct TableContent {
    PagerImage image;
    std::optional<quint8> rangeIndex; // missing in a file shorter than 257 bytes
    std::optional<quint8> PllMultiplier;
};

enum class TableError { None, CannotOpen, BadRange };

// Parses a table file's bytes. Files shorter than 258 bytes fill missing image cells
// with 0; a range byte above 4 makes the whole file unusable, so that nothing is
// replaced by a file that cannot be loaded whole.
std::optional<TableContent> parseTable(const QByteArray& bytes, TableError* error = nullptr);
std::optional<TableContent> readTableFile(const QString& path, TableError* error = nullptr);

QByteArray serializeTable(const PagerImage& image, quint8 rangeIndex, quint8 multiplier);

// Writes the 258 bytes atomically: a failure leaves the old file as it was. Bytes of an
// existing longer file after the first 258 are kept. Returns false on any failure, with
// the reason in errorText.
bool writeTableFile(const QString& path, const PagerImage& image, quint8 rangeIndex,
                    quint8 multiplier, QString* errorText = nullptr);

// Applies a loaded file to the state the way Open does without its widgets: image,
// ImageLoaded around the range selection, multiplier, then the range from the image.
// Returns the range index to select (the window selects it and reloads the controls).
int applyTableContent(PagerState& state, const TableContent& content);

} // namespace rq517
