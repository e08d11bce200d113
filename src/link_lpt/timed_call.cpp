// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_lpt/timed_call.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace rq517 {

namespace {

void interruptOnly(int) {}

long long monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// A real-time signal nothing else in the program uses.
int interruptSignal()
{
    return SIGRTMIN + 6;
}

// The first tick comes soon and then every tick after, so that a signal that arrives just
// before the call goes to sleep is followed by another that wakes it.
constexpr long TickMs = 50;

} // namespace

int callWithTimeout(const std::function<int()>& call, int timeoutMs)
{
    const int signo = interruptSignal();

    struct sigaction action {};
    action.sa_handler = interruptOnly;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: the blocked call must give up with EINTR
    struct sigaction oldAction {};
    if (sigaction(signo, &action, &oldAction) != 0)
        return -1;

    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigset_t oldMask;
    if (pthread_sigmask(SIG_UNBLOCK, &only, &oldMask) != 0) {
        sigaction(signo, &oldAction, nullptr);
        errno = EINVAL;
        return -1;
    }

    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signo;
    event._sigev_un._tid = gettid();
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        const int error = errno;
        pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
        sigaction(signo, &oldAction, nullptr);
        errno = error;
        return -1;
    }
    itimerspec ticks{};
    ticks.it_value.tv_nsec = TickMs * 1000000;
    ticks.it_interval.tv_nsec = TickMs * 1000000;

    int result = -1;
    int error = 0;
    if (timer_settime(timer, 0, &ticks, nullptr) != 0) {
        error = errno;
    } else {
        const long long deadline = monotonicMs() + timeoutMs;
        for (;;) {
            result = call();
            error = errno;
            if (result >= 0 || error != EINTR)
                break;
            if (monotonicMs() >= deadline) {
                error = ETIMEDOUT;
                break;
            }
        }
    }

    timer_delete(timer);
    // A tick already on its way must not reach the default action (which ends the
    // program): block it, take it, then put things back.
    pthread_sigmask(SIG_BLOCK, &only, nullptr);
    const timespec now{};
    while (sigtimedwait(&only, nullptr, &now) == signo) {
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(signo, &oldAction, nullptr);
    errno = error;
    return result;
}

} // namespace rq517
