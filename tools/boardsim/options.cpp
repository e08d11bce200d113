// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <cstdlib>
#include <cstring>

namespace rq517::boardsim {

namespace {

// Accepts only a whole decimal number from 0 to 1000000; on an empty string, trailing text or a
// value out of range it returns false and leaves out unchanged. strtol still lets leading spaces
// and a plus sign through, so " +5" gives 5.
bool parseCount(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // end stops at the first character strtol could not use, so "12x" fails on 'x'.
    if (*end != '\0' || v < 0 || v > 1000000)
        return false;
    out = int(v);
    return true;
}

// Sets only the fields one kind names and leaves the rest alone; silent sets both the probe and
// the memory fault, and a later kind for the same field replaces an earlier one.
bool applyFault(const std::string& f, Faults& o)
{
    if (f == "silent") {
        o.probeFault = BoardFault::Silent;
        o.memoryFault = BoardFault::Silent;
    } else if (f == "bad-checksum") {
        o.memoryFault = BoardFault::BadChecksum;
    } else if (f == "probe-bad-checksum") {
        o.probeFault = BoardFault::BadChecksum;
    } else if (f == "bad-ack") {
        o.memoryFault = BoardFault::BadAck;
    } else if (f == "short-reply") {
        o.memoryFault = BoardFault::ShortReply;
    } else if (f == "foreign") {
        o.probeFault = BoardFault::Foreign;
    } else if (f.rfind("hangup-after=", 0) == 0) {
        // rfind at position 0 is a prefix test; 13 is the length of hangup-after=, so
        // hangup-after=40 stores 40.
        return parseCount(f.substr(13), o.hangupAfter);
    } else if (f.rfind("noise=", 0) == 0) {
        // 6 is the length of noise=, so noise=8 stores 8 in noiseBytes.
        return parseCount(f.substr(6), o.noiseBytes);
    } else {
        return false;
    }
    return true;
}

// Applies a comma-separated list of kinds; false with the first unknown one in bad.
bool applyFaults(const std::string& list, Faults& o, std::string& bad)
{
    // Each pass takes the text up to the next comma. Kinds before an unknown one stay applied in
    // o, and an empty piece, as from the trailing comma in "silent,", is reported as unknown with
    // an empty bad.
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string f =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!applyFault(f, o)) {
            bad = f;
            return false;
        }
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

const char* usage()
{
    return "usage: rq517-boardsim [--boards N] [--load FILE] [--save FILE] [--journal FILE]\n"
           "                      [--fast] [--latency MS] [--fault KIND[,KIND...]]\n"
           "                      [--board-fault K:KIND[,KIND...]]...\n"
           "       rq517-boardsim -h | --help | -V | --version\n"
           "Serves USB programmer boards on pseudo-terminals and prints 'PORT <path>' for\n"
           "each, in board order, before it serves.\n"
           "  --boards N    serve N boards (1 to 64, default 1), each on its own\n"
           "                pseudo-terminal and at its own pace\n"
           "  --load FILE   start with a table file (258 bytes) or a raw 256-byte memory;\n"
           "                board K (2 to N) starts from FILE.K when that file exists\n"
           "  --save FILE   write the 256-byte memory after each write and on exit;\n"
           "                board K (2 to N) writes FILE.K\n"
           "  --journal FILE  append a line per write: its first address and the\n"
           "                  memory after it in hex (a record of every pager\n"
           "                  written); board K (2 to N) appends to FILE.K\n"
           "  --fast        answer at once instead of at 9,600 bit/s\n"
           "  --latency MS  pause between a request and its reply (default 2)\n"
           "  --fault KIND  every board: silent | bad-checksum | probe-bad-checksum |\n"
           "                bad-ack | short-reply | foreign | hangup-after=N (reply\n"
           "                bytes) | noise=N (junk bytes before every reply)\n"
           "  --board-fault K:KIND  board K only, on top of --fault (may be repeated)\n";
}

// Board 1 keeps the path as given; board 3 with mem.bin gets mem.bin.3.
std::string boardFile(const std::string& path, int board)
{
    return board <= 1 ? path : path + '.' + std::to_string(board);
}

// Starts from the --fault set, then applies every --board-fault entry for this board in
// command-line order, so a later entry overrides an earlier one for the same field.
Faults Options::faultsFor(int board) const
{
    Faults f = faults;
    std::string bad;
    for (const auto& [k, kinds] : boardFaults)
        if (k == board)
            applyFaults(kinds, f, bad); // checked when parsed
    return f;
}

// Reads arguments left to right and stops at the first error, with its text in error. A repeated
// path or count option keeps its last value, while repeated --fault lists add up in o.faults.
bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the value and advances i past it, so the loop does not read
        // it as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = "missing value after " + a;
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version" || a == "-V") {
            o.version = true;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--load") {
            if (!value(o.loadPath))
                return false;
        } else if (a == "--save") {
            if (!value(o.savePath))
                return false;
        } else if (a == "--journal") {
            if (!value(o.journalPath))
                return false;
        } else if (a == "--latency") {
            if (!value(v) || !parseCount(v, o.latencyMs)) {
                error = "bad latency";
                return false;
            }
        } else if (a == "--boards") {
            if (!value(v) || !parseCount(v, o.boards) || o.boards < 1 ||
                o.boards > Options::MaxBoards) {
                error = "bad number of boards (1 to " + std::to_string(Options::MaxBoards) + ")";
                return false;
            }
        } else if (a == "--fault") {
            // A missing value leaves the message value() wrote in error.
            if (!value(v))
                return false;
            std::string bad;
            if (!applyFaults(v, o.faults, bad)) {
                error = "unknown fault: " + bad;
                return false;
            }
        } else if (a == "--board-fault") {
            if (!value(v))
                return false;
            const size_t colon = v.find(':');
            int board = 0;
            if (colon == std::string::npos || !parseCount(v.substr(0, colon), board) || board < 1) {
                error = "bad board fault (K:KIND): " + v;
                return false;
            }
            // scratch only checks the kinds now; the raw text is kept and applied later by
            // faultsFor.
            Faults scratch;
            std::string bad;
            if (!applyFaults(v.substr(colon + 1), scratch, bad)) {
                error = "unknown fault: " + bad;
                return false;
            }
            o.boardFaults.emplace_back(board, v.substr(colon + 1));
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    // Checked at the end: --boards may come after the faults aimed at a board.
    for (const auto& bf : o.boardFaults) {
        // For example --board-fault 3:silent with --boards 2 fails here, whichever order the two
        // came in.
        if (bf.first > o.boards) {
            error = "no board " + std::to_string(bf.first) + " (--boards " +
                    std::to_string(o.boards) + ")";
            return false;
        }
    }
    return true;
}

} // namespace rq517::boardsim
