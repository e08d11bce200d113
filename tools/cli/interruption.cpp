// SPDX-License-Identifier: GPL-3.0-or-later
#include "interruption.h"

#include "link_lpt/port_io.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/major.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace rq517::cli {

namespace {

// Everything below runs inside the signal handler: only calls that are safe there, no
// allocation, no Qt.

volatile std::sig_atomic_t g_activity = int(PagerActivity::None);
// Where deferred interruptions go, and how many went there.
volatile std::sig_atomic_t g_deferFd = -1;
volatile std::sig_atomic_t g_deferred = 0;

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// The descriptors a command can have open; the command line opens only a few.
constexpr int MaxDescriptor = 1024;

const char* interruptedText(int activity)
{
    switch (PagerActivity(activity)) {
    case PagerActivity::None:
        break;
    case PagerActivity::Searching:
        return "rq517-cli: interrupted while looking for the board; the pager was not touched\n";
    case PagerActivity::Reading:
        return "rq517-cli: interrupted during the read; the pager is unchanged (a read changes "
               "nothing)\n";
    case PagerActivity::Verifying:
        return "rq517-cli: interrupted during the verify; the pager is unchanged (a verify only "
               "reads)\n";
    case PagerActivity::Writing:
        return "rq517-cli: interrupted during the write; the pager may hold part of the new "
               "image: write it again before using it\n";
    case PagerActivity::SeriesWriting:
        // The ledger keeps the capcodes of a cut pager reserved: the next series never
        // hands them to another pager.
        return "rq517-cli: interrupted during the write; the pager may hold part of the new "
               "image: its capcodes stay reserved in the ledger, and the next series goes on "
               "after them\n";
    }
    return "rq517-cli: interrupted\n";
}

// A text of a fixed size built without allocating.
struct Text {
    char bytes[512];
    size_t size = 0;
    bool full = false;

    void add(const char* s, size_t n)
    {
        if (size + n >= sizeof bytes) {
            full = true;
            return;
        }
        std::memcpy(bytes + size, s, n);
        size += n;
        bytes[size] = '\0';
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void addNumber(long v)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < int(sizeof digits));
        while (n > 0)
            add(&digits[--n], 1);
    }
};

void writeAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // nowhere left to say it
        text += n;
        size -= size_t(n);
    }
}

void pause()
{
    // Twice the bit delay of the printer-port link, so the part sees every edge.
    const timespec t{0, 100'000};
    ::nanosleep(&t, nullptr);
}

// A printer port we hold: its two bus lines released and the port let go. The clock goes
// low first, so that the data line rising cannot make a stop, which would have the pager
// store a half-written page; the clock then rises with the data line high. False when the
// port refused any of it.
bool releasePrinterPort(int fd)
{
    bool ok = true;
    unsigned char value = 0;
    if (::ioctl(fd, PPRDATA, &value) == 0) { // only a claimed port answers
        const unsigned char steps[] = {
            quint8(value | LptClockBit),
            quint8((value | LptClockBit) & ~LptDataBit),
            quint8(value & ~(LptClockBit | LptDataBit)),
        };
        for (unsigned char step : steps) {
            ok = ::ioctl(fd, PPWDATA, &step) == 0 && ok;
            pause();
        }
        ok = ::ioctl(fd, PPRELEASE) == 0 && ok;
    }
    return ::close(fd) == 0 && ok;
}

// Whether the file at path is a lock that names this process on its first line.
bool lockOfOurs(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char head[32];
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    long pid = 0;
    ssize_t i = 0;
    for (; i < got && head[i] >= '0' && head[i] <= '9'; ++i)
        pid = pid * 10 + (head[i] - '0');
    return i > 0 && i < got && head[i] == '\n' && pid == long(::getpid());
}

// Removes the serial ports' lock files (in any of the folders the serial layer uses) that
// name this process. Found by their folders, not by our open ports: the lock exists a
// moment before the port is opened and after it is closed. False when one of ours stays.
bool removeSerialLocks()
{
    static const char* const folders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                          "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                          "/var/lock/lockdev", "/run/lock"};
    bool ok = true;
    for (const char* folder : folders) {
        const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            continue;
        alignas(8) char entries[4096];
        for (;;) {
            const ssize_t n = ::getdents64(dir, entries, sizeof entries);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                if (std::strncmp(entry->d_name, "LCK..", 5) != 0)
                    continue;
                Text path;
                path.add(folder);
                path.add("/");
                path.add(entry->d_name);
                if (!path.full && lockOfOurs(path.bytes) && ::unlink(path.bytes) != 0 &&
                    errno != ENOENT)
                    ok = false;
            }
        }
        ::close(dir);
    }
    return ok;
}

void say(const char* text)
{
    writeAll(STDERR_FILENO, text, std::strlen(text));
}

[[noreturn]] void endNow(int signal)
{
    bool printerPortReleased = true;
    for (int fd = 3; fd < MaxDescriptor; ++fd) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
            continue;
        if (major(st.st_rdev) == PP_MAJOR) {
            printerPortReleased = releasePrinterPort(fd) && printerPortReleased;
        } else if (::isatty(fd)) {
            // A serial port: what waits to be sent is dropped, not drained, as a close that
            // waits for the wire could outlast the user; the port goes even if refused.
            ::tcflush(fd, TCIOFLUSH);
            ::close(fd);
        }
    }
    const bool serialLockRemoved = removeSerialLocks();
    // After a progress bar or the terminal's own "^C", on a line of its own.
    if (::isatty(STDERR_FILENO))
        say("\n");
    say(interruptedText(g_activity));
    if (!printerPortReleased)
        say("rq517-cli: the printer port could not be released; its lines may stay as the "
            "transfer left them\n");
    if (!serialLockRemoved)
        say("rq517-cli: the serial port's lock file could not be removed\n");
    ::_exit(128 + signal);
}

void onInterrupt(int signal)
{
    const int fd = g_deferFd;
    if (fd >= 0 && g_deferred < 2) {
        g_deferred = g_deferred + 1;
        const char byte = char(signal);
        const int saved = errno;
        const bool handed = ::write(fd, &byte, 1) == 1;
        errno = saved;
        if (handed)
            return;
    }
    endNow(signal);
}

sigset_t interruptingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : Signals)
        sigaddset(&set, s);
    return set;
}

} // namespace

void installInterruptHandlers()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // One at a time: a second Ctrl+C waits for the first to finish.
    action.sa_mask = interruptingSignals();
    // A deferred signal returns: the calls it cut go on.
    action.sa_flags = SA_RESTART;
    for (int s : Signals) {
        struct sigaction previous {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &action, nullptr);
    }
}

void deferInterrupts(int fd)
{
    g_deferred = 0;
    g_deferFd = fd;
}

void interruptNow(int signal)
{
    // The handler's own path, with the signals held so that no other one cuts it.
    const sigset_t set = interruptingSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    endNow(signal);
}

PagerActivityScope::PagerActivityScope(PagerActivity activity) : m_previous(g_activity)
{
    g_activity = int(activity);
}

PagerActivityScope::~PagerActivityScope()
{
    g_activity = m_previous;
}

InterruptsHeld::InterruptsHeld()
{
    const sigset_t set = interruptingSignals();
    m_held = ::pthread_sigmask(SIG_BLOCK, &set, &m_previous) == 0;
}

InterruptsHeld::~InterruptsHeld()
{
    if (m_held)
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace rq517::cli
