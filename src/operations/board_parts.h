// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/board_status.h"
#include "common/clock.h"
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

#include <memory>

namespace rq517 {

// What the board links run on. Every part left empty is the real one: the system's
// monotonic clock, the machine's serial devices through Qt, the parallel-port device.
struct BoardHardware {
    Clock* clock = nullptr;
    SerialOps* serial = nullptr;
    RegistryLayer* registry = nullptr;
    PortIO* portIO = nullptr;
};

// Both board links, their command-side adapters and the dispatcher, wired once for the
// window and the command line.
class BoardParts {
public:
    BoardParts(PortType portType, BoardStatusView& status, BoardHardware hardware = {});
    ~BoardParts();
    BoardParts(const BoardParts&) = delete;
    BoardParts& operator=(const BoardParts&) = delete;

    Clock& clock() { return *m_clock; }
    // The COM numbers the real serial layer and the system's serial listing share.
    ComPortNumbers& numbers() { return m_numbers; }
    UsbLink& usb() { return *m_usb; }
    LptLink& lpt() { return *m_lpt; }
    OperationState& operation() { return m_operation; }
    Programmer& programmer() { return *m_programmer; }

private:
    ComPortNumbers m_numbers;
    OperationState m_operation;
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<RegistryLayer> m_ownRegistry;
    std::unique_ptr<SerialOps> m_ownSerial;
    std::unique_ptr<PortIO> m_ownPortIO;
    Clock* m_clock = nullptr;
    std::unique_ptr<clsRegistryAccess> m_registry;
    std::unique_ptr<UsbLink> m_usb;
    std::unique_ptr<LptLink> m_lpt;
    std::unique_ptr<UsbPagerLink> m_usbPager;
    std::unique_ptr<LptPagerLink> m_lptPager;
    std::unique_ptr<Programmer> m_programmer;
};

} // namespace rq517
