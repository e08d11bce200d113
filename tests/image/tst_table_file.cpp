// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/band_defaults.h"
#include "image/table_file.h"

#include "image/safe_file.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace rq517;

class TestTableFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void longerFileKeepsItsTail();
    void shortFiles_data();
    void shortFiles();
    void rangeAboveFourLoadsNothing();
    void failedSaveKeepsTheOldFile();
    void randomFilesNeverCrash();
    void applyPicksRangeFromImage();
    void loadRefusesWhatIsNotATable_data();
    void loadRefusesWhatIsNotATable();
    void loadKeepsTodaysLengths_data();
    void loadKeepsTodaysLengths();
    void saveOntoEveryKindOfName_data();
    void saveOntoEveryKindOfName();
    void saveFailureLeavesTheOldFile_data();
    void saveFailureLeavesTheOldFile();
    void fullDiskLeavesTheOldFile();
    void saveKeepsExtendedAttributes_data();
    void saveKeepsExtendedAttributes();
    void saveFollowsLinksOnlyAsTheKernelWould_data();
    void saveFollowsLinksOnlyAsTheKernelWould();
    void killedSavesLeaveNothingBehind_data();
    void killedSavesLeaveNothingBehind();
    void twoSavesAtOnceBothSucceed();

private:
    // Byte i holds i*7 + 3, reduced to 8 bits. Because 7 is odd, every value from 0 to 255 appears
    // exactly once, so any byte misplaced or lost by a save or load shows up.
    static PagerImage patterned()
    {
        PagerImage img;
        for (int i = 0; i < 256; ++i)
            img[i] = quint8(i * 7 + 3);
        return img;
    }
    // A failed open records a failure and returns from this helper only; the calling test goes on.
    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

void TestTableFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tbl");
    const PagerImage img = patterned();
    // The table is 256 image bytes, then the range index, then the multiplier: 258 bytes in all.
    QVERIFY(writeTableFile(path, img, 2, 3));
    QCOMPARE(QFileInfo(path).size(), 258);
    TableError err;
    const auto t = readTableFile(path, &err);
    QVERIFY(t);
    QCOMPARE(int(err), int(TableError::None));
    QVERIFY(t->image == img);
    QCOMPARE(int(*t->rangeIndex), 2);
    QCOMPARE(int(*t->PllMultiplier), 3);
}

void TestTableFile::longerFileKeepsItsTail()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.tbl");
    // Byte 256 of this file is 0xFF - 256 % 200 = 199, which is not a valid range, so the load
    // must refuse it.
    QByteArray old(300, '\0');
    for (int i = 0; i < 300; ++i)
        old[i] = char(0xFF - i % 200);
    writeRaw(path, old);

    const auto loaded = readTableFile(path);
    QVERIFY(!loaded); // byte 256 of this file is above 4

    const PagerImage img = patterned();
    // The save overwrites the first 258 bytes and leaves bytes 258 to 299, so the file stays 300
    // bytes long.
    QVERIFY(writeTableFile(path, img, 4, 1));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    QCOMPARE(now.size(), 300);
    QCOMPARE(now.left(258), serializeTable(img, 4, 1));
    QCOMPARE(now.mid(258), old.mid(258));
    const auto t = readTableFile(path);
    QVERIFY(t);
    QVERIFY(t->image == img);
    QCOMPARE(int(*t->rangeIndex), 4);
}

void TestTableFile::shortFiles_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("half an image") << 100;
    QTest::newRow("one byte short") << 255;
    QTest::newRow("image only") << 256;
    QTest::newRow("no multiplier") << 257;
}

void TestTableFile::shortFiles()
{
    QFETCH(int, size);
    QByteArray bytes(size, '\0');
    // Image bytes are 0x5A, and any byte past 256 is 2, so a 257-byte file carries range 2 and no
    // multiplier.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i < 256 ? 0x5A : 2);
    TableError err = TableError::None;
    const auto t = parseTable(bytes, &err);
    // Shorter than the image: never written so, and it would program zeros into a pager.
    if (size < 256) {
        QVERIFY(!t);
        QCOMPARE(int(err), int(TableError::TooShort));
        return;
    }
    QVERIFY(t);
    QCOMPARE(int(err), int(TableError::None));
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(t->image[i]), 0x5A);
    // A range appears only from 257 bytes on; no size here reaches the multiplier byte.
    QCOMPARE(t->rangeIndex.has_value(), size > 256);
    QVERIFY(!t->PllMultiplier);

    // Applied to a state, the missing range and multiplier leave those as they were.
    PagerState s;
    s.rangeIndex = 1;
    s.PllMultiplier = 3;
    applyTableContent(s, *t);
    QCOMPARE(int(s.PllMultiplier), 3);
    QCOMPARE(s.rangeIndex, size > 256 ? 2 : 1);
}

void TestTableFile::rangeAboveFourLoadsNothing()
{
    QByteArray bytes = serializeTable(patterned(), 3, 1);
    // 5 is one past the highest range index, 4, so parsing refuses the table with BadRange.
    bytes[256] = 5;
    TableError err;
    QVERIFY(!parseTable(bytes, &err));
    QCOMPARE(int(err), int(TableError::BadRange));

    QVERIFY(!readTableFile("/nonexistent/dir/x.tbl", &err));
    QCOMPARE(int(err), int(TableError::CannotOpen));
}

void TestTableFile::failedSaveKeepsTheOldFile()
{
    QString why;
    QVERIFY(!writeTableFile("/nonexistent/dir/x.tbl", DefaultImage(), 3, 1, &why));
    QVERIFY(!why.isEmpty());
    if (geteuid() == 0)
        QSKIP("root writes into read-only folders");
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.tbl");
    const PagerImage oldImg = patterned();
    QVERIFY(writeTableFile(path, oldImg, 3, 1));
    // The folder now allows read and search but no new names. Creating new.tbl fails, yet the
    // existing keep.tbl can still be written in place.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    why.clear();
    // A folder that takes no new files: no new file in it, but an existing one is written in
    // place.
    QVERIFY(!writeTableFile(dir.filePath("new.tbl"), DefaultImage(), 3, 1, &why));
    QVERIFY(!why.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("new.tbl")));
    const auto old = readTableFile(path);
    QVERIFY(old);
    QVERIFY(old->image == oldImg);
    QVERIFY2(writeTableFile(path, DefaultImage(), 3, 1, &why), qPrintable(why));
    // Write permission goes back so the temporary folder and its file can be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto t = readTableFile(path);
    QVERIFY(t);
    QVERIFY(t->image == DefaultImage());
}

void TestTableFile::randomFilesNeverCrash()
{
    // The fixed seed makes the 2000 files, each 0 to 599 bytes, the same on every run.
    QRandomGenerator rng(517);
    int accepted = 0;
    for (int n = 0; n < 2000; ++n) {
        QByteArray bytes(int(rng.bounded(600)), '\0');
        for (auto& b : bytes)
            b = char(rng.bounded(256));
        TableError err;
        const auto t = parseTable(bytes, &err);
        // A file is accepted exactly when it has at least 256 bytes and, if it has a 257th byte,
        // that byte is 0 to 4.
        const bool badRange = bytes.size() > 256 && quint8(bytes[256]) > 4;
        QCOMPARE(bool(t), !badRange && bytes.size() >= 256);
        if (t) {
            ++accepted;
            PagerState s;
            applyTableContent(s, *t);
            QVERIFY(s.rangeIndex >= -1 && s.rangeIndex <= 4);
        }
    }
    // At least one draw must be accepted, so the checks on the applied state actually run.
    QVERIFY(accepted > 0);
}

void TestTableFile::applyPicksRangeFromImage()
{
    PagerImage img = DefaultImage();
    img[0x30] = 9;
    img[0x37] = 8;
    // The table says range 3 and multiplier 1, but image bytes 0x30 = 9 and 0x37 = 8 detect range
    // 0 (as in detectRange), so the image wins and brings multiplier 5.
    TableContent t{img, quint8(3), quint8(1)};
    PagerState s;
    applyTableContent(s, t);
    QCOMPARE(s.rangeIndex, 0);
    QCOMPARE(int(s.PllMultiplier), 5);
    QVERIFY(s.image == img);
}

namespace {

// Converts to the local file-name encoding for the POSIX calls below.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A missing or unreadable file reads as an empty array.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat does not follow a final link. On failure st_mode is 0, so a missing name carries no
// file-type bits.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// The names in a folder, to see that no temporary file was left behind.
QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

struct ChildResult {
    int status = -1; // exit status, or -1 when the child did not exit normally
    QString text;
};

// Runs body in a forked child, set up as the case needs it, and hands back its exit status
// and what it wrote. A child still busy after `seconds` is ended by the alarm.
ChildResult inChild(const std::function<void()>& setUp, const std::function<bool(QString*)>& body,
                    unsigned seconds = 10)
{
    // The pipe carries the child's text back to the parent. Each side closes the end it does not
    // use, so the parent's read sees end-of-file once the child exits.
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    // In the child, SIGXFSZ is ignored, so going past a file-size limit makes the write fail with
    // EFBIG instead of killing the child. The alarm ends a child that is still busy, which the
    // parent then reports as status -1.
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        ::alarm(seconds);
        if (setUp)
            setUp();
        QString text;
        const bool ok = body(&text);
        const QByteArray b = text.toUtf8();
        // Exit codes: 0 means the body returned true, 1 means false, and 4 means its text could
        // not be passed on whole. _exit skips the exit handlers the child inherited from the
        // parent.
        if (::write(fds[1], b.constData(), size_t(b.size())) != b.size())
            ::_exit(4);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    ChildResult r;
    QByteArray got;
    char buf[512];
    // Retries reads that a signal interrupted, and stops at end-of-file or on any other error.
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            got.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    // A failed fork (pid -1) or a child ended by a signal leaves the status at -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    r.text = QString::fromUtf8(got);
    return r;
}

void becomeNobody()
{
    // The groups and gid are dropped before the uid, since an unprivileged process can no longer
    // change its gid. Exit code 3 tells the parent the machine refused, which the test turns into
    // a skip.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
        ::_exit(3);
}

void limitFileSize(rlim_t bytes)
{
    // Sets the soft and hard limits to the same value.
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(3);
}

enum class Kind { Fifo, Device, Folder, Socket };

// Makes a FIFO, device node, folder or socket; false with the reason when this machine
// refuses (a device node needs the right to create one).
bool makeSpecial(Kind kind, const QString& path, QString* why)
{
    const QByteArray p = native(path);
    int rc = 0;
    switch (kind) {
    case Kind::Fifo:
        rc = ::mkfifo(p.constData(), 0644);
        break;
    case Kind::Device:
        // The same device as /dev/null.
        rc = ::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 3));
        break;
    case Kind::Folder:
        rc = ::mkdir(p.constData(), 0755);
        break;
    case Kind::Socket: {
        // The path must fit in sun_path with its terminating zero, hence the >= check. bind
        // creates the socket file, which stays on disk after the descriptor is closed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (fd < 0 || size_t(p.size()) >= sizeof addr.sun_path) {
            *why = "no socket";
            return false;
        }
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::close(fd);
        break;
    }
    }
    // errno still holds the reason from the call that just failed.
    if (rc != 0)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return rc == 0;
}

} // namespace

void TestTableFile::loadRefusesWhatIsNotATable_data()
{
    QTest::addColumn<int>("kind"); // -1: a regular file of `size` bytes
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    const int notRegular = int(TableError::NotRegular);
    const int tooShort = int(TableError::TooShort);
    QTest::newRow("FIFO") << int(Kind::Fifo) << 0 << notRegular << "not a regular file";
    QTest::newRow("device node") << int(Kind::Device) << 0 << notRegular << "not a regular file";
    QTest::newRow("folder") << int(Kind::Folder) << 0 << notRegular << "not a regular file";
    QTest::newRow("socket") << int(Kind::Socket) << 0 << notRegular << "not a regular file";
    QTest::newRow("empty") << -1 << 0 << tooShort << "shorter than 256 bytes (0)";
    QTest::newRow("255 bytes") << -1 << 255 << tooShort << "shorter than 256 bytes (255)";
}

void TestTableFile::loadRefusesWhatIsNotATable()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.tbl");
    QString why;
    if (kind < 0)
        writeRaw(path, QByteArray(size, '\x02'));
    else if (!makeSpecial(Kind(kind), path, &why))
        QSKIP(qPrintable("cannot make it here: " + why));
    // The name's file type is recorded before the load and compared after it, so the load must
    // neither replace nor change what the name is.
    const mode_t type = lstatOf(path).st_mode & S_IFMT;

    // In a child given one second, so that a load that blocks ends in a failure, not a hang.
    const ChildResult r = inChild(
        {},
        [&](QString* text) {
            TableError err = TableError::None;
            // The child hands back the error code and the reason joined as "code:reason".
            const bool loaded = bool(readTableFile(path, &err, text));
            *text = QString::number(int(err)) + ":" + *text;
            return loaded;
        },
        1);
    // Status 1 means the load returned false. A load ended by the alarm would give -1.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.text, QString::number(error) + ":" + reason);
    QCOMPARE(lstatOf(path).st_mode & S_IFMT, type);
}

void TestTableFile::loadKeepsTodaysLengths_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("256") << 256;
    QTest::newRow("257") << 257;
    QTest::newRow("258") << 258;
    QTest::newRow("300") << 300;
}

void TestTableFile::loadKeepsTodaysLengths()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("x.tbl");
    // A 258-byte table followed by 42 bytes of 0x77. Cutting it at 256, 257, 258 or 300 bytes
    // gives the image only, plus the range, plus the multiplier, and then a trailing tail.
    const QByteArray full = serializeTable(patterned(), 2, 3) + QByteArray(42, '\x77');
    writeRaw(path, full.left(size));
    TableError err = TableError::CannotOpen;
    const auto t = readTableFile(path, &err);
    QVERIFY(t);
    QCOMPARE(int(err), int(TableError::None));
    QVERIFY(t->image == patterned());
    QCOMPARE(t->rangeIndex, size > 256 ? std::optional<quint8>(2) : std::nullopt);
    QCOMPARE(t->PllMultiplier, size > 257 ? std::optional<quint8>(3) : std::nullopt);
}

void TestTableFile::saveOntoEveryKindOfName_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("saved");
    QTest::newRow("new file") << "new" << true;
    QTest::newRow("regular file, mode kept") << "regular" << true;
    QTest::newRow("300-byte file keeps its tail") << "long" << true;
    QTest::newRow("hard link: both names see it") << "hardlink" << true;
    QTest::newRow("symbolic link stays a link") << "symlink" << true;
    QTest::newRow("dangling link creates its target") << "dangling" << true;
    QTest::newRow("another user's file keeps its owner") << "owned" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("device node") << "device" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("socket") << "socket" << false;
    QTest::newRow("link to a FIFO") << "fifolink" << false;
}

void TestTableFile::saveOntoEveryKindOfName()
{
    QFETCH(QString, setup);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tbl");
    QString target = path; // where the content ends up
    const QByteArray old = serializeTable(DefaultImage(), 3, 1);
    QString why;
    const QMap<QString, Kind> specials{{"fifo", Kind::Fifo},
                                       {"device", Kind::Device},
                                       {"folder", Kind::Folder},
                                       {"socket", Kind::Socket}};
    if (specials.contains(setup)) {
        if (!makeSpecial(specials[setup], path, &why))
            QSKIP(qPrintable("cannot make it here: " + why));
    } else if (setup == "fifolink") {
        target = dir.filePath("pipe");
        QVERIFY(makeSpecial(Kind::Fifo, target, &why));
        // The link target "pipe" is relative, so it resolves inside the link's own folder.
        QVERIFY(QFile::link("pipe", path));
    } else if (setup == "symlink" || setup == "dangling") {
        QVERIFY(QDir(dir.path()).mkdir("real"));
        target = dir.filePath("real/t.tbl");
        if (setup == "symlink")
            writeRaw(target, old);
        QVERIFY(QFile::link("real/t.tbl", path));
    } else if (setup != "new") {
        // The "long" file carries 42 bytes of 0x5A after the table. The 0640 mode makes it visible
        // whether the save keeps the old mode.
        writeRaw(path, setup == "long" ? old + QByteArray(42, '\x5A') : old);
        QVERIFY(::chmod(native(path).constData(), 0640) == 0);
        if (setup == "hardlink")
            QVERIFY(::link(native(path).constData(),
                           native(dir.filePath("other.tbl")).constData()) == 0);
        if (setup == "owned") {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            QVERIFY(::chown(native(path).constData(), 65534, 65534) == 0);
        }
    }
    // Takes lstat of the target, so for link setups the file behind the link is the one checked.
    const struct stat before = lstatOf(target);
    const QStringList namesBefore = namesIn(dir.path());

    const PagerImage img = patterned();
    const bool ok = writeTableFile(path, img, 2, 3, &why);
    QCOMPARE(ok, saved);
    const struct stat after = lstatOf(target);
    // A refused save must leave the name's type, its device number and the folder's names as they
    // were.
    if (!saved) {
        QCOMPARE(why, QString("not a regular file"));
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QCOMPARE(namesIn(dir.path()), namesBefore);
        return;
    }
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QByteArray expected =
        serializeTable(img, 2, 3) + (setup == "long" ? QByteArray(42, '\x5A') : QByteArray());
    QCOMPARE(bytesOf(target), expected);
    QVERIFY(S_ISREG(after.st_mode));
    if (setup == "symlink" || setup == "dangling") {
        QVERIFY(S_ISLNK(lstatOf(path).st_mode));
        QCOMPARE(bytesOf(path), expected);
    }
    if (setup == "hardlink") {
        QCOMPARE(bytesOf(dir.filePath("other.tbl")), expected);
        // The inode is unchanged, so the file was written in place, which is why the other hard
        // link sees the new bytes.
        QCOMPARE(after.st_ino, before.st_ino);
    }
    if (setup == "new" || setup == "dangling") {
        // The umask can only be read by setting it, so it is restored right away. A new file gets
        // 0666 minus the umask, for example 0644 under 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(after.st_mode & 07777, 0666 & ~mask);
    } else {
        // A file that already existed keeps its permission bits, its owner and its group.
        QCOMPARE(after.st_mode & 07777, mode_t(before.st_mode & 07777));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
    }
    // Nothing but the table's own names: no temporary file was left.
    QStringList namesNow = namesIn(dir.path());
    // The save itself created t.tbl, so that name is dropped before comparing.
    if (setup == "new")
        namesNow.removeOne("t.tbl");
    QCOMPARE(namesNow, namesBefore);
}

void TestTableFile::saveFailureLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("reason");
    // The expected reasons are the system's texts for EFBIG and EACCES.
    const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    QTest::newRow("file-size limit") << "limit" << false << tooLarge;
    QTest::newRow("file-size limit, written in place") << "limit-inplace" << false << tooLarge;
    QTest::newRow("file-size limit, growing in place") << "limit-grow" << false << tooLarge;
    QTest::newRow("read-only file") << "readonly" << false << denied;
    QTest::newRow("new file in a read-only folder") << "folder-new" << false << denied;
    QTest::newRow("read-only folder: written in place") << "folder" << true << QString();
}

void TestTableFile::saveFailureLeavesTheOldFile()
{
    QFETCH(QString, setup);
    QFETCH(bool, saved);
    QFETCH(QString, reason);
    QTemporaryDir top;
    // The folder the unprivileged child works in.
    QVERIFY(::chmod(native(top.path()).constData(), 0755) == 0);
    const QString folder = top.filePath("f");
    QVERIFY(QDir(top.path()).mkdir("f"));
    const QString path = folder + "/t.tbl";
    // The readonly and folder rows run the save as another user. The limit rows instead cap file
    // size at 100 bytes, below the 258-byte table.
    const bool asNobody = setup.startsWith("readonly") || setup.startsWith("folder");
    if (asNobody && ::geteuid() != 0)
        QSKIP("needs root to act as another user");

    QByteArray old = serializeTable(DefaultImage(), 3, 1);
    // An old file of 256 bytes means an in-place save must grow it, which the limit forbids.
    if (setup == "limit-grow")
        old.truncate(256);
    if (setup == "folder-new")
        old.clear();
    else
        writeRaw(path, old);
    // A second hard link makes the save write in place, as the full-disk case below relies on. The
    // plain "limit" row has no second link.
    if (setup.startsWith("limit-"))
        QVERIFY(::link(native(path).constData(), native(folder + "/other.tbl").constData()) == 0);
    if (setup == "readonly") {
        // Root's read-only file in a folder the user may write: it must not be replaced.
        QVERIFY(::chmod(native(path).constData(), 0444) == 0);
        // The folder is handed to the other user, who may therefore create names in it, yet root's
        // read-only file must still not be replaced.
        QVERIFY(::chown(native(folder).constData(), 65534, 65534) == 0);
    }
    // The folder is made 0555 and owned by the other user, so no new name can be created. For the
    // "folder" row the user also owns the file, so it is written in place and keeps its inode.
    if (setup.startsWith("folder")) {
        if (setup == "folder")
            QVERIFY(::chown(native(path).constData(), 65534, 65534) == 0);
        QVERIFY(::chown(native(folder).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(native(folder).constData(), 0555) == 0);
    }
    const QStringList namesBefore = namesIn(folder);
    const ino_t inodeBefore = lstatOf(path).st_ino;

    const PagerImage img = patterned();
    const ChildResult r = inChild(
        [&] {
            if (asNobody)
                becomeNobody();
            else
                limitFileSize(100);
        },
        [&](QString* why) { return writeTableFile(path, img, 2, 3, why); });
    // Status 3 comes from becomeNobody or limitFileSize refusing.
    if (r.status == 3)
        QSKIP("this machine does not let the test act as another user or set a limit");
    QCOMPARE(r.status, saved ? 0 : 1);
    QCOMPARE(r.text, reason);
    // For folder-new there never was a file, so the expected old bytes are empty.
    QCOMPARE(bytesOf(path), saved ? serializeTable(img, 2, 3) : old);
    QCOMPARE(namesIn(folder), namesBefore);
    if (setup == "folder")
        QCOMPARE(lstatOf(path).st_ino, inodeBefore);
    // Restores the folder's mode so the temporary folder can be removed.
    QVERIFY(::chmod(native(folder).constData(), 0755) == 0);
}

// A full disk, on a small tmpfs where this machine lets the test mount one.
void TestTableFile::fullDiskLeavesTheOldFile()
{
    QTemporaryDir top;
    const QString mountPoint = top.filePath("small");
    QVERIFY(QDir(top.path()).mkdir("small"));
    // Mounting needs privileges, so the test skips where the mount fails. The 64 KiB size makes
    // the disk quick to fill.
    if (::mount("tmpfs", native(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP(qPrintable("cannot mount a tmpfs here: " +
                         QString::fromLocal8Bit(std::strerror(errno))));
    // The scope guard unmounts on every way out of the test, including a failed check.
    const auto unmount = qScopeGuard([&] { ::umount(native(mountPoint).constData()); });

    const QString path = mountPoint + "/t.tbl";
    const QByteArray old = serializeTable(DefaultImage(), 3, 1);
    QVERIFY(writeTableFile(path, DefaultImage(), 3, 1));
    // Fill what is left.
    {
        QFile filler(mountPoint + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, '\xFF');
        // Unbuffered 4 KiB writes continue until one comes up short, which means the disk is full.
        while (filler.write(block) == block.size()) {
        }
    }
    const QStringList namesBefore = namesIn(mountPoint);

    QString why;
    // Without a second name the save needs space for a new file, so it fails with ENOSPC and
    // leaves both the old bytes and the folder's names unchanged.
    QVERIFY(!writeTableFile(path, patterned(), 2, 3, &why));
    QCOMPARE(why, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(bytesOf(path), old);
    QCOMPARE(namesIn(mountPoint), namesBefore);

    // A second name makes it a file written in place, which needs no new space.
    QVERIFY(::link(native(path).constData(), native(mountPoint + "/other.tbl").constData()) == 0);
    why.clear();
    QVERIFY2(writeTableFile(path, patterned(), 2, 3, &why), qPrintable(why));
    QCOMPARE(bytesOf(mountPoint + "/other.tbl"), serializeTable(patterned(), 2, 3));
}

namespace {

// Runs a tool of the attr and acl packages; false with what it said when it fails.
bool runTool(const QString& program, const QStringList& args, QString* why)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        *why = program + " cannot be started: " + p.errorString();
        return false;
    }
    p.waitForFinished(10000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *why = program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAllStandardError());
    return false;
}

// Every extended attribute of a file with its value, ACLs included.
QMap<QByteArray, QByteArray> attributesOf(const QString& path)
{
    QMap<QByteArray, QByteArray> out;
    const QByteArray p = native(path);
    // 64 KiB buffers hold the name list and each value. The l-variants read the name itself and do
    // not follow a final link.
    QByteArray names(65536, '\0');
    const ssize_t n = ::llistxattr(p.constData(), names.data(), size_t(names.size()));
    if (n < 0) {
        // A list failure becomes a single marker entry, so the map comparison shows the error
        // text.
        out.insert("(cannot list)", std::strerror(errno));
        return out;
    }
    names.truncate(n);
    // Names are separated by NULs, so the empty piece after the last one is skipped.
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t v =
            ::lgetxattr(p.constData(), name.constData(), value.data(), size_t(value.size()));
        out.insert(name, v < 0 ? QByteArray("(cannot read)") : value.left(v));
    }
    return out;
}

// A folder on the disk the tests are built on: /tmp may be a tmpfs, which keeps user
// attributes only on recent kernels.
std::unique_ptr<QTemporaryDir> diskFolder()
{
    // QTemporaryDir fills in the XXXXXX. If that folder cannot be made, it falls back to the
    // default temporary location.
    auto dir =
        std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() + "/files-XXXXXX");
    if (!dir->isValid())
        dir = std::make_unique<QTemporaryDir>();
    return dir;
}

} // namespace

void TestTableFile::saveKeepsExtendedAttributes_data()
{
    // setfattr and setfacl arguments for the file and its folder, ';' between commands.
    QTest::addColumn<QString>("fileSetup");
    QTest::addColumn<QString>("folderSetup");
    QTest::newRow("user attributes") << "setfattr -n user.batch -v B-17;setfattr -n user.empty;"
                                        "setfattr -n user.bytes -v 0x00ff10"
                                     << "";
    QTest::newRow("ACL sharing the file with one user") << "setfacl -m u:65534:rw,g::r,o::-"
                                                        << "";
    QTest::newRow("ACL and attributes, folder with another default ACL")
        << "setfacl -m u:65534:r,g:65534:rw,o::-;setfattr -n user.batch -v B-18"
        << "setfacl -d -m u:65534:rwx,g::rwx,o::rwx";
    QTest::newRow("no ACL, folder with a default ACL") << "setfacl -b"
                                                       << "setfacl -d -m u:65534:rwx,g::rwx,o::rwx";
}

void TestTableFile::saveKeepsExtendedAttributes()
{
    QFETCH(QString, fileSetup);
    QFETCH(QString, folderSetup);
    const auto dir = diskFolder();
    QVERIFY(dir->isValid());
    const QString path = dir->filePath("shared.tbl");
    QString why;
    {
        const QString probe = dir->filePath("probe");
        writeRaw(probe, "x");
        // Tries both tools on a scratch file first and skips the test when this file system takes
        // neither user attributes nor ACLs.
        if (!runTool("setfattr", {"-n", "user.probe", "-v", "1", probe}, &why) ||
            !runTool("setfacl", {"-m", "u:65534:r", probe}, &why))
            QSKIP(qPrintable("this file system keeps no user attributes or ACLs here (" +
                             dir->path() + "): " + why));
        QVERIFY(QFile::remove(probe));
    }
    // Runs each ';'-separated command with the target appended as its last argument, and stops at
    // the first failure with the tool's message in why.
    const auto apply = [&](const QString& commands, const QString& target) {
        for (const QString& command : commands.split(';', Qt::SkipEmptyParts)) {
            QStringList args = command.split(' ');
            const QString program = args.takeFirst();
            if (!runTool(program, args << target, &why))
                return false;
        }
        return true;
    };
    // The folder is set up first, so its default ACL is already in place when the file is created.
    QVERIFY2(apply(folderSetup, dir->path()), qPrintable(why));
    writeRaw(path, serializeTable(DefaultImage(), 3, 1));
    // The mode is set before the ACL commands, which may change the group bits.
    QVERIFY(::chmod(native(path).constData(), 0640) == 0);
    QVERIFY2(apply(fileSetup, path), qPrintable(why));
    const QMap<QByteArray, QByteArray> before = attributesOf(path);
    const struct stat statBefore = lstatOf(path);

    QVERIFY2(writeTableFile(path, patterned(), 2, 3, &why), qPrintable(why));
    QCOMPARE(bytesOf(path), serializeTable(patterned(), 2, 3));
    // Replaced by a new file, not written in place, which would keep them trivially.
    QVERIFY(lstatOf(path).st_ino != statBefore.st_ino);
    QCOMPARE(attributesOf(path), before);
    // The replacement must also keep the exact mode, file type included.
    QCOMPARE(lstatOf(path).st_mode, statBefore.st_mode);
    QCOMPARE(namesIn(dir->path()), QStringList{"shared.tbl"});
}

void TestTableFile::saveFollowsLinksOnlyAsTheKernelWould_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("linkIsOthers");
    QTest::addColumn<bool>("folderIsOthers");
    QTest::addColumn<bool>("throughOwnLink"); // the name given is our link to the shared one
    QTest::addColumn<bool>("followed");
    // A save is refused only when the link belongs to another user, the folder is sticky and
    // writable by anyone, and the folder's owner is not the link's owner. Every other row is
    // followed.
    QTest::newRow("another user's link in a shared sticky folder")
        << 01777 << true << false << false << false;
    QTest::newRow("reached through a link of our own") << 01777 << true << false << true << false;
    QTest::newRow("own link in a shared sticky folder") << 01777 << false << false << false << true;
    QTest::newRow("the folder owner's link") << 01777 << true << true << false << true;
    QTest::newRow("another user's link, folder not sticky")
        << 0777 << true << false << false << true;
    QTest::newRow("another user's link, sticky folder only its owner writes")
        << 01755 << true << false << false << true;
}

void TestTableFile::saveFollowsLinksOnlyAsTheKernelWould()
{
    QFETCH(int, folderMode);
    QFETCH(bool, linkIsOthers);
    QFETCH(bool, folderIsOthers);
    QFETCH(bool, throughOwnLink);
    QFETCH(bool, followed);
    if (::geteuid() != 0)
        QSKIP("only root can give a link to another user");
    QTemporaryDir top;
    QVERIFY(top.isValid());
    QVERIFY(::chmod(native(top.path()).constData(), 0755) == 0);
    const QString secret = top.filePath("secret.conf");
    const QByteArray secretBytes = "root's own settings\n";
    writeRaw(secret, secretBytes);
    const QString shared = top.filePath("shared");
    QVERIFY(QDir(top.path()).mkdir("shared"));
    QVERIFY(::chmod(native(shared).constData(), mode_t(folderMode)) == 0);
    if (folderIsOthers)
        QVERIFY(::chown(native(shared).constData(), 65534, 65534) == 0);
    const QString planted = shared + "/pager.tbl";
    // Plants shared/pager.tbl as a link to root's secret.conf. lchown gives the link itself, not
    // its target, to the other user.
    QVERIFY(::symlink(native(secret).constData(), native(planted).constData()) == 0);
    if (linkIsOthers)
        QVERIFY(::lchown(native(planted).constData(), 65534, 65534) == 0);
    // top/mine.tbl is root's own link to the planted one. The rule must still apply to the planted
    // link met along the way.
    const QString name = throughOwnLink ? top.filePath("mine.tbl") : planted;
    if (throughOwnLink)
        QVERIFY(::symlink(native(planted).constData(), native(name).constData()) == 0);

    QString why;
    const bool saved = writeTableFile(name, patterned(), 2, 3, &why);
    QCOMPARE(saved, followed);
    // Whether the save is followed or refused, the planted link stays a link.
    QVERIFY(S_ISLNK(lstatOf(planted).st_mode));
    if (followed) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(bytesOf(secret), serializeTable(patterned(), 2, 3));
        return;
    }
    QCOMPARE(bytesOf(secret), secretBytes);
    QVERIFY2(why.endsWith("of another user in a sticky folder anyone may write to, so it is not "
                          "followed"),
             qPrintable(why));
    // The message names the planted link only when the save reached it through another name.
    QCOMPARE(why.contains(planted), throughOwnLink);
    QCOMPARE(namesIn(shared), QStringList{"pager.tbl"});
}

void TestTableFile::killedSavesLeaveNothingBehind_data()
{
    QTest::addColumn<bool>("unnamed");
    QTest::newRow("unnamed temporary file") << true;
    QTest::newRow("named temporary file") << false;
}

// Saves killed at random points: the file is always whole, old or new, and whatever a kill
// between naming the temporary file and the rename leaves is gone after the next save.
void TestTableFile::killedSavesLeaveNothingBehind()
{
    QFETCH(bool, unnamed);
    const auto dir = diskFolder();
    QVERIFY(dir->isValid());
    const QString path = dir->filePath("f.tbl");
    const QByteArray first = serializeTable(DefaultImage(), 3, 1);
    const QByteArray second = serializeTable(patterned(), 2, 3);
    QVERIFY(writeTableFile(path, DefaultImage(), 3, 1));
    // Switches which kind of temporary file saves use; the scope guard switches it back when the
    // test ends.
    setUnnamedTemporaryFiles(unnamed);
    const auto restore = qScopeGuard([] { setUnnamedTemporaryFiles(true); });
    QRandomGenerator rng(517);
    int leftBehind = 0;
    // The child is killed 60 times, each after a random delay of 1 to 20 ms.
    const int kills = 60;
    for (int k = 0; k < kills; ++k) {
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // The child saves the two contents in turn, without end, until it is killed.
            for (int n = 0;; ++n)
                writeTableFile(path, n % 2 ? DefaultImage() : patterned(), n % 2 ? 3 : 2,
                               n % 2 ? 1 : 3);
        }
        ::usleep(useconds_t(rng.bounded(1000, 20000)));
        QCOMPARE(::kill(pid, SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status));

        const QByteArray now = bytesOf(path);
        // Whatever the moment of the kill, the file holds one of the two whole tables.
        QVERIFY2(now == first || now == second, qPrintable(QString::number(now.size())));
        QStringList names = namesIn(dir->path());
        QVERIFY(names.removeOne("f.tbl"));
        // Any leftover must carry the killed child's pid in its ".f.tbl.rq517-part-" name.
        for (const QString& n : std::as_const(names))
            QVERIFY2(n.startsWith(".f.tbl.rq517-part-" + QString::number(pid) + '-'),
                     qPrintable(n));
        leftBehind += int(names.size());
        // The next save removes what the killed one left.
        QString why;
        QVERIFY2(writeTableFile(path, DefaultImage(), 3, 1, &why), qPrintable(why));
        QCOMPARE(namesIn(dir->path()), QStringList{"f.tbl"});
    }
    // Only reports how many kills left a temporary file; the count is not checked.
    qInfo("%d of %d kills left a temporary file until the next save", leftBehind, kills);
}

// Two saves started together, many times over: one replaces the file between the other's
// look at it and its open, and the other must look again rather than fail.
void TestTableFile::twoSavesAtOnceBothSucceed()
{
    // Where saves are quick, so that they overlap often.
    QTemporaryDir dir(QDir("/dev/shm").exists() ? "/dev/shm/rq517-race-XXXXXX"
                                                : QDir::tempPath() + "/rq517-race-XXXXXX");
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("r.tbl");
    QVERIFY(writeTableFile(path, DefaultImage(), 3, 1));
    const QByteArray a = serializeTable(DefaultImage(), 3, 1);
    const QByteArray b = serializeTable(patterned(), 2, 3);
    QRandomGenerator rng(1200);
    QStringList failures;
    const int rounds = 600;
    for (int round = 0; round < rounds; ++round) {
        // Each thread bumps ready and spins until both have, so the two start together. Each then
        // busy-waits lag × 100 ns, for example lag 299 gives 29.9 µs, before saving.
        std::atomic<int> ready{0};
        QString whyA;
        QString whyB;
        bool okA = false;
        bool okB = false;
        // Up to 30 µs apart, about the time a save takes here.
        const int lagA = int(rng.bounded(300));
        const int lagB = int(rng.bounded(300));
        const auto save = [&](bool first, QString* why, bool* ok, int lag) {
            ready.fetch_add(1);
            while (ready.load() < 2) {
            }
            QElapsedTimer waited;
            waited.start();
            while (waited.nsecsElapsed() < lag * 100) {
            }
            *ok = first ? writeTableFile(path, DefaultImage(), 3, 1, why)
                        : writeTableFile(path, patterned(), 2, 3, why);
        };
        std::thread t1(save, true, &whyA, &okA, lagA);
        std::thread t2(save, false, &whyB, &okB, lagB);
        t1.join();
        t2.join();
        if (!okA)
            failures << whyA;
        if (!okB)
            failures << whyB;
        const QByteArray now = bytesOf(path);
        // After both saves, the file is one of the two whole tables.
        QVERIFY(now == a || now == b);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
    QCOMPARE(namesIn(dir.path()), QStringList{"r.tbl"});
}

QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_table_file.moc"
