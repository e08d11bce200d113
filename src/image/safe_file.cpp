#include "image/safe_file.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rq517 {

namespace {

const QString NotRegular = QStringLiteral("not a regular file");

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray baseOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The name a chain of symbolic links ends in, so that the link itself stays a link. A
// dangling link ends in the name it points to, which is then created.
bool followLinks(const QByteArray& path, QByteArray* target, QString* reason)
{
    QByteArray p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0) {
            if (errno == ENOENT) {
                *target = p;
                return true;
            }
            return fail(reason, errnoText(errno));
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = p;
            return true;
        }
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(p.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return fail(reason, errnoText(errno));
        if (n >= link.size()) // the link changed under us; read it again
            continue;
        link.truncate(n);
        p = link.startsWith('/') ? link : folderOf(p) + '/' + link;
    }
    return fail(reason, errnoText(ELOOP));
}

bool writeAll(int fd, const char* data, qsizetype size, off_t offset, qsizetype* written, int* err)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *err = n < 0 ? errno : EIO;
            if (written)
                *written = done;
            return false;
        }
        done += n;
    }
    if (written)
        *written = done;
    return true;
}

bool readAll(int fd, off_t offset, qsizetype size, QByteArray* out, int* err)
{
    out->resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out->data() + done, size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    out->truncate(done);
    return true;
}

bool closeChecked(int fd, int* err)
{
    if (::close(fd) != 0 && errno != EINTR) {
        *err = errno;
        return false;
    }
    return true;
}

enum class Replace { Done, Failed, NotHere };

// Writes content to a new temporary file beside target and renames it over target. NotHere
// means nothing was changed and the file is better written in place: the folder takes no new
// files, or the old file's owner cannot be given to a new one.
Replace replaceThroughTemporary(const QByteArray& target, const struct stat* old,
                                const QByteArray& content, QString* reason)
{
    const QByteArray folder = folderOf(target);
    // The temporary name stays short enough for any file name the folder can hold.
    const QByteArray stem = folder + "/." + baseOf(target).left(200) + '.';
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = stem + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // An old file's content is not shown to others while its mode is not yet set.
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            const int e = errno;
            if (old && (e == EACCES || e == EPERM))
                return Replace::NotHere;
            fail(reason, errnoText(e));
            return Replace::Failed;
        }
    }
    if (fd < 0) {
        fail(reason, errnoText(EEXIST));
        return Replace::Failed;
    }

    int err = 0;
    bool notHere = false;
    bool ok = writeAll(fd, content.constData(), content.size(), 0, nullptr, &err);
    if (ok && old) {
        struct stat now;
        ok = ::fstat(fd, &now) == 0;
        if (!ok)
            err = errno;
        if (ok && (now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            err = errno;
            ok = false;
            notHere = err == EPERM;
        }
    }
    // After the owner: a change of owner clears the set-id bits. A new file keeps the mode
    // the umask gave it.
    if (ok && old && ::fchmod(fd, old->st_mode & 07777) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    int closeErr = 0;
    if (!closeChecked(fd, &closeErr) && ok) {
        err = closeErr;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        err = errno;
        ok = false;
        // A sticky folder lets only the owner replace a file; it can still be written.
        notHere = err == EPERM || err == EACCES;
    }
    if (!ok) {
        if (::unlink(temp.constData()) != 0) {
            fail(reason, errnoText(err) + "; the temporary file " + QString::fromLocal8Bit(temp) +
                             " could not be removed: " + errnoText(errno));
            return Replace::Failed;
        }
        if (notHere)
            return Replace::NotHere;
        fail(reason, errnoText(err));
        return Replace::Failed;
    }

    // The new name must survive a power cut as well as the content.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        // A folder we may write but not read cannot be synced; the rename itself is done.
        if (errno == EACCES)
            return Replace::Done;
        fail(reason, "saved, but the folder could not be synced: " + errnoText(errno));
        return Replace::Failed;
    }
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL;
    const int syncErr = errno;
    if (!closeChecked(dirFd, &err) || !synced) {
        fail(reason,
             "saved, but the folder could not be synced: " + errnoText(synced ? err : syncErr));
        return Replace::Failed;
    }
    return Replace::Done;
}

// Writes head over the start of an open file. On failure the bytes already written are put
// back from oldHead and a file that grew is cut back to oldSize.
bool writeInPlace(int fd, const QByteArray& head, const std::optional<QByteArray>& oldHead,
                  off_t oldSize, QString* reason)
{
    qsizetype written = 0;
    int err = 0;
    bool ok = writeAll(fd, head.constData(), head.size(), 0, &written, &err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok)
        return true;

    QString text = errnoText(err);
    if (!oldHead) {
        if (written > 0)
            text += "; the file could not be read, so its old start could not be put back";
        return fail(reason, text);
    }
    int restoreErr = 0;
    const qsizetype back = std::min(written, oldHead->size());
    bool restored = writeAll(fd, oldHead->constData(), back, 0, nullptr, &restoreErr);
    if (restored && written > oldHead->size() && ::ftruncate(fd, oldSize) != 0) {
        restoreErr = errno;
        restored = false;
    }
    if (restored && ::fsync(fd) != 0) {
        restoreErr = errno;
        restored = false;
    }
    if (!restored)
        text += "; the old content could not be put back: " + errnoText(restoreErr);
    return fail(reason, text);
}

} // namespace

std::optional<QByteArray> readFileHead(const QByteArray& path, qsizetype maxBytes,
                                       FileReadError* error, QString* reason)
{
    const auto refuse = [&](FileReadError e, const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = e;
        fail(reason, why);
        return std::nullopt;
    };
    if (error)
        *error = FileReadError::None;
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return refuse(FileReadError::CannotOpen, errnoText(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(FileReadError::NotRegular, NotRegular);
    // Non-blocking in case the name was swapped for a FIFO since the check above.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(FileReadError::CannotOpen, errnoText(errno));
    int err = 0;
    QByteArray bytes;
    const bool statOk = ::fstat(fd, &st) == 0;
    const int statErr = errno;
    if (!statOk || !S_ISREG(st.st_mode)) {
        closeChecked(fd, &err);
        return statOk ? refuse(FileReadError::NotRegular, NotRegular)
                      : refuse(FileReadError::CannotOpen, errnoText(statErr));
    }
    if (!readAll(fd, 0, maxBytes, &bytes, &err)) {
        int ignored = 0;
        closeChecked(fd, &ignored);
        return refuse(FileReadError::CannotOpen, errnoText(err));
    }
    if (!closeChecked(fd, &err))
        return refuse(FileReadError::CannotOpen, errnoText(err));
    return bytes;
}

bool replaceFileHead(const QByteArray& path, const QByteArray& head, QString* reason)
{
    QByteArray target;
    if (!followLinks(path, &target, reason))
        return false;
    struct stat st;
    if (::lstat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            return fail(reason, errnoText(errno));
        return replaceThroughTemporary(target, nullptr, head, reason) == Replace::Done;
    }
    // A device, FIFO, socket or folder is never opened, let alone replaced.
    if (!S_ISREG(st.st_mode))
        return fail(reason, NotRegular);

    // Opening for writing without truncating changes nothing, and answers whether we may
    // write this file at all: a read-only file is not replaced even where the folder would
    // let us.
    bool readable = true;
    int fd = ::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0)
        return fail(reason, errnoText(errno));
    int err = 0;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        const int e = errno;
        closeChecked(fd, &err);
        return fail(reason, errnoText(e));
    }
    if (!S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
        closeChecked(fd, &err);
        return fail(reason, NotRegular);
    }

    std::optional<QByteArray> oldHead;
    QByteArray tail;
    if (readable) {
        QByteArray bytes;
        if (!readAll(fd, 0, head.size(), &bytes, &err) ||
            (opened.st_size > head.size() &&
             !readAll(fd, head.size(), qsizetype(opened.st_size) - head.size(), &tail, &err))) {
            int ignored = 0;
            closeChecked(fd, &ignored);
            return fail(reason, errnoText(err));
        }
        oldHead = bytes;
    }

    bool ok = false;
    bool inPlace = opened.st_nlink > 1 || !readable;
    if (!inPlace) {
        const Replace r = replaceThroughTemporary(target, &opened, head + tail, reason);
        inPlace = r == Replace::NotHere;
        ok = r == Replace::Done;
    }
    if (inPlace)
        ok = writeInPlace(fd, head, oldHead, opened.st_size, reason);
    if (!closeChecked(fd, &err) && ok && inPlace)
        return fail(reason, errnoText(err));
    return ok;
}

bool pathExists(const QByteArray& path, QString* reason)
{
    struct stat st;
    if (::lstat(path.constData(), &st) == 0)
        return true;
    const int e = errno;
    if (e == ENOENT)
        return false;
    if (reason)
        *reason = errnoText(e);
    return true;
}

} // namespace rq517
