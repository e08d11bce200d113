// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/programmer.h"

#include "image/band_defaults.h"

namespace rq517 {

namespace {
// First and Last cover every byte of the pager image, so each transfer below asks the link for the
// whole image and never a part of it.
constexpr int First = 0;
constexpr int Last = PagerImage::Size - 1;
} // namespace

TransferOutcome Programmer::read_image(PagerState& state, ProgressSink& progress)
{
    return link().read_image(state, First, Last, progress);
}

TransferOutcome Programmer::write_image(const PagerImage& image, ProgressSink& progress)
{
    return link().write_image(image, First, Last, progress);
}

TransferOutcome Programmer::verify_image(const PagerImage& image, ProgressSink& progress)
{
    return link().verify_image(image, First, Last, progress);
}

// Only the printer-port link is asked to release; a USB command leaves its link untouched.
void Programmer::releaseLinesIfLpt()
{
    if (m_portType == PortType::LPT)
        link().release_lines();
}

TransferOutcome Programmer::writeThenVerify(const PagerImage& image, ProgressSink& progress)
{
    // A failed write returns at once with its own outcome, so no verify follows a write that did
    // not succeed.
    const TransferOutcome written = write_image(image, progress);
    if (!written.ok)
        return written;
    TransferOutcome verified = verify_image(image, progress);
    // The write's messages go in front of the verify's, so the caller shows them in the order the
    // two steps ran.
    verified.messages.insert(verified.messages.begin(), written.messages.begin(),
                             written.messages.end());
    return verified;
}

ReadRange rangeAfterRead(const PagerImage& image)
{
    const DetectedRange d = detect_range(image, LoadedFrom::PagerRead);
    return {d.index, d.multiplier};
}

ReadRange applyRangeAfterRead(PagerState& state)
{
    const ReadRange range = rangeAfterRead(state.image);
    // An empty optional leaves the state's current multiplier or range index as it was; the
    // multiplier is set before the index.
    if (range.multiplier)
        state.PllMultiplier = *range.multiplier;
    if (range.index)
        state.rangeIndex = *range.index;
    return range;
}

} // namespace rq517

namespace rq517 {

std::optional<PagerImage> pagerAfterMismatch(Programmer& programmer, const TransferOutcome& verify,
                                             ProgressSink& progress, TransferOutcome* readFailure)
{
    // A verify without a mismatch gives none without touching the board, and readFailure is left
    // unchanged.
    if (!verify.mismatch)
        return std::nullopt;
    // A read-back of exactly PagerImage::Size bytes is taken byte by byte as the pager; a shorter
    // one means the verify stopped early, so a full read follows.
    if (verify.readBack.size() == PagerImage::Size) {
        PagerImage image;
        for (int a = 0; a < PagerImage::Size; ++a)
            image[a] = quint8(verify.readBack[a]);
        return image;
    }
    // A fresh state keeps the caller's state and range selection out of this read; only its image
    // is returned.
    PagerState pager;
    const TransferOutcome read = programmer.read_image(pager, progress);
    if (!read.ok) {
        if (readFailure)
            *readFailure = read;
        return std::nullopt;
    }
    return pager.image;
}

} // namespace rq517
