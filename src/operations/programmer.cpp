#include "operations/programmer.h"

#include "image/band_defaults.h"

namespace rq517 {

namespace {
constexpr int First = 0;
constexpr int Last = PagerImage::Size - 1;
} // namespace

void Programmer::read_image(PagerState& state, ProgressSink& progress)
{
    link().read_image(state, First, Last, progress);
}

void Programmer::write_image(const PagerImage& image, ProgressSink& progress)
{
    link().write_image(image, First, Last, progress);
}

void Programmer::verify_image(const PagerImage& image, ProgressSink& progress)
{
    link().verify_image(image, First, Last, progress);
}

void Programmer::releaseLinesIfLpt()
{
    if (m_portType == PortType::LPT)
        link().release_lines();
}

void Programmer::writeThenVerify(const PagerImage& image, ProgressSink& progress)
{
    write_image(image, progress);
    if (!m_op.OperationFailed)
        verify_image(image, progress);
}

ReadRange rangeAfterRead(const PagerImage& image)
{
    const DetectedRange d = detect_range(image, LoadedFrom::PagerRead);
    return {d.index, d.multiplier};
}

} // namespace rq517
