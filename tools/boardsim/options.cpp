// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <cstdlib>
#include <cstring>

namespace rq517::boardsim {

namespace {

bool parseCount(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 1000000)
        return false;
    out = int(v);
    return true;
}

bool applyFault(const std::string& f, Options& o)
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
        return parseCount(f.substr(13), o.hangupAfter);
    } else if (f.rfind("noise=", 0) == 0) {
        return parseCount(f.substr(6), o.noiseBytes);
    } else {
        return false;
    }
    return true;
}

} // namespace

const char* usage()
{
    return "usage: rq517-boardsim [--load FILE] [--save FILE] [--journal FILE] [--fast]\n"
           "                      [--latency MS] [--fault KIND[,KIND...]]\n"
           "       rq517-boardsim -h | --help | -V | --version\n"
           "Serves a USB programmer board on a pseudo-terminal and prints 'PORT <path>'.\n"
           "  --load FILE   start with a table file (258 bytes) or a raw 256-byte memory\n"
           "  --save FILE   write the 256-byte memory after each write and on exit\n"
           "  --journal FILE  append a line per write: its first address and the\n"
           "                memory after it in hex (a record of every pager written)\n"
           "  --fast        answer at once instead of at 9,600 bit/s\n"
           "  --latency MS  pause between a request and its reply (default 2)\n"
           "  --fault KIND  silent | bad-checksum | probe-bad-checksum | bad-ack |\n"
           "                short-reply | foreign | hangup-after=N (reply bytes) |\n"
           "                noise=N (junk bytes before every reply)\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        } else if (a == "--fault") {
            if (!value(v))
                return false;
            size_t start = 0;
            while (start <= v.size()) {
                const size_t comma = v.find(',', start);
                const std::string f =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!applyFault(f, o)) {
                    error = "unknown fault: " + f;
                    return false;
                }
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    return true;
}

} // namespace rq517::boardsim
