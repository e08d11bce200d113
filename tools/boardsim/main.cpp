// SPDX-License-Identifier: GPL-3.0-or-later
// A USB programmer board on a pseudo-terminal, for trying the program without the
// hardware and for the end-to-end tests and benchmarks.
#include "options.h"
#include "pty_board.h"
#include "rq517_version.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace rq517;

namespace {

// Read by every board's thread; set from the signal handler.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onSignal(int)
{
    g_stop.store(true);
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

// One served board with its own model, pseudo-terminal and files.
struct Board {
    int number = 1;
    std::string savePath;
    std::string journalPath;
    BoardModel model;
    std::unique_ptr<boardsim::PtyBoard> pty;
};

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The name a board's messages start with: none when there is only one board.
std::string boardLabel(const Board& b, int boards)
{
    return boards == 1 ? std::string() : "board " + std::to_string(b.number) + ": ";
}

void serveBoard(Board& b, int boards)
{
    const std::string label = boardLabel(b, boards);
    const auto save = [&] {
        if (!b.savePath.empty() && !saveMemory(b.savePath, b.model))
            std::fprintf(stderr, "rq517-boardsim: %scannot save %s\n", label.c_str(),
                         b.savePath.c_str());
    };
    const auto afterWrite = [&] {
        save();
        if (!b.journalPath.empty() && !appendJournal(b.journalPath, b.model))
            std::fprintf(stderr, "rq517-boardsim: %scannot write %s\n", label.c_str(),
                         b.journalPath.c_str());
    };
    b.pty->serve([] { return g_stop.load(); }, afterWrite);
    save();
    if (b.pty->hungUp())
        std::fprintf(stderr, "rq517-boardsim: %shung up after %d bytes\n", label.c_str(),
                     b.model.bytesSent());
    if (!b.pty->close())
        std::fprintf(stderr, "rq517-boardsim: %scannot close the pseudo-terminal\n", label.c_str());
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

    std::vector<std::unique_ptr<Board>> boards;
    for (int k = 1; k <= opt.boards; ++k) {
        auto b = std::make_unique<Board>();
        b->number = k;
        if (!opt.loadPath.empty()) {
            // One file starts every board unless a board has its own.
            std::string load = boardsim::boardFile(opt.loadPath, k);
            if (k > 1 && !fileExists(load))
                load = opt.loadPath;
            if (!loadMemory(load, b->model)) {
                std::fprintf(stderr, "rq517-boardsim: cannot load %s (256 or 258 bytes)\n",
                             load.c_str());
                return 2;
            }
        }
        if (!opt.savePath.empty())
            b->savePath = boardsim::boardFile(opt.savePath, k);
        if (!opt.journalPath.empty())
            b->journalPath = boardsim::boardFile(opt.journalPath, k);
        const boardsim::Faults faults = opt.faultsFor(k);
        b->model.setProbeFault(faults.probeFault);
        b->model.setMemoryFault(faults.memoryFault);
        b->model.setHangupAfter(faults.hangupAfter);
        if (faults.noiseBytes > 0)
            b->model.setNoise(QByteArray(faults.noiseBytes, char(0xAA)));
        b->pty = std::make_unique<boardsim::PtyBoard>(b->model, opt.fast, opt.latencyMs);
        boards.push_back(std::move(b));
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    for (auto& b : boards) {
        if (!b->pty->open(error)) {
            std::fprintf(stderr, "rq517-boardsim: %s\n", error.c_str());
            return 1;
        }
    }
    // Every port is listed before any is served, so a caller may read them all first.
    for (const auto& b : boards)
        std::printf("PORT %s\n", b->pty->slavePath().c_str());
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "rq517-boardsim: cannot write the ports to the output\n");
        return 1;
    }

    // Each board on its own thread, so one board's pace never holds up another's.
    std::vector<std::thread> threads;
    threads.reserve(boards.size() - 1);
    for (size_t i = 1; i < boards.size(); ++i)
        threads.emplace_back(serveBoard, std::ref(*boards[i]), opt.boards);
    serveBoard(*boards.front(), opt.boards);
    for (auto& t : threads)
        t.join();
    return 0;
}
