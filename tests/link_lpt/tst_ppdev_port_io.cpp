// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sim_clock.h"
#include "link_lpt/lpt_link.h"
#include "link_lpt/ppdev_port_io.h"
#include "link_lpt/timed_call.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace rq517;

namespace {

// Creates the parent directories, then writes the bytes. A failing QVERIFY or QCOMPARE here
// records the failure but returns only from this helper, so the caller carries on.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), qint64(contents.size()));
    QVERIFY(file.flush());
}

// Counts every entry under /proc/self/fd, which works only on Linux. Callers compare two counts
// taken the same way, so a descriptor the listing itself holds cancels out.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Descriptors of this process open on the given file. Counting all descriptors is not
// enough: the library may open one of its own (a JIT buffer, say) on first use.
int descriptorsOn(const QString& path)
{
    // The canonical path makes a temporary directory reached through symbolic links match the
    // resolved targets that /proc gives.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int n = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target)
            ++n;
    return n;
}

// This is the cause text expected when no device exists for the default base 0x378.
const QString NoModules = "No parallel port device for base 0x378: load the parport_pc and "
                          "ppdev modules (modprobe parport_pc ppdev).";

} // namespace

class TestPpdevPortIO : public QObject {
    Q_OBJECT
private slots:
    void noParallelPortOnThisMachine();
    void deviceForBase();
    void namedDeviceIsOpened_data();
    void namedDeviceIsOpened();
    void unusableDevice_data();
    void unusableDevice();
    void everyPortTriedAgain();
    void errorMeaning_data();
    void errorMeaning();
    void causeTexts_data();
    void causeTexts();
    void blockedCallGivesUp();
    void callThatReturnsIsLeftAlone_data();
    void callThatReturnsIsLeftAlone();
};

void TestPpdevPortIO::noParallelPortOnThisMachine()
{
    // The test needs a machine with no parallel ports, where the real PpdevPortIO finds nothing.
    if (QDir(QStringLiteral("/proc/sys/dev/parport")).exists())
        QSKIP("this machine has parallel ports");
    PpdevPortIO io;
    SimClock clock;
    ScriptedMessages messages;
    LptLink link(io, clock);

    // Counting descriptors before and after shows that the failed search leaves none open.
    const int descriptors = openDescriptors();
    const TransferOutcome search = link.lpt_find_port();
    showOutcome(messages, search);
    QVERIFY(!search.ok);
    QCOMPARE(openDescriptors(), descriptors);
    QCOMPARE(messages.texts(), (QStringList{"The Board is not responding!", NoModules}));
    QCOMPARE(messages.shown()[1].icon, MsgIcon::Warning);
    QCOMPARE(int(link.LptDataPort), 0x378);
    QCOMPARE(io.openPortCount(), 0);
    QVERIFY(io.otherBases().isEmpty());
    // For every classic base there is no device, a claim fails with NoDevice, and reads at the
    // base and base + 1 return 0xFF.
    for (quint16 base : LptBases) {
        QVERIFY(io.deviceFor(base).isEmpty());
        QCOMPARE(int(io.claim(base).fault), int(PortFault::NoDevice));
        QCOMPARE(int(io.Inp32(base)), 0xFF);
        QCOMPARE(int(io.Inp32(quint16(base + 1))), 0xFF);
    }

    // Read and verify name the cause after their own message, and touch nothing.
    messages.clear();
    PagerState state;
    // A marked byte shows that the failed read leaves the image untouched.
    state.image[3] = 0x33;
    NullProgress progress;
    showOutcome(messages, link.lpt_read_image(state, 0, 255, progress));
    QCOMPARE(messages.texts(), (QStringList{"Read error!", NoModules}));
    QCOMPARE(int(state.image[3]), 0x33);
    messages.clear();
    const TransferOutcome verify = link.lpt_verify_image(state.image, 0, 255, progress);
    showOutcome(messages, verify);
    QCOMPARE(messages.texts(), (QStringList{"Read error!", NoModules}));
    QVERIFY(!verify.ok);
}

void TestPpdevPortIO::deviceForBase()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString proc = tmp.filePath("proc");
    // base-addr holds decimal numbers, and only the first is the base: 632 is 0x278 and 888 is
    // 0x378.
    writeFile(proc + "/parport0/base-addr", "632\t1656\n");
    writeFile(proc + "/parport1/base-addr", "888\t1912\n");
    writeFile(proc + "/parport2/base-addr", "53264\t53272\n"); // an add-in card at 0xD010
    writeFile(proc + "/parport10/base-addr", "59392\t0\n");    // and one at 0xE800
    // The default directory has no base-addr file and yields no port.
    writeFile(proc + "/default/timeslice", "200\n");
    PpdevPortIO io(proc, "/nonexistent-dev");
    QCOMPARE(io.deviceFor(0x278), QString("/nonexistent-dev/parport0"));
    QCOMPARE(io.deviceFor(0x378), QString("/nonexistent-dev/parport1"));
    QCOMPARE(io.deviceFor(0xD010), QString("/nonexistent-dev/parport2"));
    // No entry lists 0x3BC, so it has no device.
    QCOMPARE(io.deviceFor(0x3BC), QString());
    // Cards come after the classic bases, in the system's numbering.
    QCOMPARE(io.otherBases(), (QList<quint16>{0xD010, 0xE800}));
    QCOMPARE(io.baseOfDevice("/nonexistent-dev/parport2"), std::optional<quint16>(0xD010));
    // A path containing "." still names the port.
    QCOMPARE(io.baseOfDevice("/nonexistent-dev/./parport10"), std::optional<quint16>(0xE800));
    QCOMPARE(io.baseOfDevice("/nonexistent-dev/parport3"), std::nullopt);
    QCOMPARE(io.baseOfDevice("/dev/ttyS0"), std::nullopt);
    // The path given, not a node of the same name somewhere else.
    QCOMPARE(io.baseOfDevice("/x/y/parport2"), std::nullopt);
    // A node of the same name under /dev is outside the configured device directory, so it does
    // not match either.
    QCOMPARE(io.baseOfDevice("/dev/parport2"), std::nullopt);
}

void TestPpdevPortIO::namedDeviceIsOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to the port's node") << "link";
    QTest::newRow("node of the port's numbers elsewhere") << "node";
}

// A port named by a path is opened through that path, not through the node the system lists
// for its base.
void TestPpdevPortIO::namedDeviceIsOpened()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString proc = tmp.filePath("proc");
    const QString dev = tmp.filePath("dev");
    writeFile(proc + "/parport0/base-addr", "632\t0\n");
    writeFile(proc + "/parport1/base-addr", "888\t0\n");
    writeFile(dev + "/parport0", QByteArray());
    writeFile(dev + "/parport1", QByteArray());
    const QString named = tmp.filePath("elsewhere/printer");
    QVERIFY(QDir().mkpath(tmp.filePath("elsewhere")));
    // The link points at dev/parport1. The node row needs mknod, which fails without privileges,
    // and the test is skipped then.
    if (kind == "link") {
        QVERIFY(QFile::link(dev + "/parport1", named));
    } else if (::mknod(QFile::encodeName(named).constData(), S_IFCHR | 0600, makedev(99, 1)) !=
               0) {
        QSKIP("making a device node needs root");
    }

    PpdevPortIO io(proc, dev);
    // In both rows baseOfDevice maps the named path to 0x378 before it is set as the device for
    // that base.
    QCOMPARE(io.baseOfDevice(named), std::optional<quint16>(0x378));
    io.setNamedDevice(0x378, named);
    // Neither node is a real port, so the claim fails; what counts is which node it tried.
    const PortAccess access = io.claim(0x378);
    QVERIFY(access.fault != PortFault::None);
    QCOMPARE(access.device, named);
    // A failed claim leaves no port open.
    QCOMPARE(io.openPortCount(), 0);
    // Other bases keep the system's nodes.
    QCOMPARE(io.claim(0x278).device, dev + "/parport0");
}

void TestPpdevPortIO::unusableDevice_data()
{
    QTest::addColumn<bool>("nodeExists");
    QTest::addColumn<int>("fault");
    // The modules are there (the port is listed) but the node is not: ppdev is missing.
    QTest::newRow("missing node") << false << int(PortFault::NoDevice);
    // Something that opens but refuses the claim.
    QTest::newRow("node that cannot be claimed") << true << int(PortFault::ClaimFailed);
}

void TestPpdevPortIO::unusableDevice()
{
    QFETCH(bool, nodeExists);
    QFETCH(int, fault);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString proc = tmp.filePath("proc");
    const QString dev = tmp.filePath("dev");
    // The listing puts 0x378 at parport0, so dev/parport0 is the node the claim must try.
    writeFile(proc + "/parport0/base-addr", "888\t0\n");
    QDir().mkpath(dev);
    if (nodeExists)
        writeFile(dev + "/parport0", QByteArray());

    PpdevPortIO io(proc, dev);
    SimClock clock;
    ScriptedMessages messages;
    LptLink link(io, clock);
    // lpt_probe fails, and lastPortAccess keeps the fault and the node it tried.
    QVERIFY(!link.lpt_probe(0x378));
    QCOMPARE(int(link.lastPortAccess().fault), fault);
    QCOMPARE(link.lastPortAccess().device, dev + "/parport0");
    QCOMPARE(io.openPortCount(), 0);
    // A node that was opened but not claimed is closed again.
    if (nodeExists) {
        QVERIFY(!link.lastPortAccess().reason.isEmpty());
        QCOMPARE(descriptorsOn(dev + "/parport0"), 0);
    }
    // 0x379 is base + 1; with no claimed port a read there returns 0xFF.
    QCOMPARE(int(io.Inp32(0x379)), 0xFF);
    // Writes go nowhere: the node stays empty.
    QCOMPARE(QFileInfo(dev + "/parport0").size(), 0);

    // The search names the cause after its warning.
    const TransferOutcome search = link.lpt_find_port();
    showOutcome(messages, search);
    QVERIFY(!search.ok);
    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(messages.texts()[0], QString("The Board is not responding!"));
    // The second message names the node and its reason when the node opened, and the missing
    // device otherwise.
    QVERIFY2(messages.texts()[1].startsWith(nodeExists ? dev + "/parport0 could not be used ("
                                                       : "No parallel port device " + dev),
             qPrintable(messages.texts()[1]));
}

void TestPpdevPortIO::everyPortTriedAgain()
{
    // A port that failed once is tried again by the next command: here it appears.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString proc = tmp.filePath("proc");
    PpdevPortIO io(proc, tmp.filePath("dev"));
    // The first claim fails before the port is listed at all.
    QCOMPARE(int(io.claim(0x378).fault), int(PortFault::NoDevice));
    writeFile(proc + "/parport0/base-addr", "888\t0\n");
    // The second claim reads the listing again and now knows the node path, although the node
    // itself is still missing.
    const PortAccess again = io.claim(0x378);
    QCOMPARE(int(again.fault), int(PortFault::NoDevice));
    QCOMPARE(again.device, tmp.filePath("dev") + "/parport0");
}

void TestPpdevPortIO::errorMeaning_data()
{
    // The rows give whether the errno came from the claim or from the open, the errno itself, and
    // the fault it must map to.
    QTest::addColumn<bool>("claim");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("fault");
    QTest::newRow("open: no node") << false << ENOENT << int(PortFault::NoDevice);
    QTest::newRow("open: no such port") << false << ENXIO << int(PortFault::NoDevice);
    QTest::newRow("open: not in group lp") << false << EACCES << int(PortFault::PermissionDenied);
    QTest::newRow("open: not permitted") << false << EPERM << int(PortFault::PermissionDenied);
    QTest::newRow("open: busy") << false << EBUSY << int(PortFault::InUse);
    QTest::newRow("open: other") << false << EIO << int(PortFault::ClaimFailed);
    QTest::newRow("claim: timed out") << true << ETIMEDOUT << int(PortFault::InUse);
    // ENXIO maps to NoDevice whether it comes from the open or from the claim.
    QTest::newRow("claim: port gone") << true << ENXIO << int(PortFault::NoDevice);
    QTest::newRow("claim: not a port") << true << ENOTTY << int(PortFault::ClaimFailed);
}

void TestPpdevPortIO::errorMeaning()
{
    QFETCH(bool, claim);
    QFETCH(int, error);
    QFETCH(int, fault);
    // The mapping is tested directly through the static functions, with no device involved.
    const PortFault meaning =
        claim ? PpdevPortIO::faultOfClaimError(error) : PpdevPortIO::faultOfOpenError(error);
    QCOMPARE(int(meaning), fault);
}

void TestPpdevPortIO::causeTexts_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("text");
    QTest::newRow("no device") << int(PortFault::NoDevice) << "/dev/parport1"
                               << "No parallel port device /dev/parport1: load the parport_pc "
                                  "and ppdev modules (modprobe parport_pc ppdev).";
    QTest::newRow("permission") << int(PortFault::PermissionDenied) << "/dev/parport0"
                                << "Permission denied on /dev/parport0: join group lp (usermod "
                                   "-aG lp USER) and log in again.";
    QTest::newRow("in use") << int(PortFault::InUse) << "/dev/parport0"
                            << "/dev/parport0 is in use by another program (a print job or "
                               "another RQ517): close it and try again.";
    // With no device path the text says "The parallel port" instead.
    QTest::newRow("in use, device unknown")
        << int(PortFault::InUse) << ""
        << "The parallel port is in use by another program (a print job or another RQ517): "
           "close it and try again.";
    // No fault gives an empty text.
    QTest::newRow("nothing wrong") << int(PortFault::None) << "/dev/parport0"
                                   << "";
}

void TestPpdevPortIO::causeTexts()
{
    QFETCH(int, fault);
    QFETCH(QString, device);
    QFETCH(QString, text);
    PortAccess access;
    access.fault = PortFault(fault);
    access.device = device;
    QCOMPARE(portFaultText(access), text);
}

void TestPpdevPortIO::blockedCallGivesUp()
{
    // A read from an empty pipe blocks for ever, as a claim of a held port does.
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    char byte = 0;
    QElapsedTimer timer;
    timer.start();
    // callWithTimeout takes the call and a limit in milliseconds. Here the blocked read is
    // abandoned after 300 ms and returns -1 with ETIMEDOUT.
    const int rc = callWithTimeout([&] { return int(::read(fds[0], &byte, 1)); }, 300);
    // errno is copied at once, before the timer or QCOMPARE can change it.
    const int error = errno;
    const qint64 took = timer.elapsed();
    QCOMPARE(rc, -1);
    QCOMPARE(error, ETIMEDOUT);
    QVERIFY2(took >= 300, qPrintable(QString::number(took)));
    QVERIFY2(took < 5000, qPrintable(QString::number(took))); // it did not hang
    // No tick is left over to end the program later.
    QTest::qWait(200);
    QCOMPARE(::close(fds[0]), 0);
    QCOMPARE(::close(fds[1]), 0);
}

void TestPpdevPortIO::callThatReturnsIsLeftAlone_data()
{
    QTest::addColumn<bool>("dataWaiting");
    QTest::newRow("data waiting: the call's own result") << true;
    QTest::newRow("call fails by itself: its own error") << false;
}

void TestPpdevPortIO::callThatReturnsIsLeftAlone()
{
    QFETCH(bool, dataWaiting);
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    // One byte waits in the pipe, so a read of the read end returns at once.
    QCOMPARE(::write(fds[1], "x", 1), ssize_t(1));
    char byte = 0;
    const int fd = dataWaiting ? fds[0] : fds[1]; // reading the write end fails with EBADF
    // With a 2000 ms limit the call finishes first, so its own result and its own errno must come
    // through unchanged.
    const int rc = callWithTimeout([&] { return int(::read(fd, &byte, 1)); }, 2000);
    const int error = errno;
    if (dataWaiting) {
        QCOMPARE(rc, 1);
        QCOMPARE(byte, 'x');
    } else {
        QCOMPARE(rc, -1);
        QCOMPARE(error, EBADF);
    }
    // Both ends are closed and the results checked, so a descriptor closed twice would fail the
    // test.
    QCOMPARE(::close(fds[0]), 0);
    QCOMPARE(::close(fds[1]), 0);
}

QTEST_GUILESS_MAIN(TestPpdevPortIO)
#include "tst_ppdev_port_io.moc"
