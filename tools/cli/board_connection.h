#pragma once

#include "common/board_status.h"
#include "common/clock.h"
#include "common/message_service.h"
#include "common/operation_state.h"
#include "link_lpt/lpt_link.h"
#include "link_lpt/ppdev_port_io.h"
#include "link_usb/qt_serial_ops.h"
#include "link_usb/usb_link.h"
#include "operations/lpt_pager_link.h"
#include "operations/programmer.h"
#include "operations/usb_pager_link.h"
#include "registry/com_port_numbers.h"
#include "registry/memory_registry.h"
#include "registry/registry_access.h"
#include "registry/serial_device_registry.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>
#include <vector>

namespace rq517::cli {

// Which board a transfer goes through, as the options name it.
struct BoardChoice {
    enum class Kind { Device, ComNumber, PrinterPort };
    Kind kind = Kind::Device;
    QString device;      // --port, or --lpt given as a device path
    int com = -1;        // --com
    quint16 lptBase = 0; // --lpt given as a base
};

void addBoardOptions(QCommandLineParser& parser);
// Exactly one of --port, --com and --lpt; none with the reason in error otherwise.
std::optional<BoardChoice> boardChoice(const QCommandLineParser& parser, QString* error);

// A serial port as the program lists it, with what the system tells about it.
struct SerialPortDescription {
    int com = -1;
    QString device;      // as listed, e.g. /dev/ttyUSB0
    QString byId;        // its /dev/serial/by-id name, empty when it has none
    QString description; // the device's own product text
    QString vidPid;      // USB vendor and product, "0403:6001"; empty when not USB
    QString serialNumber;
};

// The serial ports as the program lists and numbers them at this moment.
std::vector<SerialPortDescription> listSerialPorts();

// Whether a board answers the probe on device; when it cannot even be opened, why.
struct ProbeResult {
    bool board = false;
    OpenFailure failure; // problem None when the port opened
};
ProbeResult probeSerialPort(const QString& device);

// The chosen board with the program's own links behind the dispatcher. The USB link only
// ever sees the one port chosen, so its discovery probes exactly that port.
class BoardConnection {
public:
    BoardConnection(const BoardChoice& choice, MessageService& messages);
    BoardConnection(const BoardConnection&) = delete;
    BoardConnection& operator=(const BoardConnection&) = delete;

    // The board check; a missing board gets the program's own warning, followed by one
    // line with the reason when the port could not be opened.
    bool connect();

    Programmer& programmer() { return m_programmer; }
    OperationState& operation() { return m_op; }

    // Read into state.image; true when the whole image arrived.
    bool read(PagerState& state, ProgressSink& progress);
    // The Write command: the write, then a verify when it succeeded.
    bool writeThenVerify(const PagerImage& image, ProgressSink& progress);
    // true when the pager holds image. The USB verify reports a read failure only by its
    // message, so its success is taken from the reload it runs on a match.
    bool verify(const PagerImage& image, ProgressSink& progress);
    // After each command on the printer port both bus lines are released.
    void finishCommand() { m_programmer.releaseLinesIfLpt(); }

private:
    BoardChoice m_choice;
    MessageService& m_messages;
    SystemClock m_clock;
    OperationState m_op;
    NullBoardStatus m_status;
    ComPortNumbers m_numbers;
    MemoryRegistry m_registry;
    clsRegistryAccess m_access;
    QtSerialOps m_sio;
    UsbLink m_usb;
    UsbPagerLink m_usbLink;
    PpdevPortIO m_io;
    LptLink m_lpt;
    LptPagerLink m_lptLink;
    Programmer m_programmer;
    bool m_verified = false;
};

} // namespace rq517::cli
