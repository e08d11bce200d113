// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and the series station as people use them: real focus changes, keys, the
// clipboard and, for the Open dialog, the program's real dialogs answered by a driver.

#include "editor/capcode.h"
#include "editor/phrase.h"
#include "program_fixture.h"
#include "ui/form2.h"
#include "ui/pager_commands.h"
#include "ui/qt_messages.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

using namespace rq517;
using rq517::testing::ProgramFixture;
using rq517::testing::WindowFixture;

namespace {

// Page indices as selectTab() takes them and activeTab() returns them; the data rows use them to
// say where a control lives.
constexpr int CodePage = 0;
constexpr int AlertPage = 1;
constexpr int MusicPage = 2;

// Shows the widget, makes it the active window and waits for that to happen; callers QVERIFY the
// result, since focus and key tests need a really active window.
bool showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Copies count bytes from address on, for comparing one field's bytes in the image; the caller
// keeps the range inside the image.
QByteArray bytes(const PagerImage& image, int address, int count)
{
    return QByteArray(reinterpret_cast<const char*>(image.data() + address), count);
}

// Twelve phrase codes: the given ones, then blanks.
QByteArray phraseCodes(std::initializer_list<int> codes)
{
    // Starts from PhraseLength blank codes and writes the given ones from the front;
    // phraseCodes({16}), for example, is code 16 followed by blanks.
    QByteArray out(PhraseLength, char(BlankCode));
    int i = 0;
    for (int c : codes)
        out[i++] = char(c);
    return out;
}

// Answers the program's real modal dialogs, one step per dialog shown, and records what it
// saw. A file dialog is answered as a user does: the name goes into its name field and Return
// is pressed there, which does not depend on where the focus has got to by then. A dialog
// still open after its answer is recorded and cancelled, so no test can hang on it.
class DialogDriver : public QObject {
public:
    // A 10 ms timer rather than a signal: a modal dialog runs its own event loop inside the
    // command under test, and the timer still fires there. The clock starts here for the 10 s
    // limit.
    explicit DialogDriver(QStringList fileAnswers) : m_fileAnswers(std::move(fileAnswers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(10);
        m_clock.start();
    }
    // What the driver met, in order: "file dialog", "box <title>: <text>" and its own failure
    // notes; tests compare the whole list.
    QStringList seen;

private:
    // Each tick looks only at the active modal widget; with none up, it does nothing.
    void step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The mark is kept on the dialog itself, so a later tick knows this dialog has had its
        // answer, while a new dialog starts unmarked.
        const bool answered = modal->property("answered").toBool();
        // Past 10 s any modal widget is rejected unrecorded, so a step gone wrong ends the command
        // instead of hanging; the reject is queued to run after this tick.
        if (m_clock.elapsed() > 10000) {
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (answered) {
                // Return in the name field accepts at once; a dialog that outlives its
                // answer did not take it.
                seen << "file dialog still open";
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            dialog->setProperty("answered", true);
            seen << "file dialog";
            // With no answer left the dialog is cancelled after being recorded; the missing-name
            // test relies on this for its second file dialog.
            if (m_fileAnswers.isEmpty()) {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            // Without a QLineEdit of that name there is nowhere to put the answer; that is
            // recorded and the dialog cancelled.
            auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!nameField) {
                seen << "file dialog without a name field";
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            // Setting the text (rather than typing it) keeps the folder completer's popup
            // closed, so the Return below reaches the dialog's Open button.
            nameField->setText(m_fileAnswers.takeFirst());
            // If Return is taken the dialog closes; if it is still the active modal on a later
            // tick, the branch above records "still open".
            QTest::keyClick(nameField, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // An answered box is left to its queued click.
            if (answered)
                return;
            box->setProperty("answered", true);
            // Recorded as "box " + title + ": " + text, the form the Open test expects.
            seen << "box " + box->windowTitle() + ": " + box->text();
            // Ok if the box has one, else its first button; the click is queued so that it runs
            // once this tick has returned.
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QMetaObject::invokeMethod(ok ? ok : box->buttons().constFirst(), "click",
                                      Qt::QueuedConnection);
        }
    }

    // File names still to give, one per file dialog, taken from the front.
    QStringList m_fileAnswers;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// The colour role a control's text is drawn in.
QPalette::ColorRole textRole(const QWidget* w)
{
    // The role each kind of control draws its text in: Text for a line edit, ButtonText for a
    // list, WindowText for the rest; the disabled-look test compares colours in that role.
    if (qobject_cast<const QLineEdit*>(w))
        return QPalette::Text;
    if (qobject_cast<const QComboBox*>(w))
        return QPalette::ButtonText;
    return QPalette::WindowText;
}

} // namespace

class TestWindowUse : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void refusedFrequencyLetsGo_data();
    void refusedFrequencyLetsGo();
    void refusedFrequencyKeepsItsPage_data();
    void refusedFrequencyKeepsItsPage();
    void frequencyPastedByKeyIsANewEntry_data();
    void frequencyPastedByKeyIsANewEntry();
    void keysThatChangeNothingKeepThePhrase_data();
    void keysThatChangeNothingKeepThePhrase();
    void pasteTakesTheKeyRules_data();
    void pasteTakesTheKeyRules();
    void contextMenuPasteTakesTheKeyRules();
    void openOfAMissingNameWarnsThenAsksAgain();
    void disabledControlsLookDisabled_data();
    void disabledControlsLookDisabled();
    void selectedModeStandsOut();
    void synthesiserValuesAreRead_data();
    void synthesiserValuesAreRead();
    void seriesStationKeepsTheFocus();
    void keyboardLeavesWriteMode_data();
    void keyboardLeavesWriteMode();
    void returnLeavesCheckBoxesAlone_data();
    void returnLeavesCheckBoxesAlone();
    void menusOpenFromTheKeyboard_data();
    void menusOpenFromTheKeyboard();
    void aboutHasItsKey();
    void windowKeepsItsDesignSize();
};

// Clears the clipboard after each test function, so no test sees text pasted by an earlier one;
// the "paste of nothing" row needs it empty.
void TestWindowUse::cleanup()
{
    QApplication::clipboard()->clear();
}

// ---- a refused frequency

void TestWindowUse::refusedFrequencyLetsGo_data()
{
    // false: F3 is pressed in the field; true: the mouse moves over the background. Both follow a
    // refused frequency.
    QTest::addColumn<bool>("mouseOverBackground"); // else F3
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("F3 reads") << false << QStringList{"Read success!"};
    QTest::newRow("mouse over the background") << true << QStringList{};
}

// The range message takes the activation away, as a real box does; the focus comes back to
// the field only with the window's activation. The field must be empty then, so that the
// next command (or mouse move) does not commit the refused text again.
void TestWindowUse::refusedFrequencyLetsGo()
{
    QFETCH(bool, mouseOverBackground);
    QFETCH(QStringList, expected);
    ProgramFixture f;
    // The board holds pattern(4); a Read is known to have run when the window's image equals it.
    const PagerImage onBoard = ProgramFixture::pattern(4);
    f.loadBoard(onBoard);
    Form1& form = f.start();
    QVERIFY(showActive(&form));
    // A plain widget shown and activated while the message is up takes the activation from the
    // form, as a message box would.
    QWidget box;
    box.resize(120, 60);
    f.messages.whileShown = [&box] {
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
    };
    auto* freq = f.child<QLineEdit>("txtFreq");
    freq->setFocus();
    // 99999999 is above the range the message names; F3 makes the field commit first, the commit
    // is refused, and the read is dropped, so only the error is recorded.
    QTest::keyClicks(freq, "99999999");
    QTest::keyClick(freq, Qt::Key_F3);
    QCOMPARE(f.messages.texts(),
             QStringList{"Frequency setting error(13700000 < = Frequency < =17500000 )"});

    // Cleared so that later messages no longer activate the other widget.
    f.messages.whileShown = nullptr;
    f.messages.clear();
    box.hide();
    QVERIFY(showActive(&form));
    // With the form active again the focus is back in the field, and the field is empty.
    QCOMPARE(QApplication::focusWidget(), freq);
    QCOMPARE(freq->text(), QString());

    if (mouseOverBackground) {
        // Moving over the background takes the focus, which can come a little later, hence QTRY;
        // the field then shows 15300000 again and FreqRefused is cleared.
        QTest::mouseMove(form.picTabBack(), QPoint(1, form.picTabBack()->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), form.picTabBack());
        QCOMPARE(freq->text(), QString("15300000"));
        QVERIFY(!f.form().viewState().FreqRefused);
    } else {
        // The second F3 is not dropped: Read runs and the image equals the board's.
        QTest::keyClick(freq, Qt::Key_F3);
        QCOMPARE(f.state().image, onBoard);
    }
    QCOMPARE(f.messages.texts(), expected);
}

void TestWindowUse::refusedFrequencyKeepsItsPage_data()
{
    // true: another widget takes the activation while the message is up; false: the message is
    // shown with nothing else activated.
    QTest::addColumn<bool>("boxTakesActivation");
    QTest::newRow("box takes the activation") << true;
    QTest::newRow("box leaves the activation") << false;
}

// A tab switch commits the frequency being typed. Refused, the switch is what the refusal
// drops: the user stays on the frequency's page, in its field emptied for a new try, and
// the next command runs.
void TestWindowUse::refusedFrequencyKeepsItsPage()
{
    QFETCH(bool, boxTakesActivation);
    ProgramFixture f;
    const PagerImage onBoard = ProgramFixture::pattern(4);
    f.loadBoard(onBoard);
    Form1& form = f.start();
    QVERIFY(showActive(&form));
    QWidget box;
    box.resize(120, 60);
    if (boxTakesActivation) {
        f.messages.whileShown = [&box] {
            box.show();
            QApplication::setActiveWindow(&box);
            QVERIFY(QTest::qWaitForWindowActive(&box));
        };
    }
    auto* freq = f.child<QLineEdit>("txtFreq");
    freq->setFocus();
    QTest::keyClicks(freq, "99999999");
    // Alt+2 asks for the second page; the switch commits the frequency first, the commit is
    // refused, and the switch is dropped.
    QTest::keyClick(freq, Qt::Key_2, Qt::AltModifier);
    QCOMPARE(f.messages.texts(),
             QStringList{"Frequency setting error(13700000 < = Frequency < =17500000 )"});

    f.messages.whileShown = nullptr;
    f.messages.clear();
    box.hide();
    QVERIFY(showActive(&form));
    // Still on the code page, with only its panel visible.
    QCOMPARE(form.activeTab(), CodePage);
    QVERIFY(f.child<QWidget>("picSet1")->isVisible());
    QVERIFY(!f.child<QWidget>("picSet2")->isVisible());
    // QTRY: the focus comes back to the field only after the form is active again.
    QTRY_COMPARE(QApplication::focusWidget(), freq);
    QCOMPARE(freq->text(), QString());

    // F3 after the refusal is a new command and runs: a Read, matching the board.
    QTest::keyClick(freq, Qt::Key_F3);
    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(f.state().image, onBoard);
}

void TestWindowUse::frequencyPastedByKeyIsANewEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The two paste keys; both must count as new input in the field.
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
}

// After a refused frequency, a good one pasted by key is a new entry as a typed one is: the
// next command is not dropped.
void TestWindowUse::frequencyPastedByKeyIsANewEntry()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ProgramFixture f;
    const PagerImage onBoard = ProgramFixture::pattern(4);
    f.loadBoard(onBoard);
    Form1& form = f.start();
    QVERIFY(showActive(&form));
    auto* freq = f.child<QLineEdit>("txtFreq");
    freq->setFocus();
    QTest::keyClicks(freq, "99999999");
    // Tab leaves the field, which commits 99999999 and is refused with one message.
    QTest::keyClick(freq, Qt::Key_Tab); // leaving the field commits it: refused
    QCOMPARE(f.messages.texts().size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), freq);
    QCOMPARE(freq->text(), QString());
    f.messages.clear();

    // 15312500 is in range; once pasted it has to be taken as a fresh entry, so the F3 after it
    // reads instead of being dropped.
    QApplication::clipboard()->setText("15312500");
    QTest::keyClick(freq, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(freq->text(), QString("15312500"));
    QTest::keyClick(freq, Qt::Key_F3);

    QCOMPARE(f.messages.texts(), QStringList{"Read success!"});
    QCOMPARE(f.state().image, onBoard);
}

// ---- phrases and pastes

void TestWindowUse::keysThatChangeNothingKeepThePhrase_data()
{
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("codes"); // the phrase afterwards
    QTest::addColumn<QString>("shown");    // after leaving the field

    // The phrase kept unchanged: code 16 first, blanks after; "A" is what the field shows for it
    // after leaving.
    const QByteArray kept = phraseCodes({16});
    // Keys that change no text must neither store anything nor blank the phrase; after leaving the
    // field it shows "A" again.
    QTest::newRow("Ctrl+S") << "" << int(Qt::Key_S) << int(Qt::ControlModifier) << kept << "A";
    QTest::newRow("Shift") << "" << int(Qt::Key_Shift) << 0 << kept << "A";
    QTest::newRow("arrow") << "" << int(Qt::Key_Left) << 0 << kept << "A";
    QTest::newRow("Ctrl+C") << "" << int(Qt::Key_C) << int(Qt::ControlModifier) << kept << "A";
    // The clipboard is empty here (cleanup), so Ctrl+V inserts nothing.
    QTest::newRow("paste of nothing")
        << "" << int(Qt::Key_V) << int(Qt::ControlModifier) << kept << "A";
    // Backspace or Delete in the emptied field says it is meant to be empty: twelve blanks.
    QTest::newRow("Backspace on nothing")
        << "" << int(Qt::Key_Backspace) << 0 << phraseCodes({}) << "";
    QTest::newRow("Delete on nothing") << "" << int(Qt::Key_Delete) << 0 << phraseCodes({}) << "";
    // The user emptied the field: that is an entry, and it is stored.
    QTest::newRow("typed, then Backspace")
        << "b" << int(Qt::Key_Backspace) << 0 << phraseCodes({}) << "";
}

void TestWindowUse::keysThatChangeNothingKeepThePhrase()
{
    QFETCH(QString, typedFirst);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, codes);
    QFETCH(QString, shown);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    PagerImage& image = form.state().image;
    image.set_bits(0x48, 6, 1, 1); // "External Phrase Enable"
    image[phraseAddress(0)] = 16;  // "A"
    form.init_ctl();
    form.selectTab(AlertPage);
    auto* field = f.child<QLineEdit>("txtPhrase_0");
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    // On focus the field is emptied for a new entry, although phrase 0 holds "A"; the stored
    // phrase shows again only when the focus leaves.
    QCOMPARE(field->text(), QString());

    QTest::keyClicks(field, typedFirst);
    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Checked right after the key and again after leaving, so neither the key nor the commit on
    // leaving may change the stored bytes unless the user emptied the field.
    QCOMPARE(bytes(image, phraseAddress(0), PhraseLength), codes);
    form.focusTabBack();
    QCOMPARE(field->text(), shown);
    QCOMPARE(bytes(image, phraseAddress(0), PhraseLength), codes);
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestWindowUse::pasteTakesTheKeyRules_data()
{
    // Each row: the page, the field, the clipboard text, the text shown right after Ctrl+V, and
    // the bytes expected at the field's address.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown"); // right after the paste
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("stored");

    QTest::newRow("phrase, mapped as typed")
        << AlertPage << "txtPhrase_2"
        << "hello"
        << "HELL0" << phraseAddress(2) << phraseCodes({23, 20, 26, 26, 0});
    QTest::newRow("phrase, cut to twelve")
        << AlertPage << "txtPhrase_9"
        << "hello world 123"
        << "HELL0 W0rLD " << phraseAddress(9)
        << phraseCodes({23, 20, 26, 26, 0, 12, 36, 0, 32, 26, 19, 12});
    QTest::newRow("phrase, line break dropped")
        << AlertPage << "txtPhrase_0"
        << "12\n34"
        << "1234" << phraseAddress(0) << phraseCodes({1, 2, 3, 4});
    // Two hexadecimal digits give one byte at 0x26: "AB" is stored as 0xAB.
    QTest::newRow("phrase-call code in upper case") << AlertPage << "txtControl_0"
                                                    << "ab"
                                                    << "AB" << 0x26 << QByteArray("\xAB", 1);
    QTest::newRow("phrase-call code cut to two") << AlertPage << "txtControl_0"
                                                 << "abc"
                                                 << "AB" << 0x26 << QByteArray("\xAB", 1);
    // The password is stored one digit per byte from address 4: "1234" gives 01 02 03 04.
    QTest::newRow("password cut to four") << AlertPage << "txtPass"
                                          << "123456"
                                          << "1234" << 4 << QByteArray("\x01\x02\x03\x04", 4);
    QTest::newRow("music time cut to three") << MusicPage << "txtMusicLen_2"
                                             << "12345"
                                             << "123" << 0x43 << QByteArray("\xF6", 1);
    // Seven digits are kept; 2000000 is 0x1E8480, stored as three bytes, high first, from address
    // 12.
    QTest::newRow("capcode cut to seven") << CodePage << "txtAddr_1"
                                          << "2000000123"
                                          << "2000000" << 12 << QByteArray("\x1E\x84\x80", 3);
}

void TestWindowUse::pasteTakesTheKeyRules()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(int, address);
    QFETCH(QByteArray, stored);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    form.state().image.set_bits(0x48, 6, 1, 1); // phrases enabled
    form.init_ctl();
    form.selectTab(tab);
    // The expected image is the current one with only the field's bytes replaced, so a change
    // anywhere else fails the compare.
    PagerImage expected = form.state().image;
    std::copy(stored.begin(), stored.end(), expected.data() + address);

    auto* field = f.child<QLineEdit>(name);
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QApplication::clipboard()->setText(pasted);
    // The paste alone has to store the value: no other key follows before the image is compared.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(field->text(), shown);
    QCOMPARE(form.state().image, expected);
    QCOMPARE(f.messages.texts(), QStringList());
}

// The field's own menu pastes the same way as Ctrl+V.
void TestWindowUse::contextMenuPasteTakesTheKeyRules()
{
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    form.selectTab(AlertPage);
    auto* field = f.child<QLineEdit>("txtControl_0");
    field->setFocus();
    QApplication::clipboard()->setText("abc");
    // A mouse context-menu event at (2,2) makes the field open its own standard menu; QTRY waits
    // until it is the active popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                field->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(field, &menuEvent);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    auto* pasteAction = menu->findChild<QAction*>("edit-paste");
    QVERIFY(pasteAction);
    pasteAction->trigger();
    // Closed by hand, since triggering the action does not close the menu.
    menu->close();
    QCOMPARE(field->text(), QString("AB"));
    // No key is released after a paste by mouse: it is stored at once.
    QCOMPARE(int(form.state().image[0x26]), 0xAB);
    form.focusTabBack();
    QCOMPARE(field->text(), QString("AB"));
}

// ---- the Open dialog

void TestWindowUse::openOfAMissingNameWarnsThenAsksAgain()
{
    // Real message boxes and the real Open dialog, all answered by the DialogDriver below.
    QtMessages service;
    ProgramFixture f(PortType::USB, &service);
    Form1& form = f.start();
    QVERIFY(showActive(&form));
    const PagerImage before = f.state().image;
    // A name in the program's folder that no file has.
    const QString missing = f.appFolder.filePath("nowhere.tbl");

    DialogDriver driver({missing});
    // open() returns only once the driver is done: the missing name, the warning answered OK, a
    // second file dialog cancelled because no answer is left.
    f.program->commands().open();

    const QStringList expected{"file dialog", "box RQ517: This file is not exit!", "file dialog"};
    QVERIFY2(driver.seen == expected, qPrintable(driver.seen.join(" | ")));
    // Nothing was loaded: the image is as before and the title has no '['.
    QCOMPARE(f.state().image, before);
    QVERIFY(!form.windowTitle().contains('['));
}

// ---- how controls look

void TestWindowUse::disabledControlsLookDisabled_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writeMode");
    // These rows are disabled in Write Mode; the rows with false are disabled as the window opens.
    QTest::newRow("check box") << AlertPage << "chkSave" << true;
    QTest::newRow("list") << AlertPage << "cboORC" << true;
    QTest::newRow("text field") << AlertPage << "txtPass" << true;
    QTest::newRow("range list") << CodePage << "cboDefault" << true;
    QTest::newRow("alert row box") << MusicPage << "chkCtl_100" << true;
    // Disabled with its row when the window opens, in Modify Mode.
    QTest::newRow("music list of capcode 2") << MusicPage << "cboMusicType_3" << false;
    QTest::newRow("music time of capcode 2") << MusicPage << "txtMusicLen_5" << false;
    // Disabled with "External Phrase Enable" unticked, in Modify Mode.
    QTest::newRow("phrase field") << AlertPage << "txtPhrase_0" << false;
}

void TestWindowUse::disabledControlsLookDisabled()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(bool, writeMode);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    form.selectTab(tab);
    if (writeMode)
        f.child<QRadioButton>("WriteOpt")->click();
    auto* w = f.child<QWidget>(name);
    QVERIFY(w);
    QVERIFY(!w->isEnabled());
    const QPalette pal = w->palette();
    const QPalette::ColorRole role = textRole(w);
    // A disabled control must draw its text in a colour other than the active one, or it would
    // look as if it took entries.
    QVERIFY2(pal.color(QPalette::Disabled, role) != pal.color(QPalette::Active, role),
             qPrintable(pal.color(QPalette::Disabled, role).name()));
    // A disabled text field is not filled as one that takes entries.
    if (qobject_cast<QLineEdit*>(w))
        QVERIFY2(pal.color(QPalette::Disabled, QPalette::Base) !=
                     pal.color(QPalette::Active, QPalette::Base),
                 qPrintable(pal.color(QPalette::Disabled, QPalette::Base).name()));
}

void TestWindowUse::selectedModeStandsOut()
{
    WindowFixture f;
    f.start();
    QVERIFY(f.showActive());
    auto* modify = f.child<QRadioButton>("ModifyOpt");
    auto* write = f.child<QRadioButton>("WriteOpt");
    // A radio option's look: background and text colour in the active group.
    auto look = [](QRadioButton* o) {
        return std::pair(o->palette().color(QPalette::Active, QPalette::Window),
                         o->palette().color(QPalette::Active, QPalette::WindowText));
    };
    QVERIFY(modify->isChecked());
    const auto selected = look(modify);
    const auto other = look(write);
    // Selected and unselected options differ in both colours.
    QVERIFY(selected.first != other.first);
    QVERIFY(selected.second != other.second);
    // The look follows the selection.
    write->click();
    // After the click the two looks have changed places: the look goes with the selection, not
    // with the option.
    QCOMPARE(look(write), selected);
    QCOMPARE(look(modify), other);
}

// ---- screen readers

void TestWindowUse::synthesiserValuesAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    // The start-up frequency 153.00000 MHz in the 137-175 MHz range.
    QTest::newRow("R") << "lblPLLR"
                       << "PLL-R(BASE):"
                       << "82F1";
    QTest::newRow("N") << "lblPLLN"
                       << "PLL-N(RFHX):"
                       << "33680";
    QTest::newRow("INCD") << "lblINCD"
                          << "INCD:"
                          << "50";
    QTest::newRow("MUTL") << "lblMUTL"
                          << "MUTL:"
                          << "1";
    QTest::newRow("channel") << "lblCHANNEL"
                             << "Channel:"
                             << "1.25KHz";
}

void TestWindowUse::synthesiserValuesAreRead()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    WindowFixture f;
    f.start();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.child<QWidget>(name));
    QVERIFY(iface);
    // The name carries the value too: the desktop's accessibility bus passes names on.
    QCOMPARE(iface->text(QAccessible::Name), caption + ' ' + value);
    // The value is also given on its own as the Value text.
    QCOMPARE(iface->text(QAccessible::Value), value);
}

// ---- the series station

void TestWindowUse::seriesStationKeepsTheFocus()
{
    ProgramFixture f;
    Form1& form = f.start();
    QVERIFY(showActive(&form));
    f.setWriteMode(true);
    // Capcode 1 starts at 1000; with optAuto1 ticked, each key in the station writes one pager and
    // moves the capcode on by one.
    store_capcode(f.state().image, 0, 1000);
    form.init_ctl();
    f.child<QCheckBox>("optAuto1")->setChecked(true);

    QList<qint32> onBoard;
    f.program->commands().onProgressShown = [&](Form2& station) {
        // The station is closed however the checks end.
        auto* exit = station.findChild<QPushButton*>("cmdExit");
        // Clicks Exit whenever the hook returns, also when a failed check returns early, so
        // write() always gets its station closed.
        const auto closeStation = qScopeGuard([exit] { exit->click(); });
        auto* write = station.findChild<QPushButton*>("cmdWrite");
        // QTRY: the Write button gets the focus only once the station is up.
        QTRY_COMPARE(QApplication::focusWidget(), write);
        // One key press, one pager; then the focus is back on the button.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            // The board's capcode after each key: 1000, 1001, 1002 for the three keys.
            onBoard << capcodeValue(f.boardMemory(), 0);
            QCOMPARE(QApplication::focusWidget(), write);
        }
    };
    f.program->commands().write();

    QCOMPARE(onBoard, (QList<qint32>{1000, 1001, 1002}));
    // The window's image has moved one past the last pager written.
    QCOMPARE(capcodeValue(f.state().image, 0), 1003);
    QCOMPARE(f.messages.texts(), QStringList());
}

// ---- the keyboard in Write Mode

void TestWindowUse::keyboardLeavesWriteMode_data()
{
    // Columns: the widget given the focus, the key, the mode expected afterwards (true: Modify),
    // the page expected and how often Calculate was clicked.
    QTest::addColumn<QString>("focus"); // empty: the background
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("modifyMode");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("calculations");

    // Return or Enter on an option or button presses that control, never Write: on ModifyOpt it
    // selects Modify Mode, on a tab it shows the page, on Command1 it clicks it once.
    QTest::newRow("Return on Modify Mode")
        << "ModifyOpt" << int(Qt::Key_Return) << 0 << true << CodePage << 0;
    QTest::newRow("Enter on Modify Mode")
        << "ModifyOpt" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << CodePage << 0;
    QTest::newRow("Return on a tab")
        << "EMoptPhrase" << int(Qt::Key_Return) << 0 << false << MusicPage << 0;
    QTest::newRow("Return on Calculate...")
        << "Command1" << int(Qt::Key_Return) << 0 << false << CodePage << 1;
    // Alt+M selects Modify Mode; Alt+2 and Alt+3 change the page and leave Write Mode as it is.
    QTest::newRow("Alt+M") << "" << int(Qt::Key_M) << int(Qt::AltModifier) << true << CodePage << 0;
    QTest::newRow("Alt+2") << "" << int(Qt::Key_2) << int(Qt::AltModifier) << false << AlertPage
                           << 0;
    QTest::newRow("Alt+3") << "" << int(Qt::Key_3) << int(Qt::AltModifier) << false << MusicPage
                           << 0;
}

void TestWindowUse::keyboardLeavesWriteMode()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, modifyMode);
    QFETCH(int, tab);
    QFETCH(int, calculations);
    WindowFixture f;
    Form1& form = f.start();
    int writes = 0;
    Form1Commands commands;
    // The write command is replaced so that it only counts; no board is used here.
    commands.write = [&writes] { ++writes; };
    form.setCommands(commands);
    QVERIFY(f.showActive());
    f.child<QRadioButton>("WriteOpt")->click();
    QCOMPARE(form.mode(), EditMode::Write);
    QSignalSpy calculate(f.child<QPushButton>("Command1"), &QPushButton::clicked);

    QWidget* target = focus.isEmpty() ? form.picTabBack() : f.child<QWidget>(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(form.mode() == EditMode::Modify, modifyMode);
    QCOMPARE(f.child<QRadioButton>("ModifyOpt")->isChecked(), modifyMode);
    QCOMPARE(form.activeTab(), tab);
    QCOMPARE(calculate.count(), calculations);
    // None of these keys may write.
    QCOMPARE(writes, 0);
    // The space bar still writes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Space still writes, but only while the form stays in Write Mode.
    QCOMPARE(writes, modifyMode ? 0 : 1);
}

void TestWindowUse::returnLeavesCheckBoxesAlone_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("Return on battery saving") << AlertPage << "chkSave" << int(Qt::Key_Return);
    QTest::newRow("Enter on an alert row box") << MusicPage << "chkCtl_100" << int(Qt::Key_Enter);
    QTest::newRow("Return on a capcode's Tone Of Fun. Bit")
        << MusicPage << "chkCtl_104" << int(Qt::Key_Return);
    QTest::newRow("Return on auto increase") << CodePage << "optAuto1" << int(Qt::Key_Return);
}

// Return and Enter press buttons and options; a check box keeps its tick, its bit and its
// questions.
void TestWindowUse::returnLeavesCheckBoxesAlone()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(int, key);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    form.selectTab(tab);
    auto* box = f.child<QCheckBox>(name);
    QVERIFY(box && box->isEnabled());
    box->setFocus();
    QCOMPARE(QApplication::focusWidget(), box);
    const bool ticked = box->isChecked();
    const PagerImage before = form.state().image;

    // Enter is the keypad key, so it goes with KeypadModifier.
    QTest::keyClick(box, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    // The tick, the image, the messages and the mode are all unchanged: the key did nothing at
    // all.
    QCOMPARE(box->isChecked(), ticked);
    QCOMPARE(form.state().image, before);
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(form.mode(), EditMode::Modify);
}

void TestWindowUse::menusOpenFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << "mnuFile";
    QTest::newRow("Alt+P") << int(Qt::Key_P) << int(Qt::AltModifier) << "mnuPager";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << int(Qt::AltModifier) << "mnuHelp";
    // F10 opens the first menu, File.
    QTest::newRow("F10") << int(Qt::Key_F10) << 0 << "mnuFile";
}

void TestWindowUse::menusOpenFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    // The focus is in a text field, so the keys must open the menu rather than be typed.
    auto* field = f.child<QLineEdit>("txtAddr_0");
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);

    QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QMenu* open = nullptr;
    // QTRY waits for the popup; its object name tells which menu opened.
    QTRY_VERIFY((open = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QCOMPARE(open->objectName(), menu);
    // Escape closes it; opening it raised no message.
    QTest::keyClick(open, Qt::Key_Escape);
    QTRY_VERIFY(!open->isVisible());
    QCOMPARE(f.messages.texts(), QStringList());
    Q_UNUSED(form);
}

// F1 shows the About box (closed here as soon as it is up).
void TestWindowUse::aboutHasItsKey()
{
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    QString shown;
    // Every 10 ms, any modal widget up is noted by its title and rejected, queued, so that the F1
    // handler returns.
    QTimer closer;
    connect(&closer, &QTimer::timeout, &closer, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->windowTitle();
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
    });
    closer.start(10);
    QTest::keyClick(form.picTabBack(), Qt::Key_F1);
    QCOMPARE(shown, QString("About "));
}

// ---- size

void TestWindowUse::windowKeepsItsDesignSize()
{
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    // The background's size once shown is the design size, with one control's place noted too.
    const QSize design = form.picTabBack()->size();
    const QRect addr = f.child<QWidget>("txtAddr_0")->geometry();
    form.resize(design.width() / 2, design.height() / 2);
    // Half the size is asked for; the background keeps its design size (after layout, hence QTRY),
    // the window is no narrower than it, and the control does not move.
    QTRY_COMPARE(form.picTabBack()->size(), design);
    QVERIFY(form.width() >= design.width());
    QCOMPARE(f.child<QWidget>("txtAddr_0")->geometry(), addr);
}

QTEST_MAIN(TestWindowUse)
#include "tst_window_use.moc"
