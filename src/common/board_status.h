// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"

namespace rq517 {

// What board discovery and the transfers change on the main window: the status line with
// the Pager menu, and the presence timer.
class BoardStatusView {
public:
    virtual ~BoardStatusView() = default;
    // true: lblMsg black "  The Programmed Board Connect !", mnuPager enabled;
    // false: lblMsg red "  The Programmed Board Disconnect !", mnuPager disabled.
    virtual void setBoardConnected(bool connected) = 0;
    // Timer1, the 3000 ms presence tick.
    virtual void setPresenceTimerEnabled(bool enabled) = 0;
    // The start-up check found no USB board: a view with a user to tell shows
    // warnBoardNotResponding there and then, before the presence timer runs again.
    virtual void boardNotResponding() {}
};

// The start-up check's warning: "The Programmed Board is not responding!".
void warnBoardNotResponding(MessageService& messages);

class NullBoardStatus : public BoardStatusView {
public:
    void setBoardConnected(bool) override {}
    void setPresenceTimerEnabled(bool) override {}
};

// A view with nothing to show but the warning (the command line).
class WarningBoardStatus : public NullBoardStatus {
public:
    explicit WarningBoardStatus(MessageService& messages) : m_messages(messages) {}
    void boardNotResponding() override { warnBoardNotResponding(m_messages); }

private:
    MessageService& m_messages;
};

} // namespace rq517
