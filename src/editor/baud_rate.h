// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_image.h"

#include <QString>
#include <QStringList>

namespace rq517 {

// POCSAG baud rate: two bits of the baud byte hold 1 (2400), 2 (512) or 3 (1200); entry index
// of the baud list is that code minus one.
const QStringList& baudEntries(); // "2400 bps", " 512 bps", "1200 bps"
inline const QString kBaudLabel = QStringLiteral("POCSAG Signal Baud Rate");

// read_baud: the entry to select, -1 (no selection) when the bits are 00.
int read_baud(const PagerImage& image);

// Click of the baud list. An index of -1 (the list cleared) stores nothing.
void storeBaud(PagerImage& image, int index);

} // namespace rq517
