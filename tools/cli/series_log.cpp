// SPDX-License-Identifier: GPL-3.0-or-later
#include "series_log.h"

#include "interruption.h"
#include "native_names.h"

#include "production/csv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rq517::cli {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString isoTimeWithOffset(const QDateTime& time)
{
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString("yyyy-MM-ddTHH:mm:ss") + (offset < 0 ? '-' : '+') +
           QString("%1:%2")
               .arg(minutes / 60, 2, 10, QChar('0'))
               .arg(minutes % 60, 2, 10, QChar('0'));
}

SeriesLog::~SeriesLog()
{
    // The notes of a series that stopped early are given already; a failing close adds
    // nothing the user can act on then.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString SeriesLog::open(const QString& path)
{
    m_shown = shownName(path);
    const QByteArray name = nativeName(path);
    // Not blocking in the open: a FIFO nobody reads would hold the series before its first
    // pager without a word; it is refused instead (ENXIO). Writes block again afterwards.
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // Whether the file is ours: a log that cannot be written is not left behind as a new,
    // empty file, but one that was there stays.
    bool created = false;
    int fd = ::open(name.constData(), flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0644);
        created = fd >= 0;
        // Made by someone else meanwhile, or a link to a file still to be made.
        if (fd < 0 && errno == EEXIST)
            fd = ::open(name.constData(), flags | O_CREAT, 0644);
    }
    if (fd < 0)
        return m_shown + ": cannot open the log (" + errorText(errno) + ")";
    m_fd = fd;
    QString problem;
    struct stat st {};
    const int current = ::fcntl(m_fd, F_GETFL);
    if (current < 0 || ::fcntl(m_fd, F_SETFL, current & ~O_NONBLOCK) != 0)
        problem = m_shown + ": cannot set up the log (" + errorText(errno) + ")";
    else if (::fstat(m_fd, &st) != 0)
        problem = m_shown + ": cannot look at the log (" + errorText(errno) + ")";
    else if (st.st_size == 0)
        problem = append(QByteArray(Header) + '\n');
    if (problem.isEmpty() || !created)
        return problem;
    // Only while the name is still the file we made.
    struct stat named {};
    if (::fstat(m_fd, &st) == 0 && ::lstat(name.constData(), &named) == 0 &&
        named.st_ino == st.st_ino && named.st_dev == st.st_dev && ::unlink(name.constData()) != 0)
        problem += "; the empty log could not be removed (" + errorText(errno) + ")";
    return problem;
}

QString SeriesLog::record(int pager, const QString& capcode1, const QString& capcode2,
                          const QString& result)
{
    if (m_fd < 0)
        return {};
    const QString line = csvRecord({isoTimeWithOffset(QDateTime::currentDateTime()),
                                    QString::number(pager), capcode1, capcode2, result});
    return append(line.toUtf8() + '\n');
}

QString SeriesLog::append(const QByteArray& line)
{
    // An interruption never leaves half a line.
    const InterruptsHeld held;
    struct stat st {};
    const bool regular = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    const off_t before = regular ? st.st_size : 0;
    qsizetype done = 0;
    int error = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    // On its way to the disk before the next pager: a full disk may only show here. A
    // pipe or a terminal cannot be synchronised, and need not be.
    if (error == 0 && ::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (error == 0)
        return {};
    QString text = m_shown + ": the log cannot be written (" + errorText(error) + ")";
    if (regular && done > 0 && ::ftruncate(m_fd, before) != 0)
        text += "; its last line is incomplete (" + errorText(errno) + ")";
    return text;
}

QString SeriesLog::close()
{
    if (m_fd < 0)
        return {};
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return m_shown + ": the log cannot be closed (" + errorText(errno) + ")";
    return {};
}

} // namespace rq517::cli
