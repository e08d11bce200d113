// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/pager_image.h"

namespace rq517 {

// The image and the settings that travel with it. One instance per window (or per
// command-line run); every editor and transfer works on it.
struct PagerState {
    PagerImage image;              // PagerImage
    int rangeIndex = -1;           // selected entry of cboDefault, -1 while none is
    quint8 PllMultiplier = 1;
    float ChannelStepKHz = 1.25f;
};

} // namespace rq517
