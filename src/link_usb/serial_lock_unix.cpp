// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/serial_lock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rq517 {

namespace {

// Above any process id the kernel hands out, so four text digits never pass for binary.
constexpr long MaxPid = 4194304;

struct Read {
    LockLook look;
    dev_t dev = 0;
    ino_t ino = 0;
};

long textPid(const char* bytes, ssize_t size)
{
    ssize_t i = 0;
    while (i < size && bytes[i] == ' ')
        ++i;
    const ssize_t first = i;
    long pid = 0;
    for (; i < size && bytes[i] >= '0' && bytes[i] <= '9' && pid <= MaxPid; ++i)
        pid = pid * 10 + (bytes[i] - '0');
    if (i == first || pid <= 0 || pid > MaxPid)
        return 0;
    // The id ends the file or its line, or is followed by a name on the same line.
    if (i < size && bytes[i] != '\n' && bytes[i] != ' ' && bytes[i] != '\t')
        return 0;
    return pid;
}

// A lock written with a host name on its third line belongs to that host alone.
bool otherHost(const char* bytes, ssize_t size)
{
    const QList<QByteArray> lines = QByteArray(bytes, size).split('\n');
    if (lines.size() < 3 || lines[2].isEmpty())
        return false;
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return true;
    return lines[2] != QByteArray(host);
}

Read readLock(const QByteArray& path)
{
    Read r;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        r.look.owner = errno == ENOENT ? LockOwner::None : LockOwner::Unknown;
        return r;
    }
    r.look.owner = LockOwner::Unknown;
    struct stat st;
    char bytes[256];
    ssize_t size = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        r.dev = st.st_dev;
        r.ino = st.st_ino;
        size = ::read(fd, bytes, sizeof bytes);
    }
    ::close(fd);
    if (size <= 0)
        return r;
    long pid = 0;
    if (size == 4) {
        qint32 binary = 0;
        std::memcpy(&binary, bytes, 4);
        if (binary > 0 && binary <= MaxPid)
            pid = binary;
    }
    if (pid == 0 && (pid = textPid(bytes, size)) != 0 && otherHost(bytes, size))
        return r;
    if (pid == 0 || pid == long(::getpid()))
        return r;
    r.look.pid = pid;
    // Only a process that does not exist frees the lock; one we may not signal still exists.
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        r.look.owner = LockOwner::Alive;
    else
        r.look.owner = LockOwner::Gone;
    return r;
}

} // namespace

QString serialLockPath(const QString& device)
{
    // The serial layer's own folders, in its order: it takes the first it may read where the
    // lock exists already or may be made.
    static const char* const folders[] = {"/var/lock",         "/etc/locks", "/var/spool/locks",
                                          "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                          "/var/lock/lockdev", "/run/lock"};
    QString name = device;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : folders) {
        const QString path = QLatin1String(folder) + QLatin1String("/LCK..") + name;
        const QByteArray dir(folder);
        if (::access(dir.constData(), R_OK) != 0)
            continue;
        if (QFile::exists(path) || ::access(dir.constData(), W_OK) == 0)
            return path;
    }
    return {};
}

LockLook lookAtSerialLock(const QString& lockPath)
{
    return readLock(QFile::encodeName(lockPath)).look;
}

bool removeStaleSerialLock(const QString& lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    const Read first = readLock(path);
    if (first.look.owner != LockOwner::Gone)
        return false;
    // Another program may have replaced the dead one's lock by its own meanwhile: only the
    // very file that was read goes.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || st.st_dev != first.dev || st.st_ino != first.ino)
        return false;
    return ::unlink(path.constData()) == 0;
}

QString serialLockWriteProblem(const QString& lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    // As long as the serial layer's own lock: its id, program, host and boot lines.
    QByteArray text = QByteArray::number(qint64(::getpid())) + '\n';
    text += QByteArray(80, 'x') + '\n';
    int error = 0;
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(path.constData());
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

} // namespace rq517
