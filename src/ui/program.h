#pragma once

#include "common/clock.h"
#include "common/message_service.h"
#include "common/operation_state.h"
#include "common/port_type.h"
#include "link_lpt/lpt_link.h"
#include "link_lpt/port_io.h"
#include "link_usb/serial_ops.h"
#include "link_usb/usb_link.h"
#include "operations/lpt_pager_link.h"
#include "operations/programmer.h"
#include "operations/usb_pager_link.h"
#include "registry/com_port_numbers.h"
#include "registry/registry_access.h"
#include "registry/registry_layer.h"
#include "ui/table_folders.h"

#include <QString>
#include <memory>
#include <optional>

namespace rq517 {

class Form1;
class PagerCommands;

// What the program runs on. Every part left empty is the real one: the system clock,
// the machine's serial devices through Qt, the parallel-port device.
struct ProgramParts {
    Clock* clock = nullptr;
    SerialOps* serial = nullptr;
    RegistryLayer* registry = nullptr;
    PortIO* portIO = nullptr;
    BusClock* busClock = nullptr; // the printer-port bit timing: CLOCK_MONOTONIC when empty
    QString appFolder;            // the program's folder when empty
    // Where default.tbl is kept and the dialogs start; found from appFolder when not set.
    std::optional<TableFolders> tableFolders;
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
    UsbLink& usb() { return *m_usb; }
    LptLink& lpt() { return *m_lpt; }
    OperationState& operation() { return m_operation; }
    Programmer& programmer() { return *m_programmer; }

private:
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<RegistryLayer> m_ownRegistry;
    std::unique_ptr<SerialOps> m_ownSerial;
    std::unique_ptr<PortIO> m_ownPortIO;
    ComPortNumbers m_numbers;
    OperationState m_operation;

    std::unique_ptr<clsRegistryAccess> m_registry;
    std::unique_ptr<Form1> m_window;
    std::unique_ptr<UsbLink> m_usb;
    std::unique_ptr<LptLink> m_lpt;
    std::unique_ptr<UsbPagerLink> m_usbPager;
    std::unique_ptr<LptPagerLink> m_lptPager;
    std::unique_ptr<Programmer> m_programmer;
    std::unique_ptr<PagerCommands> m_commands;
};

} // namespace rq517
