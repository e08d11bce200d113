#include "board_connection.h"

#include "link_lpt/port_io.h"

namespace rq517::cli {

namespace {

const QString SerialCommSubKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// Any I/O base in hexadecimal (378, 0x278, &H3BC, D010 for an add-in card).
std::optional<quint16> parseBase(const QString& text)
{
    QString t = text.trimmed().toLower();
    if (t.startsWith("0x") || t.startsWith("&h"))
        t = t.mid(2);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok || v == 0 || v > 0xFFFF)
        return std::nullopt;
    return quint16(v);
}

} // namespace

void addBoardOptions(QCommandLineParser& parser)
{
    parser.addOption(
        {"port", "USB board on serial device <device> (e.g. /dev/ttyUSB0).", "device"});
    parser.addOption({"com", "USB board on COM number <n>, as `ports` lists it.", "n"});
    parser.addOption({"lpt",
                      "Printer-port board at hexadecimal base <base> (378, 278, 3BC, or an "
                      "add-in card's such as D010) or on device <base> (/dev/parport1).",
                      "base"});
}

std::optional<BoardChoice> boardChoice(const QCommandLineParser& parser, QString* error)
{
    const int given =
        int(parser.isSet("port")) + int(parser.isSet("com")) + int(parser.isSet("lpt"));
    if (given != 1) {
        *error = "name the board with exactly one of --port, --com and --lpt";
        return std::nullopt;
    }
    BoardChoice c;
    if (parser.isSet("port")) {
        c.kind = BoardChoice::Kind::Device;
        c.device = parser.value("port");
        if (c.device.isEmpty()) {
            *error = "--port needs a device path";
            return std::nullopt;
        }
    } else if (parser.isSet("com")) {
        c.kind = BoardChoice::Kind::ComNumber;
        bool ok = false;
        c.com = parser.value("com").toInt(&ok);
        if (!ok || c.com < 1) {
            *error = "--com needs a COM number from 1 up";
            return std::nullopt;
        }
    } else {
        c.kind = BoardChoice::Kind::PrinterPort;
        const QString value = parser.value("lpt");
        if (value.startsWith('/')) {
            c.device = value;
        } else {
            const auto base = parseBase(value);
            if (!base) {
                *error = "--lpt needs a hexadecimal base (378, 278, 3BC, D010, ...) or a "
                         "device path (/dev/parport1)";
                return std::nullopt;
            }
            c.lptBase = *base;
        }
    }
    return c;
}

std::vector<SerialPortEntry> listSerialPorts()
{
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers);
    clsRegistryAccess access(registry);
    QtSerialOps sio(numbers);
    SystemClock clock;
    NullBoardStatus status;
    OperationState op;
    ScriptedMessages quiet;
    UsbLink link(sio, clock, quiet, access, status, op);
    return link.serialPortList();
}

BoardConnection::BoardConnection(const BoardChoice& choice, MessageService& messages)
    : m_choice(choice), m_messages(messages), m_access(m_registry), m_sio(m_numbers),
      m_usb(m_sio, m_clock, messages, m_access, m_status, m_op), m_usbLink(m_usb, m_op),
      m_lpt(m_io, m_clock, messages, m_op), m_lptLink(m_lpt),
      m_programmer(choice.kind == BoardChoice::Kind::PrinterPort ? PortType::LPT : PortType::USB,
                   &m_usbLink, &m_lptLink, m_op)
{
    m_usb.setReloadControls([this] { m_verified = true; });
}

bool BoardConnection::connect()
{
    if (m_choice.kind == BoardChoice::Kind::PrinterPort) {
        m_lpt.calibrate_delay();
        quint16 base = m_choice.lptBase;
        PortAccess cause;
        if (!m_choice.device.isEmpty()) {
            // A device path stands for the port the system has at its base.
            const auto known = m_io.baseOfDevice(m_choice.device);
            if (known) {
                base = *known;
            } else {
                cause.fault = PortFault::NoDevice;
                cause.device = m_choice.device;
            }
        }
        if (cause.ok()) {
            m_lpt.LptDataPort = base;
            m_lpt.LptStatusPort = quint16(base + 1);
            if (m_lpt.lpt_probe(base))
                return true;
            cause = m_lpt.lastPortAccess();
        }
        m_messages.message(QStringLiteral("The Board is not responding!"), MsgIcon::Warning);
        if (!cause.ok())
            m_messages.message(portFaultText(cause), MsgIcon::Warning);
        return false;
    }

    QString device = m_choice.device;
    int number = -1;
    if (m_choice.kind == BoardChoice::Kind::ComNumber) {
        // The numbers the listing gives, so that --com means what `ports` showed.
        SerialDeviceRegistry system(m_numbers);
        system.currentDevices();
        number = m_choice.com;
        device = m_numbers.devicePath(number);
    } else {
        number = m_numbers.numberFor(device);
    }
    if (!device.isEmpty()) {
        m_registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, SerialCommSubKey,
                             device.toLocal8Bit(), "COM" + QByteArray::number(number));
    }
    m_usb.ProbeVerbose = true;
    const bool found = m_usb.find_usb_board();
    m_usb.ProbeVerbose = false;
    return found;
}

bool BoardConnection::read(PagerState& state, ProgressSink& progress)
{
    m_op.OperationKind = 0;
    m_programmer.read_image(state, progress);
    return !m_op.OperationFailed;
}

bool BoardConnection::writeThenVerify(const PagerImage& image, ProgressSink& progress)
{
    m_op.OperationKind = 1;
    m_programmer.write_image(image, progress);
    if (m_op.OperationFailed)
        return false;
    return verify(image, progress);
}

bool BoardConnection::verify(const PagerImage& image, ProgressSink& progress)
{
    m_op.OperationKind = 2;
    m_op.OperationFailed = false;
    m_verified = false;
    m_programmer.verify_image(image, progress);
    if (m_programmer.portType() == PortType::USB)
        return m_verified && !m_op.OperationFailed;
    return !m_op.OperationFailed;
}

} // namespace rq517::cli
