// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/band_defaults.h"

#include <QString>

namespace rq517 {

// What only the main window keeps between its events, beside the image and its settings.
struct WindowState {
    // The range list's next change follows a loaded image and is not a choice of the user:
    // its reaction (the range's default frequency) is skipped once.
    bool ImageLoaded = false;
    // The frequency field refused an entry; the next command is dropped once.
    bool FreqRefused = false;
    // The last frequency entered in the GP range, brought back when that range is chosen.
    QString GpFreqText = kGpStartFreqText;
};

} // namespace rq517
