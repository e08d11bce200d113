// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/operation_state.h"
#include "common/port_type.h"
#include "link_lpt/lpt_link.h"
#include "link_usb/usb_link.h"
#include "operations/board_parts.h"
#include "operations/programmer.h"
#include "ui/form2.h"
#include "ui/table_folders.h"

#include <QString>
#include <memory>
#include <optional>

namespace rq517 {

class Form1;
class PagerCommands;

// What the program runs on: the board hardware (every part left empty is the real one),
// and where its files are.
struct ProgramParts : BoardHardware {
    QString appFolder; // the program's folder when empty
    // Where default.tbl is kept and the dialogs start; found from appFolder when not set.
    std::optional<TableFolders> tableFolders;
    // What a series' lanes and board scanner run on; empty: the machine's own devices.
    StationHardware station;
};

// The window program put together: the main window, both board links, the commands.
class Program {
public:
    Program(PortType portType, MessageService& messages, ProgramParts parts = {});
    ~Program();

    // The start-up sequence, then, when tableFile is given, Open of that file; the caller
    // then shows the window maximised.
    void start(const QString& tableFile = {});

    Form1& window() { return *m_window; }
    PagerCommands& commands() { return *m_commands; }
    UsbLink& usb() { return m_board->usb(); }
    LptLink& lpt() { return m_board->lpt(); }
    OperationState& operation() { return m_board->operation(); }
    Programmer& programmer() { return m_board->programmer(); }

private:
    class WindowStatus;

    std::unique_ptr<Form1> m_window;
    std::unique_ptr<WindowStatus> m_status;
    std::unique_ptr<BoardParts> m_board;
    std::unique_ptr<PagerCommands> m_commands;
};

} // namespace rq517
