// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/setting_layout.h"
#include "ui/control_names.h"

#include <QSet>
#include <QTest>

using namespace rq517;

// The window names its controls from the settings' rows: today's names for the settings
// that have them, a name of its own for a row that has none.
class TestControlNames : public QObject {
    Q_OBJECT
private slots:
    void namesFromRows_data();
    void namesFromRows();
    void rowWithoutNumberIsNamedFromItsName_data();
    void rowWithoutNumberIsNamedFromItsName();
    void everyNameIsUnique();
};

// Each row pairs a setting with the control and label names its layout row must yield. Most labels
// are "lbl" plus the control name, as in lblchkCtl_10, but some rows keep a label of their own
// that does not follow the control, such as lblRange beside cboDefault.
void TestControlNames::namesFromRows_data()
{
    QTest::addColumn<SettingId>("id");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("label");
    using S = SettingId;
    QTest::newRow("range") << S::Range << "cboDefault"
                           << "lblRange";
    QTest::newRow("frequency") << S::Frequency << "txtFreq"
                               << "lblFreq";
    QTest::newRow("capcode 3") << S::Capcode3 << "txtAddr_2"
                               << "lblAddr_2";
    QTest::newRow("capcode 1 enable") << S::Capcode1Enable << "chkCtl_10"
                                      << "lblchkCtl_10";
    QTest::newRow("baud") << S::Baud << "cboBaud"
                          << "lblBaud";
    QTest::newRow("polarity") << S::Polarity << "cboCtl_6"
                              << "lblcboCtl_6";
    QTest::newRow("low battery gap") << S::LowBatteryGap << "cboCtl_1"
                                     << "lblcboCtl_1";
    QTest::newRow("battery saving") << S::BatterySaving << "chkSave"
                                    << "lblchkSave";
    QTest::newRow("out of range") << S::OutOfRange << "cboORC"
                                  << "lblORC";
    // The phrase call's control carries a _0 index while its label, lblControl, carries none.
    QTest::newRow("phrase call") << S::PhraseCall << "txtControl_0"
                                 << "lblControl";
    QTest::newRow("password") << S::Password << "txtPass"
                              << "lblPass";
    QTest::newRow("phrase 80") << S::Phrase80 << "txtPhrase_9"
                               << "lblPhrase_9";
    // The flash alert field shares the txtMusicLen series with the music times, yet its label is
    // named after the setting, not after txtMusicLen_0.
    QTest::newRow("flash alert") << S::FlashLengthAlert << "txtMusicLen_0"
                                 << "lblFlashAlert";
    QTest::newRow("capcode 2 time") << S::Capcode2MusicTime << "txtMusicLen_5"
                                    << "lblMusicTime_5";
    QTest::newRow("capcode 2 music") << S::Capcode2Music << "cboMusicType_3"
                                     << "lblcboMusicType_3";
    QTest::newRow("battery low beep") << S::BatteryLowBeep << "chkCtl_31"
                                      << "lblchkCtl_31";
    QTest::newRow("capcode 4 tone") << S::Capcode4ToneOfFun << "chkCtl_134"
                                    << "lblchkCtl_134";
}

void TestControlNames::namesFromRows()
{
    QFETCH(SettingId, id);
    QFETCH(QString, control);
    QFETCH(QString, label);
    // Both names are derived from the same layout row, looked up once for each name.
    QCOMPARE(controlName(settingLayout(id)), control);
    QCOMPARE(labelName(settingLayout(id)), label);
}

// These rows have no number of their own. The kind gives the prefix (chk, cbo, txt) and the
// snake_case name becomes CamelCase, so auto_off_time turns into txtAutoOffTime.
void TestControlNames::rowWithoutNumberIsNamedFromItsName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::newRow("check box") << int(SettingKind::Check) << "key_tone"
                               << "chkKeyTone";
    QTest::newRow("list") << int(SettingKind::List) << "ring_volume"
                          << "cboRingVolume";
    QTest::newRow("number") << int(SettingKind::Number) << "auto_off_time"
                            << "txtAutoOffTime";
    // A name without underscores still gets its first letter raised: backlight becomes
    // chkBacklight.
    QTest::newRow("one word") << int(SettingKind::Check) << "backlight"
                              << "chkBacklight";
}

void TestControlNames::rowWithoutNumberIsNamedFromItsName()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, control);
    // Kept in a named local that stays alive for as long as row is in use.
    const std::string n = name.toStdString();
    // The bits, the caption and the id None are the same in every row and play no part in the
    // expected names; only the kind and the name vary from row to row.
    static constexpr ByteBits bits[] = {{0x20, 0x10}};
    const SettingLayout row{.id = SettingId::None,
                            .name = n,
                            .caption = "Caption",
                            .kind = SettingKind(kind),
                            .bits = bits};
    QCOMPARE(controlName(row), control);
    // With no label of its own, the label is "lbl" followed by the control name.
    QCOMPARE(labelName(row), "lbl" + control);
}

// Collects both names of every layout row into one set. A name seen before fails with that name as
// the message, whether it clashes with another row or with the same row's other name.
void TestControlNames::everyNameIsUnique()
{
    QSet<QString> names;
    for (const SettingLayout& r : kSettingLayouts) {
        for (const QString& n : {controlName(r), labelName(r)}) {
            QVERIFY2(!names.contains(n), qPrintable(n));
            names.insert(n);
        }
    }
    // The final count also proves that the table holds exactly SettingCount rows, each with two
    // distinct names.
    QCOMPARE(names.size(), 2 * SettingCount);
}

QTEST_MAIN(TestControlNames)
#include "tst_control_names.moc"
