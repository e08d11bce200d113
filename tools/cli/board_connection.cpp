#include "board_connection.h"

#include "link_lpt/port_io.h"

namespace rq517::cli {

namespace {

const QString SerialCommSubKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

std::optional<quint16> parseBase(const QString& text)
{
    bool ok = false;
    QString t = text.trimmed().toLower();
    uint v = 0;
    if (t.startsWith("0x"))
        v = t.mid(2).toUInt(&ok, 16);
    else if (t.startsWith("&h"))
        v = t.mid(2).toUInt(&ok, 16);
    else
        v = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    for (quint16 base : LptBases) {
        if (base == v)
            return base;
    }
    return std::nullopt;
}

} // namespace

void addBoardOptions(QCommandLineParser& parser)
{
    parser.addOption(
        {"port", "USB board on serial device <device> (e.g. /dev/ttyUSB0).", "device"});
    parser.addOption({"com", "USB board on COM number <n>, as `ports` lists it.", "n"});
    parser.addOption({"lpt", "Printer-port board at base <base> (378, 278 or 3BC).", "base"});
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
        const auto base = parseBase(parser.value("lpt"));
        if (!base) {
            *error = "--lpt needs one of the bases 378, 278 and 3BC";
            return std::nullopt;
        }
        c.lptBase = *base;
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
        m_lpt.LptDataPort = m_choice.lptBase;
        m_lpt.LptStatusPort = quint16(m_choice.lptBase + 1);
        if (m_lpt.lpt_probe(m_choice.lptBase))
            return true;
        m_messages.message(QStringLiteral("The Board is not responding!"), MsgIcon::Warning);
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
