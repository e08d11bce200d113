// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/alert_rows.h"
#include "editor/music.h"
#include "image/band_defaults.h"

#include <QTest>

using namespace rq517;

// Registers MsgAnswer so that it can be used as a QTest data column.
Q_DECLARE_METATYPE(rq517::MsgAnswer)

namespace {

// An image with the capcode rows enabled and the given alert bytes, shown once.
struct Fixture {
    // The members are declared in this order so that image and messages exist before controls is
    // built over them.
    PagerImage image;
    ScriptedMessages messages;
    HeadlessControls controls{image, messages};

    // Byte 8 + 4k is the first byte of capcode slot k (0x08, 0x0C, 0x10, 0x14), and 0x80 there
    // enables that row. Each row's alert byte gets rowByte, and music combos 2 to 5 get 0x05.
    explicit Fixture(int rowByte = 0x00)
    {
        for (int k = 0; k < 4; ++k) {
            image[8 + 4 * k] = 0x80;
            image[alertRowAddress(k)] = quint8(rowByte);
            image[musicTypeAddress(k + 2)] = 0x05; // "Music 6"
        }
    }
};

} // namespace

class TestAlertRows : public QObject {
    Q_OBJECT

private slots:
    void vibrateThenBeepClearsWithoutQuestion_data();
    void vibrateThenBeepClearsWithoutQuestion();
    void vibrateOrBeepUnderVibrateThenBeep_data();
    void vibrateOrBeepUnderVibrateThenBeep();
    void capcodeEnableSwitchesRow_data();
    void capcodeEnableSwitchesRow();
    void toneOfFunBit_data();
    void toneOfFunBit();
    void fixedRowsHaveNoRules();
    void conflictingImageAsksWhileShown_data();
    void conflictingImageAsksWhileShown();
    void phraseEnabling();
    void defaultImage();
};

// Bit 0x80 is Vibrate Then Beep, 0x40 Vibrate, 0x20 Beep, 0x10 Flash and 0x08 the tone bit. For
// example, 0x70 becomes 0x90: Vibrate and Beep are cleared, VTB is set and Flash is kept.
void TestAlertRows::vibrateThenBeepClearsWithoutQuestion_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("row 0, flash on") << 0 << 0x70 << 0x90;
    QTest::newRow("row 0, flash off") << 0 << 0x60 << 0x80;
    QTest::newRow("row 3, tone bit kept") << 3 << 0x68 << 0x88;
}

void TestAlertRows::vibrateThenBeepClearsWithoutQuestion()
{
    QFETCH(int, row);
    QFETCH(int, before);
    QFETCH(int, after);
    Fixture f;
    f.image[alertRowAddress(row)] = quint8(before);
    // Only the 0x68 row has the tone bit set, and loading that row asks a question, so an OK is
    // queued for it.
    f.messages.queueAnswer(MsgAnswer::Ok); // for the tone bit question while showing
    f.controls.load();
    // The messages from loading are cleared, so only the tick's messages are checked.
    f.messages.clear();

    // Ticking VTB over Vibrate and Beep asks nothing; it simply unticks both.
    f.controls.setChecked(alertBox(row, 3), true);
    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(int(f.image[alertRowAddress(row)]), after);
    QVERIFY(!f.controls.isChecked(alertBox(row, 0)));
    QVERIFY(!f.controls.isChecked(alertBox(row, 1)));
}

// OK replaces VTB with the clicked box: 0x90 becomes 0x20|0x10 = 0x30 for Beep, or 0x40|0x10 =
// 0x50 for Vibrate. Cancel leaves 0x90 and unticks the clicked box.
void TestAlertRows::vibrateOrBeepUnderVibrateThenBeep_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("vtbTicked");
    // Row 1 starts with Vibrate Then Beep and Flash: 0x90.
    QTest::newRow("beep, cancel") << 1 << MsgAnswer::Cancel << 0x90 << true;
    QTest::newRow("beep, ok") << 1 << MsgAnswer::Ok << 0x30 << false;
    QTest::newRow("vibrate, cancel") << 0 << MsgAnswer::Cancel << 0x90 << true;
    QTest::newRow("vibrate, ok") << 0 << MsgAnswer::Ok << 0x50 << false;
}

void TestAlertRows::vibrateOrBeepUnderVibrateThenBeep()
{
    QFETCH(int, box);
    QFETCH(MsgAnswer, answer);
    QFETCH(int, after);
    QFETCH(bool, vtbTicked);
    Fixture f(0x90);
    f.controls.load();
    QVERIFY(f.messages.texts().isEmpty());
    const PagerImage shown = f.image;

    f.messages.queueAnswer(answer);
    f.controls.setChecked(alertBox(1, box), true);
    QCOMPARE(f.messages.texts(), QStringList{kVibrateThenBeepQuestion});
    QCOMPARE(f.messages.shown()[0].buttons, MsgButtons::OkCancel);
    QCOMPARE(int(f.image[alertRowAddress(1)]), after);
    QCOMPARE(f.controls.isChecked(alertBox(1, 3)), vtbTicked);
    QCOMPARE(f.controls.isChecked(alertBox(1, box)), !vtbTicked);
    // Nothing outside the row moves.
    PagerImage rest = f.image;
    // The row byte is copied back from the snapshot, so the compare covers every other byte.
    rest[alertRowAddress(1)] = shown[alertRowAddress(1)];
    QCOMPARE(rest, shown);
}

void TestAlertRows::capcodeEnableSwitchesRow_data()
{
    QTest::addColumn<bool>("toneBit");
    QTest::newRow("tone bit off") << false;
    QTest::newRow("tone bit on") << true;
}

// The tone bit 0x08 on row 1 disables music combo 3 (row + 2). Unticking the enable box clears
// byte 0x0C to 0x00, because the fixture left the digits at zero, and it disables the row and the
// combo whatever the tone bit. Ticking it again restores 0x80, and the combo again follows the
// tone bit.
void TestAlertRows::capcodeEnableSwitchesRow()
{
    QFETCH(bool, toneBit);
    Fixture f(toneBit ? 0x08 : 0x00);
    f.controls.load(); // answers OK to the tone question of each row
    QVERIFY(f.controls.capcodeRowEnabled(1));
    QCOMPARE(f.controls.musicTypeEnabled(3), !toneBit);

    f.controls.setChecked(capcodeEnableBox(1), false);
    QCOMPARE(f.image[0x0C], quint8(0x00));
    QVERIFY(!f.controls.capcodeRowEnabled(1));
    QVERIFY(!f.controls.musicTypeEnabled(3));
    QVERIFY(f.controls.capcodeRowEnabled(0)); // other rows untouched
    QVERIFY(f.controls.capcodeRowEnabled(2));

    f.controls.setChecked(capcodeEnableBox(1), true);
    QCOMPARE(f.image[0x0C], quint8(0x80));
    QVERIFY(f.controls.capcodeRowEnabled(1));
    QCOMPARE(f.controls.musicTypeEnabled(3), !toneBit);
}

void TestAlertRows::toneOfFunBit_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("ok") << MsgAnswer::Ok;
    QTest::newRow("cancel") << MsgAnswer::Cancel;
}

// Ticking the tone bit (box 4) on row 2 asks kToneOneQuestion. OK writes 36 to byte 84, sets 0x08
// in the row, shows index 0 and disables combo 4. Unticking it later clears 0x08 and enables the
// combo again, but byte 84 keeps 36. Cancel leaves byte 84 at the fixture's 0x05.
void TestAlertRows::toneOfFunBit()
{
    QFETCH(MsgAnswer, answer);
    Fixture f;
    f.controls.load();
    QCOMPARE(f.controls.musicTypeSelected(4), 13); // "Music 6"
    QVERIFY(f.controls.musicTypeEnabled(4));

    f.messages.queueAnswer(answer);
    f.controls.setChecked(alertBox(2, 4), true);
    QCOMPARE(f.messages.texts(), QStringList{kToneOneQuestion});
    QCOMPARE(f.messages.shown()[0].buttons, MsgButtons::OkCancel);
    if (answer == MsgAnswer::Ok) {
        QCOMPARE(f.image[84], quint8(36));
        QCOMPARE(f.image[alertRowAddress(2)], quint8(0x08));
        QCOMPARE(f.controls.musicTypeSelected(4), 0);
        QVERIFY(!f.controls.musicTypeEnabled(4));

        f.controls.setChecked(alertBox(2, 4), false);
        QVERIFY(f.controls.musicTypeEnabled(4));
        QCOMPARE(f.image[84], quint8(36));
        QCOMPARE(f.image[alertRowAddress(2)], quint8(0x00));
    } else {
        QCOMPARE(f.image[84], quint8(0x05));
        QCOMPARE(f.image[alertRowAddress(2)], quint8(0x00));
        QVERIFY(!f.controls.isChecked(alertBox(2, 4)));
        QVERIFY(f.controls.musicTypeEnabled(4));
    }
    // Either branch asks exactly one question, so unticking the tone bit asks nothing.
    QCOMPARE(f.messages.texts().size(), 1);
}

// The power-on and battery-low boxes follow no interlock. Byte 0x44 (power-on) and byte 0x45
// (battery-low) each reach 0x70 with no question, and unticking power-on Beep leaves 0x50.
void TestAlertRows::fixedRowsHaveNoRules()
{
    Fixture f;
    f.controls.load();
    using S = SettingId;
    for (SettingId box : {S::PowerOnVibrate, S::PowerOnBeep, S::PowerOnFlash, S::BatteryLowVibrate,
                          S::BatteryLowBeep, S::BatteryLowFlash})
        f.controls.setChecked(box, true);
    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.image[0x44], quint8(0x70));
    QCOMPARE(f.image[0x45], quint8(0x70));
    f.controls.setChecked(S::PowerOnBeep, false);
    QCOMPARE(f.image[0x44], quint8(0x50));
}

void TestAlertRows::conflictingImageAsksWhileShown_data()
{
    QTest::addColumn<MsgAnswer>("first");
    QTest::addColumn<MsgAnswer>("second");
    QTest::addColumn<int>("after");
    // Row 0 holds Vibrate Then Beep together with Vibrate and Beep (0xE0); the box order
    // of the reload shows Vibrate Then Beep first, then asks for Vibrate, then for Beep.
    QTest::newRow("cancel both") << MsgAnswer::Cancel << MsgAnswer::Cancel << 0x80;
    // With OK to Vibrate, VTB goes and Vibrate and Beep stay: 0x40|0x20 = 0x60. With both
    // questions cancelled, Vibrate and Beep are dropped and only VTB stays: 0x80.
    QTest::newRow("ok vibrate") << MsgAnswer::Ok << MsgAnswer::Cancel << 0x60;
}

void TestAlertRows::conflictingImageAsksWhileShown()
{
    QFETCH(MsgAnswer, first);
    QFETCH(MsgAnswer, second);
    QFETCH(int, after);
    Fixture f;
    f.image[alertRowAddress(0)] = 0xE0;
    f.messages.queueAnswer(first);
    f.messages.queueAnswer(second);
    f.controls.load();
    // After OK to the first question Vibrate Then Beep is off, so Beep asks nothing.
    const int questions = first == MsgAnswer::Ok ? 1 : 2;
    QCOMPARE(f.messages.texts(), QStringList(questions, kVibrateThenBeepQuestion));
    QCOMPARE(int(f.image[alertRowAddress(0)]), after);

    // Once settled, a second reload changes nothing and asks nothing.
    const PagerImage settled = f.image;
    f.messages.clear();
    // A fresh HeadlessControls over the settled image shows that loading reaches a fixed point,
    // with no byte changed and nothing asked.
    HeadlessControls again(f.image, f.messages);
    again.load();
    QCOMPARE(f.image, settled);
    QVERIFY(f.messages.texts().isEmpty());
}

void TestAlertRows::phraseEnabling()
{
    Fixture f;
    f.controls.load();
    // The fixture's image starts with the phrase fields disabled.
    QVERIFY(!f.controls.phraseFieldsEnabled()); // ran with the capcode enable boxes
    f.controls.setChecked(ExternalPhraseBox, true);
    QVERIFY(f.controls.phraseFieldsEnabled());
    // Ticking ExternalPhraseBox sets bit 6 of byte 0x48.
    QCOMPARE(f.image.get_bits(0x48, 6, 1), quint8(1));
    f.controls.setChecked(SettingId::PowerOnVibrate, true); // any box re-runs the enabling
    QVERIFY(f.controls.phraseFieldsEnabled());
    f.controls.setChecked(ExternalPhraseBox, false);
    QVERIFY(!f.controls.phraseFieldsEnabled());
}

// Loading the default image asks nothing and changes nothing. Only capcode row 0 is enabled, and
// rows 1 to 3 keep their combos (row + 2) disabled.
void TestAlertRows::defaultImage()
{
    PagerImage img = DefaultImage();
    ScriptedMessages messages;
    HeadlessControls controls(img, messages);
    controls.load();
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(img, DefaultImage());
    QVERIFY(!controls.phraseFieldsEnabled());
    QVERIFY(controls.capcodeRowEnabled(0));
    for (int k = 1; k < 4; ++k) {
        QVERIFY(!controls.capcodeRowEnabled(k));
        QVERIFY(!controls.musicTypeEnabled(k + 2));
    }
    for (int c = 0; c < MusicTypeCombos; ++c)
        QCOMPARE(controls.musicTypeSelected(c), musicTypeIndex(img, c));
    QCOMPARE(controls.musicTypeSelected(0), 0); // "Tone 1"
}

QTEST_GUILESS_MAIN(TestAlertRows)
#include "tst_alert_rows.moc"
