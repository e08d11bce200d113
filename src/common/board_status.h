#pragma once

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
};

class NullBoardStatus : public BoardStatusView {
public:
    void setBoardConnected(bool) override {}
    void setPresenceTimerEnabled(bool) override {}
};

} // namespace rq517
