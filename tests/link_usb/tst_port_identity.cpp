// SPDX-License-Identifier: GPL-3.0-or-later
// What the system tells about a serial device: its stable name and why it would not open.
#include "link_usb/port_diagnosis.h"
#include "link_usb/port_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rq517;

namespace {

// A pseudo-terminal whose slave is a real terminal device; closed when destroyed.
struct Pty {
    // The slave name stays empty if any of the three set-up calls fails, so each test that uses it
    // first checks that it is not empty.
    Pty()
    {
        // O_NOCTTY stops the new terminal from becoming the test process's controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    // Only the master is closed; the slave is held only as a path and is never opened here.
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    QString slave;
};

} // namespace

class TestPortIdentity : public QObject {
    Q_OBJECT

private slots:
    void byIdNameFollowsTheLink();
    void openFailureDiagnosis_data();
    void openFailureDiagnosis();
    void permissionDeniedForAnotherUser();
};

// The link in the fake by-id folder holds a relative target, so the lookup has to resolve it
// against the folder. The device, and the link named directly, both give the link back. A device
// with no link, a missing device and a missing folder each give an empty string.
void TestPortIdentity::byIdNameFollowsTheLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("by-id"));
    const QString byId = dir.filePath("by-id");
    const QString device = dir.filePath("ttyUSB0");
    const QString other = dir.filePath("ttyUSB1");
    for (const QString& p : {device, other}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString link = byId + "/usb-Maker_Board_A1B2-if00-port0";
    QVERIFY(QFile::link("../ttyUSB0", link));
    // The broken link sits beside the good one, so every lookup below also shows that a dangling
    // entry does not disturb the scan.
    QVERIFY(QFile::link("../ttyUSB9", byId + "/usb-Maker_Gone-if00-port0")); // dangling

    // ../ttyUSB0 taken from inside by-id lands on the device file, so the device maps back to this
    // link.
    QCOMPARE(byIdName(device, byId), link);
    QCOMPARE(byIdName(link, byId), link);
    QCOMPARE(byIdName(other, byId), QString());
    QCOMPARE(byIdName(dir.filePath("absent"), byId), QString());
    QCOMPARE(byIdName(device, dir.filePath("no-such-dir")), QString());
}

// Each row names how to build the path; a kind that matches no branch is used as the path itself,
// as /dev/null is.
void TestPortIdentity::openFailureDiagnosis_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("problem");
    QTest::newRow("missing path") << "missing" << int(OpenProblem::NoSuchDevice);
    QTest::newRow("missing folder") << "missing-folder" << int(OpenProblem::NoSuchDevice);
    QTest::newRow("regular file") << "file" << int(OpenProblem::NotSerialPort);
    QTest::newRow("folder") << "folder" << int(OpenProblem::NotSerialPort);
    QTest::newRow("character device, not a terminal")
        << "/dev/null" << int(OpenProblem::NotSerialPort);
    QTest::newRow("terminal that opens") << "pty" << int(OpenProblem::None);
}

void TestPortIdentity::openFailureDiagnosis()
{
    QFETCH(QString, kind);
    QFETCH(int, problem);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The terminal is opened for every row, but only the pty row uses it.
    Pty pty;
    QString path;
    if (kind == "missing") {
        path = dir.filePath("ttyUSB0");
    } else if (kind == "missing-folder") {
        path = dir.filePath("none/ttyUSB0");
    } else if (kind == "file") {
        path = dir.filePath("plain");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == "folder") {
        path = dir.path();
    } else if (kind == "pty") {
        QVERIFY(!pty.slave.isEmpty());
        path = pty.slave;
    } else {
        path = kind;
    }
    const OpenFailure f = diagnoseOpenFailure(path);
    QCOMPARE(int(f.problem), problem);
    // The failure names the path exactly as it was given, whatever the outcome.
    QCOMPARE(f.device, path);
}

void TestPortIdentity::permissionDeniedForAnotherUser()
{
    // Only root can become another user here; the diagnosis then runs in a child that
    // has dropped to nobody, against a terminal only root may open.
    if (geteuid() != 0)
        QSKIP("needs root to drop to another user");
    Pty pty;
    QVERIFY(!pty.slave.isEmpty());
    // 0600 leaves read and write to the owner alone, so an unprivileged child cannot open it.
    QCOMPARE(::chmod(QFile::encodeName(pty.slave).constData(), 0600), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The group has to be dropped first, because once the user id is no longer root, setgid is
        // no longer permitted.
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        const OpenFailure f = diagnoseOpenFailure(pty.slave);
        // The exit code is 3 if dropping privileges failed, 0 for the expected PermissionDenied
        // and 1 for any other result; _exit keeps the child from running the parent's exit
        // handlers.
        _exit(!dropped ? 3 : f.problem == OpenProblem::PermissionDenied ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here rather than reading as exit code 0.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestPortIdentity)
#include "tst_port_identity.moc"
