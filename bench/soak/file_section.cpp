// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_section.h"

#include "image/table_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rq517::soak {

namespace {

// The table's length in a file: the image's bytes plus two more. Any bytes past it are the
// longer-file case's tail, which a save must carry over unchanged.
constexpr int TableSize = PagerImage::Size + 2;
// The user and group that the other-user saves switch to in saveInChild, and that the folder or
// file is handed to for those targets.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// Count is used only to draw a target uniformly with rng() % Count, so the names in targetName
// must follow this order.
enum class Target {
    NewName,    // nothing there yet
    Plain,      // an earlier save
    Longer,     // bytes after the table, which a save keeps
    HardLink,   // a second name: written in place
    SymLink,    // the name is a link to the file, and stays one
    NoNewFiles, // as another user in a folder it may not add to: in place
    OtherOwner, // as another user, a file it may write but not own: in place
    Count
};

// Indexed directly by the enum value; Count has no entry and must never be passed.
const char* targetName(Target t)
{
    static const char* names[] = {"new name",
                                  "plain file",
                                  "longer file",
                                  "hard link",
                                  "symbolic link",
                                  "folder takes no new files",
                                  "owner cannot be kept"};
    return names[int(t)];
}

// Only these two targets need root, because they chown files and the child calls setuid.
bool asOtherUser(Target t)
{
    return t == Target::NoNewFiles || t == Target::OtherOwner;
}

// In-place targets must keep the same inode, and count only the table's bytes as what the save has
// to write.
bool inPlace(Target t)
{
    return t == Target::HardLink || asOtherUser(t);
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Creates or truncates the file with mode 0644, less the umask, and loops until partial writes add
// up to the whole buffer; a zero or failed write stops with the reason.
bool writeFile(const QByteArray& path, const QByteArray& bytes, QString* why)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = "open " + QString::fromLocal8Bit(path) + ": " + errnoText();
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            *why = "write " + QString::fromLocal8Bit(path) + ": " + errnoText();
            ::close(fd);
            return false;
        }
        done += n;
    }
    if (::close(fd) != 0) {
        *why = "close " + QString::fromLocal8Bit(path) + ": " + errnoText();
        return false;
    }
    return true;
}

// Retries reads cut short by EINTR; returns nullopt only when open fails, which the checks treat
// as no file at all.
std::optional<QByteArray> readWhole(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    ::close(fd);
    return out;
}

// Empties a folder the section owns; false with the reason when something stays.
bool emptyFolder(const QByteArray& folder, QString* why)
{
    QDir dir(QString::fromLocal8Bit(folder));
    const auto names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Unlinks each entry without recursing, so this works only while the section never creates
    // subfolders in these folders.
    for (const QString& n : names) {
        const QByteArray p = folder + '/' + QFile::encodeName(n);
        if (::unlink(p.constData()) != 0) {
            *why = "unlink " + QString::fromLocal8Bit(p) + ": " + errnoText();
            return false;
        }
    }
    return true;
}

// Sorted by name so the comparison with the sorted expectedNames list does not depend on directory
// order.
QStringList entries(const QByteArray& folder)
{
    return QDir(QString::fromLocal8Bit(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

// ok and reason come from writeTableFileNative; broken is set instead when the child machinery
// failed, and then the save's outcome is not judged.
struct SaveResult {
    bool ok = false;
    QString reason;
    QString broken; // the child did not end normally
};

// Saves in a child process: the file-size limit and another user stay out of this one.
SaveResult saveInChild(const QByteArray& path, const PagerImage& image, quint8 range, quint8 mult,
                       std::optional<rlim_t> sizeLimit, bool otherUser)
{
    SaveResult r;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        r.broken = "pipe: " + errnoText();
        return r;
    }
    // Flushes stdio first, so buffered output is not copied into the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        r.broken = "fork: " + errnoText();
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return r;
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        QByteArray report;
        // An exit code above 1 means the save was never attempted (3) or its report could not be
        // sent (4); the parent reports both as broken.
        int code = 3;
        // Supplementary groups and the group are dropped before the user, because after setuid the
        // process may no longer change its groups.
        if (otherUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)) {
            report = "cannot become nobody: " + QByteArray(std::strerror(errno));
        } else if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR) {
            report = "signal: " + QByteArray(std::strerror(errno));
        } else if (sizeLimit) {
            // Soft and hard limits are equal, so the child cannot raise the limit again.
            const struct rlimit limit {
                *sizeLimit, *sizeLimit
            };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                report = "setrlimit: " + QByteArray(std::strerror(errno));
        }
        if (report.isEmpty()) {
            QString reason;
            const bool ok = writeTableFileNative(path, image, range, mult, &reason);
            code = ok ? 0 : 1;
            report = reason.toUtf8();
        }
        // The report is written in full before _exit; _exit skips the forked copy's destructors
        // and atexit handlers.
        qsizetype done = 0;
        while (done < report.size()) {
            const ssize_t n =
                ::write(pipeFds[1], report.constData() + done, size_t(report.size() - done));
            if (n <= 0)
                ::_exit(4);
            done += n;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    // The write end was closed above, so this loop reaches EOF once the child exits. The pipe is
    // drained before waitpid, so a long report cannot leave the child blocked on a full pipe.
    QByteArray report;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buf, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            r.broken = "waitpid: " + errnoText();
            return r;
        }
    }
    // Exit 0 is a save and exit 1 a reported failure with its reason; a signal or any higher code
    // marks the run as broken.
    if (WIFSIGNALED(status)) {
        r.broken = QString("the save was killed by signal %1").arg(WTERMSIG(status));
    } else if (WEXITSTATUS(status) > 1) {
        r.broken = "the child could not save: " + QString::fromUtf8(report);
    } else {
        r.ok = WEXITSTATUS(status) == 0;
        r.reason = QString::fromUtf8(report);
    }
    return r;
}

// A tiny tmpfs in a mount namespace of this process's own, so that it goes when the soak
// does, whatever happens.
class TinyTmpfs {
public:
    // 16 pages give the mount option size=64k (16 × 4).
    static constexpr int Pages = 16;

    bool mount(const QByteArray& where, QString* why)
    {
        // The new mount namespace is made recursively private before mounting, so the tmpfs does
        // not propagate to the namespace the process came from.
        if (::unshare(CLONE_NEWNS) != 0) {
            *why = "unshare(CLONE_NEWNS): " + errnoText();
            return false;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why = "making mounts private: " + errnoText();
            return false;
        }
        const QByteArray options = "size=" + QByteArray::number(Pages * 4) + "k,mode=0755";
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            *why = "mount -t tmpfs: " + errnoText();
            return false;
        }
        m_where = where;
        return true;
    }
    ~TinyTmpfs()
    {
        // m_where is set only after a successful mount, so a failed or skipped mount is never
        // unmounted.
        if (!m_where.isEmpty() && ::umount(m_where.constData()) != 0)
            std::fprintf(stderr, "umount %s: %s\n", m_where.constData(), std::strerror(errno));
    }

private:
    QByteArray m_where;
};

// Counts the blocks available to unprivileged writers, times the block size, which is also handed
// back for rounding.
std::optional<qint64> freeBytes(const QByteArray& folder, qint64* blockSize)
{
    struct statvfs vfs;
    if (::statvfs(folder.constData(), &vfs) != 0)
        return std::nullopt;
    *blockSize = qint64(vfs.f_bsize);
    return qint64(vfs.f_bavail) * qint64(vfs.f_bsize);
}

} // namespace

Figures FileSection::run(std::mt19937& rng, int transfers, bool verbose)
{
    Figures fig;
    // Counts a single violation and returns the figures gathered so far, ending the section.
    const auto setupFailed = [&](const QString& why) {
        std::printf("file: cannot set up: %s\n", qPrintable(why));
        ++fig.violations;
        return fig;
    };
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return setupFailed("temporary folder: " + scratch.errorString());
    const QByteArray root = QFile::encodeName(scratch.path());
    // The other user must get through to its own folders.
    if (::chmod(root.constData(), 0755) != 0)
        return setupFailed("chmod " + scratch.path() + ": " + errnoText());
    // disk holds ordinary saves; tiny becomes the tmpfs mount point when one can be mounted.
    const QByteArray disk = root + "/disk";
    const QByteArray tiny = root + "/tiny";
    for (const QByteArray& d : {disk, tiny})
        if (::mkdir(d.constData(), 0755) != 0)
            return setupFailed("mkdir " + QString::fromLocal8Bit(d) + ": " + errnoText());

    const bool root_ = ::geteuid() == 0;
    if (!root_)
        std::printf("file: not root: no saves as another user, no tmpfs\n");
    // Declared after scratch, so it is destroyed first: the tmpfs is unmounted before the
    // temporary folder is removed.
    TinyTmpfs tmpfs;
    bool haveTmpfs = false;
    if (root_) {
        QString why;
        haveTmpfs = tmpfs.mount(tiny, &why);
        if (!haveTmpfs)
            std::printf("file: no tiny tmpfs (%s): only the file-size limit\n", qPrintable(why));
    }

    for (int t = 0; t < transfers; ++t) {
        // When a tmpfs is mounted, about half the transfers go to it.
        const bool onTmpfs = haveTmpfs && rng() % 2 == 0;
        Target target = Target(rng() % int(Target::Count));
        // The other-user targets are redrawn unless running as root on the disk folder, so they
        // never run on the tmpfs.
        while ((asOtherUser(target) && (!root_ || onTmpfs)))
            target = Target(rng() % int(Target::Count));
        const QByteArray folder = onTmpfs ? tiny : disk;
        QString why;
        // Clears the previous transfer's files, filler included, so each save starts from a known
        // folder.
        if (!emptyFolder(folder, &why))
            return setupFailed(why);
        // The folder: the other user may add files to it unless it must not.
        const bool folderForOther = target == Target::OtherOwner;
        if (::chown(folder.constData(), folderForOther ? Nobody : 0,
                    folderForOther ? NoGroup : 0) != 0)
            return setupFailed("chown folder: " + errnoText());

        const QByteArray file = folder + "/pager.tbl";
        // The save goes through this name, but every check reads pager.tbl, the file behind any of
        // the names.
        const QByteArray name = target == Target::HardLink  ? folder + "/second-name.tbl"
                                : target == Target::SymLink ? folder + "/link.tbl"
                                                            : file;
        std::optional<QByteArray> old;
        if (target != Target::NewName) {
            // The old file is a random table; for Longer it gets 1 to 200 extra bytes, randomised
            // by the loop below.
            QByteArray bytes = serializeTable(randomImage(rng), quint8(rng() % 5), quint8(rng()));
            if (target == Target::Longer)
                bytes += QByteArray(1 + int(rng() % 200), '\0');
            for (qsizetype i = TableSize; i < bytes.size(); ++i)
                bytes[i] = char(rng());
            old = bytes;
            if (!writeFile(file, bytes, &why))
                return setupFailed(why);
            // OtherOwner needs 0666 so nobody may write a file root owns; the others get 0640 or
            // 0644 at random, to check the mode is kept.
            const mode_t mode = target == Target::OtherOwner ? 0666 : 0640 | (rng() % 2 ? 04 : 0);
            if (::chmod(file.constData(), mode) != 0)
                return setupFailed("chmod: " + errnoText());
            if (target == Target::NoNewFiles && ::chown(file.constData(), Nobody, NoGroup) != 0)
                return setupFailed("chown file: " + errnoText());
            if (target == Target::HardLink && ::link(file.constData(), name.constData()) != 0)
                return setupFailed("link: " + errnoText());
            if (target == Target::SymLink && ::symlink("pager.tbl", name.constData()) != 0)
                return setupFailed("symlink: " + errnoText());
        }
        struct stat before {};
        // Taken only when an old file exists; mode, owner and inode are compared with it after the
        // save.
        if (old && ::stat(file.constData(), &before) != 0)
            return setupFailed("stat: " + errnoText());

        const PagerImage image = randomImage(rng);
        const quint8 range = quint8(rng() % 5), mult = quint8(rng());
        // A save keeps the old file's tail: an old file of TableSize + 50 bytes should become the
        // new table followed by those same 50 bytes.
        QByteArray expectedNew = serializeTable(image, range, mult);
        if (old && old->size() > TableSize)
            expectedNew += old->mid(TableSize);
        // Bytes the save must get onto the disk: the whole file through a temporary one,
        // only the table when written in place.
        const qint64 mustWrite = inPlace(target) ? TableSize : expectedNew.size();

        std::optional<rlim_t> sizeLimit;
        qint64 freeLeft = -1;
        bool faultHit = false;
        if (onTmpfs) {
            // Fill to leave 0, 1 or 2 pages.
            qint64 block = 0;
            const auto freeNow = freeBytes(folder, &block);
            if (!freeNow)
                return setupFailed("statvfs: " + errnoText());
            // leave is 0, 1 or 2 blocks; if less than that is free, no filler is written.
            const qint64 leave = qint64(rng() % 3) * block;
            if (*freeNow > leave &&
                !writeFile(folder + "/filler", QByteArray(*freeNow - leave, '\0'), &why))
                return setupFailed(why);
            const auto freeAfter = freeBytes(folder, &block);
            if (!freeAfter)
                return setupFailed("statvfs: " + errnoText());
            freeLeft = *freeAfter;
            // In place nothing new is allocated; a new file needs its blocks.
            faultHit = !inPlace(target) && freeLeft < (mustWrite + block - 1) / block * block;
        } else {
            // Half the saves hit the limit somewhere in their write; the others fit under it
            // (exactly, at times) or have none.
            const int how = int(rng() % 4);
            if (how < 2)
                sizeLimit = rlim_t(rng() % mustWrite);
            else if (how == 2)
                sizeLimit = rlim_t(mustWrite + qint64(rng() % 8));
            faultHit = sizeLimit && qint64(*sizeLimit) < mustWrite;
        }

        const SaveResult r = saveInChild(name, image, range, mult, sizeLimit, asOtherUser(target));

        QStringList bad;
        if (!r.broken.isEmpty())
            bad << r.broken;
        const auto now = readWhole(file);
        const bool isNew = now && *now == expectedNew;
        // Without an old file, only a missing file counts as the old state.
        const bool isOld = old ? now && *now == *old : !now;
        if (r.broken.isEmpty()) {
            if (!isNew && !isOld)
                bad << QString("the file is neither the old one nor the new one (%1 bytes)")
                           .arg(now ? now->size() : -1);
            if (r.ok && !isNew)
                bad << "reported saved, but the file was not replaced";
            // Excused when the old file already held exactly the new bytes, since a failed save
            // would then look replaced.
            if (!r.ok && isNew && !(old && *old == expectedNew))
                bad << "reported failed, but the file was replaced";
            // A save must succeed exactly when no fault was reached.
            if (r.ok == faultHit)
                bad << (r.ok ? "saved although the write could not fit"
                             : "failed without a fault: " + r.reason);
            if (!r.ok && r.reason.isEmpty())
                bad << "a failure without a reason";
        }
        // Nothing left behind: only the names set up, and the filler.
        QStringList expectedNames = {"pager.tbl"};
        if (target == Target::HardLink)
            expectedNames << "second-name.tbl";
        if (target == Target::SymLink)
            expectedNames << "link.tbl";
        // The filler is expected only if it is actually there; it is not written when less than
        // the chosen reserve was free.
        if (onTmpfs && freeLeft >= 0 && entries(folder).contains("filler"))
            expectedNames << "filler";
        // A failed save under a new name must leave no file at all.
        if (!old && !r.ok)
            expectedNames.removeAll("pager.tbl");
        expectedNames.sort();
        // Any leftover temporary file shows up here as an extra name.
        if (entries(folder) != expectedNames)
            bad << "the folder holds [" + entries(folder).join(", ") + "]";
        // What the file was stays: mode, owner, its other names, the link.
        if (old) {
            struct stat after {};
            if (::stat(file.constData(), &after) != 0) {
                bad << "the file is gone: " + errnoText();
            } else {
                // Compares the permission bits, including setuid, setgid and sticky, as well as
                // user and group.
                if ((after.st_mode & 07777) != (before.st_mode & 07777) ||
                    after.st_uid != before.st_uid || after.st_gid != before.st_gid)
                    bad << QString("mode or owner changed: %1 %2:%3 -> %4 %5:%6")
                               .arg(before.st_mode & 07777, 0, 8)
                               .arg(before.st_uid)
                               .arg(before.st_gid)
                               .arg(after.st_mode & 07777, 0, 8)
                               .arg(after.st_uid)
                               .arg(after.st_gid);
                if (target == Target::HardLink && after.st_nlink != 2)
                    bad << "the hard link was split";
                // Plain and longer targets may get a new inode; only the in-place ones must keep
                // theirs.
                if (inPlace(target) && after.st_ino != before.st_ino)
                    bad << "replaced by a new file where it had to be written in place";
            }
            struct stat link {};
            // lstat looks at the name itself, so a link replaced by a regular file is caught.
            if (target == Target::SymLink &&
                (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)))
                bad << "the symbolic link was replaced";
        }

        ++fig.transfers;
        if (faultHit)
            ++fig.faultsInjected;
        else if (onTmpfs && inPlace(target) && freeLeft < TableSize)
            ++fig.faultsAbsorbed; // a full disk: written in place, nothing new is needed
        else if (sizeLimit || onTmpfs)
            ++fig.faultsUnreached;
        fig.violations += int(bad.size());
        if (verbose || !bad.isEmpty()) {
            // Describes the fault set up for this transfer: tmpfs space left, the size limit, or
            // none.
            const QString fault = onTmpfs ? QString("tmpfs with %1 bytes free").arg(freeLeft)
                                  : sizeLimit
                                      ? QString("file-size limit %1").arg(qulonglong(*sizeLimit))
                                      : QString("no limit");
            std::printf(
                "file #%d %s, %s%s: %s%s%s%s\n", t, targetName(target), qPrintable(fault),
                faultHit ? "" : " (fits)", r.ok ? "saved" : "failed",
                r.reason.isEmpty() ? "" : qPrintable(" (" + r.reason + ")"),
                bad.isEmpty() ? "" : "\n  VIOLATION: ", qPrintable(bad.join("\n  VIOLATION: ")));
        }
    }
    QString why;
    // Cleanup failures are printed but not counted as violations.
    for (const QByteArray& d : {disk, tiny})
        if (!emptyFolder(d, &why))
            std::printf("file: cleaning up: %s\n", qPrintable(why));
    return fig;
}

} // namespace rq517::soak
