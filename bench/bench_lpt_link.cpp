// SPDX-License-Identifier: GPL-3.0-or-later
// Printer-port link timing: the bit delay on this machine, idle and with two processes
// competing for the cores, and whole-image transfers against the strict 24C02 model in
// real time, each with the CPU time it took.
#include "common/clock.h"
#include "common/message_service.h"
#include "common/progress.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/lpt_link.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace rq517;

namespace {

// Converts the named POSIX clock to milliseconds as a double. It is used with CLOCK_MONOTONIC for
// wall time and CLOCK_THREAD_CPUTIME_ID for this thread's CPU time, so a difference of two calls
// is elapsed milliseconds.
double clockMs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A port with nothing on it: the bit delay alone is measured.
class NoPort : public PortIO {
public:
    // Every read sees all lines high and every write is dropped, so the link gets no answer and
    // only its own delay costs time.
    quint8 Inp32(quint16) override { return 0xFF; }
    void Out32(quint16, quint8) override {}
};

// The board search waits 4 x 50 ms per port; here each wait is cut to a real 20 us, long
// enough for the model's lines to settle, so that a write's time is its bus traffic. The
// bits are timed in real time.
class ShortWaitClock : public Clock {
public:
    // Millisecond time moves only when idle() is called, while nanosecond time is real, so the
    // timed bits keep their true length.
    quint32 nowMs() override { return m_now; }
    qint64 nowNs() override { return m_real.nowNs(); }
    void idle(int maxMs) override
    {
        // Fake time jumps by the whole requested wait, at least 1 ms, so even idle(0) moves the
        // clock forward.
        m_now += quint32(maxMs < 1 ? 1 : maxMs);
        // Spins for 0.020 ms, which is 20 us of real monotonic time, rather than sleeping.
        const double until = clockMs(CLOCK_MONOTONIC) + 0.020;
        while (clockMs(CLOCK_MONOTONIC) < until) {
        }
    }

private:
    quint32 m_now = 0;
    SystemClock m_real;
};

// Child processes that spin forever to load the cores; the destructor kills any still listed.
struct Spinners {
    std::vector<pid_t> pids;
    bool start(int n)
    {
        for (int i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid < 0) {
                std::fprintf(stderr, "fork: %s\n", std::strerror(errno));
                return false;
            }
            // The child never leaves this loop, so only the parent reaches push_back. If a later
            // fork fails, the children already started stay in pids and are killed by stop().
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            pids.push_back(pid);
        }
        usleep(200'000); // let the scheduler see them
        return true;
    }
    bool stop()
    {
        bool ok = true;
        for (pid_t pid : pids) {
            // Each child is killed and then reaped with waitpid so none is left as a zombie; a
            // failure is reported but the loop goes on to the remaining pids.
            if (kill(pid, SIGKILL) != 0) {
                std::fprintf(stderr, "kill %d: %s\n", int(pid), std::strerror(errno));
                ok = false;
            }
            int status = 0;
            if (waitpid(pid, &status, 0) != pid) {
                std::fprintf(stderr, "waitpid %d: %s\n", int(pid), std::strerror(errno));
                ok = false;
            }
        }
        // Clearing the list makes the destructor's call a no-op after main's explicit stop().
        pids.clear();
        return ok;
    }
    ~Spinners() { stop(); }
};

void bitDelays(const char* label)
{
    NoPort port;
    SystemClock clock;
    LptLink link(port, clock);
    constexpr int N = 20000;
    std::vector<double> us;
    us.reserve(N);
    for (int i = 0; i < N; ++i) {
        const qint64 t0 = clock.nowNs();
        link.bit_delay();
        us.push_back(double(clock.nowNs() - t0) / 1000.0);
    }
    // After sorting, front and back are min and max, N/2 is the median and index 19,800 is the
    // 99th percentile.
    std::sort(us.begin(), us.end());
    std::printf("bit delay %-28s n=%d  min %.2f us  median %.2f us  p99 %.2f us  max %.2f us"
                "  (target: >= 50 us, median 50-60 us)\n",
                label, N, us.front(), us[N / 2], us[size_t(N * 0.99)], us.back());
}

struct Result {
    double wallMs = 0;
    double cpuMs = 0;
    // Starts as failed, so the empty Result returned when the board search fails counts as a
    // failure with no messages.
    bool failed = true;
    QStringList messages;
};

enum Kind { Read, Write, Verify };

Result transfer(Kind kind, int writeCycleUs)
{
    ShortWaitClock clock;
    Eeprom24C02 chip(clock);
    chip.setWriteCycleUs(writeCycleUs);
    PagerImage image;
    // Fills the image with i*37+5 truncated to a byte, for example i=1 gives 42 and i=7 gives 264,
    // stored as 8.
    for (int i = 0; i < PagerImage::Size; ++i)
        image[i] = quint8(i * 37 + 5);
    // Read and Verify need the chip to hold the image already; a Write is checked against the
    // chip's contents afterwards.
    if (kind != Write)
        chip.setContents(image);
    NullProgress progress;
    LptLink link(chip, clock);
    if (kind != Write && !link.lpt_find_port().ok)
        return {};
    PagerState state;
    Result r;
    // Timing starts after setup and the board search, so only the transfer of addresses 0 to 255
    // is measured.
    const double wall0 = clockMs(CLOCK_MONOTONIC);
    const double cpu0 = clockMs(CLOCK_THREAD_CPUTIME_ID);
    TransferOutcome outcome;
    switch (kind) {
    case Read:
        outcome = link.lpt_read_image(state, 0, 255, progress);
        break;
    case Write:
        outcome = link.lpt_write_image(image, 0, 255, progress);
        break;
    case Verify:
        outcome = link.lpt_verify_image(image, 0, 255, progress);
        break;
    }
    r.wallMs = clockMs(CLOCK_MONOTONIC) - wall0;
    r.cpuMs = clockMs(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    link.releasePort();
    // A transfer passes only if its outcome is ok, a read returned exactly the image and a write
    // left the chip holding it.
    r.failed = !outcome.ok || (kind == Read && state.image != image) ||
               (kind == Write && chip.contents() != image);
    r.messages = outcome.texts();
    return r;
}

bool transfers(const char* label)
{
    struct Row {
        const char* name;
        Kind kind;
        int cycleUs;
        double budgetMs;
        int writeCycles;
    };
    const Row rows[] = {
        {"read", Read, 5000, 382, 0},
        {"write (5 ms part)", Write, 5000, 442, 31},
        {"write (10 ms part)", Write, 10000, 442, 31},
        {"verify", Verify, 5000, 248, 0},
    };
    bool ok = true;
    for (const Row& row : rows) {
        const Result r = transfer(row.kind, row.cycleUs);
        // For example, the 10 ms write gives 442 + 31 x 10000 / 1000 = 752 ms, and the 5 ms write
        // gives 597 ms.
        const double target = row.budgetMs + row.writeCycles * row.cycleUs / 1000.0;
        // cycleUs / 1000 is integer division, printed as whole milliseconds; the signed percentage
        // is how far the wall time lies above or below the target.
        std::printf("%-8s %-20s %8.1f ms  vs %6.1f ms (%3.0f ms + %2d write cycles of %2d ms)"
                    "  %+6.1f %%   CPU %7.1f ms  %s\n",
                    label, row.name, r.wallMs, target, row.budgetMs, row.writeCycles,
                    row.cycleUs / 1000, (r.wallMs / target - 1.0) * 100.0, r.cpuMs,
                    r.failed ? "FAILED" : "ok");
        if (r.failed) {
            ok = false;
            for (const QString& m : r.messages)
                std::printf("    message: %s\n", m.toLocal8Bit().constData());
        }
    }
    return ok;
}

} // namespace

int main()
{
    // Whatever else runs on the machine shows in the wall times; say how busy it was.
    char load[64] = "?";
    // The load line keeps its own newline, which is why the printf format ends without one and the
    // fallback adds "?\n".
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(load, sizeof load, f))
            std::snprintf(load, sizeof load, "?\n");
        std::fclose(f);
    }
    std::printf("bench_lpt_link: %ld online CPUs, load average %s", sysconf(_SC_NPROCESSORS_ONLN),
                load);
    bitDelays("no added load");
    bool ok = transfers("no load");
    {
        // Scoped, so the destructor kills the spinners on the early return below.
        Spinners spinners;
        if (!spinners.start(2))
            return 1;
        bitDelays("with two busy processes");
        ok = transfers("2 busy") && ok;
        // The explicit stop() reports a kill or reap failure as exit status 1.
        if (!spinners.stop())
            return 1;
    }
    return ok ? 0 : 1;
}
