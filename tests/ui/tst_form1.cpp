// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, range list, reload, bound controls, modes, tabs, menus, status
// line and what a screen reader is told.

#include "editor/alert_rows.h"
#include "editor/capcode.h"
#include "image/band_defaults.h"
#include "settings/settings_table.h"
#include "ui/about_box.h"
#include "ui/control_names.h"
#include "ui/form1_layout.h"
#include "ui/qt_messages.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <array>

using namespace rq517;
using rq517::testing::WindowFixture;

namespace {

// Addresses whose bytes differ between two images.
QList<int> changedBytes(const PagerImage& a, const PagerImage& b)
{
    // Compares every address of the two images in order, so the list comes out ascending and is
    // empty when the images match.
    QList<int> out;
    for (int i = 0; i < PagerImage::Size; ++i)
        if (a[i] != b[i])
            out << i;
    return out;
}

// These are the bytes a range or frequency change may write: 0x03, 0x20 and the run 0x30 through
// 0x3D. Byte 0x20 counts as a whole, although the range tests read only its bit 6 and other
// settings, such as air write, share it.
bool isFrequencyByte(int address)
{
    return address == 0x03 || address == 0x20 || (address >= 0x30 && address <= 0x3D);
}

// What a screen reader announces for a control: its name, or for a list box (whose name
// on this platform is its current entry) the name of the label it is labelled by.
QString accessibleName(QWidget* w)
{
    // Without an accessibility interface the name is empty, as it is for a list box with no label
    // relation.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    if (iface->role() == QAccessible::ComboBox) {
        // Only the first label relation is used, because the loop returns on its first pass.
        for (const auto& [label, relation] : iface->relations(QAccessible::Label))
            return label->text(QAccessible::Name);
        return {};
    }
    return iface->text(QAccessible::Name);
}

} // namespace

// Most tests build a WindowFixture of their own and start it, so no window state carries over from
// one test to the next.
class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void startUpRunsItsStepsInOrder_data();
    void startUpRunsItsStepsInOrder();
    void startUpShowsTheDefaultImage_data();
    void startUpShowsTheDefaultImage();
    void startUpWritesTheFrequencyWords();
    void startUpEnablesAsDesigned_data();
    void startUpEnablesAsDesigned();
    void captionAndStatusLineFollowThePort_data();
    void captionAndStatusLineFollowThePort();

    void rangeChangeTouchesOnlyFrequencyBytes_data();
    void rangeChangeTouchesOnlyFrequencyBytes();
    void loadedImageSkipsOneRangeReaction();

    void reloadShowsTimersAndSaving_data();
    void reloadShowsTimersAndSaving();
    void secondReloadChangesNoByte_data();
    void secondReloadChangesNoByte();

    void boundControlWritesItsField_data();
    void boundControlWritesItsField();
    void listWithoutSelectionWritesNothing();
    void replacedCheckHandlerRunsInsteadOfGenericWrite();
    void everySettingHasItsControl();
    void boundControlsStandInTheirFrames_data();
    void boundControlsStandInTheirFrames();
    void checkBoxRowsStandAndToggleTheirBits_data();
    void checkBoxRowsStandAndToggleTheirBits();
    void sessionEditsThroughTheWidgets();

    void writeModeDisablesEditingControls();
    void spaceBar_data();
    void spaceBar();
    void f4RunsTheWriteCommand();
    void tabSwitch_data();
    void tabSwitch();

    void menus_data();
    void menus();
    void boardStatus_data();
    void boardStatus();
    void aboutBox_data();
    void aboutBox();
    void fileDialogFilter_data();
    void fileDialogFilter();

    void screenReaderNames_data();
    void screenReaderNames();
    void everyFieldAndListHasAName();
};

// Runs start-up once with and once without a default.tbl in the application folder.
void TestForm1::startUpRunsItsStepsInOrder_data()
{
    QTest::addColumn<bool>("defaultTable");
    QTest::newRow("without default.tbl") << false;
    QTest::newRow("with default.tbl") << true;
}

void TestForm1::startUpRunsItsStepsInOrder()
{
    QFETCH(bool, defaultTable);
    WindowFixture f;
    const QString path = f.appFolder.filePath("default.tbl");
    if (defaultTable) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds 258 zero bytes. The test checks only that start-up opens it and records
        // its path, not what it reads from it.
        file.write(QByteArray(258, '\0'));
    }
    f.start();
    // The fixture records each start-up step as text: the registry read, the board search between
    // verbose on and verbose off, and after them the table open, which is added only when the file
    // exists.
    QStringList expected{"registry", "verbose on", "find_board Quillanter USB RQ517 V5.36",
                         "verbose off"};
    if (defaultTable)
        expected << "open " + path;
    QCOMPARE(f.steps, expected);
    // Even without the file, the table path names default.tbl in the application folder.
    QCOMPARE(f.form->currentTablePath(), path);
    QCOMPARE(f.form->appFolder(), f.appFolder.path());
}

// Names each control and what it must show right after start-up.
void TestForm1::startUpShowsTheDefaultImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // "1"/"0" for a check box, the entry for a list

    QTest::newRow("range") << "cboDefault"
                           << "137-175MHz";
    QTest::newRow("1st capcode enable") << "chkCtl_10"
                                        << "1";
    QTest::newRow("2nd capcode enable") << "chkCtl_11"
                                        << "0";
    QTest::newRow("3rd capcode enable") << "chkCtl_12"
                                        << "0";
    QTest::newRow("4th capcode enable") << "chkCtl_13"
                                        << "0";
    QTest::newRow("air write") << "chkCtl_4"
                               << "0";
    QTest::newRow("air power off") << "chkCtl_5"
                                   << "1";
    QTest::newRow("polarity") << "cboCtl_6"
                              << "Normal";
    QTest::newRow("character set") << "cboCtl_7"
                                   << "Standard";
    QTest::newRow("language") << "cboCtl_8"
                              << "English";
    QTest::newRow("low battery gap") << "cboCtl_1"
                                     << "120 sec";
    QTest::newRow("out of range") << "cboORC"
                                  << "5 min";
    QTest::newRow("sequential lock") << "cboSLC"
                                     << "Disable";
    QTest::newRow("battery saving") << "chkSave"
                                    << "0";
    QTest::newRow("external phrase") << "chkCtl_6"
                                     << "0";
    QTest::newRow("increase step") << "cboIncrease"
                                   << "1";
    // Power on and battery low rows: Vibrate, Beep, Flash.
    for (int box = 27; box <= 32; ++box)
        QTest::newRow(qPrintable(QString("chkCtl_%1").arg(box)))
            << QString("chkCtl_%1").arg(box) << "1";
    // Capcode rows: Vibrate, Beep, Flash, Vibrate Then Beep, Tone Of Fun. Bit.
    const char* rows[] = {"11100", "10100", "01100", "00100"};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 5; ++j) {
            const QString name = QString("chkCtl_%1").arg(alertBoxIndex(k, j));
            QTest::newRow(qPrintable(name)) << name << QString(rows[k][j]);
        }
}

void TestForm1::startUpShowsTheDefaultImage()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    WindowFixture f;
    f.start();
    QWidget* w = f.child<QWidget>(name);
    QVERIFY(w);
    // A check box is compared as "1" or "0". Any other control must be a list box and is compared
    // by the entry it shows.
    if (auto* box = qobject_cast<QCheckBox*>(w))
        QCOMPARE(box->isChecked() ? "1" : "0", expected);
    else
        QCOMPARE(qobject_cast<QComboBox*>(w)->currentText(), expected);
}

void TestForm1::startUpWritesTheFrequencyWords()
{
    WindowFixture f;
    Form1& form = f.start();
    // Held as a reference, so the checks read the image that start-up left.
    const PagerImage& image = form.state().image;
    // Only the frequency bytes may differ from the default image, and they hold the words
    // of 153.00000 MHz with the 1.25 kHz step.
    for (int a : changedBytes(DefaultImage(), image))
        QVERIFY2(isFrequencyByte(a), qPrintable(QString::number(a, 16)));
    QCOMPARE(image[0x03], quint8(0));
    QCOMPARE(image[0x37], quint8(0x50));
    QCOMPARE(image[0x38], quint8(0x03));
    QCOMPARE(image[0x39], quint8(0x36));
    QCOMPARE(image[0x3A], quint8(0x80));
    QCOMPARE(image[0x3B], quint8(0x97));
    QCOMPARE(image[0x3C], quint8(0x82));
    QCOMPARE(image[0x3D], quint8(0xF1));
    // Bit 6 of 0x20 is set after start; the range test expects it clear only for GpRange.
    QCOMPARE(image.get_bits(0x20, 6, 1), quint8(1));

    // The values shown beside the frequency must agree with the bytes above; for example PLL-R
    // reads 82F1, matching bytes 0x3C and 0x3D.
    QCOMPARE(f.child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    QCOMPARE(f.child<QLabel>("lblPLLR")->text(), QString("82F1"));
    QCOMPARE(f.child<QLabel>("lblPLLN")->text(), QString("33680"));
    QCOMPARE(f.child<QLabel>("lblINCD")->text(), QString("50"));
    QCOMPARE(f.child<QLabel>("lblMUTL")->text(), QString("1"));
    QCOMPARE(f.child<QLabel>("lblCHANNEL")->text(), QString("1.25KHz"));
    // All four capcode fields show the same default, 1234567.
    for (int n = 0; n < 4; ++n)
        QCOMPARE(f.child<QLineEdit>(QString("txtAddr_%1").arg(n))->text(), QString("1234567"));
    QCOMPARE(form.increaseStep(), 1);
    // Start-up leaves both view flags clear and shows no message.
    QVERIFY(!form.viewState().ImageLoaded);
    QVERIFY(!form.viewState().FreqRefused);
    QVERIFY(f.messages.shown().empty());
}

// The first capcode enable opens disabled, while the enables for capcodes 2 to 4 open enabled.
// Capcode 1's alert row, music list and time field are enabled, and those of capcodes 2 to 4 start
// disabled. Music lists count from 2 and time fields from 4, so capcode k+1 uses
// cboMusicType_(k+2) and txtMusicLen_(k+4), for example cboMusicType_3 and txtMusicLen_5 for
// capcode 2.
void TestForm1::startUpEnablesAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("1st capcode enable") << "chkCtl_10" << false;
    QTest::newRow("2nd capcode enable") << "chkCtl_11" << true;
    QTest::newRow("capcode 1 row") << "chkCtl_100" << true;
    QTest::newRow("capcode 1 music") << "cboMusicType_2" << true;
    QTest::newRow("capcode 1 time") << "txtMusicLen_4" << true;
    for (int k = 1; k < 4; ++k) {
        QTest::newRow(qPrintable(QString("capcode %1 vibrate").arg(k + 1)))
            << QString("chkCtl_%1").arg(alertBoxIndex(k, 0)) << false;
        QTest::newRow(qPrintable(QString("capcode %1 tone bit").arg(k + 1)))
            << QString("chkCtl_%1").arg(alertBoxIndex(k, 4)) << false;
        QTest::newRow(qPrintable(QString("capcode %1 music").arg(k + 1)))
            << QString("cboMusicType_%1").arg(k + 2) << false;
        QTest::newRow(qPrintable(QString("capcode %1 time").arg(k + 1)))
            << QString("txtMusicLen_%1").arg(k + 4) << false;
    }
}

void TestForm1::startUpEnablesAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    WindowFixture f;
    f.start();
    QWidget* w = f.child<QWidget>(name);
    QVERIFY(w);
    QCOMPARE(w->isEnabled(), enabled);
}

// The caption and whether the status line is visible depend on the port type; only USB shows the
// status line.
void TestForm1::captionAndStatusLineFollowThePort_data()
{
    QTest::addColumn<PortType>("port");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("statusLine");
    QTest::newRow("USB") << PortType::USB << "Quillanter USB RQ517 V5.36" << true;
    QTest::newRow("LPT") << PortType::LPT << "Quillanter RQ517 V5.36" << false;
}

void TestForm1::captionAndStatusLineFollowThePort()
{
    QFETCH(PortType, port);
    QFETCH(QString, caption);
    QFETCH(bool, statusLine);
    WindowFixture f;
    f.start(port);
    // The window has to be shown and active first, because isVisible is false for every widget of
    // a window that has not been shown.
    QVERIFY(f.showActive());
    QCOMPARE(f.form->windowTitle(), caption);
    QLabel* msg = f.child<QLabel>("lblMsg");
    QCOMPARE(msg->isVisible(), statusLine);
    // The status line holds the same text for both ports, whether it is hidden or not.
    QCOMPARE(msg->text(), QString("Message:"));
}

// Each row picks a range by its list index and gives the frequency, multiplier and channel step
// the window must then show.
void TestForm1::rangeChangeTouchesOnlyFrequencyBytes_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("freq");
    QTest::addColumn<QString>("mutl");
    QTest::addColumn<QString>("channel");
    QTest::newRow("929-932MHz") << 0 << "93101250"
                                << "5"
                                << "12.5KHz";
    QTest::newRow("400-499MHz") << 1 << "45400000"
                                << "3"
                                << "12.5KHz";
    QTest::newRow("278-286MHz") << 2 << "28501250"
                                << "3"
                                << "12.5KHz";
    QTest::newRow("130-180MHz(GP)") << 4 << "15300000"
                                    << "1"
                                    << "12.5KHz";
}

void TestForm1::rangeChangeTouchesOnlyFrequencyBytes()
{
    QFETCH(int, range);
    QFETCH(QString, freq);
    QFETCH(QString, mutl);
    QFETCH(QString, channel);
    WindowFixture f;
    Form1& form = f.start();
    // Settings that a range change must leave alone.
    f.child<QCheckBox>("chkCtl_4")->click();
    f.child<QComboBox>("cboCtl_1")->setCurrentIndex(3);
    // Taken as a copy, so that the comparison after the change still has the earlier bytes.
    const PagerImage before = form.state().image;

    f.child<QComboBox>("cboDefault")->setCurrentIndex(range);

    const PagerImage& after = form.state().image;
    for (int a : changedBytes(before, after))
        QVERIFY2(isFrequencyByte(a), qPrintable(QString::number(a, 16)));
    // Only the range GpRange clears bit 6 of 0x20.
    QCOMPARE(after.get_bits(0x20, 6, 1), quint8(range == GpRange ? 0 : 1));
    QCOMPARE(f.child<QLineEdit>("txtFreq")->text(), freq);
    QCOMPARE(f.child<QLabel>("lblMUTL")->text(), mutl);
    QCOMPARE(f.child<QLabel>("lblCHANNEL")->text(), channel);
    QCOMPARE(form.state().rangeIndex, range);
    // Byte 0x30 holds the first decimal digit of the new frequency, for example 9 for 93101250.
    QCOMPARE(after[0x30], quint8(freq[0].digitValue()));
    // Byte 0x20 passes as a frequency byte above, so these two settings are also checked on their
    // own controls.
    QVERIFY(f.child<QCheckBox>("chkCtl_4")->isChecked());
    QCOMPARE(f.child<QComboBox>("cboCtl_1")->currentIndex(), 3);
    QVERIFY(f.messages.shown().empty());
}

// While ImageLoaded is set, the next range change keeps the image, the multiplier and the
// frequency field. It only stores the new index and clears the flag.
void TestForm1::loadedImageSkipsOneRangeReaction()
{
    WindowFixture f;
    Form1& form = f.start();
    auto* range = f.child<QComboBox>("cboDefault");
    // Set by hand to the state a loaded file would leave.
    form.viewState().ImageLoaded = true;
    const PagerImage before = form.state().image;
    const quint8 multiplier = form.state().PllMultiplier;
    range->setCurrentIndex(1);
    QCOMPARE(form.state().image, before);
    QCOMPARE(form.state().PllMultiplier, multiplier);
    QCOMPARE(f.child<QLineEdit>("txtFreq")->text(), QString("15300000"));
    QVERIFY(!form.viewState().ImageLoaded);
    QCOMPARE(form.state().rangeIndex, 1);

    // The next choice runs the whole reaction again.
    range->setCurrentIndex(0);
    QCOMPARE(f.child<QLineEdit>("txtFreq")->text(), QString("93101250"));
    QCOMPARE(form.state().image[0x30], quint8(9));
}

// Gives raw values for bytes 0x20, 0x24 and 0x1D, and the entries that the lists and the saving
// box must show after a reload.
void TestForm1::reloadShowsTimersAndSaving_data()
{
    QTest::addColumn<int>("byte20");
    QTest::addColumn<int>("byte24");
    QTest::addColumn<int>("byte1D");
    QTest::addColumn<QString>("orc");
    QTest::addColumn<QString>("slc");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("lowBattery");
    QTest::newRow("default") << 0xF9 << 0x26 << 0x00 << "5 min"
                             << "Disable" << false << "120 sec";
    QTest::newRow("out of range off") << 0xF8 << 0x36 << 0x00 << "Disable"
                                      << "Disable" << false << "120 sec";
    QTest::newRow("out of range 10 min") << 0xF9 << 0x30 << 0x00 << "10 min"
                                         << "Disable" << false << "Disable";
    QTest::newRow("lock 240 sec") << 0xFA << 0x03 << 0x00 << "Disable"
                                  << "240 sec" << false << "Disable";
    // Battery saving counts as on for any non-zero value of 0x1D, here 5.
    QTest::newRow("saving any non-zero") << 0xF9 << 0x26 << 0x05 << "5 min"
                                         << "Disable" << true << "120 sec";
}

void TestForm1::reloadShowsTimersAndSaving()
{
    QFETCH(int, byte20);
    QFETCH(int, byte24);
    QFETCH(int, byte1D);
    QFETCH(QString, orc);
    QFETCH(QString, slc);
    QFETCH(bool, save);
    QFETCH(QString, lowBattery);
    WindowFixture f;
    Form1& form = f.start();
    // The image is edited directly, behind the controls, and init_ctl reads it back into them.
    form.state().image[0x20] = quint8(byte20);
    form.state().image[0x24] = quint8(byte24);
    form.state().image[0x1D] = quint8(byte1D);
    form.init_ctl();
    QCOMPARE(f.child<QComboBox>("cboORC")->currentText(), orc);
    QCOMPARE(f.child<QComboBox>("cboSLC")->currentText(), slc);
    QCOMPARE(f.child<QCheckBox>("chkSave")->isChecked(), save);
    QCOMPARE(f.child<QComboBox>("cboCtl_1")->currentText(), lowBattery);
}

// Each row sets one byte to an unusual value. The row with address 0 leaves the started image
// unchanged, because the test skips address 0.
void TestForm1::secondReloadChangesNoByte_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("default image") << 0x00 << 0x00;
    QTest::newRow("all timers on") << 0x20 << 0xFF;
    QTest::newRow("odd low battery byte") << 0x24 << 0xFF;
    QTest::newRow("saving 5") << 0x1D << 0x05;
    QTest::newRow("capcode 2 enabled") << 0x0C << 0x92;
    QTest::newRow("unknown music type") << 0x50 << 0x77;
    QTest::newRow("phrase with no") << 0x88 << 0x0A;
}

void TestForm1::secondReloadChangesNoByte()
{
    QFETCH(int, address);
    QFETCH(int, value);
    WindowFixture f;
    Form1& form = f.start();
    if (address)
        form.state().image[address] = quint8(value);
    // The first reload may rewrite bytes to fit the controls. The second must find them already
    // matching and change none.
    form.init_ctl();
    const PagerImage first = form.state().image;
    form.init_ctl();
    QCOMPARE(changedBytes(first, form.state().image), QList<int>());
}

// Each row clicks a check box or picks a list entry. It names the single byte that must be written
// and the new value of that byte.
void TestForm1::boundControlWritesItsField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index"); // selected entry for a list; ignored for a check box
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("expected");
    QTest::newRow("air write on") << "chkCtl_4" << 0 << 0x20 << 0xFD;
    QTest::newRow("air power off off") << "chkCtl_5" << 0 << 0x20 << 0xF1;
    QTest::newRow("external phrase on") << "chkCtl_6" << 0 << 0x48 << 0x40;
    QTest::newRow("power on vibrate off") << "chkCtl_27" << 0 << 0x44 << 0x30;
    QTest::newRow("2nd capcode enable on") << "chkCtl_11" << 0 << 0x0C << 0x92;
    QTest::newRow("low battery 60 min") << "cboCtl_1" << 3 << 0x24 << 0x2E;
    QTest::newRow("low battery disable") << "cboCtl_1" << 0 << 0x24 << 0x22;
    QTest::newRow("polarity invert") << "cboCtl_6" << 1 << 0x1E << 0x80;
    QTest::newRow("character set") << "cboCtl_7" << 1 << 0x21 << 0x6C;
    QTest::newRow("language") << "cboCtl_8" << 1 << 0x48 << 0x10;
}

void TestForm1::boundControlWritesItsField()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, address);
    QFETCH(int, expected);
    WindowFixture f;
    Form1& form = f.start();
    const PagerImage before = form.state().image;
    QWidget* w = f.child<QWidget>(name);
    QVERIFY(w);
    // A click toggles the box from its start state, and the index column is not used for it.
    if (auto* box = qobject_cast<QCheckBox*>(w))
        box->click();
    else
        qobject_cast<QComboBox*>(w)->setCurrentIndex(index);
    QCOMPARE(int(form.state().image[address]), expected);
    // No byte other than the named address may change.
    QCOMPARE(changedBytes(before, form.state().image), QList<int>{address});
}

void TestForm1::listWithoutSelectionWritesNothing()
{
    WindowFixture f;
    Form1& form = f.start();
    const PagerImage before = form.state().image;
    // Index -1 leaves the list with no entry selected.
    f.child<QComboBox>("cboCtl_1")->setCurrentIndex(-1);
    QCOMPARE(form.state().image, before);
}

// A replaced handler takes over the check box click, and the generic write runs only because this
// handler calls it.
void TestForm1::replacedCheckHandlerRunsInsteadOfGenericWrite()
{
    WindowFixture f;
    Form1& form = f.start();
    QStringList calls;
    form.setCheckClickHandler([&](QCheckBox* box, SettingId) {
        calls << box->objectName();
        // Air write starts unticked, so the click ticks it and the handler writes. The result is
        // the same 0xFD that the generic write gives in boundControlWritesItsField.
        if (box->isChecked())
            form.genericWrite(box);
    });
    f.child<QCheckBox>("chkCtl_4")->click();
    // The handler ran exactly once, for the box that was clicked.
    QCOMPARE(calls, QStringList{"chkCtl_4"});
    QCOMPARE(int(form.state().image[0x20]), 0xFD);
}

// Walks every setting of the table. Each setting must have a control of its own of the right type,
// and each list must hold exactly the table's entries. Every control other than a check box needs
// a caption label that shows the caption and has the control as its buddy.
void TestForm1::everySettingHasItsControl()
{
    WindowFixture f;
    Form1& form = f.start();
    QList<QWidget*> seen;
    for (const Setting& s : settingsTable()) {
        const QString what = s.name;
        QWidget* control = form.settingControl(s.id);
        QVERIFY2(control && !seen.contains(control), qPrintable(what));
        seen << control;
        // A caption "Row: Text" stands in its row, showing Text.
        const QString shown = s.caption.section(": ", -1);
        QLabel* label = form.captionLabel(s.id);
        switch (s.layout->kind) {
        case SettingKind::Check:
            QVERIFY2(qobject_cast<QCheckBox*>(control), qPrintable(what));
            QCOMPARE(qobject_cast<QCheckBox*>(control)->text(), shown);
            // A check box shows its caption itself and has no separate label.
            QVERIFY(!label);
            break;
        case SettingKind::List:
        // A range list is checked in the same way as any other list.
        case SettingKind::Range: {
            auto* combo = qobject_cast<QComboBox*>(control);
            QVERIFY2(combo, qPrintable(what));
            QStringList entries;
            for (int i = 0; i < combo->count(); ++i)
                entries << combo->itemText(i);
            QCOMPARE(entries, s.entries);
            break;
        }
        // Any other kind of setting must be a text field.
        default:
            QVERIFY2(qobject_cast<QLineEdit*>(control), qPrintable(what));
            break;
        }
        if (s.layout->kind != SettingKind::Check) {
            QVERIFY2(label, qPrintable(what));
            QCOMPARE(label->text(), shown);
            QCOMPARE(label->buddy(), control);
        }
    }
    // In each frame no control or caption covers another one.
    for (QGroupBox* frame : form.findChildren<QGroupBox*>()) {
        QList<QWidget*> placed;
        for (const Setting& s : settingsTable()) {
            for (QWidget* w :
                 {form.settingControl(s.id), static_cast<QWidget*>(form.captionLabel(s.id))})
                if (w && w->parentWidget() == frame)
                    placed << w;
        }
        for (qsizetype i = 0; i < placed.size(); ++i) {
            // frame->rect() and each child's geometry are both in the frame's coordinates, so this
            // checks that the control lies inside the frame.
            QVERIFY2(frame->rect().contains(placed[i]->geometry()),
                     qPrintable(placed[i]->objectName()));
            // Each pair is compared once, with j running past i.
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                QVERIFY2(!placed[i]->geometry().intersects(placed[j]->geometry()),
                         qPrintable(placed[i]->objectName() + " and " + placed[j]->objectName()));
        }
    }
}

// Gives control names and the title of the frame each control must stand in. Capcode alert boxes
// are numbered 100 + 10 * k + j for capcode k+1 and box j, so capcode 2's Vibrate Then Beep is
// chkCtl_113.
void TestForm1::boundControlsStandInTheirFrames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("frame");
    const QString mt = "Music and Tone";
    for (int n = 10; n <= 13; ++n)
        QTest::newRow(qPrintable(QString("chkCtl_%1").arg(n)))
            << QString("chkCtl_%1").arg(n) << "Capcode(Address)";
    const std::pair<const char*, const char*> single[] = {
        {"cboCtl_6", "Status"},    {"chkCtl_5", "Status"}, {"chkCtl_4", "Otehrs"},
        {"cboCtl_7", "Status"},    {"cboCtl_1", "Alerts"}, {"chkCtl_6", "Phrase"},
        {"cboCtl_8", "Frequency"},
    };
    for (const auto& [name, frame] : single)
        QTest::newRow(name) << QString(name) << QString(frame);
    for (int c = 0; c < 6; ++c)
        QTest::newRow(qPrintable(QString("cboMusicType_%1").arg(c)))
            << QString("cboMusicType_%1").arg(c) << mt;
    for (int box : {27, 28, 29, 30, 31, 32})
        QTest::newRow(qPrintable(QString("chkCtl_%1").arg(box)))
            << QString("chkCtl_%1").arg(box) << mt;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 5; ++j) {
            const QString name = QString("chkCtl_%1").arg(100 + 10 * k + j);
            QTest::newRow(qPrintable(name)) << name << mt;
        }
}

void TestForm1::boundControlsStandInTheirFrames()
{
    QFETCH(QString, name);
    QFETCH(QString, frame);
    WindowFixture f;
    Form1& form = f.start();
    auto* control = form.findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    QGroupBox* box = nullptr;
    // Climbs the parents up to the nearest group box, which need not be the direct parent.
    for (QWidget* w = control->parentWidget(); w && !box; w = w->parentWidget())
        box = qobject_cast<QGroupBox*>(w);
    QVERIFY(box);
    QCOMPARE(box->title(), frame);
}

// Every check box of the settings table as its row gives it, so that a box added by a row
// alone is held to it too: its generated name, on its page, inside its frame clear of the
// frame's other controls, enabled as the row says, showing its bits, and a real click turns
// its own bits and no others but those of the boxes and lists it interlocks with.
void TestForm1::checkBoxRowsStandAndToggleTheirBits_data()
{
    // Adds one row per check box layout row. The check on the count fails the data function when
    // the table holds no check boxes, rather than letting the test pass with no rows.
    QTest::addColumn<SettingId>("id");
    int rows = 0;
    for (const SettingLayout& r : kSettingLayouts) {
        if (r.kind != SettingKind::Check)
            continue;
        QTest::newRow(std::string(r.name).c_str()) << r.id;
        ++rows;
    }
    QVERIFY(rows > 0);
}

void TestForm1::checkBoxRowsStandAndToggleTheirBits()
{
    QFETCH(SettingId, id);
    const SettingLayout& row = settingLayout(id);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());

    // The box is found by its generated name, and it must also be the control that the window
    // binds to the setting.
    auto* box = f.child<QCheckBox>(controlName(row));
    QVERIFY(box);
    QCOMPARE(form.settingControl(id), static_cast<QWidget*>(box));

    // The row's frame id is looked up in the layout's frame list to find the frame's object name
    // and page.
    const auto frameRow =
        std::find_if(layout::Frames.begin(), layout::Frames.end(),
                     [&](const layout::FrameLayout& fr) { return fr.id == row.place.frame; });
    QVERIFY(frameRow != layout::Frames.end());
    auto* frame = f.child<QGroupBox>(
        QString::fromLatin1(frameRow->objectName.data(), qsizetype(frameRow->objectName.size())));
    QVERIFY(frame);
    QCOMPARE(box->parentWidget(), static_cast<QWidget*>(frame));
    // Pages count from 0 while the page widgets are picSet1 to picSet3, hence page + 1.
    const int page = framePage(row.place.frame);
    QCOMPARE(frameRow->page, page);
    QVERIFY(f.child<QWidget>(QString("picSet%1").arg(page + 1))->isAncestorOf(box));
    QVERIFY2(frame->rect().contains(box->geometry()),
             qPrintable(QString("%1 at (%2,%3 %4x%5) outside %6 (%7x%8)")
                            .arg(box->objectName())
                            .arg(box->x())
                            .arg(box->y())
                            .arg(box->width())
                            .arg(box->height())
                            .arg(frame->objectName())
                            .arg(frame->width())
                            .arg(frame->height())));
    // Every direct child of the frame is checked against the box here, not only the settings'
    // controls.
    for (QWidget* other : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(other == box || !other->geometry().intersects(box->geometry()),
                 qPrintable(box->objectName() + " covers " + other->objectName()));

    // A box with an enabling box must be enabled exactly when that box is ticked.
    QCOMPARE(box->isEnabled(), !row.disabledAtStart);
    QCheckBox* enabler = nullptr;
    if (row.enabledBy != SettingId::None) {
        enabler = qobject_cast<QCheckBox*>(form.settingControl(row.enabledBy));
        QVERIFY(enabler);
        QCOMPARE(box->isEnabled(), enabler->isChecked());
    }
    const Setting& s = setting(id);
    const bool wasChecked = box->isChecked();
    // The setting's shown value must match the box before any click.
    QCOMPARE(s.show(form.state()).text, QString(wasChecked ? "1" : "0"));

    // Reached as a user reaches it: its tab, and first the box that enables it, or for a
    // box that opened disabled with none, Write Mode and back.
    constexpr const char* TabButtons[] = {"EMoptCode", "EMoptStatus", "EMoptPhrase"};
    // If the target's page is not active, its tab button brings it to the front; then the target
    // is clicked near its left edge at half height. A failing QVERIFY inside the lambda leaves
    // only the lambda, hence the currentTestFailed checks after each call.
    auto clickOnItsPage = [&](QCheckBox* target) {
        for (int p = 0; p < 3; ++p)
            if (f.child<QWidget>(QString("picSet%1").arg(p + 1))->isAncestorOf(target) &&
                form.activeTab() != p)
                QTest::mouseClick(f.child<QPushButton>(TabButtons[p]), Qt::LeftButton);
        QVERIFY(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
    };
    // The enabling box must start unticked, and ticking it must enable the box.
    if (!box->isEnabled() && enabler) {
        QVERIFY(!enabler->isChecked());
        clickOnItsPage(enabler);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(enabler->isChecked());
        QVERIFY(box->isEnabled());
    }
    // Switching to Write Mode and back to Modify Mode enables every editing control, including
    // those that opened disabled.
    if (!box->isEnabled()) {
        QTest::mouseClick(f.child<QRadioButton>("WriteOpt"), Qt::LeftButton);
        QTest::mouseClick(f.child<QRadioButton>("ModifyOpt"), Qt::LeftButton);
        QCOMPARE(form.mode(), EditMode::Modify);
    }
    QVERIFY(box->isEnabled());

    // The bits the click may turn: its own, and those of the settings it interlocks with.
    std::array<quint8, PagerImage::Size> own{}, allowed{};
    for (const ByteBits& b : row.bits)
        own[size_t(b.address)] |= b.mask;
    allowed = own;
    for (const SettingLayout& r : kSettingLayouts)
        if (r.id == row.yieldsTo || r.id == row.locks || r.yieldsTo == id)
            for (const ByteBits& b : r.bits)
                allowed[size_t(b.address)] |= b.mask;
    // The row counts as interlocked when any other row added bits.
    const bool interlocked = allowed != own;

    const PagerImage before = form.state().image;
    f.messages.clear();
    // Any question the click raises is answered Ok.
    f.messages.queueAnswer(MsgAnswer::Ok);
    clickOnItsPage(box);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(box->isChecked(), !wasChecked);
    QCOMPARE(s.show(form.state()).text, QString(wasChecked ? "0" : "1"));
    // For a row whose value is coded by its bits, those bits must read the new state.
    if (codedByRow(row))
        QCOMPARE(rowBits(form.state().image, row), wasChecked ? 0 : 1);
    bool ownTurned = false;
    // XOR gives the bits that flipped in each byte. Every flipped bit must be allowed, and at
    // least one of the row's own bits must have flipped.
    for (int a = 0; a < PagerImage::Size; ++a) {
        const quint8 turned = quint8(before[a] ^ form.state().image[a]);
        ownTurned = ownTurned || (turned & own[size_t(a)]);
        QVERIFY2(!(turned & ~allowed[size_t(a)]),
                 qPrintable(QString("byte 0x%1: bits %2 turned")
                                .arg(a, 2, 16, QChar('0'))
                                .arg(turned & ~allowed[size_t(a)], 2, 16, QChar('0'))));
    }
    QVERIFY(ownTurned);
    // Every message shown during the click must be the row's own question.
    for (const QString& said : f.messages.texts())
        QCOMPARE(said, QString::fromLatin1(row.question.data(), qsizetype(row.question.size())));

    // A box with no interlock clicked again gives the image back as it was.
    if (!interlocked) {
        clickOnItsPage(box);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(box->isChecked(), wasChecked);
        QCOMPARE(form.state().image, before);
    }
}

void TestForm1::sessionEditsThroughTheWidgets()
{
    // The window's session has the window's check boxes and boxes: a setting set through it
    // ticks the box, runs its interlocks and asks through the window's message service.
    WindowFixture f;
    Form1& form = f.start();
    EditSession& session = form.session();
    // Capcode 1 gets Vibrate Then Beep first, so setting Vibrate afterwards raises the question.
    QVERIFY(session.set(SettingId::Capcode1VibrateThenBeep, "1").ok);
    // Answering Cancel refuses the change: the set fails, the question is asked once, and the
    // Vibrate box stays clear.
    f.messages.queueAnswer(MsgAnswer::Cancel);
    const Outcome cancelled = session.set(SettingId::Capcode1Vibrate, "1");
    QVERIFY(!cancelled.ok);
    QCOMPARE(f.messages.texts(), QStringList{kVibrateThenBeepQuestion});
    QVERIFY(!f.child<QCheckBox>("chkCtl_100")->isChecked());
    // The repeated set succeeds. Vibrate (chkCtl_100, box 0 of capcode 1) is then ticked and
    // Vibrate Then Beep (chkCtl_103, box 3) is cleared.
    QVERIFY(session.set(SettingId::Capcode1Vibrate, "1").ok);
    QVERIFY(f.child<QCheckBox>("chkCtl_100")->isChecked());
    QVERIFY(!f.child<QCheckBox>("chkCtl_103")->isChecked());

    QVERIFY(session.set(SettingId::BatterySaving, "1").ok);
    QVERIFY(f.child<QCheckBox>("chkSave")->isChecked());
    // Setting battery saving through the session ticks chkSave, and the session reports it as
    // ticked.
    QVERIFY(session.saveTicked());
    QCOMPARE(setting(SettingId::BatterySaving).show(form.state()).text, "1");
}

void TestForm1::writeModeDisablesEditingControls()
{
    WindowFixture f;
    Form1& form = f.start();
    // Counts the modeChanged emissions over the whole test.
    QSignalSpy modes(&form, &Form1::modeChanged);
    // Finds editing controls by the prefix of their name. The match is case-sensitive, so
    // ModifyOpt, WriteOpt and the EMopt tab buttons are not among them.
    auto editing = [&] {
        QList<QWidget*> out;
        for (QWidget* w : form.findChildren<QWidget*>()) {
            const QString n = w->objectName();
            if (n.startsWith("opt") || n.startsWith("txt") || n.startsWith("cbo") ||
                n.startsWith("chk"))
                out << w;
        }
        return out;
    };
    // 4 + 1 text fields for capcodes and frequency, 10 phrases, 8 times, password, code.
    QCOMPARE(form.findChildren<QLineEdit*>(QRegularExpression("^txt")).size(), 25);
    // The editing controls are exactly every setting's control and the three controls of
    // the auto-increase frame: a setting whose control the modes miss fails here.
    QSet<QWidget*> expected;
    for (int i = 0; i < SettingCount; ++i)
        expected.insert(form.settingControl(SettingId(i)));
    for (const char* name : {"optAuto1", "optAuto2", "cboIncrease"})
        expected.insert(f.child<QWidget>(name));
    QCOMPARE(expected.size(), SettingCount + 3);
    const QList<QWidget*> editingNow = editing();
    // Both the set and the size are compared: the set for which widgets are included, the size to
    // show that the list holds no widget twice.
    QCOMPARE(QSet<QWidget*>(editingNow.begin(), editingNow.end()), expected);
    QCOMPARE(editingNow.size(), expected.size());

    // The phrase labels follow "External Phrase Enable", not the mode: tick it first.
    f.child<QCheckBox>("chkCtl_6")->click();
    QVERIFY(f.child<QWidget>("lblPhrase_0")->isEnabled());
    // In Write Mode every editing control is disabled, while the calculate button, a tab button
    // and both mode options stay enabled.
    f.child<QRadioButton>("WriteOpt")->click();
    QCOMPARE(form.mode(), EditMode::Write);
    for (QWidget* w : editing())
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (const char* name : {"Command1", "EMoptStatus", "ModifyOpt", "WriteOpt"})
        QVERIFY2(f.child<QWidget>(name)->isEnabled(), name);
    // The phrase label stays enabled in Write Mode, because it follows the ticked box and not the
    // mode.
    QVERIFY(f.child<QWidget>("lblPhrase_0")->isEnabled());

    // Back in Modify Mode every editing control is enabled, also those that opened disabled.
    f.child<QRadioButton>("ModifyOpt")->click();
    QCOMPARE(form.mode(), EditMode::Modify);
    for (QWidget* w : editing())
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // There is one emission per real mode change: one to Write and one back.
    QCOMPARE(modes.size(), 2);

    // Clicking the option that is already selected changes nothing.
    f.child<QRadioButton>("ModifyOpt")->click();
    QCOMPARE(modes.size(), 2);
}

void TestForm1::spaceBar_data()
{
    QTest::addColumn<bool>("writeMode");
    QTest::newRow("modify mode") << false;
    QTest::newRow("write mode") << true;
}

void TestForm1::spaceBar()
{
    QFETCH(bool, writeMode);
    WindowFixture f;
    Form1& form = f.start();
    int writes = 0;
    // The write command is replaced by a counter, so the effect of the space bar can be seen
    // without any board.
    Form1Commands commands;
    commands.write = [&] { ++writes; };
    form.setCommands(commands);
    if (writeMode)
        f.child<QRadioButton>("WriteOpt")->click();
    QVERIFY(f.showActive());
    auto* calculate = f.child<QPushButton>("Command1");
    QSignalSpy clicked(calculate, &QPushButton::clicked);
    calculate->setFocus();
    // QTRY_COMPARE waits until focus has really moved, because focus changes pass through the
    // event loop.
    QTRY_COMPARE(QApplication::focusWidget(), calculate);
    QTest::keyClick(calculate, Qt::Key_Space);
    // In Write Mode the window takes the space before the focused button sees it.
    QCOMPARE(writes, writeMode ? 1 : 0);
    QCOMPARE(clicked.size(), writeMode ? 0 : 1);
}

// F4 sent to the window runs the write command once, which matches the shortcut of the Write menu
// entry.
void TestForm1::f4RunsTheWriteCommand()
{
    WindowFixture f;
    Form1& form = f.start();
    int writes = 0;
    Form1Commands commands;
    commands.write = [&] { ++writes; };
    form.setCommands(commands);
    QVERIFY(f.showActive());
    QTest::keyClick(&form, Qt::Key_F4);
    QCOMPARE(writes, 1);
}

void TestForm1::tabSwitch_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    // Gives tab indices with their buttons and pages: tab 1 shows picSet2, and tab 2 shows
    // picSet3.
    QTest::newRow("Alert and Phase") << 1 << "EMoptStatus"
                                     << "picSet2";
    QTest::newRow("Music and Tone") << 2 << "EMoptPhrase"
                                    << "picSet3";
}

void TestForm1::tabSwitch()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, page);
    WindowFixture f;
    Form1& form = f.start();
    QVERIFY(f.showActive());
    // At start "Code and Features" is active: its button is hidden, its page in front.
    QVERIFY(!f.child<QWidget>("EMoptCode")->isVisible());
    QVERIFY(f.child<QWidget>("picSet1")->isVisible());

    // A capcode field gets focus first, so that leaving it through the tab switch can be checked.
    f.child<QLineEdit>("txtAddr_1")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.child<QWidget>("txtAddr_1"));
    QTest::mouseClick(f.child<QPushButton>(button), Qt::LeftButton);

    QCOMPARE(form.activeTab(), tab);
    // After the switch, focus rests on the window's tab background widget.
    QCOMPARE(QApplication::focusWidget(), form.picTabBack());
    const QStringList buttons{"EMoptCode", "EMoptStatus", "EMoptPhrase"};
    const QStringList pages{"picSet1", "picSet2", "picSet3"};
    // Every button except the chosen one is visible, and only the chosen page is visible.
    for (int t = 0; t < 3; ++t) {
        QCOMPARE(f.child<QWidget>(buttons[t])->isVisible(), buttons[t] != button);
        QCOMPARE(f.child<QWidget>(pages[t])->isVisible(), pages[t] == page);
    }
    // The label of each tab stays in place behind its button.
    QCOMPARE(f.child<QWidget>("Label4")->geometry(), f.child<QWidget>("EMoptStatus")->geometry());
    // The capcode field entered (and so emptied) shows its stored value again.
    QCOMPARE(f.child<QLineEdit>("txtAddr_1")->text(), QString("1234567"));
}

// Each entry names an action or a menu, its caption without the marker, the underlined letter and
// the shortcut; the shortcut is empty for the three menus.
void TestForm1::menus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QChar>("mnemonic"); // the underlined letter
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::newRow("Open") << "mnuOpen"
                          << "Open" << QChar('O') << QKeySequence("Ctrl+O");
    // The Save caption ends in a space, and the comparison is exact.
    QTest::newRow("Save") << "mnuSave"
                          << "Save " << QChar('S') << QKeySequence("Ctrl+S");
    QTest::newRow("Save As") << "mnuSA"
                             << "Save As..." << QChar('A') << QKeySequence("Ctrl+Shift+S");
    // Exit underlines the lower-case x of its caption.
    QTest::newRow("Exit") << "mnuExit"
                          << "Exit" << QChar('x') << QKeySequence("Ctrl+X");
    QTest::newRow("Read") << "mnuRead"
                          << "Read" << QChar('R') << QKeySequence("F3");
    QTest::newRow("Write") << "mnuWrite"
                           << "Write" << QChar('W') << QKeySequence("F4");
    QTest::newRow("Verify") << "mnuVerify"
                            << "Verify" << QChar('V') << QKeySequence("F9");
    QTest::newRow("About") << "mnuAbout"
                           << "About" << QChar('A') << QKeySequence("F1");
    QTest::newRow("File menu") << "mnuFile"
                               << "File" << QChar('F') << QKeySequence();
    QTest::newRow("Pager menu") << "mnuPager"
                                << "Pager" << QChar('P') << QKeySequence();
    QTest::newRow("Help menu") << "mnuHelp"
                               << "Help" << QChar('H') << QKeySequence();
}

void TestForm1::menus()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QChar, mnemonic);
    QFETCH(QKeySequence, shortcut);
    WindowFixture f;
    f.start();
    // The name is first looked up as an action. When a menu of that name exists, it is checked
    // through its menu action instead.
    auto* action = f.form->findChild<QAction*>(name);
    if (auto* menu = f.form->findChild<QMenu*>(name))
        action = menu->menuAction();
    QVERIFY(action);
    // The caption as shown, with the marker of its underlined letter in front of that letter.
    QString shown = action->text();
    // The first '&' marks the underlined letter, so it must not be the last character.
    const qsizetype marker = shown.indexOf('&');
    QVERIFY2(marker >= 0 && marker + 1 < shown.size(), qPrintable(shown));
    QCOMPARE(shown.at(marker + 1), mnemonic);
    // remove changes shown in place, after the letter has already been read.
    QCOMPARE(shown.remove(marker, 1), caption);
    QCOMPARE(action->shortcut(), shortcut);
}

void TestForm1::boardStatus_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // The text starts with two spaces, and the disconnected state is shown in red.
    QTest::newRow("connected") << true << "  The Programmed Board Connect !" << QColor(Qt::black);
    QTest::newRow("disconnected") << false << "  The Programmed Board Disconnect !"
                                  << QColor(Qt::red);
}

// Checks that the status label, the Pager menu and the Write action follow setBoardConnected, and
// that the presence timer runs only while it is enabled.
void TestForm1::boardStatus()
{
    QFETCH(bool, connected);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    WindowFixture f;
    Form1& form = f.start();
    auto* timer = form.findChild<QTimer*>("Timer1");
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 3000);
    QVERIFY(!timer->isActive()); // only the board check starts it

    // The window is driven through its board status interface.
    BoardStatusView& view = form;
    // Setting the opposite state first makes the second call a real change.
    view.setBoardConnected(!connected);
    view.setBoardConnected(connected);
    auto* msg = f.child<QLabel>("lblMsg");
    QCOMPARE(msg->text(), text);
    QCOMPARE(msg->palette().color(QPalette::WindowText), color);
    auto* pager = form.findChild<QMenu*>("mnuPager");
    // The Pager menu and the Write action are enabled only while the board is connected.
    QCOMPARE(pager->isEnabled(), connected);
    QCOMPARE(form.findChild<QAction*>("mnuWrite")->isEnabled(), connected);

    view.setPresenceTimerEnabled(true);
    QVERIFY(timer->isActive());
    view.setPresenceTimerEnabled(false);
    QVERIFY(!timer->isActive());
}

void TestForm1::aboutBox_data()
{
    QTest::addColumn<PortType>("port");
    QTest::addColumn<QString>("title");
    QTest::newRow("USB") << PortType::USB << "RQ517 (USB) Pager Programmer";
    // The LPT title has two spaces where the USB one has " (USB) ".
    QTest::newRow("LPT") << PortType::LPT << "RQ517  Pager Programmer";
}

void TestForm1::aboutBox()
{
    QFETCH(PortType, port);
    QFETCH(QString, title);
    // aboutTitle gives the same title that the box's title label shows.
    QCOMPARE(aboutTitle(port), title);
    AboutBox about(port);
    QCOMPARE(about.windowTitle(), QString("About "));
    QCOMPARE(about.findChild<QLabel*>("lblTitle")->text(), title);
    QCOMPARE(about.findChild<QLabel*>("lblVersion")->text(), QString("Version 5.36(2016.10.07)"));
    auto* ok = about.findChild<QPushButton*>("cmdOK");
    QVERIFY(ok->isDefault());
    // Esc closes the box as the OK button does.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());
}

// Filters arrive as "description|patterns" pairs. A description that does not already show its
// patterns in parentheses gets them appended, with ';' turned into spaces. Pairs are joined by
// ";;", and a string with no '|' passes through unchanged.
void TestForm1::fileDialogFilter_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("description and pattern") << "Table files (*.tbl)|*.tbl"
                                             << "Table files (*.tbl)";
    QTest::newRow("pattern added") << "Tables|*.tbl;*.bak"
                                   << "Tables (*.tbl *.bak)";
    QTest::newRow("two filters") << "Table files (*.tbl)|*.tbl|All files (*.*)|*.*"
                                 << "Table files (*.tbl);;All files (*.*)";
    QTest::newRow("already Qt's form") << "Table files (*.tbl)"
                                       << "Table files (*.tbl)";
}

void TestForm1::fileDialogFilter()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QCOMPARE(QtMessages::qtFilter(given), expected);
}

// Gives the name a screen reader is told for each control, mostly its caption.
void TestForm1::screenReaderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("txtFreq") << "txtFreq"
                             << "Frequency Of Pager";
    QTest::newRow("cboDefault") << "cboDefault"
                                << "Range Of Frequency";
    QTest::newRow("txtAddr_0") << "txtAddr_0"
                               << "1st Decimal Address";
    QTest::newRow("txtAddr_3") << "txtAddr_3"
                               << "4th Decimal Address";
    QTest::newRow("cboBaud") << "cboBaud"
                             << "POCSAG Signal Baud Rate";
    QTest::newRow("cboCtl_8") << "cboCtl_8"
                              << "Language";
    QTest::newRow("txtPass") << "txtPass"
                             << "Password Code Of Pager( 4 Dec Digit )";
    QTest::newRow("txtPhrase_9") << "txtPhrase_9"
                                 << "Phrase 80";
    QTest::newRow("cboORC") << "cboORC"
                            << "Out Of Range";
    QTest::newRow("cboMusicType_3") << "cboMusicType_3"
                                    << "Capcode #2: Music Type";
    QTest::newRow("txtMusicLen_2") << "txtMusicLen_2"
                                   << "Power On: Music Time";
    QTest::newRow("chkCtl_113") << "chkCtl_113"
                                << "Capcode #2: Vibrate Then Beep";
    // A value label is named by its caption and the value it shows.
    QTest::newRow("lblPLLN") << "lblPLLN"
                             << "PLL-N(RFHX): 33680";
}

void TestForm1::screenReaderNames()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);
    WindowFixture f;
    f.start();
    QWidget* w = f.child<QWidget>(name);
    QVERIFY(w);
    QCOMPARE(accessibleName(w), spoken);
}

// Every named text field and every list box must have a non-blank accessible name; a list box gets
// its name from its label.
void TestForm1::everyFieldAndListHasAName()
{
    WindowFixture f;
    Form1& form = f.start();
    QList<QWidget*> controls;
    // Text fields without an object name are left out.
    for (QLineEdit* e : form.findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty())
            controls << e;
    for (QComboBox* c : form.findChildren<QComboBox*>())
        controls << c;
    // 25 named text fields, the same count that writeModeDisablesEditingControls checks, plus 15
    // list boxes.
    QCOMPARE(controls.size(), 25 + 15);
    for (QWidget* w : controls)
        QVERIFY2(!accessibleName(w).trimmed().isEmpty(), qPrintable(w->objectName()));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
