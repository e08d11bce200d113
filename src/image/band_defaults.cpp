// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/band_defaults.h"

#include "image/setting_layout.h"

namespace rq517 {

const std::array<FrequencyRange, RangeCount>& frequencyRanges()
{
    // The row order is the range index that apply_range and detect_range use; only the last row,
    // GpRange, lacks a step and a default text.
    static const std::array<FrequencyRange, RangeCount> ranges{{
        {"929-932MHz", 5, 12.5f, "93101250", true},
        {"400-499MHz", 3, 12.5f, "45400000", true},
        {"278-286MHz", 3, 12.5f, "28501250", true},
        {"137-175MHz", 1, 1.25f, "15300000", true},
        {"130-180MHz(GP)", 1, std::nullopt, nullptr, false},
    }};
    return ranges;
}

const PagerImage& DefaultImage()
{
    // Built once on the first call and returned by reference, so every caller reads the same image
    // and none can change it.
    static const PagerImage image = [] {
        static const quint8 head[0x60] = {
            0x00, 0x00, 0x00, 0x00, 0x04, 0x07, 0x01, 0x05, 0x92, 0xD6, 0x87, 0x00, 0x12, 0xD6, 0x87, 0x00,
            0x12, 0xD6, 0x87, 0x00, 0x12, 0xD6, 0x87, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0x0E, 0x00, 0x00, 0xFC,
            0xF9, 0x2C, 0x81, 0x00, 0x26, 0x00, 0xD0, 0xDD, 0x00, 0x01, 0x15, 0x3D, 0xF1, 0x01, 0xEC, 0xCC,
            0x01, 0x05, 0x03, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x66, 0xD0, 0x00, 0x14, 0x00, 0xA0, 0x51,
            0x28, 0x0C, 0x24, 0x04, 0x70, 0x70, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x10,
            0x24, 0x10, 0x25, 0x10, 0x26, 0x10, 0x27, 0x10, 0x70, 0x00, 0x50, 0x00, 0x30, 0x0C, 0x10, 0x0C,
        };
        PagerImage img;
        for (int i = 0; i < PagerImage::Size; ++i)
            img[i] = i < 0x60 ? head[i] : 0x0C; // the rest is blank phrase characters
        return img;
    }();
    return image;
}

QString mainCaption(PortType portType)
{
    return QString(portType == PortType::USB ? "Quillanter USB " : "Quillanter ") + "RQ517 V5.36";
}

void apply_range(PagerState& state, int r, QString* freqText, const QString& gpFreqText)
{
    // The index and the range bit are written before r is checked, so an r outside 0 to 4 still
    // records it and sets the bit to 1, then returns with freqText empty.
    state.rangeIndex = r;
    state.image.set_bits(settingAddress(SettingId::Range), settingShift(SettingId::Range),
                         r != GpRange ? 1 : 0, settingWidth(SettingId::Range));
    if (freqText)
        freqText->clear();
    if (r < 0 || r >= RangeCount)
        return;
    const FrequencyRange& range = frequencyRanges()[size_t(r)];
    state.PllMultiplier = range.PllMultiplier;
    // The GP range has no step, so the earlier ChannelStepKHz stays in effect.
    if (range.ChannelStepKHz)
        state.ChannelStepKHz = *range.ChannelStepKHz;
    if (freqText)
        *freqText = range.defaultFreqText ? QString(range.defaultFreqText) : gpFreqText;
}

DetectedRange detect_range(const PagerImage& image, LoadedFrom from)
{
    // A zero INCD byte means the GP range whatever the digits say; no multiplier is given, so the
    // current one is kept.
    if (image[bytemap::SynthIncd] == 0)
        return {GpRange, std::nullopt};
    // The first frequency digit picks the range: 9, 4, 2 and 1 match the leading digits of the
    // default texts of rows 0 to 3, and the multipliers match those rows.
    switch (image[bytemap::FreqDigits]) {
    case 9:
        return {0, quint8(5)};
    case 4:
        return {1, quint8(3)};
    case 2:
        return {2, quint8(3)};
    case 1:
        return {3, from == LoadedFrom::TableFile ? std::optional<quint8>(1) : std::nullopt};
    default:
        // Any other digit gives neither a range nor a multiplier.
        return {std::nullopt, std::nullopt};
    }
}

} // namespace rq517
