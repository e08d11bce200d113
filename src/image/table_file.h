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

// A loaded file applied to a state without widgets, with the result the window's Open
// reaches: the image, the stored range and multiplier, then the range the image's own
// frequency bytes give. The window goes through cboDefault instead.
void applyTableContent(PagerState& state, const TableContent& content);

} // namespace rq517
