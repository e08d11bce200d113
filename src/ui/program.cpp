#include "ui/program.h"

#include "link_lpt/ppdev_port_io.h"
#include "link_usb/qt_serial_ops.h"
#include "registry/serial_device_registry.h"
#include "ui/form1.h"
#include "ui/pager_commands.h"

namespace rq517 {

Program::Program(PortType portType, MessageService& messages, ProgramParts parts)
{
    Clock* clock = parts.clock;
    if (!clock) {
        m_ownClock = std::make_unique<SystemClock>();
        clock = m_ownClock.get();
    }
    RegistryLayer* registry = parts.registry;
    if (!registry) {
        m_ownRegistry = std::make_unique<SerialDeviceRegistry>(m_numbers);
        registry = m_ownRegistry.get();
    }
    SerialOps* serial = parts.serial;
    if (!serial) {
        m_ownSerial = std::make_unique<QtSerialOps>(m_numbers);
        serial = m_ownSerial.get();
    }
    PortIO* portIO = parts.portIO;
    if (!portIO) {
        m_ownPortIO = std::make_unique<PpdevPortIO>();
        portIO = m_ownPortIO.get();
    }

    m_registry = std::make_unique<clsRegistryAccess>(*registry);
    m_window = std::make_unique<Form1>(portType, messages);
    if (!parts.appFolder.isEmpty())
        m_window->setAppFolder(parts.appFolder);
    if (parts.tableFolders)
        m_window->setTableFolders(*parts.tableFolders);
    m_usb = std::make_unique<UsbLink>(*serial, *clock, messages, *m_registry, *m_window,
                                      m_operation);
    m_lpt = std::make_unique<LptLink>(*portIO, *clock, messages, m_operation, parts.busClock);
    m_usbPager = std::make_unique<UsbPagerLink>(*m_usb, m_operation);
    m_lptPager = std::make_unique<LptPagerLink>(*m_lpt);
    m_programmer =
        std::make_unique<Programmer>(portType, m_usbPager.get(), m_lptPager.get(), m_operation);
    m_commands = std::make_unique<PagerCommands>(*m_window, *m_programmer, messages);
    m_commands->attach();

    m_usb->setReloadControls([this] { m_window->init_ctl(); });

    Form1Hardware hw;
    hw.calibrate_delay = [this] { m_lpt->calibrate_delay(); };
    hw.setProbeVerbose = [this](bool verbose) { m_usb->ProbeVerbose = verbose; };
    hw.find_board = [this] { return m_programmer->find_board(); };
    hw.presenceTick = [this, portType] {
        // Only the USB board is watched; in the printer-port build the timer never starts.
        if (portType == PortType::USB)
            m_usb->presenceTick();
    };
    m_window->setHardware(std::move(hw));
}

Program::~Program()
{
    // The commands and links refer to the window; let them go first.
    m_commands.reset();
    m_programmer.reset();
    m_lptPager.reset();
    m_usbPager.reset();
    m_lpt.reset();
    m_usb.reset();
    m_window.reset();
}

void Program::start(const QString& tableFile)
{
    m_window->load();
    if (!tableFile.isEmpty())
        m_commands->openFile(tableFile);
}

} // namespace rq517
