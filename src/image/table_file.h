// SPDX-License-Identifier: GPL-3.0-or-later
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

enum class TableError { None, CannotOpen, BadRange, NotRegular, TooShort };

// No table file was ever written shorter than its image; a shorter one would put zeros into
// a pager.
constexpr int MinTableSize = PagerImage::Size;

// Parses a table file's bytes. Files of 256 or 257 bytes leave the range or multiplier
// missing; shorter ones are refused, and so is a range byte above 4, so that nothing is
// replaced by a file that cannot be loaded whole.
std::optional<TableContent> parseTable(const QByteArray& bytes, TableError* error = nullptr);

// Reads a table file; anything but a regular file is refused without being opened, so a
// FIFO never blocks. reason gets a short text of why it was refused.
std::optional<TableContent> readTableFile(const QString& path, TableError* error = nullptr,
                                          QString* reason = nullptr);
// The same for a name in the system's own bytes, which need not be UTF-8.
std::optional<TableContent> readTableFileNative(const QByteArray& path, TableError* error = nullptr,
                                                QString* reason = nullptr);

QByteArray serializeTable(const PagerImage& image, quint8 rangeIndex, quint8 multiplier);

// Saves the 258 bytes so that a failure leaves the old file as it was (see replaceFileHead):
// bytes of an existing longer file after the first 258 are kept, a link stays a link and
// anything that is not a regular file is refused. Returns false on any failure, with the
// reason in errorText.
bool writeTableFile(const QString& path, const PagerImage& image, quint8 rangeIndex,
                    quint8 multiplier, QString* errorText = nullptr);
bool writeTableFileNative(const QByteArray& path, const PagerImage& image, quint8 rangeIndex,
                          quint8 multiplier, QString* errorText = nullptr);

// A loaded file applied to a state without widgets, with the result the window's Open
// reaches: the image, the stored range and multiplier, then the range the image's own
// frequency bytes give. The window goes through its range list instead.
void applyTableContent(PagerState& state, const TableContent& content);

} // namespace rq517
