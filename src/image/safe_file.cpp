// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/safe_file.h"

#include <QList>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace rq517 {

namespace {

const QString NotRegular = QStringLiteral("not a regular file");

std::atomic<bool> g_unnamedTemporaries{true};

// Our temporary files are named ".NAME.rq517-part-PID-RANDOM": the process that made one can
// be told from its name, so that a later save may remove what a killed one left behind.
constexpr char TemporaryMark[] = ".rq517-part-";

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

// Whether the kernel's rule for links in shared folders lets us follow this link: a link
// in a sticky folder that anyone may write is followed only when it is ours or the folder
// owner's. Anyone can plant a link there, and following it would let them choose which of
// our files a save replaces.
bool mayFollow(const QByteArray& link, const struct stat& linkStat, bool first, QString* reason)
{
    if (linkStat.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::stat(folderOf(link).constData(), &folder) != 0)
        return fail(reason, errnoText(errno));
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || linkStat.st_uid == folder.st_uid)
        return true;
    const QString which =
        first ? QStringLiteral("it is a symbolic link")
              : QStringLiteral("the symbolic link ") + QString::fromLocal8Bit(link) + " is";
    return fail(reason, which + " of another user in a sticky folder anyone may write to, so it "
                                "is not followed");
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
        if (!mayFollow(p, st, p == path, reason))
            return false;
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

QByteArray randomText()
{
    return QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

// The process that made a temporary file of ours, read from its name.
std::optional<pid_t> temporaryOwner(const QByteArray& name)
{
    const qsizetype mark = name.lastIndexOf(TemporaryMark);
    if (!name.startsWith('.') || mark <= 0)
        return std::nullopt;
    const QList<QByteArray> parts = name.mid(mark + qsizetype(sizeof TemporaryMark) - 1).split('-');
    if (parts.size() != 2 || parts[1].isEmpty())
        return std::nullopt;
    for (const char c : parts[1])
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return std::nullopt;
    bool ok = false;
    const int pid = parts[0].toInt(&ok);
    if (!ok || pid <= 0 || QByteArray::number(pid) != parts[0])
        return std::nullopt;
    return pid_t(pid);
}

// Removes temporary files of ours in folder that a save killed between naming its file and
// the rename left behind. Only our own regular files whose process is gone and which no
// save holds locked go; this tidying is no part of the save, so nothing here can fail it.
void removeLeftovers(const QByteArray& folder)
{
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto owner = temporaryOwner(QByteArray(entry->d_name));
        // A process we cannot see (another user's, or alive) may still be saving.
        if (!owner || ::kill(*owner, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st;
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
            continue;
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        // The lock tells a file still being saved from another machine or process space.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The names of a file's extended attributes; none where the file system keeps none.
bool attributeNames(int fd, QList<QByteArray>* names, int* err)
{
    names->clear();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP)
                return true;
            *err = errno;
            return false;
        }
        QByteArray list(size, '\0');
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), size_t(size));
        if (got < 0 && errno == ERANGE) // one was added meanwhile
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        list.truncate(got);
        for (const QByteArray& name : list.split('\0'))
            if (!name.isEmpty())
                names->append(name);
        return true;
    }
    *err = ERANGE;
    return false;
}

// One attribute's value; false with ENODATA when it went away meanwhile.
bool attributeValue(int fd, const QByteArray& name, QByteArray* value, int* err)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0) {
            *err = errno;
            return false;
        }
        value->resize(size);
        const ssize_t got =
            size == 0 ? 0 : ::fgetxattr(fd, name.constData(), value->data(), size_t(size));
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        value->truncate(got);
        return true;
    }
    *err = ERANGE;
    return false;
}

// Gives the new file exactly the old file's extended attributes, access ACL and file
// capabilities included, and none it got from elsewhere (a folder's default ACL). An
// attribute we may not set or remove means the file is better written in place, which
// keeps them all; only a lack of space fails the save, as it would in place too.
Replace copyAttributes(int from, int to, QString* reason)
{
    const auto failed = [reason](int e) {
        if (e == ENOSPC || e == EDQUOT || e == EIO) {
            fail(reason, errnoText(e));
            return Replace::Failed;
        }
        return Replace::NotHere;
    };
    int err = 0;
    QList<QByteArray> oldNames;
    QList<QByteArray> newNames;
    if (!attributeNames(from, &oldNames, &err) || !attributeNames(to, &newNames, &err))
        return failed(err);
    for (const QByteArray& name : std::as_const(newNames)) {
        if (!oldNames.contains(name) && ::fremovexattr(to, name.constData()) != 0 &&
            errno != ENODATA)
            return failed(errno);
    }
    for (const QByteArray& name : std::as_const(oldNames)) {
        QByteArray value;
        if (!attributeValue(from, name, &value, &err)) {
            if (err == ENODATA)
                continue;
            return failed(err);
        }
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return failed(errno);
    }
    return Replace::Done;
}

// A new temporary file in folder: unnamed where the file system allows it, so that a save
// killed before the rename leaves nothing behind; otherwise under a name of ours. It is
// locked for as long as it is open, so that a later save can tell it from a leftover.
Replace createTemporary(const QByteArray& folder, const QByteArray& stem, mode_t mode, bool hasOld,
                        int* fd, QByteArray* name, QString* reason)
{
    const auto refused = [&](int e) {
        if (hasOld && (e == EACCES || e == EPERM))
            return Replace::NotHere;
        fail(reason, errnoText(e));
        return Replace::Failed;
    };
    name->clear();
    *fd = -1;
    if (g_unnamedTemporaries.load()) {
        *fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // A file system without unnamed files answers EOPNOTSUPP; a kernel older than
        // them EISDIR or EINVAL.
        if (*fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return refused(errno);
    }
    for (int attempt = 0; attempt < 100 && *fd < 0; ++attempt) {
        *name = stem + randomText();
        *fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (*fd < 0 && errno != EEXIST)
            return refused(errno);
    }
    if (*fd < 0) {
        name->clear();
        fail(reason, errnoText(EEXIST));
        return Replace::Failed;
    }
    // Without a lock (a file system that has none) the process named in the file's name
    // still keeps it from being taken for a leftover.
    ::flock(*fd, LOCK_EX | LOCK_NB);
    return Replace::Done;
}

// Gives an unnamed temporary file a name of ours, just before it is renamed over the target.
bool nameTemporary(int fd, const QByteArray& stem, QByteArray* name, int* err)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = stem + randomText();
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name->constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        // Without /proc the file can be linked by its descriptor, where we have the right.
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name->constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST) {
            *err = errno;
            name->clear();
            return false;
        }
    }
    *err = EEXIST;
    name->clear();
    return false;
}

// Writes content to a new temporary file beside target and renames it over target. The
// new file takes the old one's owner, group, mode and extended attributes. NotHere means
// nothing was changed and the file is better written in place: the folder takes no new
// files, or what the old file has cannot be given to a new one.
Replace replaceThroughTemporary(const QByteArray& target, int oldFd, const struct stat* old,
                                const QByteArray& content, QString* reason)
{
    const QByteArray folder = folderOf(target);
    // The temporary name stays short enough for any file name the folder can hold.
    const QByteArray stem = folder + "/." + baseOf(target).left(200) + TemporaryMark +
                            QByteArray::number(::getpid()) + '-';
    QByteArray temp;
    int fd = -1;
    // An old file's content is not shown to others while its mode is not yet set.
    const Replace created =
        createTemporary(folder, stem, old ? 0600 : 0666, old != nullptr, &fd, &temp, reason);
    if (created != Replace::Done)
        return created;

    // The first failure: what it was, and whether writing in place is the answer to it.
    QString failure;
    Replace notDone = Replace::Failed;
    const auto failWith = [&](int e, bool inPlaceHelps = false) {
        failure = errnoText(e);
        notDone = inPlaceHelps ? Replace::NotHere : Replace::Failed;
        return false;
    };
    int err = 0;
    bool ok = writeAll(fd, content.constData(), content.size(), 0, nullptr, &err) || failWith(err);
    if (ok && old) {
        struct stat now;
        if (::fstat(fd, &now) != 0)
            ok = failWith(errno);
        else if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
                 ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            const int e = errno;
            ok = failWith(e, e == EPERM);
        }
    }
    // After the owner, which clears file capabilities; before the mode, which may forbid us
    // to write them.
    if (ok && old) {
        notDone = copyAttributes(oldFd, fd, &failure);
        ok = notDone == Replace::Done;
    }
    // After the owner: a change of owner clears the set-id bits. A new file keeps the mode
    // the umask gave it.
    if (ok && old && ::fchmod(fd, old->st_mode & 07777) != 0)
        ok = failWith(errno);
    if (ok && ::fsync(fd) != 0)
        ok = failWith(errno);
    if (ok && temp.isEmpty() && !nameTemporary(fd, stem, &temp, &err))
        ok = failWith(err);
    if (!closeChecked(fd, &err) && ok)
        ok = failWith(err);
    // A sticky folder lets only the owner replace a file; it can still be written.
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        const int e = errno;
        ok = failWith(e, e == EPERM || e == EACCES);
    }
    if (!ok) {
        if (!temp.isEmpty() && ::unlink(temp.constData()) != 0) {
            fail(reason, failure + "; the temporary file " + QString::fromLocal8Bit(temp) +
                             " could not be removed: " + errnoText(errno));
            return Replace::Failed;
        }
        if (notDone == Replace::Failed)
            fail(reason, failure);
        return notDone;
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
    removeLeftovers(folder);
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

namespace {

enum class Save { Done, Failed, Changed };

// Whether name no longer names the file that before describes.
bool changedSince(const QByteArray& name, const struct stat& before)
{
    struct stat now;
    return ::lstat(name.constData(), &now) != 0 || now.st_ino != before.st_ino ||
           now.st_dev != before.st_dev || (now.st_mode & S_IFMT) != (before.st_mode & S_IFMT);
}

// One attempt at a save; Changed when the file was replaced between our look at it and the
// open, as another save at the same time does, so that nothing is known about it yet.
Save saveOnce(const QByteArray& path, const QByteArray& head, QString* reason)
{
    const auto done = [](bool ok) { return ok ? Save::Done : Save::Failed; };
    QByteArray target;
    if (!followLinks(path, &target, reason))
        return Save::Failed;
    struct stat st;
    if (::lstat(target.constData(), &st) != 0) {
        if (errno != ENOENT)
            return done(fail(reason, errnoText(errno)));
        return done(replaceThroughTemporary(target, -1, nullptr, head, reason) == Replace::Done);
    }
    // A device, FIFO, socket or folder is never opened, let alone replaced.
    if (!S_ISREG(st.st_mode))
        return done(fail(reason, NotRegular));

    // Opening for writing without truncating changes nothing, and answers whether we may
    // write this file at all: a read-only file is not replaced even where the folder would
    // let us.
    bool readable = true;
    int fd = ::open(target.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        const int e = errno;
        if (changedSince(target, st))
            return Save::Changed;
        return done(fail(reason, errnoText(e)));
    }
    // The file that was opened must be the one looked at.
    int err = 0;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        const int e = errno;
        closeChecked(fd, &err);
        return done(fail(reason, errnoText(e)));
    }
    if (opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
        closeChecked(fd, &err);
        return Save::Changed;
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
            return done(fail(reason, errnoText(err)));
        }
        oldHead = bytes;
    }

    bool ok = false;
    bool inPlace = opened.st_nlink > 1 || !readable;
    if (!inPlace) {
        const Replace r = replaceThroughTemporary(target, fd, &opened, head + tail, reason);
        inPlace = r == Replace::NotHere;
        ok = r == Replace::Done;
    }
    if (inPlace)
        ok = writeInPlace(fd, head, oldHead, opened.st_size, reason);
    if (!closeChecked(fd, &err) && ok && inPlace)
        return done(fail(reason, errnoText(err)));
    return done(ok);
}

} // namespace

void setUnnamedTemporaryFiles(bool allowed)
{
    g_unnamedTemporaries.store(allowed);
}

bool replaceFileHead(const QByteArray& path, const QByteArray& head, QString* reason)
{
    // Once more when the file changed under us: the second look sees the new file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Save s = saveOnce(path, head, reason);
        if (s != Save::Changed)
            return s == Save::Done;
    }
    return fail(reason, QStringLiteral("another program replaced the file twice while it was "
                                       "being saved"));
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
