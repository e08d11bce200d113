// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_usb/usb_link.h"
#include "operations/pager_link.h"

namespace rq517 {

// The USB board as the commands see it: whole-image transfers in 128-byte blocks.
class UsbPagerLink : public PagerLink {
public:
    static constexpr int BlockSize = 128;

    explicit UsbPagerLink(UsbLink& link) : m_link(link) {}

    TransferOutcome read_image(PagerState& state, int first, int last,
                               ProgressSink& progress) override
    {
        return m_link.usb_read_image(state, first, last, progress);
    }
    TransferOutcome write_image(const PagerImage& image, int first, int last,
                                ProgressSink& progress) override
    {
        return m_link.usb_write_image(image, first, last, BlockSize, progress);
    }
    TransferOutcome verify_image(const PagerImage& image, int first, int last,
                                 ProgressSink& progress) override
    {
        return m_link.usb_verify_image(image, first, last, progress);
    }
    // A missing board is reported to the status view at the moment the check ends.
    TransferOutcome find_board() override
    {
        TransferOutcome found = TransferOutcome::failure(TransferKind::Search);
        found.ok = m_link.find_usb_board();
        return found;
    }

private:
    UsbLink& m_link;
};

} // namespace rq517
