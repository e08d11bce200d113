// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands on simulated boards: Read, Write and Verify through the progress
// window, the production series and its calculator, and the table files.

#include "editor/capcode.h"
#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "image/table_file.h"
#include "program_fixture.h"
#include "ui/form2.h"
#include "ui/frm_caculate.h"
#include "ui/pager_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace rq517;
using rq517::testing::ProgramFixture;

// Registers PortType with Qt's meta-type system, which QTest::addColumn<PortType> and QFETCH need
// before a data column can carry the build kind.
Q_DECLARE_METATYPE(rq517::PortType)

namespace {

// The transfer a data row asks for. The data tables store it as an int and cast it back, so the
// order of these enumerators is what the rows' numbers mean.
enum class Command { Read, Write, Verify };

// Calls PagerCommands' read, write or verify directly, with no menu or key in between, so these
// tests see only the command's own logic and the messages it shows.
void run(ProgramFixture& f, Command c)
{
    PagerCommands& cmd = f.program->commands();
    switch (c) {
    case Command::Read:
        cmd.read();
        break;
    case Command::Write:
        cmd.write();
        break;
    case Command::Verify:
        cmd.verify();
        break;
    }
}

// What can go wrong on the board side of a transfer. The USB board's refusal comes
// after it took the bytes: it answers the write with a wrong acknowledgement.
enum class Trouble { None, NoAnswer, WriteRefused, Equal, DiffersAtEnd };

// Each trouble is set on both the USB board model and the printer-port EEPROM at once, so one data
// row serves either build; only the device the running build talks to has any effect.
void makeTrouble(ProgramFixture& f, Trouble t)
{
    switch (t) {
    case Trouble::None:
        break;
    case Trouble::NoAnswer:
        // No answer: the USB board stays silent on memory requests, and the EEPROM behaves as if
        // no pager were attached.
        f.board.setMemoryFault(BoardFault::Silent);
        f.eeprom.setPagerPresent(false);
        break;
    case Trouble::WriteRefused:
        // Refused write: the USB board answers with a wrong acknowledgement after taking the
        // bytes, so its memory afterwards is not checked (the -1 rows); the EEPROM is
        // write-protected and keeps its bytes.
        f.board.setMemoryFault(BoardFault::BadAck);
        f.eeprom.setWriteProtected(true);
        break;
    case Trouble::Equal:
        // Puts the window's current image on both boards, so a verify finds every byte equal.
        f.loadBoard(f.state().image);
        break;
    case Trouble::DiffersAtEnd: {
        // The pager's last byte is not what the window holds.
        PagerImage img = f.state().image;
        // XOR with 0xFF changes every bit, so the byte always differs (0x12 becomes 0xED), and
        // only at the last address: a verify must compare all 256 bytes to see it.
        img[255] = quint8(img[255] ^ 0xFF);
        f.loadBoard(img);
        break;
    }
    }
}

// Builds a table file's bytes from an image plus range and multiplier, each narrowed to a byte;
// the rows below treat offset 256, just past the image, as the range byte.
QByteArray tableBytes(const PagerImage& image, int range, int multiplier)
{
    return serializeTable(image, quint8(range), quint8(multiplier));
}

// True only when the file opened and every byte went out; the QFile closes when it leaves scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a comparison against expected content
// fails rather than throwing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is one test; a slot with a _data twin runs once per row that twin adds,
// fetching the columns by name.
class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void startUp_data();
    void startUp();
    void startUpWithoutBoard_data();
    void startUpWithoutBoard();
    void transfers_data();
    void transfers();
    void keysReachTheBoard_data();
    void keysReachTheBoard();
    void progressWindowRunsOncePerShowing();
    void verifyReloadsOnlyTheUsbWindow_data();
    void verifyReloadsOnlyTheUsbWindow();
    void writeInModifyModeSendsNothing_data();
    void writeInModifyModeSendsNothing();
    void rangeAfterRead_data();
    void rangeAfterRead();
    void commandAfterRefusedFrequencyDropsOnce();
    void saveStoresTheFieldBeingEdited_data();
    void saveStoresTheFieldBeingEdited();
    void linesReleasedAfterEveryCommand_data();
    void linesReleasedAfterEveryCommand();

    void seriesOfThree();
    void seriesRefusesPastLastCapcode();
    void seriesFailingWriteAdvancesNothing();
    void calculator_data();
    void calculator();

    void saveAndOpenRoundTrip();
    void overwriteNoAsksAgain();
    void unusableFileReplacesNothing_data();
    void unusableFileReplacesNothing();
    void imageBytesDecideTheRange();
    void unusableDefaultTableIsSkippedQuietly();
    void missingFileIsReported();
    void failedSaveWarns();
    void fifoIsNeitherOpenedNorReplaced();
    void defaultTableAtStartUp();
};

// One row per build; several other _data functions call this one to get the same two rows.
void TestCommands::startUp_data()
{
    QTest::addColumn<PortType>("portType");
    QTest::newRow("USB") << PortType::USB;
    QTest::newRow("LPT") << PortType::LPT;
}

// The board check at start-up finds the board of each build without a word.
void TestCommands::startUp()
{
    QFETCH(PortType, portType);
    ProgramFixture f(portType);
    // start runs the start-up board check; an empty message list means the check found the board
    // without showing any box.
    Form1& form = f.start();
    QCOMPARE(f.messages.texts(), QStringList());
    if (portType == PortType::USB) {
        // The status line follows the board from the first presence tick on.
        f.program->usb().presenceTick();
        // The board was registered under COM number 3 in the simulated serial ops, so the presence
        // check must settle on that port.
        QCOMPARE(f.program->usb().BoardPort, ProgramFixture::BoardCom);
        QCOMPARE(f.child<QLabel>("lblMsg")->text(), QString("  The Programmed Board Connect !"));
    } else {
        // The EEPROM answers at every classic base but holds the board at 0x278, and the
        // printer-port build must pick that base as its data port.
        QCOMPARE(f.program->lpt().LptDataPort, ProgramFixture::LptBase);
    }
    // The USB build's title must begin "Quillanter USB", the printer-port build's "Quillanter".
    QVERIFY(
        form.windowTitle().startsWith(portType == PortType::USB ? "Quillanter USB" : "Quillanter"));
}

void TestCommands::startUpWithoutBoard_data()
{
    // Same two rows as startUp: the USB build and the printer-port build.
    startUp_data();
}

// A missing board is told once, as the start-up check ends: in the USB build while the
// presence watch is still paused, which runs again after the box.
void TestCommands::startUpWithoutBoard()
{
    QFETCH(PortType, portType);
    ProgramFixture f(portType);
    // A silent probe hides the USB board, and moving the EEPROM's base to 0 takes it off the base
    // the build looks at, so neither build finds a board.
    f.board.setProbeFault(BoardFault::Silent);
    f.eeprom.setBase(0);
    // Timer1 is looked up before start so its state can be sampled from inside the message box.
    auto* timer = f.form().findChild<QTimer*>("Timer1");
    QVERIFY(timer);
    std::vector<bool> timerWhileShown;
    // whileShown runs while each box is up; it records whether the presence timer was running at
    // that moment.
    f.messages.whileShown = [&] { timerWhileShown.push_back(timer->isActive()); };
    f.start();
    const bool usb = portType == PortType::USB;
    QCOMPARE(f.messages.texts(), QStringList{usb ? "The Programmed Board is not responding!"
                                                 : "The Board is not responding!"});
    QCOMPARE(f.messages.shown()[0].icon, MsgIcon::Warning);
    // Exactly one box was shown, and the timer was stopped during it; afterwards only the USB
    // build restarts it.
    QCOMPARE(timerWhileShown, std::vector<bool>{false});
    QCOMPARE(timer->isActive(), usb);
}

void TestCommands::transfers_data()
{
    // Columns: the build, the command as an int, the trouble as an int, the expected messages, and
    // what the board should hold afterwards.
    QTest::addColumn<PortType>("portType");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QStringList>("expected");
    // What the board then holds: 1 the window's image, 0 what it held before, -1 either.
    QTest::addColumn<int>("board");

    // Commands stored as ints because the data columns are int columns.
    const auto R = int(Command::Read), W = int(Command::Write), V = int(Command::Verify);
    for (PortType t : {PortType::USB, PortType::LPT}) {
        const char* p = t == PortType::USB ? "USB" : "LPT";
        // Prefixes each row name with the build, as in "LPT read", and fills the portType column
        // before the rest are streamed in.
        auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s %s", p, name) << t;
        };
        const bool usb = t == PortType::USB;
        // A read only fetches, so the board keeps what it held (0).
        row("read") << R << int(Trouble::None) << QStringList{"Read success!"} << 0;
        row("read, no answer") << R << int(Trouble::NoAnswer)
                               << QStringList{usb ? "Read Time Out!" : "Read error!"} << 0;
        // A successful write is followed by a verify, whose "Verify Success!" is then the only
        // message, and the board holds the window's image (1).
        row("write then verify") << W << int(Trouble::None) << QStringList{"Verify Success!"} << 1;
        // A write that fails is not followed by a verify.
        row("write refused") << W << int(Trouble::WriteRefused) << QStringList{"Write error!"}
                             << (usb ? -1 : 0);
        // When nothing answers, the write fails and the board keeps its old bytes in both builds.
        row("write, no answer") << W << int(Trouble::NoAnswer) << QStringList{"Write error!"} << 0;
        // Verify rows only read, so the board is unchanged whether the compare succeeds or not.
        row("verify equal") << V << int(Trouble::Equal) << QStringList{"Verify Success!"} << 0;
        row("verify, last byte differs")
            << V << int(Trouble::DiffersAtEnd) << QStringList{"Verify Error!"} << 0;
    }
}

void TestCommands::transfers()
{
    QFETCH(PortType, portType);
    QFETCH(int, command);
    QFETCH(int, trouble);
    QFETCH(QStringList, expected);
    QFETCH(int, board);

    ProgramFixture f(portType);
    // pattern(1) differs from the window's start-up image, so a successful read shows as a change
    // of the window's image.
    const PagerImage onBoard = ProgramFixture::pattern(1);
    f.loadBoard(onBoard);
    f.start();
    // Write Mode is switched on here; in Modify Mode a write is refused before it reaches the
    // board.
    f.setWriteMode(true);
    // Trouble is set after start-up, and boardBefore and windowBefore are taken after it, so an
    // Equal or DiffersAtEnd load counts as what the board held before the command.
    makeTrouble(f, Trouble(trouble));
    const PagerImage boardBefore = f.boardMemory();
    const PagerImage windowBefore = f.state().image;

    run(f, Command(command));

    QCOMPARE(f.messages.texts(), expected);
    // A board value of -1 skips both memory checks.
    if (board == 1)
        QCOMPARE(f.boardMemory(), f.state().image);
    else if (board == 0)
        QCOMPARE(f.boardMemory(), boardBefore);
    // Only a successful read replaces the window's image.
    const bool readOk = Command(command) == Command::Read && Trouble(trouble) == Trouble::None;
    // The window's image equals onBoard after a successful read and is unchanged in every other
    // row.
    QCOMPARE(f.state().image, readOk ? onBoard : windowBefore);
    // lastOutcome records the command's result; its texts must equal the boxes actually shown.
    const auto& outcome = f.program->commands().lastOutcome();
    QVERIFY(outcome);
    QCOMPARE(outcome->texts(), expected);
    // ok must be false exactly when the first message lacks "uccess", a substring matching both
    // "success!" and "Success!".
    QCOMPARE(!outcome->ok, !expected.first().contains("uccess"));
}

void TestCommands::keysReachTheBoard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("writeMode");
    QTest::addColumn<bool>("board"); // else none answers, and the Pager menu is disabled
    QTest::addColumn<QStringList>("expected");
    // F3 reads whatever mode the window is in; the board holds pattern(10).
    QTest::newRow("F3 reads") << int(Qt::Key_F3) << false << true << QStringList{"Read success!"};
    // The board holds pattern(10), not the window's image, so F9's verify reports a difference.
    QTest::newRow("F9 verifies") << int(Qt::Key_F9) << false << true
                                 << QStringList{"Verify Error!"};
    QTest::newRow("F4 writes") << int(Qt::Key_F4) << true << true << QStringList{"Verify Success!"};
    QTest::newRow("space writes in Write Mode")
        << int(Qt::Key_Space) << true << true << QStringList{"Verify Success!"};
    // F4 in Modify Mode gives the refusal message and sends nothing.
    QTest::newRow("F4 in Modify Mode") << int(Qt::Key_F4) << false << true
                                       << QStringList{"Modify Mode can not write! Please check!"};
    // Without a board the space bar is what F4 is: nothing.
    QTest::newRow("F4 without a board") << int(Qt::Key_F4) << true << false << QStringList{};
    // With no board the Pager menu is disabled, and the space bar does nothing either.
    QTest::newRow("space without a board") << int(Qt::Key_Space) << true << false << QStringList{};
}

void TestCommands::keysReachTheBoard()
{
    QFETCH(int, key);
    QFETCH(bool, writeMode);
    QFETCH(bool, board);
    QFETCH(QStringList, expected);
    // The default fixture runs the USB build.
    ProgramFixture f;
    f.loadBoard(ProgramFixture::pattern(10));
    // A silent probe makes the presence tick below report no board, which disables the Pager menu.
    if (!board)
        f.board.setProbeFault(BoardFault::Silent);
    Form1& form = f.start();
    // The presence watch's tick (Timer1) tells the window whether a board is there.
    f.program->usb().presenceTick();
    // Taken before any key so the no-board rows can check nothing reached the board.
    const PagerImage boardBefore = f.boardMemory();
    // The Pager menu is enabled exactly when the presence tick found the board.
    QCOMPARE(f.child<QMenu>("mnuPager")->isEnabled(), board);
    // Clears any box shown during start-up, such as a missing-board warning, so only the key's
    // messages are compared.
    f.messages.clear();
    f.setWriteMode(writeMode);
    // The window must be shown and active for the key click to reach its focus widget and
    // shortcuts.
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Sends the key to the focused control when there is one, else to the form itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form,
                    Qt::Key(key));

    QCOMPARE(f.messages.texts(), expected);
    // Only after a write and its successful verify must the board hold the window's image.
    if (!expected.isEmpty() && expected.first() == "Verify Success!")
        QCOMPARE(f.boardMemory(), f.state().image);
    if (!board)
        QCOMPARE(f.boardMemory(), boardBefore);
}

// Showing the progress window again (a restore, say) does not start its transfer again.
void TestCommands::progressWindowRunsOncePerShowing()
{
    ProgramFixture f;
    f.start();
    // The board gets the window's own image so that the verify will succeed.
    f.loadBoard(f.state().image);
    f.program->operation().OperationKind = 2; // verify
    // The progress window is built directly rather than through a command, so the test controls
    // when it is shown.
    Form2 dialog(f.program->programmer(), f.state(), f.program->commands().series(), f.messages,
                 {});
    dialog.show();
    // QTRY_VERIFY polls while events run, until the dialog has finished its verify and hidden
    // itself.
    QTRY_VERIFY(!dialog.isVisible()); // done, and closed itself
    QCOMPARE(f.messages.texts(), QStringList{"Verify Success!"});
    // Shown a second time for 50 ms; an unchanged message list afterwards shows no second verify
    // ran.
    dialog.show();
    QTest::qWait(50);
    dialog.hide();
    QCOMPARE(f.messages.texts(), QStringList{"Verify Success!"});
}

void TestCommands::verifyReloadsOnlyTheUsbWindow_data()
{
    QTest::addColumn<PortType>("portType");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("USB, pager equal") << PortType::USB << true << true;
    QTest::newRow("USB, pager differs") << PortType::USB << false << false;
    // Only the equal case is needed for the printer-port build, where even a successful verify
    // reloads nothing.
    QTest::newRow("LPT, pager equal") << PortType::LPT << true << false;
}

// After a successful verify the USB build reloads the window's controls from the image, and
// does so before "Verify Success!" shows; a failed verify and the printer-port build leave
// the controls as they are.
void TestCommands::verifyReloadsOnlyTheUsbWindow()
{
    QFETCH(PortType, portType);
    QFETCH(bool, equal);
    QFETCH(bool, reloaded);
    ProgramFixture f(portType);
    f.start();
    // txtAddr_0 shows the 1st capcode.
    auto* capcode = f.child<QLineEdit>("txtAddr_0");
    const QString shownBefore = capcode->text();
    // The image changes behind the controls, which go on showing the old capcode.
    store_capcode(f.state().image, 0, 2000001);
    // The new capcode must differ from what the field shows, or a reload could not be told from
    // its absence.
    QVERIFY(shownBefore != "2000001");
    PagerImage onBoard = f.state().image;
    if (!equal)
        onBoard[255] = quint8(onBoard[255] ^ 0xFF);
    f.loadBoard(onBoard);
    QString shownAtMessage;
    // Captures the field's text while the result box is up, proving whether the reload came before
    // the message.
    f.messages.whileShown = [&] { shownAtMessage = capcode->text(); };

    f.program->commands().verify();

    QCOMPARE(f.messages.texts(), QStringList{equal ? "Verify Success!" : "Verify Error!"});
    // Reloaded rows must show the new capcode 2000001; the others keep the text shown before.
    const QString expected = reloaded ? QString("2000001") : shownBefore;
    QCOMPARE(shownAtMessage, expected);
    QCOMPARE(capcode->text(), expected);
}

void TestCommands::writeInModifyModeSendsNothing_data()
{
    startUp_data();
}

void TestCommands::writeInModifyModeSendsNothing()
{
    QFETCH(PortType, portType);
    ProgramFixture f(portType);
    f.loadBoard(ProgramFixture::pattern(2));
    f.start();
    // No presence check may run meanwhile: every frame counted here would be the write's.
    f.form().setPresenceTimerEnabled(false);
    // Empties the EEPROM's event log so any bus activity during the write would show up.
    f.eeprom.clearEvents();
    // Frames already sent to COM3; the refused write must leave this count unchanged.
    const size_t framesBefore = f.sio.written(ProgramFixture::BoardCom).size();

    f.program->commands().write();

    QCOMPARE(f.messages.texts(), QStringList{"Modify Mode can not write! Please check!"});
    // The board still holds pattern(2), the refused write's count of USB frames did not grow, and
    // the EEPROM logged nothing.
    QCOMPARE(f.boardMemory(), ProgramFixture::pattern(2));
    QCOMPARE(f.sio.written(ProgramFixture::BoardCom).size(), framesBefore);
    QCOMPARE(f.eeprom.events().size(), size_t(0));
}

void TestCommands::rangeAfterRead_data()
{
    // byte37 and byte30 overwrite image bytes 0x37 and 0x30 of the board's image before the read.
    QTest::addColumn<int>("byte37");
    QTest::addColumn<int>("byte30");
    QTest::addColumn<int>("range");      // cboDefault's entry after the read
    QTest::addColumn<int>("multiplier"); // PllMultiplier after the read

    // The window starts at 137-175MHz (entry 3); its multiplier is set to 7 beforehand,
    // so that a kept multiplier shows.
    QTest::newRow("GP by byte 0x37") << 0 << 4 << GpRange << 7;
    // With byte 0x37 nonzero, code 4 in byte 0x30 selects entry 1 (400-499) and multiplier 3.
    QTest::newRow("400-499") << 0x40 << 4 << 1 << 3;
    // Code 9 selects entry 0 with multiplier 5.
    QTest::newRow("code 9") << 0x40 << 9 << 0 << 5;
    // Code 2 selects entry 2 with multiplier 3.
    QTest::newRow("code 2") << 0x40 << 2 << 2 << 3;
    QTest::newRow("137-175 keeps the multiplier") << 0x40 << 1 << 3 << 7;
    // Code 6 matches no entry, so the start-up entry 3 and the multiplier 7 both stay.
    QTest::newRow("unknown digit leaves the range") << 0x40 << 6 << 3 << 7;
}

void TestCommands::rangeAfterRead()
{
    QFETCH(int, byte37);
    QFETCH(int, byte30);
    QFETCH(int, range);
    QFETCH(int, multiplier);

    ProgramFixture f;
    PagerImage onBoard = ProgramFixture::pattern(3);
    onBoard[0x37] = quint8(byte37);
    onBoard[0x30] = quint8(byte30);
    f.loadBoard(onBoard);
    f.start();
    // Set after start-up, so the rows can tell a kept multiplier from a newly chosen one.
    f.state().PllMultiplier = 7;

    f.program->commands().read();

    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), range);
    QCOMPARE(int(f.state().PllMultiplier), multiplier);
    // The range's own reaction (its default frequency) is not applied to a read image.
    QCOMPARE(f.state().image, onBoard);
    // After the read the window's view state does not count the image as loaded.
    QVERIFY(!f.form().viewState().ImageLoaded);
}

// A frequency refused when the command moved the focus away cancels that one command.
void TestCommands::commandAfterRefusedFrequencyDropsOnce()
{
    ProgramFixture f;
    f.loadBoard(ProgramFixture::pattern(4));
    Form1& form = f.start();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* freq = f.child<QLineEdit>("txtFreq");
    freq->setFocus();
    QTRY_VERIFY(freq->hasFocus());
    // An eight-digit frequency the field refuses once it loses the focus.
    QTest::keyClicks(freq, "99999999");

    // F3 moves the focus out of the field; the refusal then cancels this read, so only its box
    // shows.
    QTest::keyClick(&form, Qt::Key_F3);
    QCOMPARE(f.messages.texts().size(), 1); // the frequency's refusal, no transfer
    QVERIFY(!f.messages.texts().first().contains("Read"));
    // The image is not pattern(4): no read took place.
    QVERIFY(f.state().image != ProgramFixture::pattern(4));

    f.messages.clear();
    // focusTabBack moves the focus, after which a second F3 runs the read normally.
    form.focusTabBack();
    QTest::keyClick(&form, Qt::Key_F3);
    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(f.state().image, ProgramFixture::pattern(4));
}

void TestCommands::saveStoresTheFieldBeingEdited_data()
{
    // keys names the key route; file names the Save As target, empty for a plain Save.
    QTest::addColumn<QString>("keys"); // "Ctrl+S", "Ctrl+Shift+S" or "Alt+F S"
    QTest::addColumn<QString>("file"); // in the program's folder; "" for default.tbl
    QTest::newRow("Ctrl+S, to the current file") << "Ctrl+S"
                                                 << "";
    QTest::newRow("Ctrl+Shift+S, Save As") << "Ctrl+Shift+S"
                                           << "chosen.tbl";
    QTest::newRow("Alt+F then S, the menu's Save") << "Alt+F S"
                                                   << "";
}

// The frequency field stores its entry when it loses the focus: every file command takes
// the focus first, also a Save that shows no dialog.
void TestCommands::saveStoresTheFieldBeingEdited()
{
    QFETCH(QString, keys);
    QFETCH(QString, file);
    ProgramFixture f;
    Form1& form = f.start();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A plain Save shows no dialog and writes to the current file, which start-up set to
    // default.tbl in the program's folder.
    const QString path = f.appFolder.filePath(file.isEmpty() ? "default.tbl" : file);
    // Only Save As shows a file dialog; it takes this queued name.
    if (!file.isEmpty())
        f.messages.queueFileName(path);
    auto* freq = f.child<QLineEdit>("txtFreq");
    freq->setFocus();
    QTRY_VERIFY(freq->hasFocus());
    const PagerImage before = f.state().image;
    // The typed digits stay in the field until it loses the focus, which is when they reach the
    // image.
    QTest::keyClicks(freq, "15312500");

    // Alt+F opens the File menu as a popup; S then picks its Save entry.
    if (keys == "Alt+F S") {
        QTest::keyClick(freq, Qt::Key_F, Qt::AltModifier);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menu->objectName(), QString("mnuFile"));
        QTest::keyClick(menu, Qt::Key_S);
    } else {
        // The key text is parsed into a QKeySequence; its first combination's key and modifiers
        // are sent to the field.
        const QKeySequence sequence(keys);
        QTest::keyClick(freq, Qt::Key(sequence[0].key()), sequence[0].keyboardModifiers());
    }

    // QTRY_VERIFY waits, because the save may only happen once the event loop has run.
    QTRY_VERIFY(QFileInfo::exists(path));
    const auto saved = readTableFile(path);
    QVERIFY(saved);
    // The typed 15312500 must have reached the saved image, read back by frequencyDigitsText as
    // 1531250.
    QCOMPARE(frequencyDigitsText(saved->image), QString("1531250"));
    QCOMPARE(saved->image, f.state().image);
    QVERIFY(saved->image != before);
    QCOMPARE(freq->text(), QString("15312500"));
    // The caption gains " - [" plus the saved path plus "]".
    QCOMPARE(form.windowTitle(), mainCaption(PortType::USB) + " - [" + path + "]");
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestCommands::linesReleasedAfterEveryCommand_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("writeMode");
    QTest::newRow("read") << int(Command::Read) << false;
    QTest::newRow("verify") << int(Command::Verify) << false;
    QTest::newRow("write refused in Modify Mode") << int(Command::Write) << false;
    QTest::newRow("write") << int(Command::Write) << true;
}

void TestCommands::linesReleasedAfterEveryCommand()
{
    QFETCH(int, command);
    QFETCH(bool, writeMode);
    // Printer-port build only: the lines are the low two bits of the port's data register.
    ProgramFixture f(PortType::LPT);
    f.start();
    f.setWriteMode(writeMode);
    // The board finds both lines held low; the command must let them go when it ends,
    // whatever it did in between.
    f.eeprom.Out32(ProgramFixture::LptBase, 0x03);
    // Without a pager every command that reaches the board fails partway, and the lines must still
    // be released.
    f.eeprom.setPagerPresent(false);

    run(f, Command(command));

    // Both bits written as 0x03 above must read 0 after every row's command, the refused write
    // included.
    QCOMPARE(f.eeprom.dataRegister() & 0x03, 0);
}

// A Write in a series shows the station; each press of its Write button programs one pager
// and advances the capcodes for the next.
void TestCommands::seriesOfThree()
{
    ProgramFixture f;
    f.start();
    f.setWriteMode(true);
    PagerImage& image = f.state().image;
    // 1st capcode 1000, 2nd 50.
    store_capcode(image, 0, 1000);
    store_capcode(image, 1, 50);
    image.set_bits(0x0C, 7, 1, 1); // the 2nd capcode's enable bit, set
    // init_ctl reloads the controls from the image, so the fields show the capcodes just stored.
    f.form().init_ctl();
    const PagerImage start = image;
    // Both auto checkboxes make each capcode advance after a pager is written.
    f.child<QCheckBox>("optAuto1")->setChecked(true);
    f.child<QCheckBox>("optAuto2")->setChecked(true);
    // Entry 1 of cboIncrease gives the series a step of 8, checked next.
    f.child<QComboBox>("cboIncrease")->setCurrentIndex(1);
    QCOMPARE(f.program->commands().series().IncreaseStep, 8);

    QList<qint32> firstOnBoard, secondOnBoard;
    QStringList shownBeforeWrite;
    int opened = 0;
    // This callback runs when the station opens and drives it from inside write(): three Write
    // presses, then Exit.
    f.program->commands().onProgressShown = [&](Form2& station) {
        ++opened;
        auto* write = station.findChild<QPushButton*>("cmdWrite");
        QVERIFY(write && write->isVisible());
        for (int i = 0; i < 3; ++i) {
            write->click();
            const PagerImage onBoard = f.boardMemory();
            // The capcodes are read back from the board after each press.
            firstOnBoard << capcodeValue(onBoard, 0);
            secondOnBoard << capcodeValue(onBoard, 1);
            shownBeforeWrite << station.findChild<QLabel*>("lblAuto1")->text();
        }
        station.findChild<QPushButton*>("cmdExit")->click();
    };

    f.program->commands().write();

    QCOMPARE(opened, 1);
    // The 1st capcode moves by the step of 8 (1000, 1008, 1016); the 2nd moves by 1 (50, 51, 52).
    QCOMPARE(firstOnBoard, (QList<qint32>{1000, 1008, 1016}));
    QCOMPARE(secondOnBoard, (QList<qint32>{50, 51, 52}));
    // The station shows the capcode as the field has it: padded at first, then as the
    // series wrote it back.
    QCOMPARE(shownBeforeWrite,
             (QStringList{" 1st capcode : 0001000", " 1st capcode : 1008", " 1st capcode : 1016"}));
    // After three writes the image holds the next pager's values: 1016 + 8 = 1024 and 52 + 1 = 53.
    QCOMPARE(capcodeValue(image, 0), 1024);
    QCOMPARE(capcodeValue(image, 1), 53);
    QCOMPARE(f.child<QLineEdit>("txtAddr_0")->text(), QString("1024"));
    QCOMPARE(f.child<QLineEdit>("txtAddr_1")->text(), QString("53"));
    // Only the capcode values moved: their enable bits and every other byte are kept.
    PagerImage expected = start;
    store_capcode(expected, 0, 1024);
    store_capcode(expected, 1, 53);
    QCOMPARE(image, expected);
    // Bit 7 of byte 0x08 is checked to be set as well, alongside the 2nd capcode's bit at 0x0C.
    QCOMPARE(image.get_bits(0x08, 7, 1), 1);
    QCOMPARE(image.get_bits(0x0C, 7, 1), 1);
    // No verify after a series write, and nothing else said.
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestCommands::seriesRefusesPastLastCapcode()
{
    ProgramFixture f;
    f.start();
    f.setWriteMode(true);
    // With a step of 8 the next capcode would be 2097144 + 8 = 2097152, past the last capcode
    // 2097151.
    store_capcode(f.state().image, 0, 2097144);
    f.form().init_ctl();
    f.child<QCheckBox>("optAuto1")->setChecked(true);
    f.child<QComboBox>("cboIncrease")->setCurrentIndex(1);
    f.program->commands().onProgressShown = [&](Form2& station) {
        station.findChild<QPushButton*>("cmdWrite")->click();
        station.findChild<QPushButton*>("cmdExit")->click();
    };

    f.program->commands().write();

    // The pager got 2097144; the next one would pass the last capcode, which is refused.
    QCOMPARE(capcodeValue(f.boardMemory(), 0), 2097144);
    // The image keeps 2097144: the refused advance writes nothing back.
    QCOMPARE(capcodeValue(f.state().image, 0), 2097144);
    // The one message is the refusal, which begins "Capcode ".
    QCOMPARE(f.messages.texts().size(), 1);
    QVERIFY(f.messages.texts().first().startsWith("Capcode "));
    // The field shows the value unpadded, as a series writes it back.
    QCOMPARE(f.child<QLineEdit>("txtAddr_0")->text(), QString("2097144"));
}

void TestCommands::seriesFailingWriteAdvancesNothing()
{
    ProgramFixture f;
    f.start();
    f.setWriteMode(true);
    store_capcode(f.state().image, 0, 1000);
    f.form().init_ctl();
    f.child<QCheckBox>("optAuto1")->setChecked(true);
    f.child<QCheckBox>("optAuto2")->setChecked(true);
    // A wrong acknowledgement makes the USB board's write fail.
    f.board.setMemoryFault(BoardFault::BadAck);
    const PagerImage before = f.state().image;
    f.program->commands().onProgressShown = [&](Form2& station) {
        station.findChild<QPushButton*>("cmdWrite")->click();
        station.findChild<QPushButton*>("cmdExit")->click();
    };

    f.program->commands().write();

    // Only the write error shows.
    QCOMPARE(f.messages.texts(), QStringList{"Write error!"});
    QCOMPARE(f.state().image, before);
    // The field keeps its padded start-up text "0001000", where a successful write would have left
    // "1008".
    QCOMPARE(f.child<QLineEdit>("txtAddr_0")->text(), QString("0001000"));
}

void TestCommands::calculator_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("result"); // txtResult after Calculate
    QTest::addColumn<bool>("applied");   // Apply took it as the 1st capcode

    // Result is address plus count times step: 1000 + 5 × 8 = 1040, which Apply accepts.
    QTest::newRow("1000 + 5 x 8") << "1000"
                                  << "5" << 8 << "1040" << true;
    // 1000 + 5 × 1 = 1005.
    QTest::newRow("1000 + 5 x 1") << "1000"
                                  << "5" << 1 << "1005" << true;
    // 0 + (-60) × 1 = -60: shown, but below zero, so Apply refuses it.
    QTest::newRow("below zero") << "0"
                                << "-60" << 1 << "-60" << false;
    // 2097151 + 1 × 1 = 2097152, one past the last capcode: shown, not applied.
    QTest::newRow("past the last capcode") << "2097151"
                                           << "1" << 1 << "2097152" << false;
    // Longer than the field's seven typed digits: shown whole, and judged whole.
    QTest::newRow("eight digits") << "9999999"
                                  << "1" << 8 << "10000007" << false;
    // "9e99" yields the largest 64-bit integer in the result field, which is then refused.
    QTest::newRow("beyond any integer") << "9e99"
                                        << "0" << 1 << "9223372036854775807" << false;
}

void TestCommands::calculator()
{
    QFETCH(QString, address);
    QFETCH(QString, count);
    QFETCH(int, step);
    QFETCH(QString, result);
    QFETCH(bool, applied);

    ProgramFixture f;
    f.start();
    // 77 is stored and init_ctl shows it padded as "0000077".
    store_capcode(f.state().image, 0, 77);
    f.form().init_ctl();
    const PagerImage before = f.state().image;
    auto* first = f.child<QLineEdit>("txtAddr_0");
    // The calculator gets the step, the 1st capcode's text, and a setter that writes an applied
    // value into txtAddr_0.
    FrmCaculate calc(f.form().session(), step, first->text(), f.messages,
                     [first](const QString& t) { first->setText(t); });
    // The title ends with the step number.
    QCOMPARE(calc.windowTitle(), "Caculate Auto Increase " + QString::number(step));
    calc.findChild<QLineEdit*>("txtAddr")->setText(address);
    calc.findChild<QLineEdit*>("Text1")->setText(count);

    // Command1 calculates; no message shows, even for a result out of range.
    calc.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(calc.findChild<QLineEdit*>("txtResult")->text(), result);
    QCOMPARE(f.messages.texts(), QStringList());

    // Command2 applies: a valid result lands in the image and the field; otherwise one message and
    // nothing changes.
    calc.findChild<QPushButton*>("Command2")->click();
    if (applied) {
        QCOMPARE(f.messages.texts(), QStringList());
        QCOMPARE(capcodeValue(f.state().image, 0), result.toInt());
        QCOMPARE(first->text(), result);
    } else {
        QCOMPARE(f.messages.texts().size(), 1);
        QCOMPARE(f.state().image, before);
        QCOMPARE(first->text(), QString("0000077"));
    }
}

void TestCommands::saveAndOpenRoundTrip()
{
    ProgramFixture f;
    Form1& form = f.start();
    const QString plainCaption = form.windowTitle();
    const QString path = f.appFolder.filePath("first.tbl");
    // Entry 1 is 400-499, which sets multiplier 3.
    f.child<QComboBox>("cboDefault")->setCurrentIndex(1); // 400-499, multiplier 3
    f.state().image = ProgramFixture::pattern(5);
    // Bytes 0x37 = 0x40 and 0x30 = 4 agree with entry 1, so reopening leaves the range as saved.
    f.state().image[0x37] = 0x40;
    f.state().image[0x30] = 4;
    const PagerImage saved = f.state().image;

    f.messages.queueFileName(path);
    // Save As takes the queued name; the dialog opens in the program's folder with the table
    // filter.
    f.program->commands().saveAs();
    QCOMPARE(f.messages.lastFolder(), f.appFolder.path());
    QCOMPARE(f.messages.lastFilter(), QString(PagerCommands::TableFilter));
    // The file holds the image serialized with range 1 and multiplier 3.
    QCOMPARE(readFile(path), tableBytes(saved, 1, 3));
    QCOMPARE(form.windowTitle(), plainCaption + " - [" + path + "]");

    // Save writes to the same file without asking, and the caption keeps one pair of
    // brackets.
    f.state().image[0x10] = quint8(saved[0x10] + 1);
    f.program->commands().save();
    // Still one file dialog: Save reused the current path.
    QCOMPARE(f.messages.fileDialogs(), 1);
    QCOMPARE(form.windowTitle(), plainCaption + " - [" + path + "]");
    QCOMPARE(form.windowTitle().count('['), 1);

    // Opening it again brings back exactly what was saved.
    const QString other = f.appFolder.filePath("other.tbl");
    // other.tbl holds pattern(6) with range 3 and multiplier 1.
    QVERIFY(writeFile(other, tableBytes(ProgramFixture::pattern(6), 3, 1)));
    f.messages.queueFileName(other);
    f.program->commands().open();
    QCOMPARE(form.windowTitle(), plainCaption + " - [" + other + "]");
    const QString copy = f.appFolder.filePath("copy.tbl");
    f.messages.queueFileName(copy);
    f.program->commands().saveAs();
    QCOMPARE(form.windowTitle(), plainCaption + " - [" + copy + "]");
    // Save As right after opening copies the file byte for byte.
    QCOMPARE(readFile(copy), readFile(other));
    f.messages.queueFileName(path);
    f.program->commands().open();
    PagerImage expected = saved;
    expected[0x10] = quint8(saved[0x10] + 1);
    // Reopening first.tbl brings back the changed image, range entry 1 and multiplier 3, and makes
    // it the current file.
    QCOMPARE(f.state().image, expected);
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), 1);
    QCOMPARE(int(f.state().PllMultiplier), 3);
    QCOMPARE(form.currentTablePath(), path);
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestCommands::overwriteNoAsksAgain()
{
    ProgramFixture f;
    f.start();
    const QString existing = f.appFolder.filePath("kept.tbl");
    // 300 bytes: what follows the table is somebody else's and stays.
    const QByteArray tail(42, '\x5A');
    // The file is a full table followed by 42 bytes of 0x5A.
    const QByteArray old = tableBytes(ProgramFixture::pattern(7), 3, 1) + tail;
    QVERIFY(writeFile(existing, old));
    const QString fresh = f.appFolder.filePath("fresh.tbl");

    // Queued in order: the existing name, No to the overwrite question, then a fresh name for the
    // dialog that comes back.
    f.messages.queueFileName(existing);
    f.messages.queueAnswer(MsgAnswer::No);
    f.messages.queueFileName(fresh);
    f.program->commands().saveAs();

    // Two dialogs and one question; the existing file keeps its bytes and the fresh file becomes
    // current.
    QCOMPARE(f.messages.fileDialogs(), 2);
    QCOMPARE(f.messages.texts(),
             QStringList{"This file is arealy exist ! \nAre you sure overwrite this file?"});
    QCOMPARE(readFile(existing), old);
    QVERIFY(QFile::exists(fresh));
    QCOMPARE(f.form().currentTablePath(), fresh);

    // Yes overwrites.
    f.messages.clear();
    f.messages.queueFileName(existing);
    f.messages.queueAnswer(MsgAnswer::Yes);
    f.program->commands().saveAs();
    // Yes rewrites only the table part: the file becomes fresh's bytes followed by the kept tail.
    QCOMPARE(readFile(existing), readFile(fresh) + tail);
}

void TestCommands::unusableFileReplacesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QByteArray badRange = tableBytes(ProgramFixture::pattern(8), 3, 1);
    // Offset 256 is the range byte, and 5 lies outside 0 to 4.
    badRange[256] = 5;
    QTest::newRow("range byte 5") << badRange << "Its range byte is not one of 0 to 4.";
    // Empty and 255-byte files are both shorter than a table and get the same reason.
    QTest::newRow("empty") << QByteArray() << "It is shorter than a table (256 bytes).";
    QTest::newRow("255 bytes") << tableBytes(ProgramFixture::pattern(8), 3, 1).left(255)
                               << "It is shorter than a table (256 bytes).";
}

void TestCommands::unusableFileReplacesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    ProgramFixture f;
    Form1& form = f.start();
    const QString caption = form.windowTitle();
    // The whole state is copied so the image and multiplier can be compared after the refusal.
    const PagerState before = f.state();
    const QString path = f.appFolder.filePath("bad.tbl");
    QVERIFY(writeFile(path, bytes));

    f.messages.queueFileName(path);
    f.program->commands().open();

    // The message gives a heading, the path and the reason, one per line.
    QCOMPARE(f.messages.texts(),
             QStringList{"This file can not be opened!\n" + path + "\n" + reason});
    QCOMPARE(f.state().image, before.image);
    QCOMPARE(f.state().PllMultiplier, before.PllMultiplier);
    // cboDefault stays at entry 3, the range the window starts at.
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), 3);
    QCOMPARE(form.windowTitle(), caption);
}

// A range byte that disagrees with the image's own frequency bytes: the image decides, and
// no range's default frequency replaces the file's.
void TestCommands::imageBytesDecideTheRange()
{
    ProgramFixture f;
    f.start();
    PagerImage img = ProgramFixture::pattern(12);
    img[0x37] = 0x40;
    img[0x30] = 4; // 400-499
    const QString path = f.appFolder.filePath("mixed.tbl");
    // The file says range 0 and multiplier 5, while bytes 0x37 = 0x40 and 0x30 = 4 select 400-499.
    QVERIFY(writeFile(path, tableBytes(img, 0, 5)));
    f.messages.queueFileName(path);
    f.program->commands().open();
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.state().image, img);
    // The image bytes win: entry 1, rangeIndex 1 and multiplier 3, not the file's 5.
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), 1);
    QCOMPARE(f.state().rangeIndex, 1);
    QCOMPARE(int(f.state().PllMultiplier), 3);
}

// An unusable default.tbl is passed over at start-up without a word.
void TestCommands::unusableDefaultTableIsSkippedQuietly()
{
    ProgramFixture f;
    QByteArray bytes = tableBytes(ProgramFixture::pattern(11), 3, 1);
    bytes[256] = 5;
    // default.tbl is written before start, with its range byte out of bounds.
    QVERIFY(writeFile(f.appFolder.path() + "/default.tbl", bytes));
    Form1& form = f.start();
    QCOMPARE(f.messages.texts(), QStringList());
    // A second fixture with no table gives the image start-up produces when no table is used.
    ProgramFixture plain;
    plain.start();
    QCOMPARE(f.state().image, plain.state().image);
    // No bracketed path in the title: no file was opened.
    QVERIFY(!form.windowTitle().contains('['));
}

void TestCommands::missingFileIsReported()
{
    ProgramFixture f;
    f.start();
    const PagerImage before = f.state().image;
    // Only one name is queued; the dialog that comes back after the message gets none and cancels.
    f.messages.queueFileName(f.appFolder.filePath("nowhere.tbl"));
    // The dialog comes back after the message; cancelling it ends the command.
    f.program->commands().open();
    QCOMPARE(f.messages.texts(), QStringList{"This file is not exit!"});
    // Two file dialogs, and the current path stays default.tbl in the program's folder.
    QCOMPARE(f.messages.fileDialogs(), 2);
    QCOMPARE(f.state().image, before);
    QCOMPARE(f.form().currentTablePath(), f.appFolder.path() + "/default.tbl");
}

void TestCommands::failedSaveWarns()
{
    ProgramFixture f;
    Form1& form = f.start();
    const QString caption = form.windowTitle();
    // The folder does not exist, so the save cannot create the file.
    const QString path = f.appFolder.filePath("no-such-folder/x.tbl");
    f.messages.queueFileName(path);
    f.program->commands().saveAs();
    // One box with a warning icon, no file created, title unchanged.
    QCOMPARE(f.messages.shown().size(), size_t(1));
    QVERIFY(f.messages.texts().first().startsWith("This file can not be saved!\n" + path + "\n"));
    QCOMPARE(f.messages.shown().front().icon, MsgIcon::Warning);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(form.windowTitle(), caption);
}

// Neither Open nor Save As touches a FIFO: no hang waiting for a writer, no file in its
// place.
void TestCommands::fifoIsNeitherOpenedNorReplaced()
{
    ProgramFixture f;
    Form1& form = f.start();
    const QString caption = form.windowTitle();
    const PagerImage before = f.state().image;
    const QString path = f.appFolder.filePath("pipe.tbl");
    // mkfifo makes a named pipe; opening it for reading would block until some writer opens it.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);

    f.messages.queueFileName(path);
    f.program->commands().open();
    QCOMPARE(f.messages.texts(),
             QStringList{"This file can not be opened!\n" + path + "\nIt is not a regular file."});
    QCOMPARE(f.state().image, before);

    f.messages.clear();
    f.messages.queueFileName(path);
    // The path exists, so Save As first asks whether to overwrite; Yes leads to the save's
    // warning, the second message.
    f.messages.queueAnswer(MsgAnswer::Yes);
    f.program->commands().saveAs();
    QCOMPARE(f.messages.texts().value(1),
             "This file can not be saved!\n" + path + "\nnot a regular file");
    QCOMPARE(f.messages.shown().back().icon, MsgIcon::Warning);
    struct stat st;
    // lstat shows the path is still a FIFO, not replaced by a file.
    QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(form.windowTitle(), caption);
}

void TestCommands::defaultTableAtStartUp()
{
    ProgramFixture f;
    PagerImage img = ProgramFixture::pattern(9);
    img[0x37] = 0x40;
    // Byte 0x37 = 0x40 with code 2 in byte 0x30 selects entry 2, matching the file's range byte 2.
    img[0x30] = 2;
    const QString path = f.appFolder.path() + "/default.tbl";
    QVERIFY(writeFile(path, tableBytes(img, 2, 3)));

    Form1& form = f.start();

    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.state().image, img);
    // Start-up loads default.tbl silently: its image, range entry 2, and its path in the title and
    // as the current file.
    QCOMPARE(f.child<QComboBox>("cboDefault")->currentIndex(), 2);
    QVERIFY(form.windowTitle().endsWith(" - [" + path + "]"));
    QCOMPARE(form.currentTablePath(), path);
}

// QTEST_MAIN creates the application and runs every slot; the moc include supplies the Q_OBJECT
// code for a class declared in a .cpp.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
