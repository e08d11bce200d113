// SPDX-License-Identifier: GPL-3.0-or-later
#include "lpt_fixture.h"

#include <algorithm>

namespace rq517::test {

PagerImage patternImage(int seed)
{
    PagerImage image;
    // Each byte is (i*37 + seed*11 + 5) mod 256, so neighbours always differ by 37; for seed 0,
    // bytes 0 and 1 are 5 and 42.
    for (int i = 0; i < PagerImage::Size; ++i)
        image[i] = quint8((i * 37 + seed * 11 + 5) & 0xFF);
    return image;
}

int countEvents(const Events& events, Eeprom24C02::BusEvent::Kind kind)
{
    return int(std::count_if(events.begin(), events.end(),
                             [kind](const Eeprom24C02::BusEvent& e) { return e.kind == kind; }));
}

Events afterLastStop(const Events& events)
{
    auto it = std::find_if(events.rbegin(), events.rend(), [](const Eeprom24C02::BusEvent& e) {
        return e.kind == Eeprom24C02::BusEvent::Stop;
    });
    // base() of the reverse iterator points just past the found stop; with no stop it is begin(),
    // giving every event.
    return Events(it.base(), events.end());
}

Events fromFirstStart(const Events& events)
{
    auto it = std::find_if(events.begin(), events.end(), [](const Eeprom24C02::BusEvent& e) {
        return e.kind == Eeprom24C02::BusEvent::Start;
    });
    // With no start condition the iterator is end(), so the result is empty.
    return Events(it, events.end());
}

QString describe(const Events& events)
{
    return Eeprom24C02::describe(events);
}

} // namespace rq517::test
