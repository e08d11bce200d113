// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/board_parts.h"

#include "link_lpt/ppdev_port_io.h"
#include "link_usb/qt_serial_ops.h"
#include "registry/serial_device_registry.h"

namespace rq517 {

// Each piece the caller leaves null is replaced by a default kept in an `m_own` member; pieces the
// caller supplies are only referred to. The default registry and serial ops are both built on
// `m_numbers`. The links are built only once all four pieces exist.
BoardParts::BoardParts(PortType portType, BoardStatusView& status, BoardHardware hardware)
{
    m_clock = hardware.clock;
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    RegistryLayer* registry = hardware.registry;
    if (!registry) {
        m_ownRegistry = std::make_unique<SerialDeviceRegistry>(m_numbers);
        registry = m_ownRegistry.get();
    }
    SerialOps* serial = hardware.serial;
    if (!serial) {
        m_ownSerial = std::make_unique<QtSerialOps>(m_numbers);
        serial = m_ownSerial.get();
    }
    PortIO* portIO = hardware.portIO;
    if (!portIO) {
        m_ownPortIO = std::make_unique<PpdevPortIO>();
        portIO = m_ownPortIO.get();
    }
    m_registry = std::make_unique<clsRegistryAccess>(*registry);
    m_usb = std::make_unique<UsbLink>(*serial, *m_clock, *m_registry, status);
    m_lpt = std::make_unique<LptLink>(*portIO, *m_clock);
    m_usbPager = std::make_unique<UsbPagerLink>(*m_usb);
    m_lptPager = std::make_unique<LptPagerLink>(*m_lpt);
    m_programmer =
        std::make_unique<Programmer>(portType, m_usbPager.get(), m_lptPager.get(), m_operation);
}

// The `m_own` members are not reset here, so the clock, registry layer, serial ops and port I/O
// outlive every object holding references to them.
BoardParts::~BoardParts()
{
    // Users first, then what they use.
    m_programmer.reset();
    m_lptPager.reset();
    m_usbPager.reset();
    m_lpt.reset();
    m_usb.reset();
    m_registry.reset();
}

} // namespace rq517
