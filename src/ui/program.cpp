// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/program.h"

#include "ui/form1.h"
#include "ui/pager_commands.h"

namespace rq517 {

// The main window's status line and presence timer, and the start-up check's warning in a
// box at the moment the check ends.
class Program::WindowStatus : public BoardStatusView {
public:
    WindowStatus(BoardStatusView& window, MessageService& messages)
        : m_window(window), m_messages(messages)
    {
    }
    void setBoardConnected(bool connected) override { m_window.setBoardConnected(connected); }
    void setPresenceTimerEnabled(bool enabled) override
    {
        m_window.setPresenceTimerEnabled(enabled);
    }
    void boardNotResponding() override { warnBoardNotResponding(m_messages); }

private:
    BoardStatusView& m_window;
    MessageService& m_messages;
};

Program::Program(PortType portType, MessageService& messages, ProgramParts parts)
{
    m_window = std::make_unique<Form1>(portType, messages);
    if (!parts.appFolder.isEmpty())
        m_window->setAppFolder(parts.appFolder);
    if (parts.tableFolders)
        m_window->setTableFolders(*parts.tableFolders);
    m_status = std::make_unique<WindowStatus>(*m_window, messages);
    m_board = std::make_unique<BoardParts>(portType, *m_status, parts);
    m_commands = std::make_unique<PagerCommands>(*m_window, programmer(), messages);
    m_commands->attach();
    m_commands->station = parts.station;
    m_commands->currentBoard = [this, portType]() -> std::optional<LaneBoard> {
        if (portType == PortType::LPT) {
            LaneBoard board;
            board.type = PortType::LPT;
            board.lptBase = lpt().LptDataPort;
            board.device = QString("printer port 0x%1").arg(board.lptBase, 3, 16, QChar('0'));
            return board;
        }
        if (usb().BoardPort < 0)
            return std::nullopt;
        for (const SerialPortEntry& e : usb().serialPortList())
            if (e.port == usb().BoardPort)
                return BoardScanner::boardFor(e.devicePath);
        return std::nullopt;
    };

    Form1Hardware hw;
    hw.setProbeVerbose = [this](bool verbose) { usb().ProbeVerbose = verbose; };
    hw.find_board = [this, &messages] {
        const TransferOutcome found = programmer().find_board();
        showOutcome(messages, found);
        return found.ok;
    };
    hw.presenceTick = [this, portType] {
        // Only the USB board is watched; in the printer-port build the timer never starts.
        if (portType == PortType::USB)
            usb().presenceTick();
    };
    m_window->setHardware(std::move(hw));
}

Program::~Program()
{
    // The commands and links refer to the window; let them go first.
    m_commands.reset();
    m_board.reset();
    m_status.reset();
    m_window.reset();
}

void Program::start(const QString& tableFile)
{
    m_window->load();
    if (!tableFile.isEmpty())
        m_commands->openFile(tableFile);
}

} // namespace rq517
