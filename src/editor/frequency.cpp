// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/frequency.h"

#include "image/band_defaults.h"
#include "image/setting_layout.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>
#include <limits>

namespace rq517 {
namespace {

using namespace bytemap;

// The field holds the frequency in 10 Hz units; an offset in Hz is the field value times ten,
// minus this.
constexpr qint64 IntermediateHz = 21'400'000;
constexpr double IntermediateFieldUnits = 2'140'000.0; // the same in 10 Hz units
constexpr double ReferenceHzLow = 12'800'000.0;        // ranges 0 to 2
constexpr double ReferenceHzHigh = 20'950'000.0;       // ranges 3 and 4
constexpr qint64 ReferenceDividerGp = 5'237'500;       // 20,950,000 / 4

// read_pll takes a fixed 1250 Hz step in this range, whatever R holds.
bool isFixedHighRange(int r)
{
    return r == 3;
}

// The leading number of an entry text from position `from`, the way the range limits
// are read out of "137-175MHz".
int entryNumber(const QString& entry, int from, int length)
{
    // A slice that is no number gives 0. From "137-175MHz", (0, 3) gives 137 and (4, 3) gives 175.
    bool ok = false;
    const int v = entry.mid(from, length).toInt(&ok);
    return ok ? v : 0;
}

void storeWord24(PagerImage& img, int first, qint64 word)
{
    // Most significant byte first. Bits above 23 are dropped, which misfit checks for beforehand.
    img[first] = quint8((word >> 16) & 0xFF);
    img[first + 1] = quint8((word >> 8) & 0xFF);
    img[first + 2] = quint8(word & 0xFF);
}

double fieldNumber(const QString& text)
{
    // Text that does not parse gives 0 rather than failing; d and D exponents become e.
    QString t = text.trimmed();
    t.replace(QRegularExpression("[dD]"), "e");
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

qint64 fieldOffsetHz(const QString& fieldText)
{
    // For example, "15000000" is 150,000,000 Hz, and minus 21,400,000 it gives 128,600,000.
    return roundHalfEven(fieldNumber(fieldText) * 10.0 - double(IntermediateHz));
}

} // namespace

qint64 roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    // Figures beyond the integer range saturate instead of converting out of range.
    const double r = std::nearbyint(v);
    // NaN gives 0. With the default mode, 2.5 gives 2 and 3.5 gives 4.
    if (std::isnan(r))
        return 0;
    if (r >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

bool isNumeric(const QString& text)
{
    // An optional sign; digits with an optional point, or a point then digits; an optional e, E, d
    // or D exponent; and surrounding blanks. So "1.", " .5" and "3D2" pass, while "e5" and ""
    // fail.
    static const QRegularExpression re(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?\s*$)");
    return re.match(text).hasMatch();
}

QString stepText(float kHz)
{
    // Up to seven significant digits: 6.25 gives "6.25" and 12.5 gives "12.5".
    return QString::number(double(kHz), 'g', 7);
}

QString frequencyDigitsText(const PagerImage& image)
{
    QString s;
    // Each digit byte is printed as its number, in address order.
    for (int a = FreqDigits; a < FreqDigits + FreqDigitCount; ++a)
        s += QString::number(image[a]);
    return s;
}

// The checks run in order: empty, number test, range limits, field form, channel step. Only then
// does SetFreqPLL run, and it alone changes the image.
FreqCommitResult commit_frequency(PagerState& state, const QString& fieldText)
{
    if (fieldText.isEmpty())
        return {FreqCommit::Empty, {}};
    const auto refuse = [](FreqCommit status, const QString& message) {
        return FreqCommitResult{status, message};
    };
    // The field's key check answers a text that is no number before it can be committed.
    if (!isNumeric(fieldText))
        return refuse(FreqCommit::NotNumeric, kFreqNotNumeric);
    const int r = state.rangeIndex;
    const double value = fieldNumber(fieldText);
    // Keeps the qint32 passed to SetFreqPLL in range; a value outside it is refused below.
    const bool fits = std::fabs(value) < double(std::numeric_limits<qint32>::max());
    const qint64 f = fits ? roundHalfEven(value) : 0;

    if (r >= 0 && r < RangeCount) {
        const QString entry = frequencyRanges()[size_t(r)].entryText;
        // The limits are in field units and inclusive: "137-175MHz" gives 13,700,000 to
        // 17,500,000.
        const qint64 low = 100'000LL * entryNumber(entry, 0, 3);
        const qint64 high = 100'000LL * entryNumber(entry, 4, 3);
        if (!fits || f < low || f > high)
            return refuse(FreqCommit::OutOfRange, "Frequency setting error(" + entry.left(3) +
                                                      "00000 < = Frequency < =" + entry.mid(4, 3) +
                                                      "00000 )");
    } else if (!fits) {
        return refuse(FreqCommit::OutOfRange, kFreqNotNumeric);
    }
    // A text the field cannot hold: the digits would come from the rounded number and the
    // divider from the text, two different frequencies. (Eight characters holding a
    // fraction are below every range, so only other callers than the field get here.)
    if (fieldText.size() > FreqFieldLength || value != std::floor(value))
        return refuse(FreqCommit::NotAFieldText, kFreqNotAFieldText);

    const qint64 d = fieldOffsetHz(fieldText);
    float step = state.ChannelStepKHz;
    bool stepOk = true;
    // The coarsest step that divides the offset is taken: 128,600,000 Hz divides by 12,500, so the
    // step is 12.5 kHz.
    if (r == GpRange) {
        if (d % 12'500 == 0)
            step = 12.5f;
        else if (d % 6'250 == 0)
            step = 6.25f;
        else if (d % 2'500 == 0)
            step = 2.5f;
        else
            stepOk = false;
    } else if (r == 1) {
        // 2d a multiple of 25,000 means d is a multiple of 12,500, and 4d means 6,250. An offset
        // of 128,610,000 passes only the 10,000 test, giving 10 kHz.
        if ((2 * d) % 25'000 == 0)
            step = 12.5f;
        else if (d % 10'000 == 0)
            step = 10.0f;
        else if ((4 * d) % 25'000 == 0)
            step = 6.25f;
        else
            stepOk = false;
    } else {
        // Other ranges keep the current step and only check the offset against it.
        const qint64 s = roundHalfEven(double(state.ChannelStepKHz) * 1000.0);
        stepOk = s > 0 && (f * 10 - IntermediateHz) % s == 0;
    }
    if (!stepOk)
        return refuse(FreqCommit::BadChannelStep, "Channel Spacing Error!");
    // Restored on a refusal, so a failed commit leaves the state as it was; SetFreqPLL works on a
    // copy of the image.
    const float stepBefore = state.ChannelStepKHz;
    state.ChannelStepKHz = step;
    const FreqCommitResult stored = SetFreqPLL(state, qint32(f), fieldText);
    if (stored.status != FreqCommit::Accepted) {
        state.ChannelStepKHz = stepBefore;
        return refuse(stored.status, stored.message);
    }
    return {FreqCommit::Accepted, {}};
}

namespace {

FreqCommitResult badWords(const QString& reason)
{
    return {FreqCommit::BadWords,
            "Frequency not stored: the synthesiser words would not be right (" + reason + ")"};
}

// The reason a word does not fit its bytes, or an empty text.
QString misfit(const char* name, qint64 word, int bytes)
{
    // Two bytes allow 0 to 65535; a negative word never fits.
    const qint64 limit = (qint64(1) << (8 * bytes)) - 1;
    if (word >= 0 && word <= limit)
        return {};
    return QString("%1 %2 does not fit %3 byte%4")
        .arg(QLatin1String(name), QString::number(word), QString::number(bytes),
             QLatin1String(bytes > 1 ? "s" : ""));
}

} // namespace

FreqCommitResult SetFreqPLL(PagerState& state, qint32 frequency, const QString& fieldText)
{
    // The words are built in a copy, which is put back only when none of them misfits.
    PagerImage img = state.image;
    const int r = state.rangeIndex;
    const qint64 s = roundHalfEven(double(state.ChannelStepKHz) * 1000.0);
    if (s <= 0)
        return badWords("no channel step");

    qint64 divisor = 10'000'000;
    qint64 rest = frequency;
    // Digits run from the ten-millions down: 15000000 stores 1, 5, then zeros.
    for (int a = FreqDigits; a < FreqDigits + FreqDigitCount; ++a) {
        img[a] = quint8((rest / divisor) % 10);
        rest %= divisor;
        divisor /= 10;
    }

    // The offset comes from the text when one is given, and otherwise from the frequency.
    const qint64 textOffset =
        fieldText.isEmpty() ? qint64(frequency) * 10 - IntermediateHz : fieldOffsetHz(fieldText);
    // Channels per 100 kHz: 12.5 kHz gives 8, and 6.25 kHz gives 16.
    const qint64 incd = roundHalfEven(100.0 / double(state.ChannelStepKHz));

    QString wrong;
    if (r == GpRange) {
        // With a 12,500 Hz step, R is 419. read_pll shifts the stored bytes right by 5 and gets 4R
        // = 1676, and 20,950,000 / 1676 gives 12,500 back. The 0x80 in the byte after carries R's
        // low bit.
        const qint64 rDiv = ReferenceDividerGp / s;
        // Shifted left by 6, which read_pll undoes.
        const qint64 n = (textOffset / s) << 6;
        // R is stored halved in three bytes and read back shifted: it must not be zero.
        wrong =
            rDiv < 1 ? QString("no reference divider for the step") : misfit("PLL-R", rDiv / 2, 2);
        if (wrong.isEmpty())
            wrong = misfit("PLL-N", n, 3);
        img[SynthR + 1] = (rDiv % 2) ? 0x88 : 0x08;
        img[SynthR] = quint8((rDiv / 2) & 0xFF);
        img[SynthRHigh] = quint8(((rDiv / 2) >> 8) & 0xFF);
        storeWord24(img, SynthN, n);
        img[SynthIncd] = 0;
        img[SynthControl] = 23;
    } else if (isFixedHighRange(r)) {
        // With 12,500 Hz, 20,950,000 / 12,500 / 8 = 209.5 rounds to 210, so R = 3361. N holds
        // twice the channel count, which is halved on reading.
        const qint64 m = roundHalfEven(ReferenceHzHigh / double(s) / 8.0);
        const qint64 R = 16 * m + 1;
        const qint64 n = 2 * (textOffset / s);
        wrong = misfit("PLL-R", R, 2);
        if (wrong.isEmpty())
            wrong = misfit("PLL-N", n, 3);
        if (wrong.isEmpty())
            wrong = misfit("INCD", incd, 1);
        img[SynthR + 1] = quint8(R & 0xFF);
        img[SynthR] = quint8((R >> 8) & 0xFF);
        storeWord24(img, SynthN, n);
        img[SynthIncd] = quint8(incd);
        img[SynthControl] = 151;
        img[SynthRHigh] = 0;
    } else {
        // N counts steps from the intermediate frequency. With multiplier 1 and 12,500 Hz, R =
        // 1024, and read_pll gets 12,800,000 / 1024 = 12,500 back.
        const qint64 n = roundHalfEven(double(qint64(frequency) * 10 - IntermediateHz) / double(s));
        const qint64 R = roundHalfEven(double(state.PllMultiplier) * ReferenceHzLow / double(s));
        // A zero R leaves the pager no step, and the words are unreadable.
        wrong = state.PllMultiplier == 0 ? QString("the PLL multiplier is 0")
                : R < 1                  ? QString("PLL-R is 0")
                                         : misfit("PLL-R", R, 2);
        if (wrong.isEmpty())
            wrong = misfit("PLL-N", n, 3);
        if (wrong.isEmpty())
            wrong = misfit("INCD", incd, 1);
        storeWord24(img, SynthN, n);
        img[SynthR] = quint8((R >> 8) & 0xFF);
        img[SynthR + 1] = quint8(R & 0xFF);
        img[SynthIncd] = quint8(incd);
        img[SynthControl] = 0;
    }
    // Any misfit refuses and drops the copy; the message names the first misfit found.
    if (!wrong.isEmpty())
        return badWords(wrong);
    state.image = img;
    return {FreqCommit::Accepted, {}};
}

// Decodes the words by the same range rules and, when they give a step, writes it into the state's
// ChannelStepKHz.
PllReading read_pll(PagerState& state)
{
    const PagerImage& img = state.image;
    const int r = state.rangeIndex;
    PllReading out;
    out.mutl = QString::number(state.PllMultiplier);
    out.incd = QString::number(img[SynthIncd], 16).toUpper();
    out.wordsValid = true;

    double stepHz = 0;
    if (r == GpRange) {
        const qint64 r24 = (qint64(img[SynthRHigh]) << 16) | (img[SynthR] << 8) | img[SynthR + 1];
        out.pllR = QString::number(r24, 16).toUpper();
        // When R shifted right by 5 is 0, there is no step, so the words are marked invalid.
        if ((r24 >> 5) == 0)
            out.wordsValid = false;
        else
            stepHz = ReferenceHzHigh / double(r24 >> 5);
    } else {
        const qint64 r16 = (img[SynthR] << 8) | img[SynthR + 1];
        out.pllR = QString::number(r16, 16).toUpper();
        if (isFixedHighRange(r))
            stepHz = 1250.0;
        else if (r16 == 0)
            out.wordsValid = false;
        else
            stepHz = double(state.PllMultiplier) * ReferenceHzLow / double(r16);
    }

    const qint64 n24 = (qint64(img[SynthN]) << 16) | (img[SynthN + 1] << 8) | img[SynthN + 2];
    out.pllN = QString::number(n24, 16).toUpper();

    if (!out.wordsValid || stepHz <= 0) {
        // A zero reference word gives no channel step: say so, and show the digits
        // stored with the frequency instead of a computed one.
        out.wordsValid = false;
        out.channel = "Invalid PLL-R";
        out.freqText = frequencyDigitsText(img) + "0";
        return out;
    }

    // Replaces the step a commit had chosen with the one the words give.
    state.ChannelStepKHz = float(stepHz / 1000.0);
    out.channel = stepText(state.ChannelStepKHz) + "KHz";

    // Undoes the range's packing of N: right by 6 for GpRange, halved for the fixed high range.
    qint64 n = n24;
    if (r == GpRange)
        n = n24 >> 6;
    else if (isFixedHighRange(r))
        n = roundHalfEven(double(n24) / 2.0);
    // Back in field units: n = 10288 at 12.5 kHz gives 12,860,000 + 2,140,000 = 15,000,000, shown
    // without decimals; a fraction shows two.
    const double f = double(n) * double(state.ChannelStepKHz) * 100.0 + IntermediateFieldUnits;
    if (f == std::floor(f))
        out.freqText = QString::number(qint64(f));
    else
        out.freqText = QString::number(f, 'f', 2);
    return out;
}

void select_range(PagerState& state, int r, const QString& gpFreqText)
{
    QString text;
    // commit_frequency runs only when apply_range leaves a text, and its result, a refusal
    // included, is not passed on.
    apply_range(state, r, &text, gpFreqText);
    if (!text.isEmpty())
        commit_frequency(state, text);
}

PagerState load_defaults_state()
{
    PagerState state;
    state.image = DefaultImage();
    // The defaults start in range 3.
    select_range(state, 3);
    return state;
}

} // namespace rq517
