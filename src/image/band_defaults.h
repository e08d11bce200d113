// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/port_type.h"
#include "image/pager_image.h"
#include "image/pager_state.h"

#include <QString>
#include <array>
#include <optional>

namespace rq517 {

struct FrequencyRange {
    const char* entryText; // also carries the limits in MHz that the frequency check reads
    quint8 PllMultiplier;
    std::optional<float> ChannelStepKHz; // none: the GP range leaves the step as it was
    const char* defaultFreqText;         // nullptr: the GP range's text is the caller's
    bool fixedRangeBit;                  // the range setting's bit
};

constexpr int RangeCount = 5;
constexpr int GpRange = 4;
const std::array<FrequencyRange, RangeCount>& frequencyRanges();

// The image of a pager in "137-175MHz" set to 153.00000 MHz, before the start-up range
// reaction rewrites its frequency bytes.
const PagerImage& DefaultImage();

// "Quillanter USB RQ517 V5.36" or "Quillanter RQ517 V5.36".
QString mainCaption(PortType portType);

// The frequency text the GP range starts at, until a window remembers one entered in it.
inline const QString kGpStartFreqText = QStringLiteral("15300000");

// The range handler without its widgets: writes the range setting's fixed-range bit and the
// range's multiplier and step, and freqText gets the text to put into the frequency field
// and commit (gpFreqText for the GP range); the caller then reloads the controls.
void apply_range(PagerState& state, int r, QString* freqText,
                 const QString& gpFreqText = kGpStartFreqText);

// The range a loaded image belongs to, by its INCD byte and leading frequency digit: index (or
// none) and the multiplier to set (or none to keep it). After a pager read "137-175MHz" keeps the
// multiplier; after a table-file load it sets 1.
enum class LoadedFrom { PagerRead, TableFile };
struct DetectedRange {
    std::optional<int> index;
    std::optional<quint8> multiplier;
};
DetectedRange detect_range(const PagerImage& image, LoadedFrom from);

} // namespace rq517
