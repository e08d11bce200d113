// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_connection.h"

#include "common/clock.h"
#include "link_lpt/port_io.h"
#include "link_usb/port_names.h"
#include "link_usb/qt_serial_ops.h"
#include "link_usb/usb_link.h"
#include "native_names.h"
#include "registry/registry_access.h"
#include "registry/serial_device_registry.h"
#include "terminal_output.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QSerialPortInfo>

namespace rq517::cli {

namespace {

// The key under HKEY_LOCAL_MACHINE where listOnly writes the one COM value the USB link is given.
const QString SerialCommSubKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// Any I/O base in hexadecimal (378, 0x278, &H3BC, D010 for an add-in card).
std::optional<quint16> parseBase(const QString& text)
{
    // After lowercasing, a leading "0x" or "&h" is dropped, so "0x378", "&H378" and "378" all read
    // as 0x378; a bare prefix leaves an empty string, which toUInt refuses.
    QString t = text.trimmed().toLower();
    if (t.startsWith("0x") || t.startsWith("&h"))
        t = t.mid(2);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    // Zero is refused, and so is anything that would not fit a quint16: "10000" parses to 0x10000
    // and gives no base.
    if (!ok || v == 0 || v > 0xFFFF)
        return std::nullopt;
    return quint16(v);
}

} // namespace

// boardChoice accepts exactly one of these options, while boardChoices takes each of them as often
// as it is given.
void addBoardOptions(QCommandLineParser& parser)
{
    parser.addOption({"port",
                      "USB board on serial device <device>, best its stable "
                      "/dev/serial/by-id name (`ports` shows it).",
                      "device"});
    parser.addOption(
        {"com", "USB board on COM number <n>, as `ports` lists it at this moment.", "n"});
    parser.addOption({"lpt",
                      "Printer-port board at hexadecimal base <base> (378, 278, 3BC, or an "
                      "add-in card's such as D010) or on device <base> (/dev/parport1).",
                      "base"});
}

namespace {

// Only emptiness is checked; the path is not opened here, so a device that does not exist shows up
// only when connect probes it.
std::optional<BoardChoice> portChoice(const QString& device, QString* error)
{
    if (device.isEmpty()) {
        *error = "--port needs a device path";
        return std::nullopt;
    }
    BoardChoice c;
    c.kind = BoardChoice::Kind::Device;
    c.device = device;
    return c;
}

// toInt must take the whole text and give 1 or more, so "0", "-2" and "COM3" are all refused.
std::optional<BoardChoice> comChoice(const QString& value, QString* error)
{
    BoardChoice c;
    c.kind = BoardChoice::Kind::ComNumber;
    bool ok = false;
    c.com = value.toInt(&ok);
    if (!ok || c.com < 1) {
        *error = "--com needs a COM number from 1 up";
        return std::nullopt;
    }
    return c;
}

// A leading slash means a device path, kept with lptBase left at 0 for connect to resolve; any
// other text must parse as a hexadecimal base.
std::optional<BoardChoice> lptChoice(const QString& value, QString* error)
{
    BoardChoice c;
    c.kind = BoardChoice::Kind::PrinterPort;
    if (value.startsWith('/')) {
        c.device = value;
        return c;
    }
    const auto base = parseBase(value);
    if (!base) {
        *error = "--lpt needs a hexadecimal base (378, 278, 3BC, D010, ...) or a "
                 "device path (/dev/parport1)";
        return std::nullopt;
    }
    c.lptBase = *base;
    return c;
}

} // namespace

// isSet counts each option once however often it is repeated, and value returns the last
// occurrence, so "--port a --port b" passes this check and uses b.
std::optional<BoardChoice> boardChoice(const QCommandLineParser& parser, QString* error)
{
    const int given =
        int(parser.isSet("port")) + int(parser.isSet("com")) + int(parser.isSet("lpt"));
    if (given != 1) {
        *error = "name the board with exactly one of --port, --com and --lpt";
        return std::nullopt;
    }
    if (parser.isSet("port"))
        return portChoice(parser.value("port"), error);
    if (parser.isSet("com"))
        return comChoice(parser.value("com"), error);
    return lptChoice(parser.value("lpt"), error);
}

// The choices come grouped by kind (every --port, then every --com, then every --lpt), not in
// command-line order; the first bad value stops the walk with that parser's error.
std::optional<std::vector<BoardChoice>> boardChoices(const QCommandLineParser& parser,
                                                     QString* error)
{
    std::vector<BoardChoice> choices;
    using Parse = std::optional<BoardChoice> (*)(const QString&, QString*);
    // Each kind is checked with the same per-value parser that boardChoice uses, so one option's
    // values are judged alike in both paths.
    const std::pair<const char*, Parse> kinds[] = {
        {"port", portChoice}, {"com", comChoice}, {"lpt", lptChoice}};
    for (const auto& [option, parse] : kinds) {
        for (const QString& value : parser.values(option)) {
            const auto c = parse(value, error);
            if (!c)
                return std::nullopt;
            choices.push_back(*c);
        }
    }
    if (choices.empty()) {
        *error = "name the boards with --port, --com or --lpt (each as often as there are "
                 "boards), or give --all-boards";
        return std::nullopt;
    }
    return choices;
}

// The one walk in infos feeds the registry's device walk and also the descriptions, so both rest
// on the same snapshot of the system.
std::vector<SerialPortDescription> listSerialPorts(const SerialPortWalk& walk)
{
    // An empty walk means the system's own port list.
    const QList<QSerialPortInfo> infos = walk ? walk() : QSerialPortInfo::availablePorts();
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers);
    // The lambda reads infos by reference; infos is declared before registry, so it outlives every
    // call the registry can make.
    registry.setDeviceWalk([&infos] {
        QStringList paths;
        for (const QSerialPortInfo& info : infos)
            paths << info.systemLocation();
        return paths;
    });
    clsRegistryAccess access(registry);
    QtSerialOps sio(numbers);
    SystemClock clock;
    NullBoardStatus status;
    // The link is built over these local parts only to call serialPortList, which numbers the
    // ports through the shared ComPortNumbers.
    UsbLink link(sio, clock, access, status);

    std::vector<SerialPortDescription> ports;
    for (const SerialPortEntry& e : link.serialPortList()) {
        SerialPortDescription d;
        d.com = e.port;
        // devicePath turns the listed COM number back into the path it was given for.
        d.device = numbers.devicePath(e.port);
        d.byId = byIdName(d.device);
        // The canonical path lets a symlinked name match the walk's systemLocation as well as the
        // name itself; for a path that does not exist it is empty, and then only the plain name
        // can match.
        const QString target = QFileInfo(d.device).canonicalFilePath();
        // Every matching entry is applied in turn, so when several match, the last one's
        // description and serial number stand; vidPid is set only by an entry that has both
        // identifiers.
        for (const QSerialPortInfo& info : infos) {
            if (info.systemLocation() != d.device && info.systemLocation() != target)
                continue;
            d.description = info.description();
            d.serialNumber = info.serialNumber();
            // Each identifier is written as four zero-padded hex digits: vendor 0x403 and product
            // 0x6001 give "0403:6001".
            if (info.hasVendorIdentifier() && info.hasProductIdentifier())
                d.vidPid = QStringLiteral("%1:%2")
                               .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                               .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'));
        }
        ports.push_back(d);
    }
    return ports;
}

namespace {

// A registry holding just the one device, so that the link's discovery probes it alone.
// The value is named by its COM text: the device path is the serial layer's business,
// and a path of any length must get through.
void listOnly(MemoryRegistry& registry, const QString& device, ComPortNumbers& numbers)
{
    // numberFor gives the device its COM number; number 3 writes a value named "COM3" whose data
    // is also "COM3".
    const QByteArray com = "COM" + QByteArray::number(numbers.numberFor(device));
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, SerialCommSubKey, com, com);
}

} // namespace

// A fresh registry holding only this device means find_usb_board can try nothing else; only the
// first open failure is kept, and failure stays at its default when the port opened.
ProbeResult probeSerialPort(const QString& device)
{
    ComPortNumbers numbers;
    MemoryRegistry registry;
    listOnly(registry, device, numbers);
    clsRegistryAccess access(registry);
    QtSerialOps sio(numbers);
    SystemClock clock;
    NullBoardStatus status;
    UsbLink link(sio, clock, access, status);
    ProbeResult r;
    r.board = link.find_usb_board();
    if (!link.openFailures().empty())
        r.failure = link.openFailures().front();
    return r;
}

namespace {

// What a path given to --lpt is when the system has no parallel port there, and what to
// name instead.
QString notAParallelPort(const QString& path)
{
    // The outcomes are checked in order: a path that cannot be stat'ed gets the port layer's
    // no-device text, a non-character file is named as not a device, and a character device is
    // classed by its sysfs link.
    const QString instead =
        QStringLiteral(": name a parallel port such as /dev/parport0, or its base (378).");
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        PortAccess missing;
        missing.fault = PortFault::NoDevice;
        missing.device = path;
        return portFaultText(missing);
    }
    if (!S_ISCHR(st.st_mode))
        return path + QStringLiteral(" is not a device") + instead;
    // The system's own name for the device says what kind it is.
    const QString sysfs = QStringLiteral("/sys/dev/char/%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    const QString target = QFileInfo(sysfs).symLinkTarget();
    QString kind = QStringLiteral("character device %1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    // A ppdev or parport target returns at once, since that is a parallel port whose base the
    // system does not give; the other matches only change the wording of the kind.
    if (target.contains(QStringLiteral("/tty/")))
        kind = QStringLiteral("a serial port or terminal");
    else if (target.contains(QStringLiteral("/mem/")))
        kind = QStringLiteral("a memory device");
    else if (target.contains(QStringLiteral("/ppdev/")) || target.contains(QStringLiteral("/parport")))
        return path + QStringLiteral(" is a parallel port the system lists no base for") + instead;
    return path + QStringLiteral(" is not a parallel port (") + kind + QStringLiteral(")") + instead;
}

// The registry is always replaced by the connection's own memory registry, so discovery sees only
// what listOnly writes; a caller's port I/O is kept, and only a missing one falls back to the
// ppdev one.
BoardHardware connectionHardware(BoardHardware hw, RegistryLayer& registry, PortIO& io)
{
    hw.registry = &registry;
    if (!hw.portIO)
        hw.portIO = &io;
    return hw;
}

} // namespace

// m_parts is declared after m_registry and m_io, so both exist by the time their addresses are
// handed to it here.
BoardConnection::BoardConnection(const BoardChoice& choice, MessageService& messages,
                                 BoardHardware hardware)
    : m_choice(choice), m_messages(messages), m_status(messages),
      m_parts(choice.kind == BoardChoice::Kind::PrinterPort ? PortType::LPT : PortType::USB,
              m_status, connectionHardware(hardware, m_registry, m_io))
{
}

bool BoardConnection::connect()
{
    if (m_choice.kind == BoardChoice::Kind::PrinterPort) {
        LptLink& lpt = m_parts.lpt();
        quint16 base = m_choice.lptBase;
        // A device path is turned into the base the system has for it; when it has none, the
        // program's usual warning is followed by the reason from notAParallelPort.
        if (!m_choice.device.isEmpty()) {
            // A device path stands for the port the system has at its base.
            const auto known = m_io.baseOfDevice(m_choice.device);
            if (!known) {
                m_messages.message(QStringLiteral("The Board is not responding!"),
                                   MsgIcon::Warning);
                m_messages.message(notAParallelPort(m_choice.device), MsgIcon::Warning);
                return false;
            }
            base = *known;
            // Opened as named: the node checked is the node used.
            m_io.setNamedDevice(base, m_choice.device);
        }
        // The named port is the one every command of this run uses, the write's own
        // board check included.
        lpt.setNamedPort(base);
        // The outcome's messages are shown here, and its ok flag becomes the result.
        const TransferOutcome found = lpt.lpt_find_port();
        showOutcome(m_messages, found);
        return found.ok;
    }

    QString device = m_choice.device;
    // SerialDeviceRegistry numbers the current devices into the shared numbers; devicePath then
    // gives an empty path when no device has that number now.
    if (m_choice.kind == BoardChoice::Kind::ComNumber) {
        // The numbers the listing gives at this moment, so that --com means what `ports`
        // showed just now.
        SerialDeviceRegistry system(m_parts.numbers());
        system.currentDevices();
        device = m_parts.numbers().devicePath(m_choice.com);
    }
    // An empty device leaves the registry empty, so the probe finds no port and the note below
    // names the missing COM number.
    if (!device.isEmpty())
        listOnly(m_registry, device, m_parts.numbers());
    m_device = device;
    UsbLink& usb = m_parts.usb();
    // ProbeVerbose is on only for this probe and is turned off again before any transfer.
    usb.ProbeVerbose = true;
    const bool found = usb.find_usb_board();
    usb.ProbeVerbose = false;
    // Each open failure gets a line; the "no board answered" note is added only when a port was
    // named and nothing failed to open, that is when the port opened but stayed silent.
    if (!found) {
        for (const OpenFailure& f : usb.openFailures())
            note(openFailureText(f));
        // The port opened and stayed silent: name it, and what to look at.
        if (!device.isEmpty() && usb.openFailures().empty())
            note("no board answered on " + shownName(device) +
                 ": check that the board is plugged in and powered; `rq517-cli ports --probe` "
                 "shows the port it answers on");
        if (device.isEmpty())
            note(QStringLiteral("no serial port has COM number %1 now; `rq517-cli ports` lists "
                                "them")
                     .arg(m_choice.com));
    }
    return found;
}

// Nothing is added on success or for the printer port; a fault without a device means the port
// broke during the transfer and is named by m_device, otherwise the failure to reopen it is
// described.
void BoardConnection::addLinkCause(TransferOutcome& outcome)
{
    if (outcome.ok || m_choice.kind == BoardChoice::Kind::PrinterPort)
        return;
    OpenFailure fault = m_parts.usb().lastLinkFault();
    if (fault.problem == OpenProblem::None)
        return;
    if (fault.device.isEmpty()) {
        outcome.say(m_device + QStringLiteral(": the port failed during the transfer (the "
                                              "device was unplugged or hung up)"),
                    MsgIcon::Warning);
        return;
    }
    outcome.say(openFailureText(fault), MsgIcon::Warning);
}

TransferOutcome BoardConnection::read(PagerState& state, ProgressSink& progress)
{
    // The operation kind is set before each transfer: 0 for read, 1 for write, 2 for verify; each
    // transfer then gets the USB link's cause through addLinkCause.
    m_parts.operation().OperationKind = 0;
    TransferOutcome outcome = programmer().read_image(state, progress);
    addLinkCause(outcome);
    return outcome;
}

TransferOutcome BoardConnection::writeThenVerify(const PagerImage& image, ProgressSink& progress)
{
    m_parts.operation().OperationKind = 1;
    TransferOutcome outcome = programmer().writeThenVerify(image, progress);
    addLinkCause(outcome);
    return outcome;
}

TransferOutcome BoardConnection::verify(const PagerImage& image, ProgressSink& progress)
{
    m_parts.operation().OperationKind = 2;
    TransferOutcome outcome = programmer().verify_image(image, progress);
    addLinkCause(outcome);
    return outcome;
}

} // namespace rq517::cli
