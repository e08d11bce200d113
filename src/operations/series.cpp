// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/series.h"

#include "editor/capcode.h"
#include "editor/frequency.h"

namespace rq517 {

std::optional<qint32> set_capcode(PagerImage& image, int n, int step, MessageService& messages)
{
    // The sum is taken in qint64 so a large step cannot overflow before the check; with the
    // capcode already at CapcodeMax and step 1, next passes it, the warning names "Capcode 1" for
    // n = 0, and the image is left unchanged.
    const qint64 next = qint64(capcodeValue(image, n)) + step;
    if (next > CapcodeMax) {
        messages.message("Capcode " + QString::number(n + 1) + " > 2097151 so can not be increase!",
                         MsgIcon::Warning);
        return std::nullopt;
    }
    store_capcode(image, n, qint32(next));
    return qint32(next);
}

TransferOutcome seriesWrite(Programmer& programmer, PagerState& state,
                            const SeriesSettings& settings, MessageService& messages,
                            ProgressSink& progress)
{
    const TransferOutcome written = programmer.write_image(state.image, progress);
    // The capcodes advance only after a successful write; a refused increase only warns, and the
    // write's outcome is still returned as ok.
    if (written.ok) {
        if (settings.AutoIncrease1)
            set_capcode(state.image, 0, settings.IncreaseStep, messages);
        if (settings.AutoIncrease2)
            set_capcode(state.image, 1, 1, messages);
    }
    // The lines are released whether or not the write succeeded.
    programmer.releaseLinesIfLpt();
    return written;
}

CalcResult calculateAddress(const QString& addressText, const QString& countText, int step)
{
    const QString notNumeric = "Please insert a numeric!";
    const auto address = numericValue(addressText);
    // focusField points at the bad field: 0 for the address, 1 for the count, -1 when a result was
    // calculated.
    if (!address)
        return {std::nullopt, notNumeric, 0};
    const auto count = numericValue(countText);
    if (!count)
        return {std::nullopt, notNumeric, 1};
    // The count may carry a fraction: address 1000, count 2.5 and step 1 give 1002.5, which rounds
    // to the even 1002.
    const qint64 r = roundHalfEven(*address + *count * double(step));
    return {QString::number(r), {}, -1};
}

std::optional<qint32> applyResult(const QString& resultText, QString* message)
{
    const auto r = numericValue(resultText);
    // The range is checked on the unrounded value, so -0.4 is refused, while 12.5 passes and
    // becomes 12.
    if (!r || *r < 0 || *r > CapcodeMax) {
        if (message)
            *message = "Result Address must be a number between 9 to 2097151";
        return std::nullopt;
    }
    return qint32(roundHalfEven(*r));
}

} // namespace rq517
