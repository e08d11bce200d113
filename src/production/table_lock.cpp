// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/table_lock.h"

#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rq517 {

TableLock::~TableLock()
{
    unlock();
}

void TableLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing drops the lock; nothing was written that could be lost
    m_fd = -1;
}

bool TableLock::lock(const QByteArray& path, const QString& shown, QString* error)
{
    // Dropping any lock already held first means a second call moves the lock to the new file
    // instead of leaking the earlier descriptor.
    unlock();
    const QByteArray lockPath = path + ".lock";
    bool sidecar = true;
    // O_NOFOLLOW refuses a symbolic link at the lock file's name, and O_CREAT makes the lock file
    // on first use.
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                    0644);
    // Where the folder refuses the lock file, the table file itself is locked through a read-only
    // descriptor, and no holder line is read or written.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        sidecar = false;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        *error = shown + ": cannot be locked for the series (" +
                 QString::fromLocal8Bit(std::strerror(errno)) + ")";
        return false;
    }
    int r;
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK rather than wait; a call
    // interrupted by a signal is simply tried again.
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // errno is saved because close may change it.
        const int e = errno;
        QString holder;
        if (sidecar) {
            char buf[256] = {};
            const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            if (n > 0)
                holder = QString::fromUtf8(buf, int(n)).trimmed();
        }
        ::close(fd);
        if (e == EWOULDBLOCK) {
            *error = shown + " is in use by another series" +
                     (holder.isEmpty() ? QString() : " (" + holder + ")") +
                     "; one table file serves one series at a time";
        } else {
            *error = shown + ": cannot be locked for the series (" +
                     QString::fromLocal8Bit(std::strerror(e)) + ")";
        }
        return false;
    }
    if (sidecar) {
        // Who holds it, for the message another series gets; the lock does not depend on it.
        const QByteArray who = QString("pid %1 on %2\n")
                                   .arg(::getpid())
                                   .arg(QSysInfo::machineHostName())
                                   .toUtf8();
        // Truncating first keeps a shorter line from leaving the tail of an older, longer one; a
        // failure here is ignored.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, who.constData(), size_t(who.size()), 0) !=
                                           ssize_t(who.size())) {
            // Only the message of a refused series loses its detail.
        }
    }
    m_fd = fd;
    return true;
}

} // namespace rq517
