// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/baud_rate.h"

#include "image/setting_layout.h"

namespace rq517 {

namespace {
constexpr int BaudAddress = settingAddress(SettingId::Baud);
constexpr int BaudShift = settingShift(SettingId::Baud);
constexpr int BaudWidth = settingWidth(SettingId::Baud);
} // namespace

const QStringList& baudEntries()
{
    static const QStringList entries = {"2400 bps", " 512 bps", "1200 bps"};
    return entries;
}

int read_baud(const PagerImage& image)
{
    // Codes 1 to 3 become entries 0 to 2, and 00 gives -1; code 3 selects "1200 bps".
    return image.get_bits(BaudAddress, BaudShift, BaudWidth) - 1;
}

void storeBaud(PagerImage& image, int index)
{
    // Any index outside the list, -1 included, leaves the image as is; index 1 stores code 2 (512
    // bps).
    if (index < 0 || index >= baudEntries().size())
        return;
    image.set_bits(BaudAddress, BaudShift, index + 1, BaudWidth);
}

} // namespace rq517
