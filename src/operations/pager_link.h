#pragma once

#include "common/progress.h"
#include "image/pager_state.h"

namespace rq517 {

// One programmer board as the commands see it. The USB and printer-port links each sit
// behind one of these; the transfers show their own messages and set OperationFailed.
class PagerLink {
public:
    virtual ~PagerLink() = default;
    // Reads pager bytes first..last into state.image; the image changes only when the
    // whole range arrived.
    virtual void read_image(PagerState& state, int first, int last, ProgressSink& progress) = 0;
    // Writes bytes first..last of image; sets OperationFailed from the outcome.
    virtual void write_image(const PagerImage& image, int first, int last,
                             ProgressSink& progress) = 0;
    // Reads first..last back and compares them with image.
    virtual void verify_image(const PagerImage& image, int first, int last,
                              ProgressSink& progress) = 0;
    // The board check: true when a board answered.
    virtual bool find_board() = 0;
    // Leaves the bus idle after a command (printer port: data_high, then clock_high).
    virtual void release_lines() {}
};

} // namespace rq517
