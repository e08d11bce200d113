// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/progress.h"
#include "common/transfer_outcome.h"
#include "image/pager_state.h"

namespace rq517 {

// One programmer board as the commands see it. The USB and printer-port links each sit
// behind one of these; every transfer returns its outcome for the caller to show.
class PagerLink {
public:
    virtual ~PagerLink() = default;
    // Reads pager bytes first..last into state.image; the image changes only when the
    // whole range arrived.
    virtual TransferOutcome read_image(PagerState& state, int first, int last,
                                       ProgressSink& progress) = 0;
    // Writes bytes first..last of image.
    virtual TransferOutcome write_image(const PagerImage& image, int first, int last,
                                        ProgressSink& progress) = 0;
    // Reads first..last back and compares them with image.
    virtual TransferOutcome verify_image(const PagerImage& image, int first, int last,
                                         ProgressSink& progress) = 0;
    // The board check: ok when a board answered.
    virtual TransferOutcome find_board() = 0;
    // Leaves the bus idle after a command (printer port: data_high, then clock_high).
    virtual void release_lines() {}
};

} // namespace rq517
