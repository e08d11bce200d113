// SPDX-License-Identifier: GPL-3.0-or-later
// What the window program does as an installed program: its command line (--help,
// --version, a table file to open) and, when its own folder takes no files, default.tbl in
// the user's data folder and file dialogs that start beside the user's files.

#include "image/band_defaults.h"
#include "image/table_file.h"
#include "program_fixture.h"
#include "rq517_version.h"
#include "ui/pager_commands.h"
#include "ui/table_folders.h"
#include "ui/window_arguments.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

using namespace rq517;
using rq517::testing::ProgramFixture;

// QTest::addColumn and QFETCH need these enums registered as metatypes.
Q_DECLARE_METATYPE(rq517::PortType)
Q_DECLARE_METATYPE(rq517::WindowArguments::Action)

namespace {

// Serializes an image with its band index and PLL multiplier, both narrowed to one byte, as a
// table file would be written.
QByteArray tableBytes(const PagerImage& image, int range, int multiplier)
{
    return serializeTable(image, quint8(range), quint8(multiplier));
}

// Returns false when the file cannot be opened, when fewer bytes than given are written, or when
// the flush fails.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// A missing or unreadable file reads as empty bytes, so comparing it with expected table bytes
// fails instead of crashing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An image of the 400-499 MHz range that start-up's defaults never produce.
PagerImage rangeOneImage(int seed)
{
    PagerImage img = ProgramFixture::pattern(seed);
    img[0x37] = 0x40;
    img[0x30] = 4;
    return img;
}

// Looks the menu action up by object name. A missing action fails the test and returns from this
// helper before trigger, so no null pointer is used.
void triggerMenu(ProgramFixture& f, const QString& item)
{
    auto* action = f.form().findChild<QAction*>(item);
    QVERIFY2(action, qPrintable(item));
    action->trigger();
}

// The folders of a program whose own folder takes no files, all below one temporary
// folder; the data folder does not exist yet, as on a user's first start.
struct InstalledFolders {
    // Removed with its contents when the struct is destroyed, so each test's folders vanish with
    // it.
    QTemporaryDir home;
    TableFolders folders() const
    {
        TableFolders f;
        f.appFolderWritable = false;
        f.userDataFolder = home.filePath("data/rq517");
        f.documentsFolder = home.filePath("Documents");
        return f;
    }
    // Only Documents is created; the data folder must be made by the program when it saves.
    InstalledFolders() { QDir(home.path()).mkpath("Documents"); }
};

} // namespace

class TestInstalledProgram : public QObject {
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths' writable locations to test folders, so the tests never touch
    // the user's real data or documents.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void arguments_data();
    void arguments();
    void usageNamesTheProgram_data();
    void usageNamesTheProgram();

    void foldersOfTheProgram();
    void installedIsDecidedFromWhereTheProgramRuns_data();
    void installedIsDecidedFromWhereTheProgramRuns();
    void presetBesideTheInstalledProgram_data();
    void presetBesideTheInstalledProgram();
    void dialogFolder_data();
    void dialogFolder();

    void saveBeforeOpenKeepsDefaultTableInUserFolder();
    void userFolderThatCannotBeMadeIsReported();
    void dialogsStartInDocumentsThenBesideTheFile();

    void tableFileOnCommandLine_data();
    void tableFileOnCommandLine();
    void commandLineFileComesAfterDefaultTable();
};

// args is passed exactly as listed. tableFile is empty unless the action is Run with one file, and
// error is filled only for Error.
void TestInstalledProgram::arguments_data()
{
    using A = WindowArguments::Action;
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<A>("action");
    QTest::addColumn<QString>("tableFile");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QStringList{} << A::Run << ""
                             << "";
    QTest::newRow("a file") << QStringList{"pager.tbl"} << A::Run << "pager.tbl"
                            << "";
    QTest::newRow("--help") << QStringList{"--help"} << A::Help << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::Help << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << A::Version << ""
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << A::Version << ""
                        << "";
    QTest::newRow("-V") << QStringList{"-V"} << A::Version << ""
                        << "";
    // A version option after a file still gives Version, with no table file returned.
    QTest::newRow("version after a file")
        << QStringList{"pager.tbl", "--version"} << A::Version << ""
        << "";
    // Help is chosen over Version whichever comes first.
    QTest::newRow("help wins over version") << QStringList{"--version", "--help"} << A::Help << ""
                                            << "";
    // The toolkit's options are still in the list before it has taken them.
    QTest::newRow("help among unknown options")
        << QStringList{"-platform", "xcb", "--help"} << A::Help << ""
        << "";
    // An unknown option is an error by itself, while the toolkit options of the row above are
    // tolerated when --help is present.
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << A::Error << ""
                                    << "unknown option: --frobnicate";
    QTest::newRow("two files") << QStringList{"a.tbl", "b.tbl"} << A::Error << ""
                               << "only one table file can be opened";
    // "--" ends option parsing, so "--help" after it is taken as the table file name.
    QTest::newRow("after --, a name like an option is a file")
        << QStringList{"--", "--help"} << A::Run << "--help"
        << "";
}

void TestInstalledProgram::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(WindowArguments::Action, action);
    QFETCH(QString, tableFile);
    QFETCH(QString, error);
    const WindowArguments parsed = WindowArguments::parse(args);
    QCOMPARE(parsed.action, action);
    QCOMPARE(parsed.tableFile, tableFile);
    QCOMPARE(parsed.error, error);
}

void TestInstalledProgram::usageNamesTheProgram_data()
{
    QTest::addColumn<PortType>("portType");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("board");
    QTest::newRow("USB") << PortType::USB << "rq517"
                         << "USB programmer board";
    QTest::newRow("LPT") << PortType::LPT << "rq517-lpt"
                         << "printer port";
}

// Each port type has its own program name. The usage starts with a line naming it and mentions the
// board it talks to. versionLine joins the name and RQ517_VERSION, which must be a string literal
// for the concatenation to compile.
void TestInstalledProgram::usageNamesTheProgram()
{
    QFETCH(PortType, portType);
    QFETCH(QString, program);
    QFETCH(QString, board);
    QCOMPARE(windowProgramName(portType), program);
    const QString usage = windowUsage(portType);
    QVERIFY2(usage.startsWith("Usage: " + program + " [FILE.tbl]\n"), qPrintable(usage));
    QVERIFY(usage.contains(board));
    QCOMPARE(versionLine(program), program + " " RQ517_VERSION "\n");
}

// With the test mode of initTestCase, the expected user folders are the test locations of
// AppDataLocation and DocumentsLocation, not the user's real ones.
void TestInstalledProgram::foldersOfTheProgram()
{
    // A folder the program can write (a build tree) keeps everything there.
    QTemporaryDir tree;
    const TableFolders own = TableFolders::forProgram(tree.path());
    QVERIFY(!own.usesUserFolder());
    QCOMPARE(own.defaultTablePath(), tree.filePath("default.tbl"));

    // The folder the programs are installed into counts as the system's, whoever runs it.
    QVERIFY(TableFolders::isInstalledFolder(RQ517_INSTALL_BINDIR));
    const TableFolders installed = TableFolders::forProgram(RQ517_INSTALL_BINDIR);
    QVERIFY(installed.usesUserFolder());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!data.isEmpty());
    QCOMPARE(installed.userDataFolder, data);
    QCOMPARE(installed.defaultTablePath(), QDir(data).filePath("default.tbl"));
    QCOMPARE(installed.documentsFolder,
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

void TestInstalledProgram::installedIsDecidedFromWhereTheProgramRuns_data()
{
    // A non-empty folder is created below a fresh temporary folder and used as the program's
    // folder.
    QTest::addColumn<QString>("folder"); // below a temporary folder; "" for this test's own
    QTest::addColumn<bool>("installed");
    QTest::newRow("the build tree") << "" << false;
    QTest::newRow("a folder the user unpacked it to") << "tools/rq517" << false;
    // A prefix the user can write, as `cmake --install --prefix ~/.local` gives.
    QTest::newRow("bin of a user's prefix") << "home/.local/bin" << true;
    QTest::newRow("bin of another prefix") << "opt/rq517/bin" << true;
}

// Installed or not is a matter of where the program runs, not of the prefix the build was
// configured for: an installed program's default.tbl goes to the user's data folder even
// where the user may write the program's folder.
void TestInstalledProgram::installedIsDecidedFromWhereTheProgramRuns()
{
    QFETCH(QString, folder);
    QFETCH(bool, installed);
    QTemporaryDir top;
    QString path = QCoreApplication::applicationDirPath();
    if (!folder.isEmpty()) {
        QVERIFY(QDir(top.path()).mkpath(folder));
        path = top.filePath(folder);
    }
    // Every case is writable, so the answer cannot come from permissions; only the folder's place
    // decides it.
    QVERIFY(QFileInfo(path).isWritable());
    QCOMPARE(TableFolders::isInstalledFolder(path), installed);
    const TableFolders folders = TableFolders::forProgram(path);
    QCOMPARE(folders.usesUserFolder(), installed);
    QCOMPARE(folders.defaultTablePath(), installed
                                             ? QDir(folders.userDataFolder).filePath("default.tbl")
                                             : QDir(path).filePath("default.tbl"));

    // Reached through a link, the folder is judged by its real path.
    const QString link = top.filePath("link");
    // QFile::link makes a symbolic link; the link must be judged like its target.
    QVERIFY(QFile::link(path, link));
    QCOMPARE(TableFolders::isInstalledFolder(link), installed);
}

void TestInstalledProgram::presetBesideTheInstalledProgram_data()
{
    QTest::addColumn<bool>("userCopy");
    QTest::newRow("only the preset") << false;
    QTest::newRow("the user's own copy too") << true;
}

// A default.tbl beside an installed program is loaded when the user has none of their own;
// a Save then writes the user's copy, never the preset.
void TestInstalledProgram::presetBesideTheInstalledProgram()
{
    QFETCH(bool, userCopy);
    InstalledFolders home;
    const TableFolders folders = home.folders();
    const QString own = home.home.filePath("data/rq517/default.tbl");
    ProgramFixture f(PortType::USB, folders);
    const QString preset = f.appFolder.filePath("default.tbl");
    const QByteArray presetBytes = tableBytes(rangeOneImage(11), 1, 3);
    QVERIFY(writeFile(preset, presetBytes));
    PagerImage ownImage = ProgramFixture::pattern(12);
    ownImage[0x37] = 0x40;
    ownImage[0x30] = 2;
    if (userCopy) {
        QVERIFY(QDir(home.home.path()).mkpath("data/rq517"));
        QVERIFY(writeFile(own, tableBytes(ownImage, 2, 3)));
    }

    Form1& form = f.start();

    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.state().image, userCopy ? ownImage : rangeOneImage(11));
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), userCopy ? 2 : 1);
    QCOMPARE(form.windowTitle(),
             mainCaption(PortType::USB) + " - [" + (userCopy ? own : preset) + "]");

    // quint8 wraps 255 to 0, so the byte always changes.
    f.state().image[0x10] = quint8(f.state().image[0x10] + 1);
    const PagerImage changed = f.state().image;
    triggerMenu(f, "mnuSave");

    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.messages.fileDialogs(), 0);
    QCOMPARE(readFile(preset), presetBytes);
    // Save writes the current band (2 from the user's copy, else 1 from the preset) with
    // multiplier 3 to the user's file. It opens no dialog and leaves the preset's bytes untouched.
    QCOMPARE(readFile(own), tableBytes(changed, userCopy ? 2 : 1, 3));
    QCOMPARE(form.windowTitle(), mainCaption(PortType::USB) + " - [" + own + "]");
    QCOMPARE(form.currentTablePath(), own);
}

void TestInstalledProgram::dialogFolder_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("current"); // below the temporary home; "" for default.tbl
    QTest::addColumn<QString>("expected");

    QTest::newRow("own folder, default.tbl") << true << ""
                                             << "app";
    QTest::newRow("own folder, a file elsewhere") << true << "work/a.tbl"
                                                  << "app";
    QTest::newRow("user folder, default.tbl") << false << ""
                                              << "Documents";
    QTest::newRow("user folder, a chosen file") << false << "work/a.tbl"
                                                << "work";
    QTest::newRow("user folder, a file in a folder gone since") << false << "gone/a.tbl"
                                                                << "Documents";
}

// writable stands for a program folder that takes files. In that case dialogs start in app
// whatever the current file. Otherwise they start beside the current file if its folder exists,
// and in Documents for default.tbl or a folder that is gone.
void TestInstalledProgram::dialogFolder()
{
    QFETCH(bool, writable);
    QFETCH(QString, current);
    QFETCH(QString, expected);
    QTemporaryDir home;
    QDir(home.path()).mkpath("app");
    QDir(home.path()).mkpath("work");
    QDir(home.path()).mkpath("Documents");
    TableFolders f;
    f.appFolder = home.filePath("app");
    f.appFolderWritable = writable;
    f.userDataFolder = home.filePath("data");
    f.documentsFolder = home.filePath("Documents");
    const QString path = current.isEmpty() ? f.defaultTablePath() : home.filePath(current);
    QCOMPARE(f.dialogFolder(path), home.filePath(expected));
}

// Save (Ctrl+S) before any Open writes default.tbl into the user's data folder, made for
// it, and the next start loads it from there.
void TestInstalledProgram::saveBeforeOpenKeepsDefaultTableInUserFolder()
{
    InstalledFolders home;
    const TableFolders folders = home.folders();
    const QString defaultTable = home.home.filePath("data/rq517/default.tbl");
    const PagerImage img = rangeOneImage(3);
    // Kept outside the scope so the check on the program folder still has its path after that
    // fixture is gone.
    QString programFolder;
    {
        ProgramFixture f(PortType::USB, folders);
        programFolder = f.appFolder.path();
        Form1& form = f.start();
        QCOMPARE(form.currentTablePath(), defaultTable);
        // Start-up alone must not create the data folder; only the Save below does.
        QVERIFY2(!QFileInfo::exists(home.home.filePath("data")), "starting alone makes no folder");
        f.child<QComboBox>("cboDefault")->setCurrentIndex(1);
        // Assigned after the band is chosen, so the saved image is exactly img whatever the band
        // change wrote.
        f.state().image = img;

        triggerMenu(f, "mnuSave");

        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(f.messages.fileDialogs(), 0);
        QCOMPARE(readFile(defaultTable), tableBytes(img, 1, 3));
        QVERIFY(!QFileInfo::exists(QDir(programFolder).filePath("default.tbl")));
        QCOMPARE(form.windowTitle(), mainCaption(PortType::USB) + " - [" + defaultTable + "]");
    }

    ProgramFixture next(PortType::USB, folders);
    Form1& form = next.start();
    QCOMPARE(next.messages.texts(), QStringList());
    QCOMPARE(next.state().image, img);
    QCOMPARE(next.child<QComboBox>("cboDefault")->currentIndex(), 1);
    // The multiplier 3 was written by Save and comes back from the file on the next start.
    QCOMPARE(int(next.state().PllMultiplier), 3);
    QCOMPARE(form.windowTitle(), mainCaption(PortType::USB) + " - [" + defaultTable + "]");
}

void TestInstalledProgram::userFolderThatCannotBeMadeIsReported()
{
    InstalledFolders home;
    TableFolders folders = home.folders();
    // A file stands where the data folder's parent would be.
    QVERIFY(writeFile(home.home.filePath("data"), "not a folder"));
    ProgramFixture f(PortType::USB, folders);
    Form1& form = f.start();
    const QString caption = form.windowTitle();
    triggerMenu(f, "mnuSave");
    // Exactly one message, naming both the table path and the folder that could not be made. The
    // caption stays unchanged because nothing was saved.
    QCOMPARE(f.messages.shown().size(), size_t(1));
    const QString text = f.messages.texts().first();
    QVERIFY2(text.startsWith("This file can not be saved!\n" + folders.defaultTablePath() + "\n"),
             qPrintable(text));
    QVERIFY2(text.contains(folders.userDataFolder), qPrintable(text));
    QCOMPARE(form.windowTitle(), caption);
}

void TestInstalledProgram::dialogsStartInDocumentsThenBesideTheFile()
{
    InstalledFolders home;
    ProgramFixture f(PortType::USB, home.folders());
    f.start();
    QVERIFY(QDir(home.home.path()).mkpath("pagers"));
    const QString chosen = home.home.filePath("pagers/site.tbl");
    QVERIFY(writeFile(chosen, tableBytes(rangeOneImage(4), 1, 3)));

    // The queued name answers the Open dialog. That first dialog starts in Documents because the
    // current file is the not yet saved default.tbl.
    f.messages.queueFileName(chosen);
    triggerMenu(f, "mnuOpen");
    QCOMPARE(f.messages.lastFolder(), home.home.filePath("Documents"));
    QCOMPARE(f.state().image, rangeOneImage(4));

    // After opening pagers/site.tbl, the next dialog starts in pagers. Both dialogs are counted,
    // and neither shows a message.
    triggerMenu(f, "mnuSA"); // cancelled: the script has no name for it
    QCOMPARE(f.messages.lastFolder(), home.home.filePath("pagers"));
    QCOMPARE(f.messages.fileDialogs(), 2);
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestInstalledProgram::tableFileOnCommandLine_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("message"); // the start of the only message; "" for none

    // The good table uses band 1 and multiplier 3. badRange differs from it only in byte 256, set
    // to 5.
    const QByteArray good = tableBytes(rangeOneImage(7), 1, 3);
    QByteArray badRange = good;
    badRange[256] = 5;
    QTest::newRow("a table file") << good << false << "";
    QTest::newRow("a name relative to the working folder") << good << true << "";
    QTest::newRow("no such file") << QByteArray() << false << "This file is not exit!";
    QTest::newRow("a range byte above 4") << badRange << false << "This file can not be opened!";
}

// `rq517 FILE.tbl`: after the start-up, the file is opened as Open opens it, with Open's
// messages; the caption then shows its full path.
void TestInstalledProgram::tableFileOnCommandLine()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, relative);
    QFETCH(QString, message);
    ProgramFixture f;
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("pager.tbl");
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    const QString saved = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(elsewhere.path()));
    Form1& form = f.start(relative ? QString("pager.tbl") : path);
    QDir::setCurrent(saved);
    ProgramFixture plain;
    plain.start();

    if (message.isEmpty()) {
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(f.state().image, rangeOneImage(7));
        QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), 1);
        QCOMPARE(form.windowTitle(), mainCaption(PortType::USB) + " - [" + path + "]");
        QCOMPARE(form.currentTablePath(), path);
    } else {
        QCOMPARE(f.messages.texts().size(), 1);
        QVERIFY2(f.messages.texts().first().startsWith(message),
                 qPrintable(f.messages.texts().first()));
        QCOMPARE(f.messages.shown().front().icon, MsgIcon::Warning);
        QCOMPARE(f.messages.fileDialogs(), 0);
        QCOMPARE(f.state().image, plain.state().image);
        // After a failed open the caption has no file name and the image equals that of a plain
        // start.
        QCOMPARE(form.windowTitle(), mainCaption(PortType::USB));
    }
}

// default.tbl (band 1) and the file given on the command line (band 2) are both present. Band 2
// and the image of other show that the command-line file is loaded last and wins.
void TestInstalledProgram::commandLineFileComesAfterDefaultTable()
{
    ProgramFixture f;
    QVERIFY(writeFile(f.appFolder.filePath("default.tbl"), tableBytes(rangeOneImage(8), 1, 3)));
    PagerImage other = ProgramFixture::pattern(9);
    other[0x37] = 0x40;
    other[0x30] = 2;
    const QString path = f.appFolder.filePath("other.tbl");
    QVERIFY(writeFile(path, tableBytes(other, 2, 3)));
    Form1& form = f.start(path);
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.state().image, other);
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), 2);
    QCOMPARE(form.windowTitle(), mainCaption(PortType::USB) + " - [" + path + "]");
}

QTEST_MAIN(TestInstalledProgram)
#include "tst_installed_program.moc"
