// SPDX-License-Identifier: GPL-3.0-or-later
// udev-rule: a udev rule that gives the logged-in user the board, without a group and a new
// login, with a name that does not move and ModemManager kept away from it.
#include "udev_rule.h"

#include "commands.h"
#include "native_names.h"
#include "terminal_output.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <cstdio>

namespace rq517::cli {

namespace {

QString hex4(quint16 value)
{
    // Four lowercase hex digits with leading zeros, so a vendor id of 0x403 gives "0403", the form
    // isUsbId accepts.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

bool isUsbId(const QString& id)
{
    // Lowercase digits only, which is why udevRuleFor lowers the ids before checking them.
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{4}$"));
    return re.match(id).hasMatch();
}

bool isPlain(QChar c)
{
    // ASCII letters, digits, '.' and '-': nothing udev reads as a glob or a quote.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// A match value that udev compares as a glob: every character that is not plain (glob
// characters, quotes, backslashes, and the '_' udev puts for a blank in ID_SERIAL_SHORT)
// becomes '?', which matches it and cannot end the string.
QString matchValue(const QString& s)
{
    QString out;
    for (QChar c : s)
        out += isPlain(c) ? c : QLatin1Char('?');
    return out;
}

// A device name: plain characters only.
QString nameValue(const QString& s)
{
    QString out;
    for (QChar c : s)
        out += isPlain(c) ? c : QLatin1Char('_');
    return out;
}

// Text for a comment line: one line, printable.
QString commentText(const QString& s)
{
    QString out;
    // simplified() turns line breaks and runs of blanks into single spaces, so a value cannot
    // start a new, uncommented line in the rule file.
    for (QChar c : s.simplified())
        out += c.isPrint() ? c : QLatin1Char('?');
    return out;
}

} // namespace

DeviceProperties systemDeviceProperties(const QString& device)
{
    DeviceProperties p;
    // The canonical path lets a symlink such as a by-id name match the port under its real name.
    const QString target = QFileInfo(device).canonicalFilePath();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.systemLocation() != device && info.systemLocation() != target)
            continue;
        if (info.hasVendorIdentifier())
            p.insert(QStringLiteral("ID_VENDOR_ID"), hex4(info.vendorIdentifier()));
        if (info.hasProductIdentifier())
            p.insert(QStringLiteral("ID_MODEL_ID"), hex4(info.productIdentifier()));
        if (!info.serialNumber().isEmpty())
            p.insert(QStringLiteral("ID_SERIAL_SHORT"), info.serialNumber());
        if (!info.manufacturer().isEmpty())
            p.insert(QStringLiteral("ID_VENDOR"), info.manufacturer());
        if (!info.description().isEmpty())
            p.insert(QStringLiteral("ID_MODEL"), info.description());
        // Only the first port whose location matches is used; when none matches, the map stays
        // empty.
        break;
    }
    return p;
}

DeviceProperties parseUdevProperties(const QByteArray& text)
{
    DeviceProperties p;
    for (const QByteArray& line : text.split('\n')) {
        // `udevadm info` without --query=property prefixes each property with "E: ".
        QByteArray l = line.startsWith("E: ") ? line.mid(3) : line;
        const qsizetype eq = l.indexOf('=');
        // Lines with no '=' or with nothing before it, such as a device path line, are skipped.
        if (eq <= 0)
            continue;
        // The value is kept untrimmed here; udevRuleFor trims what it uses. A key seen twice keeps
        // its last value.
        p.insert(QString::fromUtf8(l.left(eq).trimmed()), QString::fromUtf8(l.mid(eq + 1)));
    }
    return p;
}

UdevRule udevRuleFor(const QString& device, const DeviceProperties& properties)
{
    UdevRule r;
    // A missing property gives an empty string, which fails isUsbId just as a malformed id does.
    const QString vid = properties.value(QStringLiteral("ID_VENDOR_ID")).trimmed().toLower();
    const QString pid = properties.value(QStringLiteral("ID_MODEL_ID")).trimmed().toLower();
    if (!isUsbId(vid) || !isUsbId(pid)) {
        r.problem = shownName(device) +
                    " has no USB vendor and product id (VID:PID): a virtual board on a "
                    "pseudo-terminal, or a port that is not USB, cannot be named by a udev rule";
        // With a problem set, text stays empty and the caller prints only the problem.
        return r;
    }
    const QString serial = properties.value(QStringLiteral("ID_SERIAL_SHORT")).trimmed();
    QString what = commentText(properties.value(QStringLiteral("ID_VENDOR")) + ' ' +
                               properties.value(QStringLiteral("ID_MODEL")));
    // When vendor and model are both missing, the lone space between them simplifies to nothing,
    // so the comment has no leading ", ".
    what = what.isEmpty() ? QString() : what + ", ";

    QStringList keys{QStringLiteral("SUBSYSTEM==\"tty\""),
                     QStringLiteral("ATTRS{idVendor}==\"%1\"").arg(vid),
                     QStringLiteral("ATTRS{idProduct}==\"%1\"").arg(pid)};
    QString link = QStringLiteral("rq517-board");
    // With serial "A1 B2", the rule matches "A1?B2" and the link becomes rq517-board-A1_B2, so two
    // boards with the same USB id get separate names.
    if (!serial.isEmpty()) {
        keys << QStringLiteral("ATTRS{serial}==\"%1\"").arg(matchValue(serial));
        link += '-' + nameValue(serial);
    } else {
        // The rule is still produced, since a rule keyed only on VID:PID works; the warning tells
        // the user what it will also catch.
        r.warning = QStringLiteral("the board has no serial number: the rule gives every "
                                   "device with USB id %1:%2 to the logged-in user")
                        .arg(vid, pid);
    }
    keys << QStringLiteral("TAG+=\"uaccess\"") << QStringLiteral("SYMLINK+=\"%1\"").arg(link)
         << QStringLiteral("ENV{ID_MM_DEVICE_IGNORE}=\"1\"");

    // Every device-supplied value in the comment lines passes through commentText; the rule line
    // itself holds only checked ids and filtered serials.
    r.text =
        QStringLiteral("# RQ517 programmer board: %1USB %2:%3%4, seen on %5\n")
            .arg(what, vid, pid,
                 serial.isEmpty() ? QString() : QStringLiteral(", serial ") + commentText(serial),
                 commentText(shownName(device))) +
        QStringLiteral("# The logged-in user may open it (uaccess), as /dev/%1; ModemManager "
                       "leaves it alone.\n")
            .arg(link) +
        QStringLiteral("# Install as %1 (the number must stay below 73).\n")
            .arg(QLatin1String(UdevRuleFile)) +
        keys.join(QStringLiteral(", ")) + '\n';
    return r;
}

int runUdevRule(const QStringList& args, const DevicePropertySource& source)
{
    QCommandLineParser p;
    p.addOption({"port", "The serial device of the board.", "DEVICE"});
    p.addOption({"properties",
                 "Take the device's properties from FILE ('-' for standard input), as "
                 "`udevadm info --query=property --name=DEVICE` prints them, instead of "
                 "asking this system.",
                 "FILE"});
    const QString usage = "udev-rule --port DEVICE [--properties FILE]";
    // A value here means parseArguments has finished the command already, for example after
    // printing help or a parse error, and this is its exit status.
    if (auto done = parseArguments(
            p, args, usage,
            QStringLiteral(
                "Prints a udev rule for the USB programmer board on DEVICE, matched by its\n"
                "USB vendor and product id and its serial number: the user logged in at the\n"
                "machine may open it without joining a group (TAG+=\"uaccess\"), it also\n"
                "appears as /dev/rq517-board-SERIAL, and ModemManager does not probe it.\n"
                "Install it, then reload udev's rules and replay the device's events (or\n"
                "plug the board in again):\n"
                "  rq517-cli udev-rule --port /dev/ttyUSB0 | sudo tee %1\n"
                "  sudo udevadm control --reload\n"
                "  sudo udevadm trigger --subsystem-match=tty\n"
                "Status 1 when DEVICE has no USB vendor and product id, as a virtual board on\n"
                "a pseudo-terminal: no rule can name it.")
                .arg(QLatin1String(UdevRuleFile))))
        return *done;
    const QString device = p.value("port");
    // The port is required even with --properties, since its name appears in the rule's comment
    // and in the notes.
    if (device.isEmpty() || !p.positionalArguments().isEmpty()) {
        note("usage: rq517-cli " + usage);
        return ExitUsage;
    }
    DeviceProperties properties;
    if (p.isSet("properties")) {
        const QString name = p.value("properties");
        QFile f;
        bool open = false;
        if (name == "-") {
            // "-" reads the properties from standard input, so udevadm's output can be piped in.
            open = f.open(stdin, QIODevice::ReadOnly);
        } else {
            f.setFileName(QFile::decodeName(nativeName(name)));
            open = f.open(QIODevice::ReadOnly);
        }
        if (!open) {
            note(shownName(name) + ": cannot be read (" + f.errorString() + ")");
            return ExitFailed;
        }
        const QByteArray text = f.readAll();
        // Checked again after readAll, because opening can succeed while the read itself fails.
        if (f.error() != QFileDevice::NoError) {
            note(shownName(name) + ": cannot be read (" + f.errorString() + ")");
            return ExitFailed;
        }
        properties = parseUdevProperties(text);
    } else {
        // Only the system lookup needs a device present here; with --properties nothing on this
        // machine is looked up.
        if (!QFileInfo::exists(QFile::decodeName(nativeName(device)))) {
            note(shownName(device) + ": no such device");
            return ExitFailed;
        }
        properties = source(device);
    }
    const UdevRule rule = udevRuleFor(device, properties);
    if (!rule.problem.isEmpty()) {
        note(rule.problem);
        return ExitFailed;
    }
    // The warning goes to standard error, so standard output holds only the rule and can go
    // straight into tee.
    if (!rule.warning.isEmpty())
        note(rule.warning);
    printOut(rule.text);
    // The rule counts as produced only if standard output took it.
    return outputWritten() ? ExitOk : ExitFailed;
}

int runUdevRule(const QStringList& args)
{
    // The command as run from the command line: properties come from Qt's serial port listing.
    return runUdevRule(args, systemDeviceProperties);
}

} // namespace rq517::cli
