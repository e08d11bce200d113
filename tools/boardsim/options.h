// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_usb/board_model.h"

#include <string>
#include <utility>
#include <vector>

namespace rq517::boardsim {

// How one board misbehaves.
struct Faults {
    BoardFault probeFault = BoardFault::None;
    BoardFault memoryFault = BoardFault::None;
    int hangupAfter = -1;
    int noiseBytes = 0;
};

struct Options {
    static constexpr int MaxBoards = 64;

    std::string loadPath;
    std::string savePath;
    std::string journalPath;
    bool fast = false;
    bool help = false;
    bool version = false;
    int latencyMs = 2;
    int boards = 1;
    Faults faults; // every board's, from --fault
    // --board-fault values in order: the board (1-based) and its list of kinds.
    std::vector<std::pair<int, std::string>> boardFaults;

    // Board K's faults (1-based): --fault, then the --board-fault values aimed at K.
    Faults faultsFor(int board) const;
};

// Parses the command line; false with a message in error on a bad argument.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();

// Board K's file for FILE: FILE itself for board 1, FILE.K for the others.
std::string boardFile(const std::string& path, int board);

} // namespace rq517::boardsim
