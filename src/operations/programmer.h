// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/operation_state.h"
#include "common/port_type.h"
#include "operations/pager_link.h"

#include <optional>

namespace rq517 {

// The dispatchers: the link is chosen by PortType.
class Programmer {
public:
    Programmer(PortType portType, PagerLink* usb, PagerLink* lpt, OperationState& op)
        : m_portType(portType), m_usb(usb), m_lpt(lpt), m_op(op)
    {
    }

    PortType portType() const { return m_portType; }
    void setPortType(PortType t) { m_portType = t; }
    PagerLink& link() const { return *(m_portType == PortType::USB ? m_usb : m_lpt); }
    OperationState& op() const { return m_op; }

    TransferOutcome read_image(PagerState& state, ProgressSink& progress);
    TransferOutcome write_image(const PagerImage& image, ProgressSink& progress);
    TransferOutcome verify_image(const PagerImage& image, ProgressSink& progress);
    TransferOutcome find_board() { return link().find_board(); }
    // After every command in the printer-port build both bus lines are released.
    void releaseLinesIfLpt();

    // A plain write as the Write command does it: the write, then a verify only when the
    // write succeeded. The outcome is the write's when it failed, else the verify's (after
    // any messages of the write).
    TransferOutcome writeThenVerify(const PagerImage& image, ProgressSink& progress);

private:
    PortType m_portType;
    PagerLink* m_usb;
    PagerLink* m_lpt;
    OperationState& m_op;
};

// What a successful read does to the range selection: the range the image belongs to
// (none: keep the selection) and the multiplier to set (none: keep it).
struct ReadRange {
    std::optional<int> index;
    std::optional<quint8> multiplier;
};
ReadRange rangeAfterRead(const PagerImage& image);
// The one place a successful read sets the range: the state takes the multiplier and the
// range index the image names (each only when it names one). Returns the range, so that a
// window can move its list to it; the window, the command line and the verify's listing of
// differences all go through here.
ReadRange applyRangeAfterRead(PagerState& state);

// The whole pager after a verify that found it different: the verify's own read-back when
// it read every byte, else a read of its own (the printer-port verify stops at the first
// difference). None when the pager could not be read; then readFailure, when given, gets
// that read's outcome.
std::optional<PagerImage> pagerAfterMismatch(Programmer& programmer, const TransferOutcome& verify,
                                             ProgressSink& progress,
                                             TransferOutcome* readFailure = nullptr);

} // namespace rq517
