// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// An unset RQ517_BUILD_DIR gives an empty prefix, so the path then starts at /tools.
QString cliPath()
{
    return qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/cli/rq517-cli";
}

QString boardsimPath()
{
    return qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/boardsim/rq517-boardsim";
}

CliRun runCli(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(cliPath(), args);
    CliRun r;
    // A program that has not started within 10 s leaves exitCode at -1 and crashed false.
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    // The write channel is closed even when there is no input, so a program reading standard input
    // sees its end instead of waiting.
    p.closeWriteChannel();
    // A run longer than 120 s is killed and reported as crashed; this function never sets
    // timedOut.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
    }
    r.crashed = r.crashed || p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

CliRun runCliBytes(const QList<QByteArray>& args, const std::function<void()>& inChild,
                   int timeoutMs)
{
    CliRun r;
    // argv points into the QByteArrays held in argBytes, so argBytes must live until execv. The
    // program path is argv[0].
    const QByteArray program = QFile::encodeName(cliPath());
    std::vector<QByteArray> argBytes{program};
    argBytes.insert(argBytes.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps the pipe ends out of the program. dup2 gives descriptors 1 and 2 without
    // that flag, so only those copies survive execv.
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        return r;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return r;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, standard input reads /dev/null so the program never waits on the test's
        // input. Exit code 3 marks a failed setup, and 127 a failed execv.
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(outPipe[1], 1) < 0 ||
            ::dup2(errPipe[1], 2) < 0)
            ::_exit(3);
        // inChild runs after the redirections, so anything it writes goes to the captured streams.
        if (inChild)
            inChild();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The parent has already closed its write ends, so the reads below see end of file once the
    // child's copies close. A failed fork leaves only the read ends to close.
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return r;
    }

    // Both pipes are drained together, so a program that fills one pipe while the other goes
    // unread cannot stall.
    const QDeadlineTimer deadline(timeoutMs);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&r.out, &r.err};
    int open = 2;
    while (open > 0) {
        if (deadline.hasExpired()) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Each poll waits for the time left, but never more than 1 s, so the deadline is rechecked
        // at least once a second.
        const int n = ::poll(fds, 2, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        // On EINTR the loop simply runs again; any other poll failure stops reading.
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR count as readable too: the read then returns 0 or fails, and
            // that pipe is closed and counted off.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, got);
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // After a time-out or a poll failure the loop leaves pipes open; they are closed here.
    for (const pollfd& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    int status = 0;
    // waitpid is retried on EINTR so the child is always reaped, including one that was just
    // killed.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Being killed by the time-out or by any signal counts as crashed, and then exitCode is -1.
    r.crashed = r.timedOut || !WIFEXITED(status);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void becomeNobody()
{
    // Groups are dropped first and the group before the user, because after setuid the process can
    // no longer change them. Any failure exits with 3, as runCliBytes documents.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(3);
}

QJsonObject showJson(const QString& file)
{
    const CliRun r = runCli({"show", file, "--json"});
    // A show that fails and output that is not a JSON object both give an empty object.
    if (r.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(r.out).object();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QList<int> pagersWritten(const QString& journal)
{
    QList<int> capcodes;
    // Only journal lines that start with "0 " and carry hex for exactly 256 bytes count.
    for (const QByteArray& line : fileBytes(journal).split('\n')) {
        if (!line.startsWith("0 "))
            continue;
        const QByteArray m = QByteArray::fromHex(line.mid(2));
        if (m.size() != 256)
            continue;
        // For example, bytes 8 to 10 of 0x12, 0xD6 and 0x87 give 0x12D687, which is 1234567. The
        // top bit of byte 8 is masked off.
        capcodes << ((quint8(m[8]) & 0x7F) << 16 | quint8(m[9]) << 8 | quint8(m[10]));
    }
    return capcodes;
}

bool doubleChannelStep(const QString& path)
{
    QFile f(path);
    // ReadWrite creates a missing file, which is then refused as shorter than 256 bytes.
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray b = f.readAll();
    constexpr int SynthN = 0x38; // three bytes, high first
    constexpr int SynthR = 0x3C; // two bytes, high first
    if (b.size() < 256)
        return false;
    auto at = [&](int i) { return quint32(quint8(b[i])); };
    // Worked example from diffNamesTheSynthesiserWords: N 0x8730 and R 0xC00 become 0x4398 and
    // 0x600.
    const quint32 n = at(SynthN) << 16 | at(SynthN + 1) << 8 | at(SynthN + 2);
    const quint32 r = at(SynthR) << 8 | at(SynthR + 1);
    // Both words must be even so that halving them is exact, and an R of 0 is refused.
    if (n % 2 != 0 || r % 2 != 0 || r == 0)
        return false;
    b[SynthN] = char(n / 2 >> 16);
    b[SynthN + 1] = char(n / 2 >> 8);
    b[SynthN + 2] = char(n / 2);
    b[SynthR] = char(r / 2 >> 8);
    b[SynthR + 1] = char(r / 2);
    // The buffer keeps its original size, so writing it from offset 0 replaces the words without
    // any truncation.
    return f.seek(0) && f.write(b) == b.size() && f.flush();
}

BoardSim::BoardSim(const QStringList& extraArgs, bool fast)
{
    // --fast goes before any extra arguments.
    m_process.start(boardsimPath(), (fast ? QStringList{"--fast"} : QStringList()) + extraArgs);
    if (!m_process.waitForStarted(10000))
        return;
    QByteArray seen;
    const QDeadlineTimer deadline(10000);
    // Output is collected until the first newline or until 10 s have passed; that first line names
    // the port as "PORT name".
    while (!deadline.hasExpired() && !seen.contains('\n')) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        seen += m_process.readAllStandardOutput();
    }
    // Without a newline, indexOf gives -1 and left(-1) keeps the whole buffer. Any line not
    // starting with "PORT " leaves m_port empty, so started() is false.
    const QByteArray line = seen.left(seen.indexOf('\n')).trimmed();
    if (line.startsWith("PORT "))
        m_port = QString::fromLocal8Bit(line.mid(5));
}

BoardSim::~BoardSim()
{
    // A simulator that never started, or has already exited, needs no stopping.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate asks first; kill follows if the process is still running after 5 s.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void BoardSim::kill()
{
    // Waiting after the kill reaps the process, so it is gone by the time this returns.
    m_process.kill();
    m_process.waitForFinished();
}
