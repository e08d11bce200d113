// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soak.h"

namespace rq517::soak {

// Whole-image transfers through the command layer against the strict 24C02 model on
// simulated bus time. Each transfer may get one fault at a random point: a lost
// acknowledge, a memory that stops acknowledging, one page with a write cycle longer than
// the polling deadline, or a cable that comes off after a number of register writes. A
// slow part (10 ms cycles) and one page with a long cycle inside the deadline are not
// faults: the transfer must absorb them and succeed.
class LptSection : public Section {
public:
    const char* name() const override { return "lpt"; }
    Figures run(std::mt19937& rng, int transfers, bool verbose) override;
};

} // namespace rq517::soak
