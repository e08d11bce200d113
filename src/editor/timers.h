// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_image.h"
#include "image/setting_layout.h"

#include <QString>
#include <QStringList>

namespace rq517 {

// "Out Of Range" and "Sequential Lock Gap": an enable bit in the switch
// byte and a two-bit time in the timer byte (setting_layout.h).
// Entry 0 "Disable" is the enable bit clear; entry i (1 to 4) is the bit set and time i - 1.
const QStringList& orcEntries(); // "Disable", "60 sec", "120 sec", "5 min", "10 min"
const QStringList& slcEntries(); // "Disable", "30 sec", "60 sec", "120 sec", "240 sec"

inline const QString kOrcLabel = QStringLiteral("Out Of Range");
inline const QString kOrcToolTip = QStringLiteral(
    "When out of range for the time selected,the Out-of-Range indicator displays on the pager "
    "LCD and an alert is generated");
inline const QString kSlcLabel = QStringLiteral("Sequential Lock Gap");
inline const QString kSlcToolTip = QStringLiteral(
    "The pager ignores duplicate transmissions that occur within the selected time period");

int orcEntry(const PagerImage& image);
// Entry 0 clears only the enable bit: the time bits keep their value.
void storeOrc(PagerImage& image, int entry);
int slcEntry(const PagerImage& image);
void storeSlc(PagerImage& image, int entry);

// "Battery Saving Without Time": its byte is 14 when ticked, 0 when not; any
// non-zero byte shows as ticked.
inline const QString kSaveCaption = QStringLiteral("Battery Saving Without Time");
inline const QString kSaveToolTip =
    QStringLiteral("The time indicator on the pager LCD will disappear when the option selected");
constexpr int SaveAddress = bytemap::BatterySaving;
bool saveChecked(const PagerImage& image);
void storeSave(PagerImage& image, bool checked);

} // namespace rq517
