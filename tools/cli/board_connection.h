// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/board_status.h"
#include "common/message_service.h"
#include "common/transfer_outcome.h"
#include "link_lpt/ppdev_port_io.h"
#include "link_usb/serial_ops.h"
#include "operations/board_parts.h"
#include "registry/memory_registry.h"

#include <QCommandLineParser>
#include <QSerialPortInfo>
#include <QString>
#include <functional>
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
// Every --port, then every --com, then every --lpt, each option as often as given; none
// with the reason when none is given or one is wrong.
std::optional<std::vector<BoardChoice>> boardChoices(const QCommandLineParser& parser,
                                                     QString* error);

// A serial port as the program lists it, with what the system tells about it.
struct SerialPortDescription {
    int com = -1;
    QString device;      // as listed, e.g. /dev/ttyUSB0
    QString byId;        // its /dev/serial/by-id name, empty when it has none
    QString description; // the device's own product text
    QString vidPid;      // USB vendor and product, "0403:6001"; empty when not USB
    QString serialNumber;
};

// The serial ports as the program lists and numbers them at this moment. The system's
// devices are walked once (walk; the system's own by default) for both the listing and
// the descriptions: each walk opens thousands of files.
using SerialPortWalk = std::function<QList<QSerialPortInfo>()>;
std::vector<SerialPortDescription> listSerialPorts(const SerialPortWalk& walk = {});

// Whether a board answers the probe on device; when it cannot even be opened, why.
struct ProbeResult {
    bool board = false;
    OpenFailure failure; // problem None when the port opened
};
ProbeResult probeSerialPort(const QString& device);

// The chosen board with the program's own links behind the dispatcher. The USB link only
// ever sees the one port chosen, so its discovery probes exactly that port. The transfers
// return their outcomes; the caller shows them.
class BoardConnection {
public:
    // hardware: the clock and printer port to use instead of the system's (tests).
    BoardConnection(const BoardChoice& choice, MessageService& messages,
                    BoardHardware hardware = {});
    BoardConnection(const BoardConnection&) = delete;
    BoardConnection& operator=(const BoardConnection&) = delete;

    // The board check; a missing board gets the program's own warning, followed by one
    // line with the reason when the port could not be opened.
    bool connect();

    Programmer& programmer() { return m_parts.programmer(); }

    // Read into state.image; ok when the whole image arrived.
    TransferOutcome read(PagerState& state, ProgressSink& progress);
    // The Write command: the write, then a verify when it succeeded.
    TransferOutcome writeThenVerify(const PagerImage& image, ProgressSink& progress);
    // ok when the pager holds image.
    TransferOutcome verify(const PagerImage& image, ProgressSink& progress);
    // A transfer that lost the USB link gets one more line with the cause: the port could
    // not be opened again after the probe, or failed during the transfer.
    void addLinkCause(TransferOutcome& outcome);
    // After each command on the printer port both bus lines are released.
    void finishCommand() { programmer().releaseLinesIfLpt(); }

private:
    BoardChoice m_choice;
    QString m_device; // the serial device the board answered on
    MessageService& m_messages;
    WarningBoardStatus m_status;
    MemoryRegistry m_registry;
    PpdevPortIO m_io;
    BoardParts m_parts;
};

} // namespace rq517::cli
