// SPDX-License-Identifier: GPL-3.0-or-later
// A USB programmer board on a pseudo-terminal, for trying the program without the
// hardware and for the end-to-end tests and benchmarks.
#include "options.h"
#include "pty_board.h"
#include "rq517_version.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

using namespace rq517;

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

bool loadMemory(const std::string& path, BoardModel& model)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A table file carries the range index and multiplier after the image.
    if (bytes.size() != 256 && bytes.size() != 258)
        return false;
    for (size_t i = 0; i < 256; ++i)
        model.memory()[i] = quint8(bytes[i]);
    return true;
}

bool saveMemory(const std::string& path, const BoardModel& model)
{
    // Written beside and renamed, so a reader never sees half a memory.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(model.memory().data()), 256);
        if (!out)
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// One line per write, so that a test sees every pager the board programmed, even one that
// got its first frame only.
bool appendJournal(const std::string& path, const BoardModel& model)
{
    std::string line = std::to_string(model.lastWriteAddress()) + ' ';
    static const char hex[] = "0123456789abcdef";
    for (quint8 b : model.memory()) {
        line += hex[b >> 4];
        line += hex[b & 15];
    }
    line += '\n';
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f)
        return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    return std::fclose(f) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    boardsim::Options opt;
    std::string error;
    if (!boardsim::parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "rq517-boardsim: %s\n%s", error.c_str(), boardsim::usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(boardsim::usage(), stdout);
        return 0;
    }
    if (opt.version) {
        std::fputs("rq517-boardsim " RQ517_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    BoardModel model;
    if (!opt.loadPath.empty() && !loadMemory(opt.loadPath, model)) {
        std::fprintf(stderr, "rq517-boardsim: cannot load %s (256 or 258 bytes)\n",
                     opt.loadPath.c_str());
        return 2;
    }
    model.setProbeFault(opt.probeFault);
    model.setMemoryFault(opt.memoryFault);
    model.setHangupAfter(opt.hangupAfter);
    if (opt.noiseBytes > 0)
        model.setNoise(QByteArray(opt.noiseBytes, char(0xAA)));

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    boardsim::PtyBoard board(model, opt.fast, opt.latencyMs);
    if (!board.open(error)) {
        std::fprintf(stderr, "rq517-boardsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("PORT %s\n", board.slavePath().c_str());
    std::fflush(stdout);

    const auto save = [&] {
        if (!opt.savePath.empty() && !saveMemory(opt.savePath, model))
            std::fprintf(stderr, "rq517-boardsim: cannot save %s\n", opt.savePath.c_str());
    };
    const auto afterWrite = [&] {
        save();
        if (!opt.journalPath.empty() && !appendJournal(opt.journalPath, model))
            std::fprintf(stderr, "rq517-boardsim: cannot write %s\n", opt.journalPath.c_str());
    };
    board.serve([] { return g_stop != 0; }, afterWrite);
    save();
    if (board.hungUp())
        std::fprintf(stderr, "rq517-boardsim: hung up after %d bytes\n", model.bytesSent());
    return 0;
}
