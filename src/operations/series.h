// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "operations/programmer.h"

#include <QString>
#include <optional>

namespace rq517 {

// The production series settings of the main window. They live for the whole run and
// are not stored in table files.
struct SeriesSettings {
    bool AutoIncrease1 = false;
    bool AutoIncrease2 = false;
    int IncreaseStep = 1;
};

// Advances capcode n (0 or 1) by step, keeping its enable flag. Returns the new value,
// or none after showing the warning when it would pass 2097151 (nothing changes then).
std::optional<qint32> set_capcode(PagerImage& image, int n, int step, MessageService& messages);

// One write of the series: the write (no verify), then, when it succeeded, the 1st
// capcode by IncreaseStep and the 2nd by 1, each when its increase is on (their warnings
// go to messages). Returns the write's outcome for the caller to show.
TransferOutcome seriesWrite(Programmer& programmer, PagerState& state,
                            const SeriesSettings& settings, MessageService& messages,
                            ProgressSink& progress);

// The calculator window's figures.
struct CalcResult {
    std::optional<QString> result; // txtResult text when calculated
    QString message;               // warning when refused
    int focusField = -1;           // 0 txtAddr, 1 Text1
};
// "Calculate": address + count x step, rounded half to even, in plain decimal.
CalcResult calculateAddress(const QString& addressText, const QString& countText, int step);
// "Apply": the result as a capcode (0 to 2097151); none with the warning otherwise.
std::optional<qint32> applyResult(const QString& resultText, QString* message);

} // namespace rq517
