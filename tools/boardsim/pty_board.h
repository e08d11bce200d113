// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link_usb/board_model.h"

#include <QByteArray>
#include <deque>
#include <string>

namespace rq517::boardsim {

// A board model served on the master side of a pseudo-terminal. Replies go out at the
// wire's pace unless fast; requests are taken as if they too had crossed the wire.
class PtyBoard {
public:
    PtyBoard(BoardModel& model, bool fast, int latencyMs);
    ~PtyBoard();

    // Creates the pseudo-terminal; false with a message in error.
    bool open(std::string& error);
    const std::string& slavePath() const { return m_slavePath; }

    // Serves until stop becomes true or the board hangs up; onWrite runs after each
    // memory write the board took.
    template <class Stop, class OnWrite> void serve(const Stop& stop, const OnWrite& onWrite)
    {
        int writes = m_model.writesDone();
        while (!stop() && !m_hungUp) {
            step();
            if (m_model.writesDone() != writes) {
                writes = m_model.writesDone();
                onWrite();
            }
        }
    }
    bool hungUp() const { return m_hungUp; }
    // Ends the board: the program sees it unplugged. False when a close failed.
    bool close()
    {
        hangUp();
        return !m_closeFailed;
    }

private:
    void step();
    void receive(qint64 now);
    void sendDue(qint64 now);
    void hangUp();

    struct Out {
        qint64 dueUs;
        char byte;
    };

    BoardModel& m_model;
    bool m_fast;
    qint64 m_latencyUs;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::deque<Out> m_out;
    qint64 m_rxFreeUs = 0; // when the incoming wire is free again
    bool m_hungUp = false;
    bool m_closeFailed = false;
};

} // namespace rq517::boardsim
