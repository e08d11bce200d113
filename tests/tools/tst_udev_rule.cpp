// SPDX-License-Identifier: GPL-3.0-or-later
// rq517-cli udev-rule: the rule for a USB board from its udev properties, the refusal for a
// virtual board, and the syntax of the rules (the printed ones and the printer ports' rule
// the package ships), checked by udevadm verify where udev has it and by our own reading of
// udev's rule syntax in any case.
#include "cli_process.h"
#include "udev_rule.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace rq517::cli;

namespace {

// Why udev would refuse or misread a rules file, by the syntax udev(7) gives: comma-separated
// KEY[{ATTR}] OP "VALUE" pairs, match keys with == or !=, assignment keys with = += -= :=.
QStringList udevSyntaxProblems(const QString& fileText)
{
    // The sets sort key names by the operators they accept. matchOnly keys take only == or !=,
    // assignOnly keys take only an assignment, and either keys take both. A name found in none of
    // the three is reported as unknown.
    static const QSet<QString> matchOnly{"ACTION",     "DEVPATH", "KERNEL",  "KERNELS", "SUBSYSTEM",
                                         "SUBSYSTEMS", "DRIVER",  "DRIVERS", "ATTRS",   "TAGS",
                                         "TEST",       "PROGRAM", "RESULT",  "CONST"};
    static const QSet<QString> assignOnly{"OPTIONS",  "RUN",   "IMPORT", "LABEL", "GOTO",
                                          "SECLABEL", "OWNER", "GROUP",  "MODE"};
    static const QSet<QString> either{"ATTR", "SYSCTL", "ENV", "TAG", "NAME", "SYMLINK"};
    // These keys must carry a {name} part, as in ENV{ID_MM_DEVICE_IGNORE}. A bare ENV is reported
    // even when its operator is allowed.
    static const QSet<QString> needsAttribute{"ATTR",   "ATTRS",    "SYSCTL", "ENV",
                                              "IMPORT", "SECLABEL", "CONST"};
    // The pattern matches one pair at the start of the remaining text. Capture 1 is the key in
    // capitals, 2 the optional attribute without braces, quotes or blanks, 3 the operator and 4
    // the value. The value may hold no quote or backslash, so an unclosed quote fails the match.
    static const QRegularExpression pair(
        QStringLiteral(R"re(^([A-Z]+)(?:\{([^{}"\s]+)\})?(==|!=|\+=|-=|:=|=)"([^"\\]*)")re"));
    QStringList problems;
    int lineNumber = 0;
    // Every line is counted from 1, blanks and comments included, so each problem names the line
    // where an editor shows it.
    for (const QString& line : fileText.split('\n')) {
        ++lineNumber;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith('#'))
            continue;
        const QString where = QStringLiteral("line %1: ").arg(lineNumber);
        QString rest = t;
        int assignments = 0;
        // Each pass consumes one pair and the comma after it. Parsing stops at the first pair that
        // does not match or is not followed by a comma, so later pairs on that line go unchecked.
        while (!rest.isEmpty()) {
            const QRegularExpressionMatch m = pair.match(rest);
            if (!m.hasMatch()) {
                problems << where + "not KEY OP \"VALUE\" at: " + rest;
                break;
            }
            const QString key = m.captured(1);
            const QString op = m.captured(3);
            const bool isMatch = op == "==" || op == "!=";
            // The three key checks are chained, so a key yields at most one of them. The attribute
            // and symlink checks below add their own problems independently.
            if (!matchOnly.contains(key) && !assignOnly.contains(key) && !either.contains(key))
                problems << where + "unknown key " + key;
            else if (isMatch && assignOnly.contains(key))
                problems << where + key + " cannot be matched";
            else if (!isMatch && matchOnly.contains(key))
                problems << where + key + " cannot be assigned";
            if (needsAttribute.contains(key) && !m.hasCaptured(2))
                problems << where + key + " needs {attribute}";
            // An assigned SYMLINK may hold only letters, digits, dot, underscore, slash and
            // hyphen. A blank, as in the "blank in symlink" row, is reported, and so is a %
            // substitution.
            if (key == "SYMLINK" && !isMatch &&
                !QRegularExpression(QStringLiteral("^[A-Za-z0-9._/-]+$"))
                     .match(m.captured(4))
                     .hasMatch())
                problems << where + "symlink name with other characters: " + m.captured(4);
            // Only assignments are counted, so a line of matches alone is reported once the line
            // ends.
            assignments += isMatch ? 0 : 1;
            rest = rest.mid(m.capturedLength());
            if (rest.isEmpty())
                break;
            // The remainder is trimmed only after a comma, so a blank between a pair and its comma
            // is reported here as a missing comma.
            if (!rest.startsWith(',')) {
                problems << where + "no comma before: " + rest;
                break;
            }
            rest = rest.mid(1).trimmed();
            // A trailing comma leaves rest empty, which ends the loop after this report.
            if (rest.isEmpty())
                problems << where + "comma at the end";
        }
        // This also fires when the very first pair failed to parse, so such a line carries two
        // problems.
        if (assignments == 0)
            problems << where + "a rule that assigns nothing";
    }
    return problems;
}

// udevadm verify (systemd 253 and later) on text, when this system's udevadm has it.
// None when it cannot be asked; else its complaints (empty when it accepts the text).
std::optional<QString> udevadmVerify(const QString& text)
{
    // Without udevadm the result is nullopt, and the rules are held to udevSyntaxProblems alone.
    const QString udevadm = QStandardPaths::findExecutable("udevadm");
    if (udevadm.isEmpty())
        return std::nullopt;
    QProcess probe;
    probe.start(udevadm, {"verify", "--help"});
    // A verify --help that fails or runs past ten seconds counts as a udevadm that cannot be
    // asked, not as a rejected rule.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return std::nullopt;
    // QTemporaryDir removes the directory and the rule file when dir goes out of scope, after
    // udevadm has read them.
    QTemporaryDir dir;
    QFile f(dir.filePath("70-test.rules"));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.flush())
        return QStringLiteral("cannot write the rule for udevadm");
    f.close();
    QProcess verify;
    // --resolve-names=never stops udevadm from looking up user and group names, so the verdict
    // does not depend on this machine's accounts.
    verify.start(udevadm, {"verify", "--resolve-names=never", f.fileName()});
    if (!verify.waitForFinished(30000))
        return QStringLiteral("udevadm verify did not finish");
    if (verify.exitCode() == 0)
        return QString();
    // Both output streams are joined, so the complaint is reported whichever stream carries it.
    return QString::fromLocal8Bit(verify.readAllStandardOutput() + verify.readAllStandardError());
}

void checkSyntax(const QString& text)
{
    // A nullopt verdict skips only the udevadm check. QVERIFY2 returns from checkSyntax alone, so
    // a failure here marks the test failed while the caller's remaining checks still run.
    const QStringList problems = udevSyntaxProblems(text);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ") + "\nin:\n" + text));
    if (const auto verdict = udevadmVerify(text))
        QVERIFY2(verdict->isEmpty(), qPrintable("udevadm verify: " + *verdict + "\nin:\n" + text));
}

// The one rule line of a printed rule: every other line is a comment.
QString ruleLine(const QString& text)
{
    // Only lines starting with # in the first column count as comments. Anything but exactly one
    // other line gives empty text, so a rule printed twice, or not at all, fails the comparison.
    QStringList rules;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith('#'))
            rules << line;
    return rules.size() == 1 ? rules.front() : QString();
}

// An FTDI board as `udevadm info --query=property --name=/dev/ttyUSB0` describes it.
const QByteArray FtdiProperties =
    "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0\n"
    "DEVNAME=/dev/ttyUSB0\n"
    "MAJOR=188\n"
    "MINOR=0\n"
    "SUBSYSTEM=tty\n"
    "ID_BUS=usb\n"
    "ID_VENDOR_ID=0403\n"
    "ID_MODEL_ID=6001\n"
    "ID_PCI_CLASS_FROM_DATABASE=Serial bus controller\n"
    "ID_VENDOR=FTDI\n"
    "ID_MODEL=FT232R_USB_UART\n"
    "ID_SERIAL=FTDI_FT232R_USB_UART_A50285BI\n"
    "ID_SERIAL_SHORT=A50285BI\n"
    "ID_USB_INTERFACE_NUM=00\n"
    "ID_USB_DRIVER=ftdi_sio\n"
    "DEVLINKS=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n";

// This tail ends every expected rule. %1 is the symlink name, which is rq517-board with -serial
// appended when the board has a serial, and plain rq517-board otherwise.
const QString Grant =
    QStringLiteral(R"(TAG+="uaccess", SYMLINK+="%1", ENV{ID_MM_DEVICE_IGNORE}="1")");

} // namespace

// Some tests build the rule in-process from parsed properties; others run the command through
// runCli and check its exit code and both output streams.
class TestUdevRule : public QObject {
    Q_OBJECT

private slots:
    void syntaxCheckRefusesBrokenRules_data();
    void syntaxCheckRefusesBrokenRules();
    void ruleForUsbBoard_data();
    void ruleForUsbBoard();
    void noRuleWithoutUsbIds_data();
    void noRuleWithoutUsbIds();
    void commandPrintsRuleFromProperties();
    void commandRefusesVirtualBoard();
    void commandArguments_data();
    void commandArguments();
    void shippedPrinterPortRule();
};

// The check the rules are held to finds real mistakes.
void TestUdevRule::syntaxCheckRefusesBrokenRules_data()
{
    QTest::addColumn<QString>("rule");
    // Each row breaks one rule that udevSyntaxProblems enforces, so an empty result for any row
    // means that check no longer fires.
    QTest::newRow("match key assigned") << R"(SUBSYSTEM="tty", TAG+="uaccess")";
    QTest::newRow("assignment key matched") << R"(SUBSYSTEM=="tty", MODE=="0660")";
    QTest::newRow("unknown key") << R"(SUBSYTEM=="tty", TAG+="uaccess")";
    QTest::newRow("no comma") << R"(SUBSYSTEM=="tty" TAG+="uaccess")";
    QTest::newRow("open quote") << R"(SUBSYSTEM=="tty", TAG+="uaccess)";
    QTest::newRow("ENV without name") << R"(SUBSYSTEM=="tty", ENV="1")";
    QTest::newRow("blank in symlink") << R"(SUBSYSTEM=="tty", SYMLINK+="rq517 board")";
    QTest::newRow("matches only") << R"(SUBSYSTEM=="tty", KERNEL=="ttyUSB*")";
    QTest::newRow("comma at the end") << R"(SUBSYSTEM=="tty", TAG+="uaccess",)";
}

void TestUdevRule::syntaxCheckRefusesBrokenRules()
{
    QFETCH(QString, rule);
    // The leading comment makes the bad rule the second line and checks that comment skipping does
    // not also skip the rule after it.
    QVERIFY(!udevSyntaxProblems("# comment\n" + rule + "\n").isEmpty());
}

void TestUdevRule::ruleForUsbBoard_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("expectedRule");
    QTest::addColumn<bool>("warned");

    QTest::newRow("FTDI with serial")
        << FtdiProperties
        << R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", )"
           R"(ATTRS{serial}=="A50285BI", )" +
               Grant.arg("rq517-board-A50285BI")
        << false;
    // `udevadm info` without --query=property: "E: " before each property; ids in capitals.
    QTest::newRow("CH340 without serial, E: lines")
        << QByteArray("P: /devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\n"
                      "N: ttyUSB0\nE: SUBSYSTEM=tty\nE: ID_VENDOR_ID=1A86\n"
                      "E: ID_MODEL_ID=7523\nE: ID_MODEL=USB_Serial\n")
        << R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="1a86", ATTRS{idProduct}=="7523", )" +
               Grant.arg("rq517-board")
        << true;
    // Glob characters, quotes and blanks cannot reach the rule: each matches as '?'.
    QTest::newRow("serial with odd characters")
        << QByteArray("ID_VENDOR_ID=2341\nID_MODEL_ID=0043\nID_SERIAL_SHORT=AB 1\"*[x]\\_9\n")
        << R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="2341", ATTRS{idProduct}=="0043", )"
           R"(ATTRS{serial}=="AB?1???x???9", )" +
               Grant.arg("rq517-board-AB_1___x___9")
        << false;
}

void TestUdevRule::ruleForUsbBoard()
{
    QFETCH(QByteArray, properties);
    QFETCH(QString, expectedRule);
    QFETCH(bool, warned);

    const UdevRule rule = udevRuleFor("/dev/ttyUSB0", parseUdevProperties(properties));
    QVERIFY2(rule.problem.isEmpty(), qPrintable(rule.problem));
    QCOMPARE(ruleLine(rule.text), expectedRule);
    // The warning is expected exactly on the row without a serial. The FTDI and odd-serial rows
    // must produce none.
    QCOMPARE(!rule.warning.isEmpty(), warned);
    // The rule line names no device, so the port can only appear in the printed comment lines. The
    // text must also end in a newline.
    QVERIFY(rule.text.contains("/dev/ttyUSB0"));
    QVERIFY(rule.text.endsWith('\n'));
    checkSyntax(rule.text);
}

void TestUdevRule::noRuleWithoutUsbIds_data()
{
    QTest::addColumn<QByteArray>("properties");
    // Each row lacks a usable id pair: nothing at all, a vendor alone, a non-hex digit, or five
    // digits. Each must give empty text and a problem naming the port.
    QTest::newRow("pseudo-terminal: nothing") << QByteArray();
    QTest::newRow("vendor only") << QByteArray("ID_VENDOR_ID=0403\n");
    QTest::newRow("not hexadecimal") << QByteArray("ID_VENDOR_ID=04g3\nID_MODEL_ID=6001\n");
    QTest::newRow("too long") << QByteArray("ID_VENDOR_ID=04031\nID_MODEL_ID=6001\n");
}

void TestUdevRule::noRuleWithoutUsbIds()
{
    QFETCH(QByteArray, properties);
    const UdevRule rule = udevRuleFor("/dev/pts/7", parseUdevProperties(properties));
    QVERIFY(rule.text.isEmpty());
    QVERIFY(rule.problem.contains("/dev/pts/7"));
    QVERIFY(rule.problem.contains("no USB vendor and product id"));
}

void TestUdevRule::commandPrintsRuleFromProperties()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("ttyUSB0.properties"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(FtdiProperties), FtdiProperties.size());
    f.close();

    const QString expected =
        R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", )"
        R"(ATTRS{serial}=="A50285BI", )" +
        Grant.arg("rq517-board-A50285BI");
    // The same properties go in twice: once as a file with no standard input, and once on standard
    // input named by -.
    for (const auto& [source, input] :
         {std::pair{f.fileName(), QByteArray()}, std::pair{QStringLiteral("-"), FtdiProperties}}) {
        const CliRun run =
            runCli({"udev-rule", "--port", "/dev/ttyUSB0", "--properties", source}, input);
        QCOMPARE(run.exitCode, 0);
        // Standard error must stay empty, so the command prints no warning for a board with a
        // serial.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QString text = QString::fromUtf8(run.out);
        QCOMPARE(ruleLine(text), expected);
        QVERIFY(text.contains(QLatin1String(UdevRuleFile)));
        checkSyntax(text);
    }
}

void TestUdevRule::commandRefusesVirtualBoard()
{
    // Without --properties the command has only the port to go on. The simulated board offers no
    // USB ids, so the command must exit 1, print nothing on standard output, and point to the
    // virtual board in its message.
    BoardSim board;
    QVERIFY(board.started());
    const CliRun run = runCli({"udev-rule", "--port", board.port()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith("rq517-cli: " + board.port() + " has no USB vendor and product id"),
             qPrintable(err));
    QVERIFY(err.contains("virtual board"));
}

void TestUdevRule::commandArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Usage errors exit 2, while an unknown port or an unreadable properties file exits 1.
    // Standard output stays empty in every case.
    QTest::newRow("no port") << QStringList{"udev-rule"} << 2 << "usage: rq517-cli udev-rule";
    QTest::newRow("extra argument")
        << QStringList{"udev-rule", "--port", "/dev/ttyUSB0", "more"} << 2 << "usage:";
    QTest::newRow("no such device") << QStringList{"udev-rule", "--port", "/dev/rq517-no-such-tty"}
                                    << 1 << "rq517-cli: /dev/rq517-no-such-tty: no such device";
    QTest::newRow("unreadable properties")
        << QStringList{"udev-rule", "--port", "/dev/ttyUSB0", "--properties", "/nonexistent/p"} << 1
        << "rq517-cli: /nonexistent/p: cannot be read";
}

void TestUdevRule::commandArguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun run = runCli(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
}

void TestUdevRule::shippedPrinterPortRule()
{
    // QFINDTESTDATA gives an empty path when the shipped rules file is not found, which fails the
    // test before the file is opened.
    const QString path = QFINDTESTDATA("../../packaging/70-rq517-parport.rules");
    QVERIFY(!path.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The shipped file must hold exactly one rule line, matching ppdev parallel ports and tagging
    // them uaccess. It is then held to the same syntax checks as the printed rules.
    QCOMPARE(ruleLine(text), R"(SUBSYSTEM=="ppdev", KERNEL=="parport[0-9]*", TAG+="uaccess")");
    checkSyntax(text);
}

QTEST_GUILESS_MAIN(TestUdevRule)
#include "tst_udev_rule.moc"
