// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_usb/board_model.h"

#include <string>

namespace rq517::boardsim {

struct Options {
    std::string loadPath;
    std::string savePath;
    std::string journalPath;
    bool fast = false;
    bool help = false;
    bool version = false;
    int latencyMs = 2;
    BoardFault probeFault = BoardFault::None;
    BoardFault memoryFault = BoardFault::None;
    int hangupAfter = -1;
    int noiseBytes = 0;
};

// Parses the command line; false with a message in error on a bad argument.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();

} // namespace rq517::boardsim
