// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/board_status.h"
#include "common/message_service.h"
#include "common/progress.h"
#include "common/sim_clock.h"
#include "common/transfer_outcome.h"
#include "link_usb/board_model.h"
#include "link_usb/sim_serial_ops.h"
#include "link_usb/usb_link.h"
#include "registry/memory_registry.h"
#include "registry/registry_access.h"

#include <QStringList>
#include <vector>

namespace rq517::test {

// Records what the link shows on the main window; the start-up check's warning is shown
// through the messages, as the window shows it.
class RecordingStatus : public BoardStatusView {
public:
    explicit RecordingStatus(MessageService& messages) : m_messages(messages) {}
    void setBoardConnected(bool connected) override { connectedCalls.push_back(connected); }
    void setPresenceTimerEnabled(bool enabled) override { timerCalls.push_back(enabled); }
    void boardNotResponding() override { warnBoardNotResponding(m_messages); }
    std::vector<bool> connectedCalls;
    std::vector<bool> timerCalls;

private:
    MessageService& m_messages;
};

// Records what a transfer shows in the progress window.
class RecordingProgress : public ProgressSink {
public:
    void setMaximum(int max) override { maximum = max; }
    void setPosition(int pos) override { positions.push_back(pos); }
    void setBarColor(BarColor c) override { color = c; }
    void setPhaseText(const QString& t) override { phase = t; }
    int maximum = -1;
    std::vector<int> positions;
    BarColor color = BarColor::Highlight;
    QString phase;
};

// A board on COM3 listed in an in-memory registry, behind the simulated serial layer on
// a simulated clock; the link has found it.
struct LinkFixture {
    LinkFixture();
    // Lists a port in the registry ("COMn"), in enumeration order.
    void listPort(int port);
    void unlistPort(int port);
    // A pattern that differs from byte to byte and from any blank memory.
    static PagerImage pattern(int seed);
    void loadBoard(const PagerImage& image);
    PagerImage boardMemory() const;
    // Shows a transfer's outcome as its caller does, and hands it on.
    TransferOutcome shown(TransferOutcome outcome)
    {
        showOutcome(messages, outcome);
        return outcome;
    }

    SimClock clock;
    MemoryRegistry registry;
    clsRegistryAccess access{registry};
    SimSerialOps sio{clock};
    ScriptedMessages messages;
    RecordingStatus status{messages};
    BoardModel board;
    UsbLink link{sio, clock, access, status};
    static constexpr int BoardCom = 3;
};

} // namespace rq517::test
