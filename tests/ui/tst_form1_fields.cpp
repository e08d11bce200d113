// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency field and the capcode fields of the main window, driven with real focus
// changes and key strokes.

#include "editor/capcode.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace rq517;
using rq517::testing::WindowFixture;

namespace {

// Builds the range warning from the band limits in MHz by appending five zeros. For example,
// ("137", "175") gives "Frequency setting error(13700000 < = Frequency < =17500000 )", with the
// spacing exactly as the window prints it.
QString rangeMessage(const char* low, const char* high)
{
    return QString("Frequency setting error(") + low + "00000 < = Frequency < =" + high + "00000 )";
}

} // namespace

// Each test gets a freshly built, shown window. The frequency tests type eight-digit strings into
// txtFreq and read back the field, the channel label, the image digits at 0x30..0x36 and the
// refusal flag. The capcode tests type into txtAddr_N and read the value back through
// capcodeValue.
class TestForm1Fields : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frequencyCommit_data();
    void frequencyCommit();
    void enterCommitsTheFrequency();
    void leavingAnEmptyFieldRestoresIt();
    void nonNumericKeyWarnsAndRestores();
    void typedKeyForgetsARefusal();
    void anotherTabCommitsTheFieldFirst();
    void refusedEntryThenAnotherTab();
    void gpRangeBringsBackItsLastFrequency();
    void fieldShowsTheStoredWords();

    void capcodeEntry_data();
    void capcodeEntry();
    void typingStoresAtEveryKey();
    void capcodeEnteredAndLeftWithoutAKey();
    void enterLeavesTheCapcodeField();
    void capcodeShowsZeroPadded();
    void mouseOverTheBackgroundCommits();

private:
    // Puts the focus into a field (which empties it) and types text there.
    void typeInto(const QString& name, const QString& text);
    // Moves the focus to the tab background, which is what makes a field commit its entry.
    void leaveField();
    std::unique_ptr<WindowFixture> f;
};

// A new fixture per test keeps image bytes, messages and the remembered frequencies from leaking
// between tests. The checks on QApplication::focusWidget need the window to be active, hence the
// QVERIFY.
void TestForm1Fields::init()
{
    f = std::make_unique<WindowFixture>();
    f->start();
    QVERIFY(f->showActive());
}

// Destroys the window before init builds the next one.
void TestForm1Fields::cleanup()
{
    f.reset();
}

// A failing QVERIFY or QCOMPARE here returns only from this helper, so no keys are sent into a
// missing or wrongly focused field. QTest still records the failure. keyClicks sends one press and
// release per character, so per-key handlers run for each digit.
void TestForm1Fields::typeInto(const QString& name, const QString& text)
{
    auto* field = f->child<QLineEdit>(name);
    QVERIFY(field);
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->text(), QString()); // focus entry empties the field
    QTest::keyClicks(field, text);
}

void TestForm1Fields::leaveField()
{
    f->form->focusTabBack();
}

// range is the index given to cboDefault before typing. channel is the text lblCHANNEL must show
// after an accepted entry.
void TestForm1Fields::frequencyCommit_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty when the entry is accepted
    QTest::addColumn<QString>("channel");

    // 15300125 is accepted in the 137-175 band with a 1.25KHz channel, while the same digits in
    // the GP band (row "GP off the step") give a spacing error.
    QTest::newRow("137-175 on the step") << 3 << "15300125"
                                         << ""
                                         << "1.25KHz";
    QTest::newRow("137-175 upper bound") << 3 << "17500000"
                                         << ""
                                         << "1.25KHz";
    QTest::newRow("137-175 lower bound") << 3 << "13700000"
                                         << ""
                                         << "1.25KHz";
    QTest::newRow("137-175 off the step") << 3 << "15300100"
                                          << "Channel Spacing Error!"
                                          << "";
    QTest::newRow("137-175 above") << 3 << "17500001" << rangeMessage("137", "175") << "";
    // 13699875 is 125 below the lower bound 13700000, so the range test refuses it rather than the
    // spacing test.
    QTest::newRow("137-175 below") << 3 << "13699875" << rangeMessage("137", "175") << "";
    QTest::newRow("GP 12.5 kHz") << 4 << "15300000"
                                 << ""
                                 << "12.5KHz";
    QTest::newRow("GP 6.25 kHz") << 4 << "15300625"
                                 << ""
                                 << "6.25KHz";
    QTest::newRow("GP 2.5 kHz") << 4 << "15300250"
                                << ""
                                << "2.5KHz";
    QTest::newRow("GP off the step") << 4 << "15300125"
                                     << "Channel Spacing Error!"
                                     << "";
    // The GP band's limits are 130 and 180, so 18000125 is refused for range even though it lies
    // on no listed step.
    QTest::newRow("GP above") << 4 << "18000125" << rangeMessage("130", "180") << "";
    QTest::newRow("400-499 6.25 kHz") << 1 << "40000625"
                                      << ""
                                      << "6.25KHz";
    QTest::newRow("400-499 10 kHz") << 1 << "40001000"
                                    << ""
                                    << "10KHz";
    QTest::newRow("400-499 off the step") << 1 << "40000500"
                                          << "Channel Spacing Error!"
                                          << "";
    QTest::newRow("929-932 below") << 0 << "92800000" << rangeMessage("929", "932") << "";
}

// A refusal must leave the image byte for byte equal to the copy taken before typing, show exactly
// one warning and set FreqRefused. An acceptance shows no message and moves the focus on to the
// background.
void TestForm1Fields::frequencyCommit()
{
    QFETCH(int, range);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, channel);
    f->child<QComboBox>("cboDefault")->setCurrentIndex(range);
    PagerState& state = f->form->state();
    const PagerImage before = state.image;
    auto* field = f->child<QLineEdit>("txtFreq");

    typeInto("txtFreq", typed);
    leaveField();

    if (message.isEmpty()) {
        QVERIFY(f->messages.shown().empty());
        QVERIFY(!f->form->viewState().FreqRefused);
        QCOMPARE(field->text(), typed);
        QCOMPARE(f->child<QLabel>("lblCHANNEL")->text(), channel);
        // The digits keep hundreds of hertz; the 10 Hz digit lives only in the words.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(int(state.image[0x30 + i]), typed[i].digitValue());
        QCOMPARE(QApplication::focusWidget(), f->form->picTabBack());
    } else {
        QCOMPARE(f->messages.texts(), QStringList{message});
        QCOMPARE(f->messages.shown().front().icon, MsgIcon::Warning);
        QVERIFY(f->form->viewState().FreqRefused);
        QCOMPARE(state.image, before);
        // The focus went back into the field, which emptied it for a new try.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QString());
    }
}

// Return commits like leaving the field: the seventh digit of 15300125, the 2, lands at 0x36, and
// the focus moves to the background.
void TestForm1Fields::enterCommitsTheFrequency()
{
    typeInto("txtFreq", "15300125");
    QTest::keyClick(f->child<QLineEdit>("txtFreq"), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f->form->picTabBack());
    QCOMPARE(f->form->state().image[0x36], quint8(2));
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("15300125"));
}

// FreqRefused is set beforehand to show that leaving an empty field clears it. The field gets back
// the stored 15300000 without any message or change to the image.
void TestForm1Fields::leavingAnEmptyFieldRestoresIt()
{
    PagerState& state = f->form->state();
    f->form->viewState().FreqRefused = true;
    const PagerImage before = state.image;
    f->child<QLineEdit>("txtFreq")->setFocus();
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString());
    leaveField();
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    QCOMPARE(state.image, before);
    QVERIFY(!f->form->viewState().FreqRefused);
    QVERIFY(f->messages.shown().empty());
}

// A non-numeric key warns at once and puts the stored 15300000 back into the field while the focus
// stays there. The field and the recorded messages are then cleared, so that the "1.5" part starts
// with nothing shown.
void TestForm1Fields::nonNumericKeyWarnsAndRestores()
{
    auto* field = f->child<QLineEdit>("txtFreq");
    typeInto("txtFreq", "15");
    QVERIFY(f->messages.shown().empty());
    QTest::keyClick(field, Qt::Key_X);
    QCOMPARE(f->messages.texts(), QStringList{"Please insert a decimal numeric!"});
    QCOMPARE(f->messages.shown().front().icon, MsgIcon::Warning);
    QCOMPARE(field->text(), QString("15300000"));
    QCOMPARE(QApplication::focusWidget(), field);
    // A decimal point passes the number test while typing.
    field->clear();
    f->messages.clear();
    QTest::keyClicks(field, "1.5");
    QVERIFY(f->messages.shown().empty());
}

// 99999999 is refused, which leaves FreqRefused set and the focus in the field. Only a key that
// produces a character, here the digit 1, clears the flag.
void TestForm1Fields::typedKeyForgetsARefusal()
{
    auto* field = f->child<QLineEdit>("txtFreq");
    typeInto("txtFreq", "99999999");
    leaveField();
    QVERIFY(f->form->viewState().FreqRefused);
    QCOMPARE(QApplication::focusWidget(), field);
    // A key without a character is no typed key.
    QTest::keyClick(field, Qt::Key_Shift);
    QVERIFY(f->form->viewState().FreqRefused);
    QTest::keyClick(field, Qt::Key_1);
    QVERIFY(!f->form->viewState().FreqRefused);
}

// Clicking the other tab button commits the typed frequency before the switch: the 2 is stored at
// 0x36 and tab 1 becomes active.
void TestForm1Fields::anotherTabCommitsTheFieldFirst()
{
    typeInto("txtFreq", "15300125");
    QTest::mouseClick(f->child<QPushButton>("EMoptStatus"), Qt::LeftButton);
    QCOMPARE(f->form->state().image[0x36], quint8(2));
    QCOMPARE(f->form->activeTab(), 1);
}

void TestForm1Fields::refusedEntryThenAnotherTab()
{
    const PagerImage before = f->form->state().image;
    typeInto("txtFreq", "17500001");
    QTest::mouseClick(f->child<QPushButton>("EMoptStatus"), Qt::LeftButton);
    // The click commits the entry, which is refused once; the field, emptied for a new try,
    // is then left empty, which brings the stored frequency back.
    QCOMPARE(f->messages.texts(), QStringList{rangeMessage("137", "175")});
    QCOMPARE(f->form->activeTab(), 1);
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    QCOMPARE(f->form->state().image, before);
    QCOMPARE(QApplication::focusWidget(), f->form->picTabBack());
}

// Index 4 is the GP band. Its field starts at 15300000, and an accepted entry is kept in
// GpFreqText. After the refused 15300125, the second leaveField leaves the emptied field, which
// restores 16000625. Switching to band 3 shows 15300000. Switching back to 4 restores 16000625
// with its 6.25KHz label and leaves bit 6 of 0x20 at 0.
void TestForm1Fields::gpRangeBringsBackItsLastFrequency()
{
    auto* range = f->child<QComboBox>("cboDefault");
    range->setCurrentIndex(4);
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    typeInto("txtFreq", "16000625");
    leaveField();
    QCOMPARE(f->form->viewState().GpFreqText, QString("16000625"));
    // A refused entry is not remembered.
    typeInto("txtFreq", "15300125");
    leaveField();
    QCOMPARE(f->messages.texts(), QStringList{"Channel Spacing Error!"});
    leaveField();
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("16000625"));
    QCOMPARE(f->form->viewState().GpFreqText, QString("16000625"));
    range->setCurrentIndex(3);
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    range->setCurrentIndex(4);
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("16000625"));
    QCOMPARE(f->child<QLabel>("lblCHANNEL")->text(), QString("6.25KHz"));
    QCOMPARE(f->form->state().image.get_bits(0x20, 6, 1), quint8(0));
}

// Bytes 0x30 and 0x31 are overwritten with 1 and 6. Yet after init_ctl the field still shows
// 15300000 and lblPLLN shows 33680.
void TestForm1Fields::fieldShowsTheStoredWords()
{
    // Digits that disagree with the words: the field shows the frequency of the words.
    PagerState& state = f->form->state();
    state.image[0x30] = 1;
    state.image[0x31] = 6;
    f->form->init_ctl();
    QCOMPARE(f->child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    QCOMPARE(f->child<QLabel>("lblPLLN")->text(), QString("33680"));
}

// slot picks the field txtAddr_slot. shown is compared right after the last key, while the focus
// is still in the field.
void TestForm1Fields::capcodeEntry_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty when every key was accepted
    QTest::addColumn<int>("stored");      // the capcode in the image afterwards
    QTest::addColumn<QString>("shown");   // the field after the last key

    QTest::newRow("largest") << 0 << "2097151"
                             << "" << 2097151 << "2097151";
    // The first six keys store 209715. The seventh would make 2097152 and is refused with a
    // warning, so the stored value stays 209715 and the field shows it padded, "0209715".
    QTest::newRow("one too many") << 0 << "2097152"
                                  << "Please insert a number between 9 to 2097151" << 209715
                                  << "0209715";
    QTest::newRow("zero") << 1 << "0"
                          << "" << 0 << "0";
    QTest::newRow("eight") << 1 << "8"
                           << "" << 8 << "8";
    // The digits 1 and 2 store 12; the a is refused with a warning and the field is redrawn as
    // "0000012".
    QTest::newRow("letter") << 2 << "12a"
                            << "Please insert a numeric!" << 12 << "0000012";
}

// enable holds bit 7 of the capcode's first byte before typing. Entry must change only the value
// and never that bit, whatever the row. After leaving, the field shows stored padded to seven
// digits, e.g. 42 as "0000042".
void TestForm1Fields::capcodeEntry()
{
    QFETCH(int, slot);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    PagerImage& image = f->form->state().image;
    const quint8 enable = image[capcodeAddress(slot)] & 0x80;
    const QString name = QString("txtAddr_%1").arg(slot);

    typeInto(name, typed);

    QCOMPARE(f->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(f->messages.shown().front().icon, MsgIcon::Warning);
    QCOMPARE(capcodeValue(image, slot), stored);
    QCOMPARE(image[capcodeAddress(slot)] & 0x80, enable);
    QCOMPARE(f->child<QLineEdit>(name)->text(), shown);
    QCOMPARE(QApplication::focusWidget(), f->child<QLineEdit>(name));

    // Leaving shows the stored value zero-padded.
    leaveField();
    QCOMPARE(f->child<QLineEdit>(name)->text(), QString("%1").arg(stored, 7, 10, QChar('0')));
}

// The value is stored at every key, not only when the field is left. After "1", then "17", "176"
// and so on, capcodeValue equals the prefix typed so far.
void TestForm1Fields::typingStoresAtEveryKey()
{
    PagerImage& image = f->form->state().image;
    auto* field = f->child<QLineEdit>("txtAddr_1");
    field->setFocus();
    const QString digits = "1765432";
    for (int i = 0; i < digits.size(); ++i) {
        QTest::keyClick(field, digits[i].toLatin1());
        QCOMPARE(capcodeValue(image, 1), digits.left(i + 1).toInt());
    }
    // The 2nd capcode is disabled in the default image, and stays so.
    QCOMPARE(image[0x0C] & 0x80, 0);
    // 1765432 is 0x1AF038, so the three bytes are 26, 240 and 56. The top byte 26 is below 0x80,
    // which keeps bit 7 clear.
    QCOMPARE(image[0x0C], quint8(1765432 >> 16));
    QCOMPARE(image[0x0D], quint8((1765432 >> 8) & 0xFF));
    QCOMPARE(image[0x0E], quint8(1765432 & 0xFF));
    QVERIFY(f->messages.shown().empty());
}

// Entering the field empties it, and leaving it with no key pressed brings back the stored 1234567
// with the image unchanged.
void TestForm1Fields::capcodeEnteredAndLeftWithoutAKey()
{
    const PagerImage before = f->form->state().image;
    auto* field = f->child<QLineEdit>("txtAddr_3");
    field->setFocus();
    QCOMPARE(field->text(), QString());
    leaveField();
    QCOMPARE(field->text(), QString("1234567"));
    QCOMPARE(f->form->state().image, before);
}

void TestForm1Fields::enterLeavesTheCapcodeField()
{
    typeInto("txtAddr_0", "42");
    // Key_Enter (keypad) leaves the field like Return does for txtFreq, and the entry is shown
    // padded, "0000042".
    QTest::keyClick(f->child<QLineEdit>("txtAddr_0"), Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), f->form->picTabBack());
    QCOMPARE(f->child<QLineEdit>("txtAddr_0")->text(), QString("0000042"));
    QCOMPARE(capcodeValue(f->form->state().image, 0), 42);
}

void TestForm1Fields::capcodeShowsZeroPadded()
{
    PagerImage& image = f->form->state().image;
    store_capcode(image, 2, 123);
    // For txtAddr_3, whose stored value is 1234567 (0x12D687), these bits make its top byte 0x72.
    // The field then shows 0x72D687, that is 7526023.
    image[0x14] |= 0x60; // bits 5 and 6 of a loaded image show as part of the value
    f->form->init_ctl();
    QCOMPARE(f->child<QLineEdit>("txtAddr_2")->text(), QString("0000123"));
    QCOMPARE(f->child<QLineEdit>("txtAddr_3")->text(), QString("7526023"));
}

void TestForm1Fields::mouseOverTheBackgroundCommits()
{
    typeInto("txtAddr_0", "42");
    // The corner of the background is not covered by any control.
    QTest::mouseMove(f->form->picTabBack(), QPoint(1, 1));
    QTRY_COMPARE(QApplication::focusWidget(), f->form->picTabBack());
    QCOMPARE(f->child<QLineEdit>("txtAddr_0")->text(), QString("0000042"));
}

QTEST_MAIN(TestForm1Fields)
#include "tst_form1_fields.moc"
