// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_lpt/lpt_link.h"
#include "operations/pager_link.h"

namespace rq517 {

// The printer-port board as the commands see it.
class LptPagerLink : public PagerLink {
public:
    explicit LptPagerLink(LptLink& link) : m_link(link) {}

    TransferOutcome read_image(PagerState& state, int first, int last,
                               ProgressSink& progress) override
    {
        return m_link.lpt_read_image(state, first, last, progress);
    }
    TransferOutcome write_image(const PagerImage& image, int first, int last,
                                ProgressSink& progress) override
    {
        return m_link.lpt_write_image(image, first, last, progress);
    }
    TransferOutcome verify_image(const PagerImage& image, int first, int last,
                                 ProgressSink& progress) override
    {
        return m_link.lpt_verify_image(image, first, last, progress);
    }
    TransferOutcome find_board() override { return m_link.lpt_find_port(); }
    // The end of every command: both lines released, then the port itself, so that no
    // other program waits on it between commands.
    void release_lines() override
    {
        m_link.data_high();
        m_link.clock_high();
        m_link.releasePort();
    }

private:
    LptLink& m_link;
};

} // namespace rq517
