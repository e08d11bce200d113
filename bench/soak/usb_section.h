// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soak.h"

namespace rq517::soak {

// Whole-image transfers through the command layer against the simulated USB board on a
// simulated clock. Each transfer may get one fault, armed at a random request: silence,
// noise before the reply, a short reply, a wrong checksum, a wrong acknowledgement or a
// hang-up part-way through a reply.
class UsbSection : public Section {
public:
    const char* name() const override { return "usb"; }
    Figures run(std::mt19937& rng, int transfers, bool verbose) override;
};

} // namespace rq517::soak
