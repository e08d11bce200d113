#pragma once

#include "link_usb/usb_link.h"
#include "operations/pager_link.h"

namespace rq517 {

// The USB board as the commands see it: whole-image transfers in 128-byte blocks.
class UsbPagerLink : public PagerLink {
public:
    static constexpr int BlockSize = 128;

    UsbPagerLink(UsbLink& link, OperationState& op) : m_link(link), m_op(op) {}

    void read_image(PagerState& state, int first, int last, ProgressSink& progress) override
    {
        m_link.usb_read_image(state, first, last, progress);
    }
    void write_image(const PagerImage& image, int first, int last, ProgressSink& progress) override
    {
        m_op.OperationFailed = !m_link.usb_write_image(image, first, last, BlockSize, progress);
    }
    void verify_image(const PagerImage& image, int first, int last, ProgressSink& progress) override
    {
        m_link.usb_verify_image(image, first, last, progress);
    }
    bool find_board() override { return m_link.find_usb_board(); }

private:
    UsbLink& m_link;
    OperationState& m_op;
};

} // namespace rq517
