// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>

namespace rq517::cli {

// What the command is doing to the pager, for the line said when it is interrupted.
enum class PagerActivity { None, Searching, Reading, Verifying, Writing, SeriesWriting };

// Ctrl+C (SIGINT), SIGTERM and a closed terminal (SIGHUP) end the program wherever it is,
// even inside a transfer: the printer-port lines are released without a stop (which would
// make the pager store half a page) and the port is let go, the lock file of our serial
// port is removed, one line says what state the pager may be in, and the status is 128 +
// the signal (130, 143, 129). Saves and log lines hold the signals (InterruptsHeld), so no
// table file is left half-saved, no temporary file of a save is there when we end and no
// log ends in half a line.
void installInterruptHandlers();

// From now on an interrupting signal ends nothing by itself: its number is written, one
// byte, to fd (a pipe the event loop watches), so that the program acts on it between two
// of its events, never in the middle of a save. A third one that comes before the loop
// has taken the first two ends the program at once, as without this. fd -1: back to
// ending at once.
void deferInterrupts(int fd);
// Ends the program as an interrupting signal does when it is not deferred: the ports let
// go, our serial locks removed, the line about the pager, status 128 + signal.
[[noreturn]] void interruptNow(int signal);

// Marks what is done to the pager while it lives.
class PagerActivityScope {
public:
    explicit PagerActivityScope(PagerActivity activity);
    ~PagerActivityScope();
    PagerActivityScope(const PagerActivityScope&) = delete;
    PagerActivityScope& operator=(const PagerActivityScope&) = delete;

private:
    int m_previous;
};

// Holds the interrupting signals while it lives; one that came meanwhile ends the program
// when it is let go.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t m_previous;
    bool m_held = false;
};

} // namespace rq517::cli
