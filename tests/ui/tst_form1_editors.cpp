// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase fields, alert rows, music types and times, timers, password, phrase-call code
// and baud rate of the main window, driven with real focus changes, keys and clicks.

#include "editor/alert_rows.h"
#include "editor/music.h"
#include "editor/password.h"
#include "editor/phrase.h"
#include "editor/phrase_call.h"
#include "image/band_defaults.h"
#include "ui/control_names.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace rq517;
using rq517::testing::WindowFixture;

// Drives the main window's editors through a WindowFixture with real focus changes, key clicks and
// mouse clicks, then checks both the widgets and the bytes of the pager image. Each test gets a
// fresh window from init. Most tests edit image() and call show, which reloads every control from
// those bytes. Questions and warnings go through the fixture's scripted messages, whose answers
// are queued before the action that asks. Leaving a field is done with focusTabBack, after which
// each field must show what is stored. The macro lets MsgAnswer, and lists of it, travel as QTest
// data columns.
Q_DECLARE_METATYPE(rq517::MsgAnswer)

namespace {

// The tests select page 1 before using the phrase, password, phrase-call and timer controls, and
// page 2 before the music lists, music times and alert rows.
constexpr int PhrasePage = 1;
constexpr int MusicPage = 2;

// Copies count bytes of the image, starting at address, into a QByteArray so a slice can be
// compared with QCOMPARE; address plus count must lie inside the image.
QByteArray bytes(const PagerImage& image, int address, int count)
{
    return QByteArray(reinterpret_cast<const char*>(image.data()) + address, count);
}

// Twelve phrase codes: the given ones, then blanks.
QByteArray phraseCodes(std::initializer_list<int> codes)
{
    // The result is always PhraseLength bytes. For example, {1, 2, 12, 13} gives those four codes
    // followed by eight BlankCode bytes.
    QByteArray out(PhraseLength, char(BlankCode));
    int i = 0;
    for (int c : codes)
        out[i++] = char(c);
    return out;
}

// Short aliases for the two question texts, used in the alert-row data tables.
const QString kVtbQ = kVibrateThenBeepQuestion;
const QString kToneQ = kToneOneQuestion;

} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it, and runs a
// slot once per row added by its _data slot.
class TestForm1Editors : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void defaultImageShown_data();
    void defaultImageShown();

    void phraseTyping_data();
    void phraseTyping();
    void codeTenRoundTrip_data();
    void codeTenRoundTrip();
    void keyReleasedAfterEntering_data();
    void keyReleasedAfterEntering();
    void phraseEnabling();
    void enterLeavesTheField_data();
    void enterLeavesTheField();

    void alertRowClick_data();
    void alertRowClick();
    void toneOfFunBit_data();
    void toneOfFunBit();
    void melodyChosenUnderToneBit();
    void capcodeRowWithLockedMelody();
    void conflictingImageAsWindowAndHeadless_data();
    void conflictingImageAsWindowAndHeadless();

    void musicTypeChosen_data();
    void musicTypeChosen();
    void unknownMusicTypeByteStays();
    void musicTime_data();
    void musicTime();

    void timerChosen_data();
    void timerChosen();
    void batterySaving();

    void password_data();
    void password();
    void phraseCall_data();
    void phraseCall();
    void baudRate();

private:
    // Tests write image() and then call show or init_ctl, so that the controls are reloaded from
    // the edited bytes.
    Form1& form() { return *f->form; }
    PagerImage& image() { return f->form->state().image; }
    // Replaces the whole image and reloads every control. The reload may itself raise questions,
    // as the ticked tone bit does in capcodeRowWithLockedMelody.
    void show(const PagerImage& img);
    // Puts the focus into a field (which empties it) and types text there.
    void typeInto(QLineEdit* field, const QString& text);
    // Sets the clipboard and presses Ctrl+V, so the field gets the whole text in one change rather
    // than one key at a time. The pasted password rows expect the out-of-range message for '-1',
    // '1.5' and '1e3'.
    void paste(QLineEdit* field, const QString& text);
    // Ticks or unticks a bound check box with a real mouse click. It fails if the box is hidden or
    // disabled, so the right tab must already be selected.
    void clickBox(const QString& name);
    // Chooses an entry of a list with the keyboard, as a user without a mouse does.
    void choose(QComboBox* combo, int entry);
    // Recreated by init for every test and destroyed in cleanup, so no window, image or queued
    // answer carries over from one test to the next.
    std::unique_ptr<WindowFixture> f;
};

void TestForm1Editors::init()
{
    f = std::make_unique<WindowFixture>();
    f->start();
    // The window must be shown and active, or setFocus and key clicks would not reach its fields
    // and the focus checks in typeInto would fail.
    QVERIFY(f->showActive());
}

void TestForm1Editors::cleanup()
{
    f.reset();
    // The clipboard belongs to the application rather than the fixture, so a pasted text would
    // otherwise still be there for the next test.
    QApplication::clipboard()->clear();
}

void TestForm1Editors::show(const PagerImage& img)
{
    image() = img;
    // init_ctl runs after the image is replaced, so every control reflects img. A reload that asks
    // a question and gets OK may change the image again.
    form().init_ctl();
}

void TestForm1Editors::typeInto(QLineEdit* field, const QString& text)
{
    QVERIFY(field);
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    // This check proves that the focus change emptied the field, so the keys below build the whole
    // text from nothing.
    QCOMPARE(field->text(), QString());
    // Each character is a separate press and release, so the field's handler runs once per
    // character. The 'A then k' phrase row relies on this: the A is stored before the k is
    // refused.
    QTest::keyClicks(field, text);
}

void TestForm1Editors::paste(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void TestForm1Editors::clickBox(const QString& name)
{
    auto* box = f->child<QCheckBox>(name);
    QVERIFY(box);
    QVERIFY2(box->isVisible() && box->isEnabled(), qPrintable(name));
    // Recorded so the check below can tell whether an unticked box was ticked by the click.
    const bool before = box->isChecked();
    // The indicator sits at the left edge of the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    // A Cancel may untick it again, but the click itself must have reached it.
    QVERIFY2(before || box->isChecked() || !f->messages.shown().empty(), qPrintable(name));
}

void TestForm1Editors::choose(QComboBox* combo, int entry)
{
    QVERIFY(combo);
    // Home moves to entry 0 whatever was current, so entry counts the Down presses from the top.
    // For example, entry 4 is Home followed by four Downs.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < entry; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // Fails if the list has fewer entries than asked or a key was swallowed.
    QCOMPARE(combo->currentIndex(), entry);
}

// ---- the default image

void TestForm1Editors::defaultImageShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("enabled");
    // Each row names a control and the text and enabled state that the default image gives it.
    // Phrase fields and their labels start disabled because the default image leaves the phrase
    // flag off, as phraseEnabling also checks.
    QTest::newRow("out of range") << "cboORC"
                                  << "5 min" << true;
    QTest::newRow("lock gap") << "cboSLC"
                              << "Disable" << true;
    QTest::newRow("flash alerts") << "txtMusicLen_0"
                                  << "10" << true;
    QTest::newRow("flash power on") << "txtMusicLen_1"
                                    << "03" << true;
    QTest::newRow("power on time") << "txtMusicLen_2"
                                   << "002" << true;
    QTest::newRow("battery low time") << "txtMusicLen_3"
                                      << "008" << true;
    QTest::newRow("capcode 1 time") << "txtMusicLen_4"
                                    << "008" << true;
    // The time fields of the capcode rows follow capcodeRowEnabled, as
    // conflictingImageAsWindowAndHeadless compares. Under the default image, capcode 1's field is
    // enabled and capcode 4's is not.
    QTest::newRow("capcode 4 time") << "txtMusicLen_7"
                                    << "008" << false;
    QTest::newRow("password") << "txtPass"
                              << "4715" << true;
    QTest::newRow("phrase call") << "txtControl_0"
                                 << "D0" << true;
    QTest::newRow("baud") << "cboBaud"
                          << "1200 bps" << true;
    QTest::newRow("phrase 71") << "txtPhrase_0"
                               << "" << false;
    QTest::newRow("phrase 80") << "txtPhrase_9"
                               << "" << false;
    QTest::newRow("phrase label") << "lblPhrase_5"
                                  << "Phrase 76" << false;
}

void TestForm1Editors::defaultImageShown()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, enabled);
    QWidget* w = f->child<QWidget>(name);
    QVERIFY(w);
    // The control is a line edit, a list, or otherwise a label; the label cast serves only the
    // lblPhrase row.
    if (auto* field = qobject_cast<QLineEdit*>(w))
        QCOMPARE(field->text(), shown);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        QCOMPARE(combo->currentText(), shown);
    else
        QCOMPARE(qobject_cast<QLabel*>(w)->text(), shown);
    QCOMPARE(w->isEnabled(), enabled);
    // Showing it again changes nothing in the image and asks nothing.
    const PagerImage shownImage = image();
    form().init_ctl();
    QCOMPARE(image(), shownImage);
    QVERIFY(f->messages.shown().empty());
}

// ---- phrases

void TestForm1Editors::phraseTyping_data()
{
    QTest::addColumn<int>("phrase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");    // the field after the last key
    QTest::addColumn<QByteArray>("codes"); // the phrase's twelve bytes afterwards
    QTest::addColumn<QString>("message");

    // Typing 'o' stores code 0, which reads back as the digit 0, so 'hello' comes back as 'HELL0'.
    QTest::newRow("hello") << 0 << "hello"
                           << "HELL0" << phraseCodes({23, 20, 26, 26, 0}) << "";
    // The shown text is the stored codes turned back into characters, so letters can come back in
    // a different case from the one typed: 'aBQ?N u' reads back as 'Abq?N u'.
    QTest::newRow("case folding") << 9 << "aBQ?N u"
                                  << "Abq?N u" << phraseCodes({16, 17, 31, 39, 40, 12, 35}) << "";
    QTest::newRow("inner blank kept") << 4 << "1 2"
                                      << "1 2" << phraseCodes({1, 12, 2}) << "";
    // Twelve characters fill the phrase exactly, with no blank left over; '-' and ']' become codes
    // 13 and 14.
    QTest::newRow("twelve") << 3 << "0123456789-]"
                            << "0123456789-]"
                            << QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0d\x0e", 12)
                            << "";
    // The field shows the stored phrase again; the keys before the refused one had stored.
    QTest::newRow("k refused") << 2 << "k"
                               << "12 -" << phraseCodes({1, 2, 12, 13}) << kPhraseInvalidChar;
    // 'A' is stored by its own key before 'k' is refused, so the field falls back to 'A' and only
    // the first byte differs from the blanks.
    QTest::newRow("A then k") << 2 << "Ak"
                              << "A" << phraseCodes({16}) << kPhraseInvalidChar;
    QTest::newRow("v refused") << 2 << "v"
                               << "12 -" << phraseCodes({1, 2, 12, 13}) << kPhraseInvalidChar;
    QTest::newRow("z refused") << 2 << "Z"
                               << "12 -" << phraseCodes({1, 2, 12, 13}) << kPhraseInvalidChar;
}

void TestForm1Editors::phraseTyping()
{
    QFETCH(int, phrase);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, codes);
    QFETCH(QString, message);
    // "External Phrase Enable" on; every phrase holds "12 -" with trailing blanks.
    PagerImage img = image();
    // Bit 6 of byte 0x48 is the flag that phraseEnabling ticks through chkCtl_6. Without it the
    // phrase fields are disabled and typeInto's focus check would fail.
    img.set_bits(0x48, 6, 1, 1);
    // Every phrase gets the same text, so the whole-image comparison below would catch a write to
    // the wrong phrase.
    for (int p = 0; p < PhraseCount; ++p) {
        const QByteArray stored = phraseCodes({1, 2, 12, 13});
        std::copy(stored.begin(), stored.end(), img.data() + phraseAddress(p));
    }
    show(img);
    form().selectTab(PhrasePage);
    // Taken after show, so anything the reload itself writes is not counted as the edit's doing.
    const PagerImage before = image();
    auto* field = f->child<QLineEdit>(QString("txtPhrase_%1").arg(phrase));

    typeInto(field, typed);

    QCOMPARE(field->text(), shown);
    QCOMPARE(bytes(image(), phraseAddress(phrase), PhraseLength), codes);
    if (message.isEmpty()) {
        QVERIFY(f->messages.shown().empty());
    } else {
        QCOMPARE(f->messages.texts(), QStringList{message});
        QCOMPARE(f->messages.shown().front().icon, MsgIcon::Warning);
        // After a refusal, the focus stays in the field being edited.
        QCOMPARE(QApplication::focusWidget(), field);
    }
    // No other phrase and nothing outside the phrase changed.
    PagerImage expected = before;
    std::copy(codes.begin(), codes.end(), expected.data() + phraseAddress(phrase));
    QCOMPARE(image(), expected);
    // Leaving the field reloads it from the image, and its text must still match what was shown
    // after the last key.
    form().focusTabBack();
    QCOMPARE(field->text(), shown);
}

void TestForm1Editors::codeTenRoundTrip_data()
{
    QTest::addColumn<int>("phrase");
    QTest::addColumn<int>("count"); // how many codes 10 the phrase starts with
    QTest::addColumn<QString>("shownBefore");
    QTest::addColumn<QByteArray>("stored");

    // In the one-code row, the 0xFF in the last byte shows nothing and so is stored back as a
    // blank, leaving only the codes 28 and 29 of the single 'no'.
    QTest::newRow("one no") << 0 << 1 << "no" << phraseCodes({28, 29});
    QTest::newRow("full, middle phrase")
        << 4 << 12 << QString("no").repeated(12) << QByteArray("\x1c\x1d", 2).repeated(6);
    QTest::newRow("full, last phrase")
        << 9 << 12 << QString("no").repeated(12) << QByteArray("\x1c\x1d", 2).repeated(6);
}

void TestForm1Editors::codeTenRoundTrip()
{
    QFETCH(int, phrase);
    QFETCH(int, count);
    QFETCH(QString, shownBefore);
    QFETCH(QByteArray, stored);
    PagerImage img = image();
    img.set_bits(0x48, 6, 1, 1);
    // Code 10 shows as the two characters 'no', so one stored byte takes two places in the field.
    for (int i = 0; i < count; ++i)
        img[phraseAddress(phrase) + i] = 10;
    // Code 43 and above shows nothing.
    img[phraseAddress(phrase) + 11] = count == 12 ? 10 : 0xFF;
    show(img);
    form().selectTab(PhrasePage);
    auto* field = f->child<QLineEdit>(QString("txtPhrase_%1").arg(phrase));
    QCOMPARE(field->text(), shownBefore);

    // A refusal brings the shown text back into the field being edited; the next released
    // key stores what it shows.
    typeInto(field, "x");
    QCOMPARE(field->text(), shownBefore);
    QCOMPARE(image(), img);
    // Shift changes no text, but its release makes the field store what it shows. Each 'no'
    // becomes codes 28 and 29; twelve codes 10 show as 24 characters, and only the first twelve,
    // six 'no' pairs, fit in the phrase.
    QTest::keyClick(field, Qt::Key_Shift);

    PagerImage expected = img;
    std::copy(stored.begin(), stored.end(), expected.data() + phraseAddress(phrase));
    QCOMPARE(image(), expected);
    form().focusTabBack();
    // After leaving, the field shows the twelve stored codes, so the full rows lose the second
    // half of their text.
    QCOMPARE(field->text(), shownBefore.left(PhraseLength));
}

void TestForm1Editors::keyReleasedAfterEntering_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pressedInField");
    QTest::addColumn<bool>("blanked");
    // Shift changes nothing in the field, so nothing is stored.
    QTest::newRow("shift pressed and released") << int(Qt::Key_Shift) << true << false;
    // Tab pressed elsewhere moves the focus in; only its release reaches the field, and the field
    // must not treat that release as an edit.
    QTest::newRow("tab released only") << int(Qt::Key_Tab) << false << false;
}

void TestForm1Editors::keyReleasedAfterEntering()
{
    QFETCH(int, key);
    QFETCH(bool, pressedInField);
    QFETCH(bool, blanked);
    PagerImage img = image();
    img.set_bits(0x48, 6, 1, 1);
    img[phraseAddress(1)] = 16; // "A"
    show(img);
    form().selectTab(PhrasePage);
    auto* field = f->child<QLineEdit>("txtPhrase_1");
    field->setFocus();
    if (pressedInField)
        QTest::keyPress(field, Qt::Key(key));
    // The key that moved the focus in is let go in the field just entered.
    QTest::keyRelease(field, Qt::Key(key));
    form().focusTabBack();
    QCOMPARE(field->text(), blanked ? QString() : QString("A"));
    // The byte stays 16, the code for 'A', so neither release stored anything.
    QCOMPARE(int(image()[phraseAddress(1)]), blanked ? int(BlankCode) : 16);
}

void TestForm1Editors::phraseEnabling()
{
    form().selectTab(PhrasePage);
    // Gathers each phrase field and its label afresh, so the checks see the current widgets.
    auto phraseWidgets = [this] {
        QList<QWidget*> out;
        for (int p = 0; p < PhraseCount; ++p)
            out << f->child<QWidget>(QString("txtPhrase_%1").arg(p))
                << f->child<QWidget>(QString("lblPhrase_%1").arg(p));
        return out;
    };
    for (QWidget* w : phraseWidgets())
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    clickBox("chkCtl_6");
    // The click writes the flag bit, and every phrase widget follows it.
    QCOMPARE(image().get_bits(0x48, 6, 1), 1);
    for (QWidget* w : phraseWidgets())
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // Any other bound box runs the phrase enabling too: after Modify Mode enabled them all,
    // a click elsewhere brings back what the flag says.
    clickBox("chkCtl_6");
    // Passing through Write Mode into Modify Mode enables the phrase fields even though the flag
    // was just unticked.
    for (const char* name : {"WriteOpt", "ModifyOpt"}) {
        QWidget* option = f->child<QWidget>(name);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    }
    QCOMPARE(form().mode(), EditMode::Modify);
    QVERIFY(f->child<QWidget>("txtPhrase_0")->isEnabled());
    // chkCtl_5 is a different bound box. Its handler re-applies the phrase flag, which is off, so
    // the widgets go back to disabled.
    clickBox("chkCtl_5");
    for (QWidget* w : phraseWidgets())
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
}

void TestForm1Editors::enterLeavesTheField_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("phrase") << PhrasePage << "txtPhrase_0"
                            << "e"
                            << "E" << true;
    QTest::newRow("flash length") << MusicPage << "txtMusicLen_1"
                                  << "7"
                                  << "07" << true;
    QTest::newRow("password") << PhrasePage << "txtPass"
                              << "12"
                              << "0012" << true;
    // The phrase-call code swallows no key; it keeps the focus and its text.
    QTest::newRow("phrase call") << PhrasePage << "txtControl_0"
                                 << "b"
                                 << "B" << false;
}

void TestForm1Editors::enterLeavesTheField()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, leaves);
    // The phrase flag is switched on first so the phrase field can take focus; then the row's page
    // is selected.
    form().selectTab(PhrasePage);
    clickBox("chkCtl_6");
    form().selectTab(page);
    auto* field = f->child<QLineEdit>(name);
    typeInto(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    // Return sends the focus to picTabBack for the fields that leave; the phrase-call field keeps
    // the focus.
    QCOMPARE(QApplication::focusWidget(), leaves ? form().picTabBack() : field);
    // The text after Return is the reloaded form. For example, '7' in a flash length shows '07',
    // and '12' in the password shows '0012'.
    QCOMPARE(field->text(), shown);
    QVERIFY(f->messages.shown().empty());
}

// ---- alert rows

void TestForm1Editors::alertRowClick_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("before"); // the row's alert byte
    QTest::addColumn<int>("box");    // 0 Vibrate, 1 Beep, 3 Vibrate Then Beep
    QTest::addColumn<QList<rq517::MsgAnswer>>("answers");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("questions");

    // Vibrate, Beep, box 2 and Vibrate Then Beep sit on bits 6, 5, 4 and 7. So 0x70 has Vibrate,
    // Beep and bit 4 set; ticking Vibrate Then Beep clears bits 6 and 5 and sets bit 7, giving
    // 0x90.
    QTest::newRow("vtb clears vibrate and beep, flash kept")
        << 0 << 0x70 << 3 << QList<MsgAnswer>{} << 0x90 << QStringList{};
    QTest::newRow("vtb, flash off")
        << 2 << 0x60 << 3 << QList<MsgAnswer>{} << 0x80 << QStringList{};
    QTest::newRow("beep under vtb, cancel")
        << 0 << 0x90 << 1 << QList<MsgAnswer>{MsgAnswer::Cancel} << 0x90 << QStringList{kVtbQ};
    // OK on the question clears Vibrate Then Beep and sets Beep, so 0x90 becomes 0x30 with bit 4
    // kept.
    QTest::newRow("beep under vtb, ok")
        << 0 << 0x90 << 1 << QList<MsgAnswer>{MsgAnswer::Ok} << 0x30 << QStringList{kVtbQ};
    QTest::newRow("vibrate under vtb, cancel")
        << 3 << 0x80 << 0 << QList<MsgAnswer>{MsgAnswer::Cancel} << 0x80 << QStringList{kVtbQ};
    // OK here clears bit 7 and sets Vibrate, so 0x80 becomes 0x40.
    QTest::newRow("vibrate under vtb, ok")
        << 3 << 0x80 << 0 << QList<MsgAnswer>{MsgAnswer::Ok} << 0x40 << QStringList{kVtbQ};
}

void TestForm1Editors::alertRowClick()
{
    QFETCH(int, row);
    QFETCH(int, before);
    QFETCH(int, box);
    QFETCH(QList<MsgAnswer>, answers);
    QFETCH(int, after);
    QFETCH(QStringList, questions);
    PagerImage img = image();
    img[8 + 4 * row] |= 0x80; // the capcode enabled, so its row can be clicked
    img[alertRowAddress(row)] = quint8(before);
    show(img);
    QVERIFY(f->messages.shown().empty());
    form().selectTab(MusicPage);
    // The answers are queued before the click because the question is asked inside the click's
    // handler.
    for (MsgAnswer a : answers)
        f->messages.queueAnswer(a);

    clickBox(QString("chkCtl_%1").arg(alertBoxIndex(row, box)));

    QCOMPARE(f->messages.texts(), questions);
    QCOMPARE(int(image()[alertRowAddress(row)]), after);
    // The boxes show what the byte holds.
    for (int j = 0; j < 5; ++j) {
        const auto* b = f->child<QCheckBox>(QString("chkCtl_%1").arg(alertBoxIndex(row, j)));
        // shifts[j] is the bit of box j in the alert byte, so each box's tick must equal that bit
        // of the expected byte.
        const int shifts[] = {6, 5, 4, 7, 3};
        QCOMPARE(int(b->isChecked()), (after >> shifts[j]) & 1);
    }
    PagerImage expected = img;
    expected[alertRowAddress(row)] = quint8(after);
    // Only the row's alert byte may differ from the image that was shown.
    QCOMPARE(image(), expected);
}

void TestForm1Editors::toneOfFunBit_data()
{
    QTest::addColumn<rq517::MsgAnswer>("answer");
    QTest::addColumn<int>("melody");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ok") << MsgAnswer::Ok << 36 << true;
    QTest::newRow("cancel") << MsgAnswer::Cancel << 0x05 << false;
}

void TestForm1Editors::toneOfFunBit()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(int, melody);
    QFETCH(bool, ticked);
    constexpr int row = 2;
    // Row r's melody list is cboMusicType_(r + 2), so row 2's melody byte is musicTypeAddress(4).
    const int melodyAddress = musicTypeAddress(row + 2);
    PagerImage img = image();
    img[8 + 4 * row] |= 0x80;
    img[alertRowAddress(row)] = 0x00;
    img[melodyAddress] = 0x05; // "Music 6"
    show(img);
    form().selectTab(MusicPage);
    auto* combo = f->child<QComboBox>("cboMusicType_4");
    QVERIFY(combo->isEnabled());
    f->messages.queueAnswer(answer);

    // Ticking this box of row 2, whose bit 3 is checked below, asks kToneQ.
    clickBox("chkCtl_124");

    QCOMPARE(f->messages.texts(), QStringList{kToneQ});
    // OK writes 36, shown as 'Tone 1', over 'Music 6' and locks the list. Cancel leaves 0x05 and
    // the box unticked.
    QCOMPARE(int(image()[melodyAddress]), melody);
    QCOMPARE(image().get_bits(alertRowAddress(row), 3, 1), int(ticked));
    QCOMPARE(combo->isEnabled(), !ticked);
    QCOMPARE(combo->currentText(), QString(ticked ? "Tone 1" : "Music 6"));
    if (!ticked)
        return;
    // Unticking unlocks the list and leaves the melody where the lock put it.
    clickBox("chkCtl_124");
    // Unticking asks nothing, so the one earlier question is still the only one.
    QCOMPARE(f->messages.texts().size(), 1);
    QVERIFY(combo->isEnabled());
    QCOMPARE(int(image()[melodyAddress]), 36);
}

// Write Mode and back unlocks every list; a melody chosen then in a row whose "Tone Of Fun.
// Bit" is ticked is stored as chosen, without a word.
void TestForm1Editors::melodyChosenUnderToneBit()
{
    constexpr int row = 2;
    PagerImage img = image();
    img[8 + 4 * row] |= 0x80;
    img[alertRowAddress(row)] = 0x00;
    show(img);
    form().selectTab(MusicPage);
    auto* combo = f->child<QComboBox>("cboMusicType_4");
    f->messages.queueAnswer(MsgAnswer::Ok);
    clickBox("chkCtl_124");
    QCOMPARE(f->messages.texts(), QStringList{kToneQ});
    QVERIFY(!combo->isEnabled());
    QCOMPARE(int(image()[musicTypeAddress(row + 2)]), 36);

    // The mode round trip re-enables the locked list while the tone bit stays set.
    QTest::mouseClick(f->child<QRadioButton>("WriteOpt"), Qt::LeftButton);
    QTest::mouseClick(f->child<QRadioButton>("ModifyOpt"), Qt::LeftButton);
    QCOMPARE(form().mode(), EditMode::Modify);
    QVERIFY(combo->isEnabled());
    // Cleared so that the check after choose sees only messages raised by the choice.
    f->messages.clear();
    const PagerImage before = image();

    choose(combo, 18); // "Music 11"

    QCOMPARE(f->messages.texts(), QStringList());
    QCOMPARE(combo->currentText(), QString("Music 11"));
    PagerImage expected = before;
    // Entry 18 carries code 0x10, as in musicTypeChosen, and the tone box stays ticked after the
    // choice.
    expected[musicTypeAddress(row + 2)] = 0x10;
    QCOMPARE(image(), expected);
    QVERIFY(f->child<QCheckBox>("chkCtl_124")->isChecked());
}

void TestForm1Editors::capcodeRowWithLockedMelody()
{
    PagerImage img = image();
    img[0x0C] |= 0x80;              // "2nd Capcode Enable"
    img[alertRowAddress(1)] = 0x18; // Flash and "Tone Of Fun. Bit"
    img[musicTypeAddress(3)] = 36;  // "Tone 1"
    show(img);
    // Showing a ticked tone bit asks as a click does; OK is the script's default answer.
    QCOMPARE(f->messages.texts(), QStringList{kToneQ});
    f->messages.clear();
    // clickBox needs chkCtl_11 to be visible, so tab 0 is selected.
    form().selectTab(0);
    QList<QWidget*> row;
    for (int j = 0; j < 5; ++j)
        row << f->child<QWidget>(QString("chkCtl_%1").arg(alertBoxIndex(1, j)));
    // Row 1's controls are its five alert boxes and its time field, which is txtMusicLen_5 (the
    // row index plus four).
    row << f->child<QWidget>("txtMusicLen_5");
    auto* combo = f->child<QComboBox>("cboMusicType_3");
    for (QWidget* w : row)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!combo->isEnabled());

    // The click clears bit 7 of byte 0x0C and disables the whole row; the melody list stays
    // disabled either way.
    clickBox("chkCtl_11");
    for (QWidget* w : row)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!combo->isEnabled());
    QCOMPARE(image()[0x0C] & 0x80, 0);

    clickBox("chkCtl_11");
    for (QWidget* w : row)
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!combo->isEnabled()); // still locked by the tone bit
    QCOMPARE(image()[0x0C] & 0x80, 0x80);
    // Re-enabling the row leaves its alert byte untouched and asks nothing, unlike a full reload.
    QCOMPARE(image()[alertRowAddress(1)], quint8(0x18));
    QVERIFY(f->messages.shown().empty());
}

void TestForm1Editors::conflictingImageAsWindowAndHeadless_data()
{
    QTest::addColumn<QList<rq517::MsgAnswer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QByteArray>("rows"); // the four alert bytes afterwards
    // Shown over the default image, in the window's control order (a row's Vibrate Then
    // Beep before its Vibrate and Beep): row 0 asks nothing, since unticking Vibrate and
    // Beep writes their bits before they are read; row 1 asks for Tone 1; row 2 asks once
    // for Vibrate; row 3 for Vibrate, for Beep unless OK already cleared Vibrate Then Beep,
    // then for Tone 1.
    QTest::newRow("all ok") << QList<MsgAnswer>{} << QStringList{kToneQ, kVtbQ, kVtbQ, kToneQ}
                            << QByteArray("\x80\x08\x40\x68", 4);
    QTest::newRow("all cancel") << QList<MsgAnswer>(5, MsgAnswer::Cancel)
                                << QStringList{kToneQ, kVtbQ, kVtbQ, kVtbQ, kToneQ}
                                << QByteArray("\x80\x00\x80\x80", 4);
    QTest::newRow("mixed") << QList<MsgAnswer>{MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Ok,
                                               MsgAnswer::Cancel}
                           << QStringList{kToneQ, kVtbQ, kVtbQ, kToneQ}
                           << QByteArray("\x80\x08\x80\x60", 4);
}

void TestForm1Editors::conflictingImageAsWindowAndHeadless()
{
    QFETCH(QList<MsgAnswer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QByteArray, rows);
    // Every capcode is enabled, and each row gets a conflicting byte. Row 0 has Vibrate Then Beep
    // with Vibrate and Beep; row 1 has the tone bit over melody 0x05; row 2 has Vibrate Then Beep
    // with Vibrate; row 3 has all three plus the tone bit.
    PagerImage img = DefaultImage();
    for (int k = 0; k < 4; ++k)
        img[8 + 4 * k] |= 0x80;
    img[alertRowAddress(0)] = 0xE0;
    img[alertRowAddress(1)] = 0x08;
    img[musicTypeAddress(3)] = 0x05;
    img[alertRowAddress(2)] = 0xC0;
    img[alertRowAddress(3)] = 0xE8;

    ScriptedMessages headlessMessages;
    PagerImage headlessImage = DefaultImage();
    HeadlessControls headless(headlessImage, headlessMessages);
    // A first load over the default image must ask nothing, so every later question comes from the
    // conflicting bytes.
    headless.load();
    QVERIFY(headlessMessages.shown().empty());
    QVERIFY(f->messages.shown().empty());
    // The headless controls were built on headlessImage, which now gets the same conflicting bytes
    // as the window.
    headlessImage = img;
    // Both scripts get the same answers in the same order, so equal question lists mean both sides
    // asked the same things in the same order.
    for (MsgAnswer a : answers) {
        headlessMessages.queueAnswer(a);
        f->messages.queueAnswer(a);
    }

    headless.load();
    show(img);

    QCOMPARE(f->messages.texts(), questions);
    QCOMPARE(headlessMessages.texts(), questions);
    QCOMPARE(image(), headlessImage);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(int(image()[alertRowAddress(k)]), int(quint8(rows[k])));
    // Only layouts whose control name starts with chkCtl_ are check boxes, and only those are
    // compared with the headless isChecked.
    for (const SettingLayout& r : kSettingLayouts) {
        const QString name = controlName(r);
        if (!name.startsWith("chkCtl_"))
            continue;
        QCOMPARE(f->child<QCheckBox>(name)->isChecked(), headless.isChecked(r.id));
    }
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(f->child<QWidget>(QString("txtMusicLen_%1").arg(k + 4))->isEnabled(),
                 headless.capcodeRowEnabled(k));
        QCOMPARE(f->child<QWidget>(QString("chkCtl_%1").arg(alertBoxIndex(k, 2)))->isEnabled(),
                 headless.capcodeRowEnabled(k));
    }
    for (int c = 0; c < MusicTypeCombos; ++c) {
        auto* combo = f->child<QComboBox>(QString("cboMusicType_%1").arg(c));
        QCOMPARE(combo->isEnabled(), headless.musicTypeEnabled(c));
        QCOMPARE(combo->currentIndex(), headless.musicTypeSelected(c));
    }
}

// ---- music types and times

void TestForm1Editors::musicTypeChosen_data()
{
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("code");
    // Entry 24 exists only in the two 25-entry lists, for power on and battery low, and stands for
    // a different code in each.
    QTest::newRow("power on, Silent") << 0 << 24 << 49;
    QTest::newRow("battery low, Batlow") << 1 << 24 << 40;
    QTest::newRow("battery low, Tone 5") << 1 << 4 << 25;
    QTest::newRow("capcode 1, Music 16") << 2 << 23 << 21;
    QTest::newRow("capcode 1, Music 11") << 2 << 18 << 0x10;
    QTest::newRow("capcode 1, Tone 1") << 2 << 0 << 36;
}

void TestForm1Editors::musicTypeChosen()
{
    QFETCH(int, combo);
    QFETCH(int, entry);
    QFETCH(int, code);
    form().selectTab(MusicPage);
    auto* list = f->child<QComboBox>(QString("cboMusicType_%1").arg(combo));
    // The first two lists have 25 entries and the capcode lists have 24.
    QCOMPARE(list->count(), combo < 2 ? 25 : 24);
    const PagerImage before = image();
    choose(list, entry);
    // Each entry carries its stored code as item data, and choosing it writes that code to the
    // list's byte and nothing else.
    QCOMPARE(list->currentData().toInt(), code);
    PagerImage expected = before;
    expected[musicTypeAddress(combo)] = quint8(code);
    QCOMPARE(image(), expected);
}

void TestForm1Editors::unknownMusicTypeByteStays()
{
    PagerImage img = image();
    img[musicTypeAddress(0)] = 0x0A; // not a code of any melody
    img[musicTypeAddress(2)] = 0x99;
    show(img);
    // A byte that matches no entry's code leaves the list with no current entry, and the byte is
    // not rewritten.
    QCOMPARE(f->child<QComboBox>("cboMusicType_0")->currentIndex(), -1);
    QCOMPARE(f->child<QComboBox>("cboMusicType_2")->currentIndex(), -1);
    QCOMPARE(image(), img);
    // Shown again, with the lists already empty.
    form().init_ctl();
    QCOMPARE(image(), img);
}

void TestForm1Editors::musicTime_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored"); // the field's byte after the last key
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");

    // For the flash at power on field the byte is four times the number, so 63 gives 252. The
    // refused '64' keeps the 6 stored by the key before, which gives 24, shown as '06'.
    QTest::newRow("flash at power on, 63") << 1 << "63" << 252 << "63"
                                           << "";
    QTest::newRow("flash at power on, 64") << 1 << "64" << 24 << "06" << kFlashOutOfRange;
    QTest::newRow("flash for alerts, 0") << 0 << "0" << 0 << "0"
                                         << "";
    // For these time fields the byte is twice the number, so 127 gives 254. For '128', the '12'
    // stored before the refusal gives 24, shown as '012'.
    QTest::newRow("power on time, 127") << 2 << "127" << 254 << "127"
                                        << "";
    QTest::newRow("power on time, 128") << 2 << "128" << 24 << "012" << kMusicTimeOutOfRange;
    QTest::newRow("capcode 1 time, 5") << 4 << "5" << 10 << "5"
                                       << "";
    // A refusal on the first key leaves the default, so battery low stays at 16, shown as '008'.
    QTest::newRow("battery low, not a number") << 3 << "x" << 16 << "008" << kTimeNotNumeric;
    // Every key stores: the refusal keeps what the key before stored.
    QTest::newRow("capcode 1 time, 9x") << 4 << "9x" << 18 << "009" << kTimeNotNumeric;
}

void TestForm1Editors::musicTime()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    form().selectTab(MusicPage);
    // Only this field's byte may change, so the expected image is the current one with that byte
    // replaced.
    PagerImage expected = image();
    expected[musicLenAddress(field)] = quint8(stored);
    auto* edit = f->child<QLineEdit>(QString("txtMusicLen_%1").arg(field));

    typeInto(edit, typed);

    QCOMPARE(image(), expected);
    QCOMPARE(edit->text(), shown);
    // The focus stays in the field whether or not the text was refused.
    QCOMPARE(QApplication::focusWidget(), edit);
    if (message.isEmpty()) {
        QVERIFY(f->messages.shown().empty());
    } else {
        QCOMPARE(f->messages.texts(), QStringList{message});
        QCOMPARE(f->messages.shown().front().icon, MsgIcon::Warning);
    }
    form().focusTabBack();
    // On leaving, the field shows musicLenText of the stored byte.
    QCOMPARE(edit->text(), rq517::musicLenText(expected, field));
}

// ---- timers and battery saving

void TestForm1Editors::timerChosen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("byte32");
    QTest::addColumn<int>("byte36");
    // The default image holds 0xF9 and 0x26: "Out Of Range" at "5 min", no lock gap.
    QTest::newRow("out of range off keeps the time") << "cboORC" << 0 << 0xF8 << 0x26;
    QTest::newRow("out of range 60 sec") << "cboORC" << 1 << 0xF9 << 0x06;
    QTest::newRow("out of range 10 min") << "cboORC" << 4 << 0xF9 << 0x36;
    // The lock gap entries set bit 1 of byte 0x20 (0xF9 becomes 0xFB) and change the low bits of
    // 0x24. The out of range entries change only bits 4 and 5 of 0x24.
    QTest::newRow("lock gap 240 sec") << "cboSLC" << 4 << 0xFB << 0x27;
    QTest::newRow("lock gap 30 sec") << "cboSLC" << 1 << 0xFB << 0x24;
}

void TestForm1Editors::timerChosen()
{
    QFETCH(QString, name);
    QFETCH(int, entry);
    QFETCH(int, byte32);
    QFETCH(int, byte36);
    form().selectTab(PhrasePage);
    const PagerImage before = image();
    choose(f->child<QComboBox>(name), entry);
    PagerImage expected = before;
    expected[0x20] = quint8(byte32);
    expected[0x24] = quint8(byte36);
    QCOMPARE(image(), expected);
    // Shown again, the image gives the same entry.
    form().init_ctl();
    QCOMPARE(f->child<QComboBox>(name)->currentIndex(), entry);
    QCOMPARE(image(), expected);
}

void TestForm1Editors::batterySaving()
{
    form().selectTab(PhrasePage);
    PagerImage img = image();
    img[0x1D] = 0x05; // any non-zero byte shows ticked
    show(img);
    auto* box = f->child<QCheckBox>("chkSave");
    QVERIFY(box->isChecked());
    // Shown as ticked, the box's handler stores its own value.
    QCOMPARE(int(image()[0x1D]), 14);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(int(image()[0x1D]), 0);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(int(image()[0x1D]), 14);
}

// ---- password, phrase-call code, baud rate

void TestForm1Editors::password_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QByteArray>("digits"); // bytes 4 to 7 afterwards
    QTest::addColumn<QString>("message");

    const QByteArray stored("\x04\x07\x01\x05", 4); // the default 4715
    // Each byte holds one digit, most significant first, so '42' becomes 0, 0, 4, 2 and is shown
    // as '0042'.
    QTest::newRow("upper end") << "9999" << false << QByteArray("\x09\x09\x09\x09", 4) << "";
    QTest::newRow("two digits") << "42" << false << QByteArray("\x00\x00\x04\x02", 4) << "";
    QTest::newRow("zero") << "0" << false << QByteArray(4, '\0') << "";
    QTest::newRow("letter") << "a" << false << stored << kPasswordNotNumeric;
    // '3' is stored by its own key before 'a' is refused.
    QTest::newRow("digit then letter")
        << "3a" << false << QByteArray("\x00\x00\x00\x03", 4) << kPasswordNotNumeric;
    // A pasted text with blanks around the number is accepted.
    QTest::newRow("blanks around") << " 12 " << true << QByteArray("\x00\x00\x01\x02", 4) << "";
    // These texts arrive whole and are refused as out of range, leaving the stored 4715.
    QTest::newRow("negative") << "-1" << true << stored << kPasswordOutOfRange;
    QTest::newRow("decimal point") << "1.5" << true << stored << kPasswordOutOfRange;
    QTest::newRow("exponent") << "1e3" << true << stored << kPasswordOutOfRange;
}

void TestForm1Editors::password()
{
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    QFETCH(QByteArray, digits);
    QFETCH(QString, message);
    form().selectTab(PhrasePage);
    auto* field = f->child<QLineEdit>("txtPass");
    PagerImage expected = image();
    // The four digits live in bytes 4 to 7.
    std::copy(digits.begin(), digits.end(), expected.data() + 4);

    if (pasted)
        paste(field, text);
    else
        typeInto(field, text);

    QCOMPARE(image(), expected);
    // The field shows the four digit bytes joined, with leading zeros.
    const QString shown = QString("%1%2%3%4")
                              .arg(int(digits[0]))
                              .arg(int(digits[1]))
                              .arg(int(digits[2]))
                              .arg(int(digits[3]));
    if (message.isEmpty()) {
        QVERIFY(f->messages.shown().empty());
    } else {
        QCOMPARE(f->messages.texts(), QStringList{message});
        QCOMPARE(f->messages.shown().front().icon, MsgIcon::Warning);
        QCOMPARE(field->text(), shown);
        QCOMPARE(QApplication::focusWidget(), field);
    }
    form().focusTabBack();
    QCOMPARE(field->text(), shown);
}

void TestForm1Editors::phraseCall_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownTyped");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QString>("message");
    // While typing, the field shows the typed hex in capitals; after leaving, it shows two digits,
    // so 'a' becomes '0A'.
    QTest::newRow("a") << "a"
                       << "A" << 0x0A << "0A"
                       << "";
    QTest::newRow("ff") << "ff"
                        << "FF" << 0xFF << "FF"
                        << "";
    QTest::newRow("00 switches off") << "00"
                                     << "00" << 0x00 << "00"
                                     << "";
    // 'g' is refused before any byte changes, so byte 0x26 keeps the default 0xD0 and the field
    // shows 'D0' again.
    QTest::newRow("G refused") << "g"
                               << "D0" << 0xD0 << "D0" << kPhraseCallNotHex;
    // '1' is stored as 0x01 first, and the refusal then shows it as '01'.
    QTest::newRow("1 then G") << "1g"
                              << "01" << 0x01 << "01" << kPhraseCallNotHex;
}

void TestForm1Editors::phraseCall()
{
    QFETCH(QString, typed);
    QFETCH(QString, shownTyped);
    QFETCH(int, stored);
    QFETCH(QString, shownAfter);
    QFETCH(QString, message);
    form().selectTab(PhrasePage);
    auto* field = f->child<QLineEdit>("txtControl_0");
    PagerImage expected = image();
    // Byte 0x26 holds the code, and nothing else may change.
    expected[0x26] = quint8(stored);

    typeInto(field, typed);

    QCOMPARE(field->text(), shownTyped);
    QCOMPARE(image(), expected);
    QCOMPARE(f->messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    form().focusTabBack();
    QCOMPARE(field->text(), shownAfter);
}

void TestForm1Editors::baudRate()
{
    auto* baud = f->child<QComboBox>("cboBaud");
    PagerImage img = image();
    img[0x1F] = 0xCC; // bits 4 and 5 clear: no rate
    show(img);
    // With no matching rate, the list has no current entry and the byte is left as it is.
    QCOMPARE(baud->currentIndex(), -1);
    QCOMPARE(image(), img);
    choose(baud, 2);
    QCOMPARE(baud->currentText(), QString("1200 bps"));
    // Entry 2, '1200 bps', sets both bits, so 0xCC becomes 0xFC.
    QCOMPARE(int(image()[0x1F]), 0xFC);
    choose(baud, 1);
    // Entry 1 clears bit 4 and keeps bit 5, giving 0xEC.
    QCOMPARE(int(image()[0x1F]), 0xEC);
}

// QTEST_MAIN builds the QApplication that the widgets and the clipboard need, then runs every test
// slot.
QTEST_MAIN(TestForm1Editors)
#include "tst_form1_editors.moc"
