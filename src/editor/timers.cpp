// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/timers.h"

namespace rq517 {

namespace {

constexpr int EnableAddress = bytemap::Switches;
constexpr int TimeAddress = bytemap::Timers;
constexpr int OrcEnableBit = bytemap::shiftOf(bytemap::OrcEnable);
constexpr int OrcTimeShift = bytemap::shiftOf(bytemap::OrcTime);
constexpr int SlcEnableBit = bytemap::shiftOf(bytemap::SlcEnable);
constexpr int SlcTimeShift = bytemap::shiftOf(bytemap::SlcTime);

int timerEntry(const PagerImage& image, int enableBit, int timeShift)
{
    // With the enable bit clear, the entry is 0 whatever the time bits hold.
    if (image.get_bits(EnableAddress, enableBit, 1) == 0)
        return 0;
    // The two time bits give 0 to 3, shown as entries 1 to 4; time 2 is entry 3, "5 min" for Out
    // Of Range or "120 sec" for the lock gap.
    return image.get_bits(TimeAddress, timeShift, 2) + 1;
}

void storeTimer(PagerImage& image, int entry, int enableBit, int timeShift)
{
    // Any other index, such as -1 for no selection, changes neither byte.
    if (entry < 0 || entry > 4)
        return;
    if (entry == 0) {
        // Only the enable bit is cleared; a later choice of entries 1 to 4 rewrites the time bits
        // in any case.
        image.set_bits(EnableAddress, enableBit, 0, 1);
        return;
    }
    image.set_bits(EnableAddress, enableBit, 1, 1);
    // The entry is stored less one, so entry 4 stores time 3, the largest value two bits hold.
    image.set_bits(TimeAddress, timeShift, entry - 1, 2);
}

} // namespace

const QStringList& orcEntries()
{
    static const QStringList entries = {"Disable", "60 sec", "120 sec", "5 min", "10 min"};
    return entries;
}

const QStringList& slcEntries()
{
    static const QStringList entries = {"Disable", "30 sec", "60 sec", "120 sec", "240 sec"};
    return entries;
}

int orcEntry(const PagerImage& image)
{
    return timerEntry(image, OrcEnableBit, OrcTimeShift);
}
void storeOrc(PagerImage& image, int entry)
{
    storeTimer(image, entry, OrcEnableBit, OrcTimeShift);
}
int slcEntry(const PagerImage& image)
{
    return timerEntry(image, SlcEnableBit, SlcTimeShift);
}
void storeSlc(PagerImage& image, int entry)
{
    storeTimer(image, entry, SlcEnableBit, SlcTimeShift);
}

bool saveChecked(const PagerImage& image)
{
    // Any non-zero byte reads as ticked, not only the 14 that storeSave writes.
    return image[SaveAddress] != 0;
}
void storeSave(PagerImage& image, bool checked)
{
    image[SaveAddress] = checked ? 14 : 0;
}

} // namespace rq517
