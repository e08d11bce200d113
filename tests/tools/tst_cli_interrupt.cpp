// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C and SIGTERM in the middle of a transfer of the built rq517-cli against
// rq517-boardsim: the status, the line about the pager, and the port and its lock let go.
#include "cli_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

class TestCliInterrupt : public QObject {
    Q_OBJECT

private slots:
    void interruptedTransfer_data();
    void interruptedTransfer();
};

namespace {

struct InterruptedRun {
    bool phaseSeen = false;
    bool exited = false;
    int status = -1; // exit status when it exited, else the signal that ended it
    QByteArray err;
};

// Runs rq517-cli with its standard error on a pseudo-terminal, so that it draws its
// progress bar, and sends it signal as soon as the bar shows phase.
InterruptedRun runInterrupted(const QList<QByteArray>& args, const QByteArray& phase, int signal)
{
    InterruptedRun r;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return r;
    const QByteArray slaveName = ::ptsname(master);
    const QByteArray program = QFile::encodeName(cliPath());
    std::vector<QByteArray> argBytes{program};
    argBytes.insert(argBytes.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int slave = ::open(slaveName.constData(), O_RDWR | O_NOCTTY);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (slave < 0 || devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(devNull, 1) < 0 ||
            ::dup2(slave, 2) < 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        ::close(master);
        return r;
    }
    const QDeadlineTimer deadline(30000);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        const int n = ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0) {
            char buf[1024];
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got <= 0) // EIO: the program has closed the terminal, it has ended
                break;
            r.err.append(buf, got);
        }
        if (!r.phaseSeen && r.err.contains(phase)) {
            r.phaseSeen = true;
            ::kill(pid, signal);
        }
        if (deadline.hasExpired()) {
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(master);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return r;
}

// The lock files the serial layer may have made for a device.
QStringList lockFilesOf(const QString& device)
{
    QString name = device;
    name.remove(0, QStringLiteral("/dev/").size()).replace('/', '_');
    QStringList found;
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                               "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"}) {
        const QString path = QString(folder) + "/LCK.." + name;
        if (QFileInfo::exists(path))
            found << path;
    }
    return found;
}

} // namespace

void TestCliInterrupt::interruptedTransfer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("message");
    const QString unchanged = "the pager is unchanged";
    const QString mayBeCut = "interrupted during the write; the pager may hold part of the new "
                             "image";
    QTest::newRow("Ctrl+C during a read")
        << "read" << SIGINT << "Reading Now"
        << "interrupted during the read; " + unchanged + " (a read changes nothing)";
    QTest::newRow("SIGTERM during a read")
        << "read" << SIGTERM << "Reading Now"
        << "interrupted during the read; " + unchanged + " (a read changes nothing)";
    QTest::newRow("Ctrl+C during a verify")
        << "verify" << SIGINT << "Verifying Now"
        << "interrupted during the verify; " + unchanged + " (a verify only reads)";
    QTest::newRow("SIGTERM during a write")
        << "write" << SIGTERM << "Writing Now" << mayBeCut + ": write it again before using it";
    QTest::newRow("Ctrl+C during a series")
        << "series" << SIGINT << "Writing Now"
        << mayBeCut + ": its capcodes stay reserved in the ledger, and the next series goes on "
                      "after them";
}

void TestCliInterrupt::interruptedTransfer()
{
    QFETCH(QString, command);
    QFETCH(int, signal);
    QFETCH(QString, phase);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A series keeps its capcode ledger in a folder of the test's own, not the user's.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString file = dir.filePath("p.tbl");
    QCOMPARE(runCli({"new", file}).exitCode, 0);
    QCOMPARE(runCli({"set", file, "capcode1=1000"}).exitCode, 0);
    const QString output = dir.filePath("out.tbl");
    // At the wire's pace, with a reply latency: each transfer takes most of a second or more.
    BoardSim board({"--latency", "100"}, false);
    QVERIFY(board.started());
    const QByteArray port = QFile::encodeName(board.port());
    QList<QByteArray> args{command.toUtf8(), "--port", port};
    if (command == "read")
        args << "-o" << QFile::encodeName(output);
    else
        args << QFile::encodeName(file);
    if (command == "series")
        args << "--count"
             << "3"
             << "--first"
             << "--no-wait";

    const InterruptedRun r = runInterrupted(args, phase.toUtf8(), signal);
    QVERIFY2(r.phaseSeen, r.err.constData());
    QVERIFY2(r.exited, qPrintable(QString("ended by signal %1: ").arg(r.status) + r.err));
    QCOMPARE(r.status, 128 + signal);
    QVERIFY2(r.err.contains("rq517-cli: " + message.toUtf8() + "\r\n"), r.err.constData());

    // The port is free again: no lock of ours is left, and it opens at once.
    QCOMPARE(lockFilesOf(board.port()), QStringList());
    QSerialPort again(board.port());
    QVERIFY2(again.open(QIODevice::ReadWrite), qPrintable(again.errorString()));
    again.close();
    // Nothing saved half, no temporary file left; a series has not advanced its capcodes.
    // A series keeps its table's lock file: the lock is on it, since saves replace the table.
    const QStringList expected = args.first() == "series" ? QStringList{"p.tbl", "p.tbl.lock"}
                                                           : QStringList{"p.tbl"};
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name),
             expected);
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(1000));
}

QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cli_interrupt.moc"
