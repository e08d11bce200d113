#include "series_log.h"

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
    // Not blocking in the open: a FIFO nobody reads would hold the series before its first
    // pager without a word; it is refused instead (ENXIO). Writes block again afterwards.
    const int fd = ::open(nativeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return m_shown + ": cannot open the log (" + errorText(errno) + ")";
    m_fd = fd;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return m_shown + ": cannot set up the log (" + errorText(errno) + ")";
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return m_shown + ": cannot look at the log (" + errorText(errno) + ")";
    if (st.st_size == 0)
        return append(QByteArray(Header) + '\n');
    return {};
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
