// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the command line are two views of one settings model: the same edits,
// made in the window with real key strokes, focus changes, list choices and clicks and
// with `rq517-cli set` one assignment at a time, leave the same table file, byte for byte.
// A refused entry leaves both files as they were in that setting.

#include "program_fixture.h"
#include "settings/settings_table.h"
#include "tools/cli_process.h"
#include "ui/pager_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace rq517;
using rq517::testing::ProgramFixture;

namespace {

// One assignment as `set` takes it. cancel: the alert rows' question is answered Cancel
// (the window's box, `set --no`). refused: the entry is expected to change nothing.
struct Edit {
    QString name;
    QString value;
    bool refused = false;
    bool cancel = false;
};

Edit ok(const QString& name, const QString& value)
{
    return {name, value};
}
Edit refused(const QString& name, const QString& value)
{
    return {name, value, true};
}
Edit cancelled(const QString& name, const QString& value)
{
    return {name, value, true, true};
}

constexpr const char* TabButtons[] = {"EMoptCode", "EMoptStatus", "EMoptPhrase"};

} // namespace

Q_DECLARE_METATYPE(QList<Edit>)

class TestWindowCliAgree : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sameEditsSameFile_data();
    void sameEditsSameFile();

private:
    // Makes one edit in the window as a user would.
    void editInWindow(ProgramFixture& f, const Edit& e);
    QTemporaryDir m_dir;
    QString m_start;
};

void TestWindowCliAgree::initTestCase()
{
    QVERIFY(QFileInfo(cliPath()).isExecutable());
    QVERIFY(m_dir.isValid());
    m_start = m_dir.filePath("start.tbl");
    const CliRun made = runCli({"new", m_start});
    QCOMPARE(made.exitCode, 0);
}

void TestWindowCliAgree::sameEditsSameFile_data()
{
    QTest::addColumn<QList<Edit>>("edits");

    QTest::newRow("check boxes") << QList<Edit>{ok("air_write", "1"), ok("air_command", "1"),
                                                ok("capcode2_enable", "1"),
                                                ok("capcode2_beep", "1"), ok("air_write", "0")};
    QTest::newRow("interlock question answered OK")
        << QList<Edit>{ok("capcode1_vibrate_then_beep", "1"), ok("capcode1_vibrate", "1")};
    QTest::newRow("interlock question answered Cancel")
        << QList<Edit>{ok("capcode1_vibrate_then_beep", "1"), cancelled("capcode1_beep", "1")};
    QTest::newRow("tone of fun locks the music type")
        << QList<Edit>{ok("capcode1_music", "Music 3"), ok("capcode1_tone_of_fun", "1")};
    QTest::newRow("battery saving") << QList<Edit>{ok("battery_saving", "1")};
    QTest::newRow("lists") << QList<Edit>{
        ok("baud", "512 bps"),           ok("polarity", "Invert"),
        ok("charset", "OEC(china)"),     ok("language", "Spanish"),
        ok("low_battery_gap", "10 min"), ok("out_of_range", "5 min"),
        ok("sequential_lock", "240 sec")};
    QTest::newRow("music types and times")
        << QList<Edit>{ok("power_on_music", "Silent"),  ok("battery_low_music", "Batlow"),
                       ok("power_on_music_time", "12"), ok("battery_low_music_time", "7.5"),
                       ok("flash_length_alert", "63"),  ok("flash_length_power_on", "3")};
    QTest::newRow("music time refused")
        << QList<Edit>{ok("capcode1_music_time", "9"), refused("capcode1_music_time", "x")};
    QTest::newRow("capcodes") << QList<Edit>{ok("capcode1", "1234567"), ok("capcode2", "8"),
                                             ok("capcode4", "2097151")};
    QTest::newRow("capcode refused") << QList<Edit>{refused("capcode1", "a12")};
    QTest::newRow("password") << QList<Edit>{ok("password", "0420")};
    QTest::newRow("password refused") << QList<Edit>{refused("password", "-")};
    QTest::newRow("phrase call, hexadecimal")
        << QList<Edit>{ok("phrase_call", "a5"), ok("phrase_call", "0F")};
    QTest::newRow("phrase call refused") << QList<Edit>{refused("phrase_call", "G")};
    QTest::newRow("phrases") << QList<Edit>{ok("external_phrases", "1"), ok("phrase71", "CALL 110"),
                                            ok("phrase72", "go on"), ok("phrase80", "help 7")};
    QTest::newRow("phrase emptied")
        << QList<Edit>{ok("external_phrases", "1"), ok("phrase73", "75"), ok("phrase73", "")};
    QTest::newRow("frequency") << QList<Edit>{ok("frequency", "15012500")};
    QTest::newRow("frequency out of range") << QList<Edit>{refused("frequency", "17500125")};
    QTest::newRow("frequency off the channel step")
        << QList<Edit>{refused("frequency", "15300100")};
    QTest::newRow("frequency not a number") << QList<Edit>{refused("frequency", "abc")};
    QTest::newRow("range and its frequency") << QList<Edit>{
        ok("range", "400-499MHz"), ok("frequency", "45012500"), ok("range", "130-180MHz(GP)")};
    QTest::newRow("range chosen again keeps the frequency")
        << QList<Edit>{ok("frequency", "15012500"), ok("range", "137-175MHz")};
}

void TestWindowCliAgree::sameEditsSameFile()
{
    QFETCH(QList<Edit>, edits);

    // The command line: one `set` per edit, so that a refusal undoes only its own.
    const QString cliFile = m_dir.filePath(QString("cli-%1.tbl").arg(QTest::currentDataTag()));
    QFile::remove(cliFile);
    QVERIFY(QFile::copy(m_start, cliFile));
    QStringList cliSaid; // the first line each refusal printed
    for (const Edit& e : edits) {
        const QByteArray before = fileBytes(cliFile);
        QStringList args{"set", cliFile, e.name + "=" + e.value};
        if (e.cancel)
            args << "--no";
        const CliRun r = runCli(args);
        QVERIFY2(!r.crashed, r.err.constData());
        QVERIFY2(r.exitCode == (e.refused ? 1 : 0),
                 qPrintable(e.name + "=" + e.value + ": " + QString::fromUtf8(r.err)));
        if (e.refused)
            QCOMPARE(fileBytes(cliFile), before);
        cliSaid << QString::fromUtf8(r.err).section('\n', 0, 0);
    }

    // The window: the same start file opened, the same edits, saved.
    ProgramFixture f;
    Form1& form = f.start(m_start);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    for (qsizetype i = 0; i < edits.size(); ++i) {
        const Edit& e = edits[i];
        const Setting* s = findSetting(e.name);
        QVERIFY2(s, qPrintable(e.name));
        const ShownValue before = s->show(form.state());
        const size_t shown = f.messages.shown().size();
        editInWindow(f, e);
        if (QTest::currentTestFailed())
            return;
        if (!e.refused)
            continue;
        QCOMPARE(s->show(form.state()), before);
        // Both say why, in the same words: the window's box, the command line's first line.
        QVERIFY2(f.messages.shown().size() > shown, qPrintable(e.name + "=" + e.value));
        const QString windowSaid = f.messages.shown()[shown].text;
        QVERIFY2(cliSaid[i].startsWith(windowSaid),
                 qPrintable(e.name + "=" + e.value + ": the window says \"" + windowSaid +
                            "\", the command line \"" + cliSaid[i] + "\""));
    }
    const QString windowFile =
        m_dir.filePath(QString("window-%1.tbl").arg(QTest::currentDataTag()));
    f.messages.queueFileName(windowFile);
    f.program->commands().saveAs();
    QCOMPARE(QFileInfo(windowFile).size(), QFileInfo(cliFile).size());
    const QByteArray window = fileBytes(windowFile);
    const QByteArray cli = fileBytes(cliFile);
    for (int i = 0; i < window.size(); ++i)
        QVERIFY2(window[i] == cli[i], qPrintable(QString("byte 0x%1: window %2, command line %3")
                                                     .arg(i, 2, 16, QChar('0'))
                                                     .arg(quint8(window[i]), 2, 16, QChar('0'))
                                                     .arg(quint8(cli[i]), 2, 16, QChar('0'))));
    // Not the start file again: the edits that were not refused did change it.
    if (std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return !e.refused; }))
        QVERIFY(window != fileBytes(m_start));
}

void TestWindowCliAgree::editInWindow(ProgramFixture& f, const Edit& e)
{
    Form1& form = f.form();
    const Setting* s = findSetting(e.name);
    QWidget* control = form.settingControl(s->id);
    QVERIFY2(control && control->isEnabled(), qPrintable(e.name));
    // To its page first, as the user clicks its tab.
    for (int page = 0; page < 3; ++page) {
        auto* pageWidget = form.findChild<QWidget*>(QString("picSet%1").arg(page + 1));
        if (pageWidget && pageWidget->isAncestorOf(control) && form.activeTab() != page)
            QTest::mouseClick(f.child<QPushButton>(TabButtons[page]), Qt::LeftButton);
    }
    QVERIFY(control->isVisible());
    if (e.cancel)
        f.messages.queueAnswer(MsgAnswer::Cancel);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        const bool wanted = e.value == "1";
        if (box->isChecked() != wanted)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        int index = -1;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).trimmed() == e.value)
                index = i;
        QVERIFY2(index >= 0, qPrintable(e.value));
        // The entry chosen from the list at once: stepping through the entries between would
        // run the range's reaction for each of them.
        combo->setFocus(Qt::TabFocusReason);
        combo->setCurrentIndex(index);
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, e.value);
        // An empty value is a field emptied by the user: a key typed and taken back.
        if (e.value.isEmpty()) {
            QTest::keyClick(field, Qt::Key_1);
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        // Tab leaves the field, which commits it; the key is let go where the focus went
        // (back into the frequency field after a refusal).
        QTest::keyPress(field, Qt::Key_Tab);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
    } else {
        QFAIL(qPrintable("no control for " + e.name));
    }
    form.focusTabBack();
}

QTEST_MAIN(TestWindowCliAgree)
#include "tst_window_cli_agree.moc"
