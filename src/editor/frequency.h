// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/band_defaults.h"
#include "image/pager_state.h"

#include <QString>

namespace rq517 {

// Outcome of leaving the frequency field. A refusal carries the warning to show; the
// image is then unchanged.
//   NotNumeric     the text is no number (the field's key check stops such a text)
//   NotAFieldText  more than the field's eight characters, or not a whole number of 10 Hz
//   BadWords       the synthesiser words would not be right (multiplier 0, no channel
//                  step, a divider too large for its bytes): nothing is stored
enum class FreqCommit {
    Empty,
    Accepted,
    OutOfRange,
    BadChannelStep,
    NotNumeric,
    NotAFieldText,
    BadWords
};
struct FreqCommitResult {
    FreqCommit status;
    QString message; // empty unless refused
};

// The frequency field holds at most this many characters.
constexpr int FreqFieldLength = 8;
inline const QString kFreqNotNumeric = QStringLiteral("Please insert a decimal numeric!");
inline const QString kFreqNotAFieldText =
    QStringLiteral("The frequency is a whole number of 10 Hz units, at most 8 characters");

// The commit of the frequency field (its lost-focus handler) without the widget: checks the text
// against the selected range and its step, stores the words. The field then shows
// read_pll(state).freqText.
FreqCommitResult commit_frequency(PagerState& state, const QString& fieldText);

// Encodes a frequency in 10 Hz units into bytes 48 to 61 (and byte 3) with the current
// ChannelStepKHz and range. fieldText is what the field holds (ranges 3 and 4 take their
// divider from it); pass an empty text to use the frequency itself. Accepted, or BadWords
// with the reason when the words could not be right; the image is then unchanged.
[[nodiscard]] FreqCommitResult SetFreqPLL(PagerState& state, qint32 frequency,
                                          const QString& fieldText = {});

// What the PLL line and the frequency field show for the stored words. Also sets
// ChannelStepKHz from the words, as the display refresh does.
struct PllReading {
    QString pllR;      // "PLL-R(BASE):", hexadecimal
    QString pllN;      // "PLL-N(RFHX):"
    QString incd;      // "INCD:"
    QString mutl;      // "MUTL:", decimal
    QString channel;   // "Channel:", e.g. "1.25KHz"
    QString freqText;  // the frequency field
    bool wordsValid;   // false when the stored R leaves no step to divide by
};
PllReading read_pll(PagerState& state);

// The digits of bytes 48 to 54 run together, as read_freq first puts them in the field.
QString frequencyDigitsText(const PagerImage& image);

// The text of a float rendered the way the channel line shows it (12.5, 5, 1.25).
QString stepText(float kHz);

// The platform's test for a number, used by the text fields: decimal with optional sign,
// decimal point and exponent, surrounding blanks allowed.
bool isNumeric(const QString& text);

// Round to the nearest integer, exact halves to the even neighbour.
qint64 roundHalfEven(double v);

// A range selection with its whole reaction, for tools without widgets: apply_range,
// then the commit of the range's frequency text (gpFreqText for the GP range). The window
// does the same through the range list and the frequency field and then reloads its controls.
void select_range(PagerState& state, int r, const QString& gpFreqText = kGpStartFreqText);

// The image the program starts with: DefaultImage, range "137-175MHz" with its reaction.
PagerState load_defaults_state();

} // namespace rq517
