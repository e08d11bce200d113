// SPDX-License-Identifier: GPL-3.0-or-later
// show, new and set through the built rq517-cli.
#include "cli_process.h"

#include "settings/settings_table.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace rq517;

// Runs the built program through runCli or runCliBytes against files in a fresh temporary folder
// for each test.
class TestCliFiles : public QObject {
    Q_OBJECT

private slots:
    void init();

    void newGivesTheStartupImage();
    void newKeepsAnExistingFile();
    void showStartupValues_data();
    void showStartupValues();
    void showTextLinesAreNameValue();

    void setRoundTrips_data();
    void setRoundTrips();
    void showOutputSetBackChangesNothing();
    void showTextPastedIntoSetGivesTheSameFile_data();
    void showTextPastedIntoSetGivesTheSameFile();
    void unusableWordsRefusedAtCommit_data();
    void unusableWordsRefusedAtCommit();
    void setHelpListsEveryNameWithItsValues();
    void diffListsTheSettingsThatDiffer();
    void diffStatus_data();
    void diffStatus();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();
    void diffNamesTheSynthesiserWords();
    void storedRangeBytesAreNamed_data();
    void storedRangeBytesAreNamed();
    void tableFilesThroughPipes();
    void standardStreamsRefused_data();
    void standardStreamsRefused();
    void versionOnEveryProgram_data();
    void versionOnEveryProgram();
    void ownLinesCarryTheName_data();
    void ownLinesCarryTheName();
    void helpSaysWhatShowAndRangeDo();
    void vibrateThenBeepInterlock();
    void openSettlesLikeTheWindow();

    void refusedSetLeavesFileAlone_data();
    void refusedSetLeavesFileAlone();
    void missingFileFails();
    void helpOnEveryCommand_data();
    void helpOnEveryCommand();

    void refusesWhatIsNotATable_data();
    void refusesWhatIsNotATable();
    void failedSaveLeavesTheFile_data();
    void failedSaveLeavesTheFile();
    void saveKeepsLinksAndOwner();
    void namesKeepTheirBytes();
    void namesAreEscapedInMessages();

private:
    // Makes a start-up table under the given name in the test's folder and returns its path.
    QString newFile(const QString& name);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCliFiles::init()
{
    // Replacing the pointer removes the previous folder, so each test starts with only the files
    // it makes.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestCliFiles::newFile(const QString& name)
{
    const QString path = m_dir->filePath(name);
    // On failure this only warns, so the test fails later, where the file is read. Because new
    // refuses an existing name without --force, each name is made once per test.
    const CliRun r = runCli({"new", path});
    if (r.exitCode != 0)
        qWarning() << r.err;
    return path;
}

void TestCliFiles::newGivesTheStartupImage()
{
    const QByteArray bytes = fileBytes(newFile("a.tbl"));
    // 256 image bytes, then the stored range byte and the multiplier byte.
    QCOMPARE(bytes.size(), 258);
    // Range "137-175MHz", multiplier 1, and the words of 153.00000 MHz the range reaction
    // writes: R 0x82F1, N 0x033680, INCD 0x50, mode 0x97, byte 3 zero.
    QCOMPARE(quint8(bytes[256]), quint8(3));
    QCOMPARE(quint8(bytes[257]), quint8(1));
    // The 14 bytes from 0x30 end with the two-byte R word at 0x3C, with N at 0x38: the same
    // offsets doubleChannelStep uses.
    QCOMPARE(bytes.mid(0x30, 14), QByteArray::fromHex("01050300000000500336809782F1"));
    QCOMPARE(quint8(bytes[3]), quint8(0));
    QCOMPARE(quint8(bytes[0x20]), quint8(0xF9));
    // The 120 bytes from 0x88 are phrases 71 to 80, twelve codes each. All of them hold code 12,
    // which show prints as an empty phrase.
    QCOMPARE(bytes.mid(0x88, 120), QByteArray(120, char(0x0C)));
}

void TestCliFiles::newKeepsAnExistingFile()
{
    const QString path = m_dir->filePath("keep.tbl");
    // The first content is not a table, so a new that wrote anyway would be visible.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a table");
    f.close();
    const CliRun r = runCli({"new", path});
    // Exit code 1 with unchanged bytes: without --force, an existing file is kept.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(fileBytes(path), QByteArray("not a table"));
    // --force replaces it with a full 258-byte table.
    QCOMPARE(runCli({"new", path, "--force"}).exitCode, 0);
    QCOMPARE(fileBytes(path).size(), 258);

    // A name that cannot be looked up is not taken for a free one, and the reason is given.
    const QString below = path + "/x.tbl";
    const CliRun blocked = runCli({"new", below});
    QCOMPARE(blocked.exitCode, 1);
    QVERIFY2(blocked.err.contains("x.tbl: cannot tell whether it exists (") &&
                 blocked.err.contains("directory"),
             blocked.err.constData());
}

void TestCliFiles::showStartupValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");
    // Each row is named after its key and holds the value show --json gives for a new file.
    const auto row = [](const char* key, const QJsonValue& v) { QTest::newRow(key) << key << v; };
    row("format", 2);
    row("range", 3);
    row("range_text", "137-175MHz");
    row("frequency", 15300000);
    // Capcodes are JSON numbers without the padding the text shows; capcode1 and capcode4 both
    // start at 1234567.
    row("capcode1", 1234567);
    row("capcode4", 1234567);
    row("capcode1_enable", true);
    row("capcode2_enable", false);
    row("capcode3_enable", false);
    row("capcode4_enable", false);
    // Choice settings come back as their entry text.
    row("baud", "1200 bps");
    row("polarity", "Normal");
    row("charset", "Standard");
    row("language", "English");
    row("air_write", false);
    row("air_command", true);
    row("battery_saving", false);
    row("low_battery_gap", "120 sec");
    row("out_of_range", "5 min");
    row("sequential_lock", "Disable");
    row("password", 4715);
    row("phrase_call", "D0");
    row("external_phrases", false);
    row("phrase71", "");
    row("phrase80", "");
    row("flash_length_alert", 10);
    row("flash_length_power_on", 3);
    row("power_on_music_time", 2);
    row("capcode4_music_time", 8);
    row("power_on_music", "Tone 1");
    row("battery_low_music", "Tone 6");
    row("power_on_vibrate", true);
    row("battery_low_flash", true);
    row("capcode1_beep", true);
    row("capcode2_beep", false);
    row("capcode2_vibrate", true);
    row("capcode3_vibrate", false);
    row("capcode3_beep", true);
    row("capcode4_vibrate", false);
    row("capcode4_beep", false);
    row("capcode4_flash", true);
    row("capcode1_vibrate_then_beep", false);
    row("capcode4_tone_of_fun", false);
}

void TestCliFiles::showStartupValues()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);
    // Each row gets a new file. The PLL object is checked in every row, though it does not depend
    // on the key.
    const QJsonObject o = showJson(newFile("a.tbl"));
    QVERIFY2(o.contains(key), qPrintable(key));
    QCOMPARE(o.value(key), expected);
    const QJsonObject pll = o.value("pll").toObject();
    // PLL words are hex strings without leading zeros, so N 0x033680 shows as "33680".
    QCOMPARE(pll.value("r").toString(), QString("82F1"));
    QCOMPARE(pll.value("n").toString(), QString("33680"));
    QCOMPARE(pll.value("incd").toString(), QString("50"));
    QCOMPARE(pll.value("mutl").toString(), QString("1"));
    QCOMPARE(pll.value("channel").toString(), QString("1.25KHz"));
}

void TestCliFiles::showTextLinesAreNameValue()
{
    const CliRun r = runCli({"show", newFile("a.tbl")});
    QCOMPARE(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    // Text lines are NAME=VALUE, padded with spaces before " # " and the setting's caption. Values
    // with blanks are single-quoted, as the shell reads them.
    QVERIFY(text.contains(QRegularExpression("^frequency=15300000 +# Frequency Of Pager$",
                                             QRegularExpression::MultilineOption)));
    QVERIFY(text.contains(
        QRegularExpression("^baud='1200 bps' ", QRegularExpression::MultilineOption)));
    // The PLL line is printed on its own line, in the window's format.
    QVERIFY(text.contains(
        "PLL-R(BASE): 82F1  PLL-N(RFHX): 33680  INCD: 50  MUTL: 1  Channel: 1.25KHz"));
}

void TestCliFiles::setRoundTrips_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    // The reaction to range=0 resets the frequency to 93101250.
    QTest::newRow("range reaction")
        << QStringList{"range=0"} << "frequency" << QJsonValue(93101250);
    QTest::newRow("range GP") << QStringList{"range=4"} << "range_text"
                              << QJsonValue("130-180MHz(GP)");
    // set applies assignments in order, so a frequency given after a range must suit the new
    // range.
    QTest::newRow("range then frequency")
        << QStringList{"range=1", "frequency=40000625"} << "frequency" << QJsonValue(40000625);
    // 15300125 is 125 units of 10 Hz, one 1.25 kHz step, above the start-up 15300000.
    QTest::newRow("frequency 1.25 kHz step")
        << QStringList{"frequency=15300125"} << "frequency" << QJsonValue(15300125);
    QTest::newRow("frequency upper bound")
        << QStringList{"frequency=17500000"} << "frequency" << QJsonValue(17500000);
    QTest::newRow("capcode max") << QStringList{"capcode2=2097151"} << "capcode2"
                                 << QJsonValue(2097151);
    // 123 reads back as the number 123; the padding exists only in the text.
    QTest::newRow("capcode padded") << QStringList{"capcode3=123"} << "capcode3" << QJsonValue(123);
    QTest::newRow("capcode zero") << QStringList{"capcode4=0"} << "capcode4" << QJsonValue(0);
    QTest::newRow("capcode enable")
        << QStringList{"capcode3_enable=1"} << "capcode3_enable" << QJsonValue(true);
    QTest::newRow("capcode disable")
        << QStringList{"capcode1_enable=0"} << "capcode1_enable" << QJsonValue(false);
    QTest::newRow("enable keeps value")
        << QStringList{"capcode2=42", "capcode2_enable=1"} << "capcode2" << QJsonValue(42);
    // Typed letters are stored as codes of the pager's set, so "hello" reads back as "HELL0", with
    // o stored as code 0.
    QTest::newRow("phrase typed") << QStringList{"phrase71=hello"} << "phrase71"
                                  << QJsonValue("HELL0");
    // Case comes from the stored code, not from the input: "BQa-1" reads back as "bqA-1".
    QTest::newRow("phrase case") << QStringList{"phrase80=BQa-1"} << "phrase80"
                                 << QJsonValue("bqA-1");
    QTest::newRow("phrase inner blank")
        << QStringList{"phrase75= A B"} << "phrase75" << QJsonValue(" A b");
    // An empty value clears a phrase set earlier in the same command.
    QTest::newRow("phrase cleared")
        << QStringList{"phrase72=12", "phrase72="} << "phrase72" << QJsonValue("");
    QTest::newRow("password short") << QStringList{"password=42"} << "password" << QJsonValue(42);
    QTest::newRow("password max") << QStringList{"password=9999"} << "password" << QJsonValue(9999);
    // phrase_call takes hex: "a" reads back as "0A".
    QTest::newRow("phrase call") << QStringList{"phrase_call=a"} << "phrase_call"
                                 << QJsonValue("0A");
    QTest::newRow("phrase call off")
        << QStringList{"phrase_call=00"} << "phrase_call" << QJsonValue("00");
    QTest::newRow("baud 2400") << QStringList{"baud=2400 bps"} << "baud" << QJsonValue("2400 bps");
    // "512 bps" is taken and shows as " 512 bps", the entry text with its leading blank.
    QTest::newRow("baud 512 trimmed")
        << QStringList{"baud=512 bps"} << "baud" << QJsonValue(" 512 bps");
    QTest::newRow("polarity") << QStringList{"polarity=Invert"} << "polarity"
                              << QJsonValue("Invert");
    QTest::newRow("charset") << QStringList{"charset=OEC(china)"} << "charset"
                             << QJsonValue("OEC(china)");
    // Entries match regardless of case, so "spanish" gives "Spanish".
    QTest::newRow("language") << QStringList{"language=spanish"} << "language"
                              << QJsonValue("Spanish");
    QTest::newRow("air write") << QStringList{"air_write=1"} << "air_write" << QJsonValue(true);
    QTest::newRow("air command") << QStringList{"air_command=0"} << "air_command"
                                 << QJsonValue(false);
    QTest::newRow("battery saving")
        << QStringList{"battery_saving=1"} << "battery_saving" << QJsonValue(true);
    QTest::newRow("low battery gap")
        << QStringList{"low_battery_gap=60 min"} << "low_battery_gap" << QJsonValue("60 min");
    QTest::newRow("out of range off")
        << QStringList{"out_of_range=Disable"} << "out_of_range" << QJsonValue("Disable");
    QTest::newRow("out of range time")
        << QStringList{"out_of_range=10 min"} << "out_of_range" << QJsonValue("10 min");
    QTest::newRow("sequential lock")
        << QStringList{"sequential_lock=240 sec"} << "sequential_lock" << QJsonValue("240 sec");
    QTest::newRow("external phrases")
        << QStringList{"external_phrases=1"} << "external_phrases" << QJsonValue(true);
    QTest::newRow("flash alert") << QStringList{"flash_length_alert=63"} << "flash_length_alert"
                                 << QJsonValue(63);
    QTest::newRow("flash power on")
        << QStringList{"flash_length_power_on=0"} << "flash_length_power_on" << QJsonValue(0);
    QTest::newRow("music time") << QStringList{"capcode2_music_time=127"} << "capcode2_music_time"
                                << QJsonValue(127);
    QTest::newRow("music type") << QStringList{"capcode1_music=Music 11"} << "capcode1_music"
                                << QJsonValue("Music 11");
    QTest::newRow("silent power on")
        << QStringList{"power_on_music=Silent"} << "power_on_music" << QJsonValue("Silent");
    QTest::newRow("batlow") << QStringList{"battery_low_music=Batlow"} << "battery_low_music"
                            << QJsonValue("Batlow");
    QTest::newRow("row box") << QStringList{"battery_low_beep=0"} << "battery_low_beep"
                             << QJsonValue(false);
    // Ticking tone_of_fun replaces the melody chosen before it with "Tone 1".
    QTest::newRow("tone of fun sets tone 1")
        << QStringList{"capcode3_music=Music 2", "capcode3_tone_of_fun=1"} << "capcode3_music"
        << QJsonValue("Tone 1");
    // A melody chosen after the bit is stored as chosen, as the window's list stores it.
    QTest::newRow("melody chosen under the tone bit")
        << QStringList{"capcode2_tone_of_fun=1", "capcode2_music=Music 3"} << "capcode2_music"
        << QJsonValue("Music 3");
    QTest::newRow("tone of fun box")
        << QStringList{"capcode3_tone_of_fun=1"} << "capcode3_tone_of_fun" << QJsonValue(true);
    // The window's list does nothing when the range shown is chosen again.
    QTest::newRow("range shown chosen again")
        << QStringList{"frequency=15300125", "range=3"} << "frequency" << QJsonValue(15300125);
    QTest::newRow("range shown chosen again by its entry")
        << QStringList{"frequency=15300125", "range=137-175MHz"} << "frequency"
        << QJsonValue(15300125);
    // range=4 and then range=3 are real changes each time, so the range reaction resets the
    // frequency to 15300000.
    QTest::newRow("range changed") << QStringList{"frequency=15300125", "range=4", "range=3"}
                                   << "frequency" << QJsonValue(15300000);
    // {N} writes code N, and the o between them becomes code 0.
    QTest::newRow("phrase codes typing cannot give")
        << QStringList{"phrase71={10}{29}o{200}"} << "phrase71" << QJsonValue("{10}{29}0{200}");
    // Twelve codes is the most a phrase holds.
    QTest::newRow("phrase of twelve no") << QStringList{"phrase72=" + QString("{10}").repeated(12)}
                                         << "phrase72" << QJsonValue(QString("{10}").repeated(12));
}

void TestCliFiles::setRoundTrips()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);
    const QString path = newFile("a.tbl");
    const CliRun r = runCli(QStringList{"set", path} + assignments);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(showJson(path).value(key), expected);
}

void TestCliFiles::showOutputSetBackChangesNothing()
{
    // A file away from the start-up values in every kind of setting.
    const QString path = newFile("a.tbl");
    const CliRun set =
        runCli({"set", path, "range=1", "frequency=40001000", "capcode2=77", "capcode2_enable=1",
                "phrase73=AbC 12", "password=0815", "phrase_call=7F", "baud=2400 bps",
                "sequential_lock=30 sec", "capcode2_vibrate_then_beep=1", "capcode4_tone_of_fun=1",
                "capcode1_music_time=33", "battery_saving=1"});
    QVERIFY2(set.exitCode == 0, set.err.constData());
    // before is the file after this set; setting show's own output back must reproduce it byte for
    // byte.
    const QByteArray before = fileBytes(path);

    QStringList assignments;
    const QJsonObject o = showJson(path);
    for (auto it = o.begin(); it != o.end(); ++it) {
        // range_text, pll and format are output only; range_text=x is refused as an unknown
        // setting.
        if (it.key() == "range_text" || it.key() == "pll" || it.key() == "format")
            continue;
        const QJsonValue v = it.value();
        // JSON numbers are doubles. With 17 significant digits, 'g' prints whole numbers of up to
        // 17 digits without an exponent, so 40001000 does not become 4.0001e+07.
        const QString text = v.isBool()     ? (v.toBool() ? "1" : "0")
                             : v.isDouble() ? QString::number(v.toDouble(), 'g', 17)
                                            : v.toString();
        assignments << it.key() + "=" + text;
    }
    // The range goes first: its reaction resets the frequency that follows.
    assignments.sort();
    // After the sort, indexOf finds the only key starting with "range=", since range_text was
    // skipped, and moves it to the front.
    assignments.move(assignments.indexOf(QRegularExpression("^range=.*")), 0);
    const CliRun back = runCli(QStringList{"set", path} + assignments);
    QVERIFY2(back.exitCode == 0, back.err.constData());
    QCOMPARE(fileBytes(path), before);
}

namespace {

// Writes bytes into a table file at an offset; false when it could not.
bool patchFile(const QString& path, qint64 offset, const QByteArray& bytes)
{
    // ReadWrite creates a missing file; the "short" row of diffStatus uses this to make a 100-byte
    // file.
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size() &&
           f.flush();
}

// Each int becomes one byte, so {2, 255} gives the bytes 0x02 and 0xFF.
QByteArray codes(const QList<int>& list)
{
    QByteArray out;
    for (int c : list)
        out.append(char(c));
    return out;
}

} // namespace

void TestCliFiles::showTextPastedIntoSetGivesTheSameFile_data()
{
    // Bytes put into the phrases (from phrase 71 on) of a new file.
    QTest::addColumn<QByteArray>("phrases");
    QTest::addColumn<QString>("shown"); // phrase71's line as show prints it
    QTest::newRow("no") << codes({10}) << "phrase71='{10}'";
    QTest::newRow("o") << codes({29, 0, 29}) << "phrase71='{29}0{29}'";
    QTest::newRow("twelve no") << QByteArray(12, char(10))
                               << "phrase71='" + QString("{10}").repeated(12) + "'";
    // Codes above 42 show as {N}, and 16 shows as A.
    QTest::newRow("above 42") << codes({43, 99, 255, 16}) << "phrase71='{43}{99}{255}A'";
    // Code 12 shows as a blank; leading blanks are kept inside the quotes.
    QTest::newRow("leading blank") << codes({12, 12, 16, 17}) << "phrase71='  Ab'";
    QByteArray all;
    for (int c = 0; c < 120; ++c)
        all.append(char(c));
    // 120 codes fill phrases 71 to 80, twelve each. phrase71 holds codes 0 to 11, shown as digits,
    // {10} and U.
    QTest::newRow("codes 0 to 119") << all << "phrase71='0123456789{10}U'";
    QByteArray rest;
    for (int c = 120; c < 240; ++c)
        rest.append(char(c));
    // phrase71 then holds codes 120 to 131, and each of them shows as {N}.
    QTest::newRow("codes 120 to 239") << rest
                                      << "phrase71='{120}{121}{122}{123}{124}{125}{126}"
                                         "{127}{128}{129}{130}{131}'";
    QByteArray top;
    for (int c = 240; c < 256; ++c)
        top.append(char(c));
    // These are only 16 bytes: phrase71 gets codes 240 to 251, and phrase72 starts with 252 to
    // 255.
    QTest::newRow("codes 240 to 255") << top
                                      << "phrase71='{240}{241}{242}{243}{244}{245}{246}"
                                         "{247}{248}{249}{250}{251}'";
}

void TestCliFiles::showTextPastedIntoSetGivesTheSameFile()
{
    QFETCH(QByteArray, phrases);
    QFETCH(QString, shown);
    const QString path = newFile("a.tbl");
    // The bytes are patched straight into the file, so codes appear that typing might not give.
    QVERIFY(patchFile(path, 0x88, phrases));
    const QByteArray before = fileBytes(path);

    const CliRun r = runCli({"show", path});
    QCOMPARE(r.exitCode, 0);
    // Every NAME=VALUE line, without its caption, as a shell reads it pasted after `set`.
    QStringList assignments;
    // Lines starting with '#', such as the PLL line, are skipped. For the rest, the text before "
    // # " is kept, and left(-1) keeps a line with no caption whole.
    for (const QString& line : QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith('#'))
            assignments << line.left(line.indexOf(" # ")).trimmed();
    }
    QVERIFY(assignments.contains(shown));
    // The line runs through /bin/sh so that the shell removes show's quoting, as it would for a
    // user. The program and file paths are quoted the same way.
    const QString command = "'" + cliPath() + "' set '" + path + "' " + assignments.join(' ');
    QProcess sh;
    sh.start("/bin/sh", {"-c", command});
    QVERIFY(sh.waitForFinished(60000));
    QVERIFY2(sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0,
             sh.readAllStandardError().constData());
    // Set back from its own show text, the file must come out unchanged.
    QCOMPARE(fileBytes(path), before);
}

void TestCliFiles::unusableWordsRefusedAtCommit_data()
{
    // A crafted file in "278-286MHz": its multiplier byte, and its reference word. Its
    // first frequency digit names no range, so the file's own range and multiplier hold.
    QTest::addColumn<int>("multiplier");
    QTest::addColumn<QByteArray>("r");
    QTest::addColumn<QString>("reason");
    QTest::newRow("multiplier 0") << 0 << QByteArray::fromHex("1800") << "the PLL multiplier is 0";
    // R 0x0000 with multiplier 255 makes the worked-out R too large for its two bytes.
    QTest::newRow("R past two bytes")
        << 255 << QByteArray::fromHex("0000") << "PLL-R 2611200 does not fit 2 bytes";
}

void TestCliFiles::unusableWordsRefusedAtCommit()
{
    QFETCH(int, multiplier);
    QFETCH(QByteArray, r);
    QFETCH(QString, reason);
    const QString path = newFile("a.tbl");
    // The byte at 0x30 gets 7, the first frequency digit that the data comment says names no
    // range.
    QVERIFY(patchFile(path, 0x30, codes({7})));
    // R goes into the two bytes at 0x3C, high byte first.
    QVERIFY(patchFile(path, 0x3C, r));
    // The stored range byte 2 ("278-286MHz") and the row's multiplier byte follow the image.
    QVERIFY(patchFile(path, 256, codes({2, multiplier})));
    const QByteArray before = fileBytes(path);
    // 28000000 units of 10 Hz is 280 MHz, inside the file's range, so the refusal comes only when
    // the words are worked out at commit.
    const CliRun run = runCli({"set", path, "frequency=28000000"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("Frequency not stored: the synthesiser words would not be right (" +
                              reason.toUtf8() + ")"),
             run.err.constData());
    // A refused commit leaves every byte of the file as it was.
    QCOMPARE(fileBytes(path), before);
}

void TestCliFiles::setHelpListsEveryNameWithItsValues()
{
    const CliRun r = runCli({"set", "--help"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n');
    // A setting's line with the indented lines that carry it on.
    const auto lineOf = [&lines](const QString& name) {
        // A setting's line starts with two blanks, the name, blanks and then text, so "capcode1"
        // does not match the line of "capcode1_enable".
        const QRegularExpression start("^  " + QRegularExpression::escape(name) + " +\\S");
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (start.match(lines[i]).hasMatch()) {
                // A name found on two lines gives an empty result and fails the check below, just
                // as a missing name does.
                if (at >= 0)
                    return QString(); // listed twice
                at = i;
            }
        }
        if (at < 0)
            return QString();
        QString line = lines[at];
        // Lines indented by at least 30 blanks carry the entry on, and they are joined with single
        // blanks.
        while (++at < lines.size() && lines[at].startsWith(QString(30, ' ')))
            line += ' ' + lines[at].trimmed();
        return line;
    };
    // What the help promises is what set takes: the bounds and every entry.
    rq517::ScriptedMessages messages;
    for (const Setting& st : settingsTable()) {
        const QString line = lineOf(st.name);
        QVERIFY2(!line.isEmpty(), qPrintable(st.name));
        // A fresh session for each setting, so its entries are tried on start-up state rather than
        // after another setting's changes.
        HeadlessSession session(messages);
        // Every entry listed in quotes must also be one that set takes.
        for (const QString& e : st.entries) {
            QVERIFY2(line.contains('"' + e + '"'), qPrintable(line));
            QVERIFY2(session.set(st.id, e).ok, qPrintable(st.name + "=" + e));
        }
        switch (st.layout->kind) {
        case SettingKind::Check:
            QVERIFY2(line.contains(" 0 or 1"), qPrintable(line));
            break;
        case SettingKind::Number: {
            const QString bounds = QString("%1 to %2").arg(st.minimum).arg(st.maximum);
            QVERIFY2(line.contains(bounds), qPrintable(line));
            // Both bounds are taken and one past each is refused; for capcode1, 2097151 works and
            // 2097152 does not.
            QVERIFY(session.set(st.id, QString::number(st.maximum)).ok);
            QVERIFY(!session.set(st.id, QString::number(st.maximum + 1)).ok);
            QVERIFY(session.set(st.id, QString::number(st.minimum)).ok);
            QVERIFY(!session.set(st.id, QString::number(st.minimum - 1)).ok);
            break;
        }
        case SettingKind::HexNumber:
            QVERIFY2(line.contains("00 to FF"), qPrintable(line));
            // For hex numbers, FF is taken and 100 is refused.
            QVERIFY(session.set(st.id, "FF").ok);
            QVERIFY(!session.set(st.id, "100").ok);
            break;
        default:
            break;
        }
    }
    // Hand-picked lines, as a reader should find them.
    QVERIFY(lineOf("capcode1").contains("0 to 2097151"));
    QVERIFY(lineOf("password").contains("0 to 9999"));
    QVERIFY(lineOf("flash_length_power_on").contains("0 to 63"));
    QVERIFY(lineOf("capcode4_music_time").contains("0 to 127"));
    QVERIFY(lineOf("range").contains("0 to 4"));
    // The start-up range 137-175MHz spans 13700000 to 17500000 in 10 Hz units.
    QVERIFY(lineOf("frequency").contains("137-175MHz: 13700000 to 17500000"));
    QVERIFY(lineOf("phrase80").contains("{N} for code N (0 to 255)"));
    QVERIFY(lineOf("baud").contains(R"("2400 bps")"));
}

void TestCliFiles::diffListsTheSettingsThatDiffer()
{
    const QString a = newFile("a.tbl");
    const QString b = m_dir->filePath("b.tbl");
    QVERIFY(QFile::copy(a, b));
    // b is a copy of the new file with four settings changed.
    const CliRun set =
        runCli({"set", b, "capcode2=77", "baud=2400 bps", "phrase71={10}", "capcode1_beep=0"});
    QVERIFY2(set.exitCode == 0, set.err.constData());

    CliRun r = runCli({"diff", a, b});
    // Exit code 1 means the files differ. Each differing setting gets one line "name: old -> new",
    // with values as show's text gives them: capcodes padded, texts quoted.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(QString::fromUtf8(r.out), QString("capcode2: 1234567 -> 0000077\n"
                                               "baud: '1200 bps' -> '2400 bps'\n"
                                               "phrase71: '' -> '{10}'\n"
                                               "capcode1_beep: 1 -> 0\n"));
    QVERIFY(r.err.isEmpty());
    // Swapping the files swaps the sides of each arrow.
    r = runCli({"diff", b, a});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.startsWith("capcode2: 0000077 -> 1234567\n"));
}

void TestCliFiles::diffStatus_data()
{
    QTest::addColumn<QString>("second"); // same, reserved, missing, short, none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("same file") << "same" << 0 << "";
    QTest::newRow("only a reserved byte")
        << "reserved" << 0 << "no setting differs; the files differ in bytes";
    QTest::newRow("missing file") << "missing" << 2 << "b.tbl: cannot open (";
    QTest::newRow("not a table") << "short" << 2 << "b.tbl: not a table file (";
    QTest::newRow("one file only") << "none" << 2 << "usage: rq517-cli diff A.tbl B.tbl";
}

void TestCliFiles::diffStatus()
{
    QFETCH(QString, second);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString a = newFile("a.tbl");
    const QString b = m_dir->filePath("b.tbl");
    // "same" and "reserved" copy the new file; "missing" and "none" make no b.
    if (second == "same" || second == "reserved")
        QVERIFY(QFile::copy(a, b));
    if (second == "reserved")
        QVERIFY(patchFile(b, 0x3E, codes({0x5A})));
    if (second == "short")
        QVERIFY(patchFile(b, 0, QByteArray(100, 'x')));
    const CliRun r = runCli(second == "none" ? QStringList{"diff", a} : QStringList{"diff", a, b});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    // Standard error is empty exactly when no message is expected. contains("") is always true, so
    // the next check adds nothing for the same-file row.
    QCOMPARE(r.err.isEmpty(), message.isEmpty());
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
}

void TestCliFiles::outputThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("arguments"); // @ stands for a file, @b for another one
    QTest::addColumn<int>("exitCode");
    QTest::newRow("show") << QStringList{"show", "@"} << 1;
    QTest::newRow("show --json") << QStringList{"show", "@", "--json"} << 1;
    QTest::newRow("diff") << QStringList{"diff", "@", "@b"} << 2;
    QTest::newRow("set --help") << QStringList{"set", "--help"} << 1;
    QTest::newRow("--help") << QStringList{"--help"} << 1;
    QTest::newRow("--version") << QStringList{"--version"} << 1;
    QTest::newRow("ports") << QStringList{"ports"} << 1; // lists the file named below
}

void TestCliFiles::outputThatCannotBeWrittenFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const QString a = newFile("a.tbl");
    const QString b = newFile("b.tbl");
    // b is changed so that diff has lines to write.
    QCOMPARE(runCli({"set", b, "capcode1=5"}).exitCode, 0);
    QString command = "exec '" + cliPath() + "'";
    // Each argument is single-quoted for the shell, and exec makes the shell's exit status the
    // program's own.
    for (const QString& arg : arguments)
        command += " '" + (arg == "@" ? a : arg == "@b" ? b : arg) + "'";
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RQ517_EXTRA_PORTS", a); // so that ports has a line to write
    sh.setProcessEnvironment(env);
    // Writes to /dev/full fail with ENOSPC. The program must exit with 1, or 2 for diff, and give
    // the reason on standard error.
    sh.start("/bin/sh", {"-c", command + " > /dev/full"});
    QVERIFY(sh.waitForFinished(60000));
    QCOMPARE(sh.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sh.exitCode(), exitCode);
    const QByteArray err = sh.readAllStandardError();
    QVERIFY2(
        err.contains("cannot write to standard output (" + QByteArray(std::strerror(ENOSPC)) + ")"),
        err.constData());
}

void TestCliFiles::diffNamesTheSynthesiserWords()
{
    // One frequency in one range on two channel steps: the window's PLL line differs.
    const QString a = newFile("a.tbl");
    // The reaction to range=1 sets the frequency to 45400000.
    QCOMPARE(runCli({"set", a, "range=1"}).exitCode, 0);
    const QString b = m_dir->filePath("b.tbl");
    QVERIFY(QFile::copy(a, b));
    // R and N are halved: the frequency stays the same and only the PLL line changes.
    QVERIFY(doubleChannelStep(b));
    QCOMPARE(showJson(b).value("frequency"), showJson(a).value("frequency"));

    const CliRun r = runCli({"diff", a, b});
    QCOMPARE(r.exitCode, 1);
    // Only the frequency line differs. C00 to 600 and 8730 to 4398 are the halved words, and the
    // channel step doubles from 12.5 to 25 kHz.
    QCOMPARE(QString::fromUtf8(r.out),
             QString("frequency: 45400000 (PLL-R(BASE): C00  PLL-N(RFHX): 8730  INCD: 8  MUTL: 3  "
                     "Channel: 12.5KHz) -> 45400000 (PLL-R(BASE): 600  PLL-N(RFHX): 4398  "
                     "INCD: 8  MUTL: 3  Channel: 25KHz)\n"));
    // show prints the same PLL line under the frequency it belongs to.
    const CliRun shown = runCli({"show", b});
    QVERIFY(shown.out.contains("\n# PLL-R(BASE): 600  PLL-N(RFHX): 4398  INCD: 8  MUTL: 3  "
                               "Channel: 25KHz\n"));
}

void TestCliFiles::storedRangeBytesAreNamed_data()
{
    QTest::addColumn<QByteArray>("stored"); // the bytes after the image; empty: cut off
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("setSays");  // a line set writes; empty: no word of them
    QTest::addColumn<QString>("diffSays"); // diff of the file before and after the set
    // The start-up file stores range 3 ("137-175MHz") and multiplier 1, as its image gives.
    QTest::newRow("bytes as the image gives them")
        << QByteArray::fromHex("0301") << QStringList{"capcode1=5"} << QString() << QString();
    QTest::newRow("bytes other than the image gives")
        << QByteArray::fromHex("0207") << QStringList{"capcode1=5"}
        << "rq517-cli: @: stored range byte 2 -> 3, multiplier byte 7 -> 1, as the window "
           "saves the range shown (137-175MHz)"
        << "stored_range: 2 -> 3\nstored_multiplier: 7 -> 1\n";
    QTest::newRow("another range rewrites them")
        << QByteArray::fromHex("0301") << QStringList{"range=2"}
        << "rq517-cli: @: stored range byte 3 -> 2, multiplier byte 1 -> 3, as the window "
           "saves the range shown (278-286MHz)"
        << QString();
    QTest::newRow("range already shown, other bytes stored")
        << QByteArray::fromHex("0005") << QStringList{"range=137-175MHz"}
        << "rq517-cli: range=137-175MHz names the range already shown: it changes nothing, "
           "the frequency stays\n"
           "rq517-cli: @: stored range byte 0 -> 3, multiplier byte 5 -> 1, as the window "
           "saves the range shown (137-175MHz)"
        << "stored_range: 0 -> 3\nstored_multiplier: 5 -> 1\n";
    QTest::newRow("file without the bytes")
        << QByteArray() << QStringList{"capcode1=5"}
        << "rq517-cli: @: stored range byte none -> 3, multiplier byte none -> 1, as the "
           "window saves the range shown (137-175MHz)"
        << "stored_range: none -> 3\nstored_multiplier: none -> 1\n";
}

// set says when the range and multiplier bytes after the image change, and diff names
// them when nothing else differs.
void TestCliFiles::storedRangeBytesAreNamed()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, assignments);
    QFETCH(QString, setSays);
    QFETCH(QString, diffSays);
    const QString path = newFile("a.tbl");
    // The file is rewritten as the image followed by the row's stored bytes; an empty row cuts
    // them off.
    QByteArray bytes = fileBytes(path).left(256) + stored;
    {
        QFile f(path);
        // Truncate, so a shorter content leaves no old bytes after it.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    const QString before = m_dir->filePath("before.tbl");
    QVERIFY(QFile::copy(path, before));

    const CliRun r = runCli(QStringList{"set", path} + assignments);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString err = QString::fromUtf8(r.err);
    // With no line expected, "stored" must not appear anywhere on standard error. Otherwise the
    // expected line, with @ replaced by the path, must appear ending in a newline.
    if (setSays.isEmpty())
        QVERIFY2(!err.contains("stored"), r.err.constData());
    else
        QVERIFY2(err.contains(QString(setSays).replace("@", path) + "\n"), r.err.constData());

    // Only the stored bytes changed, or the range with them: diff lists what it must.
    if (assignments.first().startsWith("capcode1") || !diffSays.isEmpty()) {
        // In capcode1 rows, the copy gets capcode1 set back to its start-up value, so only the
        // stored bytes can differ. The "another range" row is not diffed at all.
        const QString after = m_dir->filePath("after.tbl");
        QVERIFY(QFile::copy(path, after));
        if (assignments.first().startsWith("capcode1"))
            QCOMPARE(runCli({"set", after, "capcode1=1234567"}).exitCode, 0);
        const CliRun d = runCli({"diff", before, after});
        QCOMPARE(QString::fromUtf8(d.out), diffSays);
        // A diff that lists nothing must exit with 0.
        QCOMPARE(d.exitCode, diffSays.isEmpty() ? 0 : 1);
    }
}

void TestCliFiles::tableFilesThroughPipes()
{
    const QString file = newFile("a.tbl");
    // new - gives the start-up file's bytes on standard output.
    const CliRun made = runCli({"new", "-"});
    QCOMPARE(made.exitCode, 0);
    QCOMPARE(made.out, fileBytes(file));
    QVERIFY(made.err.isEmpty());

    // set - is a filter: the changed table on standard output, as set on a file gives it.
    const CliRun piped = runCli({"set", "-", "capcode1=5", "baud=512 bps"}, made.out);
    QVERIFY2(piped.exitCode == 0, piped.err.constData());
    QCOMPARE(runCli({"set", file, "capcode1=5", "baud=512 bps"}).exitCode, 0);
    // The piped result must equal the same set done on a file.
    QCOMPARE(piped.out, fileBytes(file));

    // show - and diff with one side from standard input read what the pipe brings.
    const CliRun shown = runCli({"show", "-", "--json"}, piped.out);
    QCOMPARE(shown.exitCode, 0);
    QCOMPARE(shown.out, runCli({"show", file, "--json"}).out);
    const QString start = newFile("start.tbl");
    // One side "-" compares the piped table against the start-up file.
    CliRun d = runCli({"diff", "-", start}, piped.out);
    QCOMPARE(d.exitCode, 1);
    QCOMPARE(QString::fromUtf8(d.out),
             QString("capcode1: 0000005 -> 1234567\nbaud: ' 512 bps' -> '1200 bps'\n"));
    // Piping in the start-up file itself gives no difference and exit code 0.
    d = runCli({"diff", start, "-"}, fileBytes(start));
    QCOMPARE(d.exitCode, 0);
    QVERIFY(d.out.isEmpty());
}

void TestCliFiles::standardStreamsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // The count in parentheses is how many bytes arrived, so nothing piped in gives 0.
    QTest::newRow("nothing piped in") << QStringList{"show", "-"} << QByteArray() << 1
                                      << "rq517-cli: standard input: not a table file (shorter "
                                         "than 256 bytes (0))\n";
    QTest::newRow("a short table")
        << QStringList{"set", "-", "capcode1=5"} << QByteArray(200, 0) << 1
        << "rq517-cli: standard input: not a table file (shorter "
           "than 256 bytes (200))\n";
    // "-" on both sides is refused with 2, even when a whole table is piped in.
    QTest::newRow("both sides of diff")
        << QStringList{"diff", "-", "-"} << QByteArray(258, 0) << 2
        << "rq517-cli: only one of the two files can be standard input\n";
    QTest::newRow("diff of a short table")
        << QStringList{"diff", "-", "@"} << QByteArray(10, 0) << 2
        << "rq517-cli: standard input: not a table file (shorter than 256 bytes (10))\n";
}

void TestCliFiles::standardStreamsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString file = newFile("a.tbl");
    arguments.replaceInStrings("@", file);
    const CliRun r = runCli(arguments, input);
    QCOMPARE(r.exitCode, exitCode);
    // The whole of standard error is compared, so the message is exactly one line.
    QCOMPARE(QString::fromUtf8(r.err), message);
    QVERIFY(r.out.isEmpty());
}

void TestCliFiles::versionOnEveryProgram_data()
{
    QTest::addColumn<QString>("program"); // under the build folder
    QTest::newRow("rq517") << "src/app/rq517";
    QTest::newRow("rq517-lpt") << "src/app/rq517-lpt";
    QTest::newRow("rq517-cli") << "tools/cli/rq517-cli";
    QTest::newRow("rq517-boardsim") << "tools/boardsim/rq517-boardsim";
}

void TestCliFiles::versionOnEveryProgram()
{
    QFETCH(QString, program);
    // Programs are found under RQ517_BUILD_DIR, as cliPath finds rq517-cli.
    const QString path = qEnvironmentVariable("RQ517_BUILD_DIR") + "/" + program;
    QVERIFY2(QFileInfo(path).isExecutable(), qPrintable(path));
    QByteArray answers[2];
    for (int i = 0; i < 2; ++i) {
        QProcess p;
        // --version first, then -V; both answers must be identical.
        p.start(path, {i == 0 ? "--version" : "-V"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        answers[i] = p.readAllStandardOutput();
    }
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    // The answer starts with the program's file name and a blank, and ends with a newline.
    QVERIFY2(answers[0].startsWith(name + " ") && answers[0].endsWith("\n"),
             answers[0].constData());
    QCOMPARE(answers[1], answers[0]);
}

void TestCliFiles::ownLinesCarryTheName_data()
{
    QTest::addColumn<QStringList>("arguments");   // @ stands for a table file
    QTest::addColumn<QStringList>("systemLines"); // the window's own texts, as they are
    // Even with no command, something must go to standard error.
    QTest::newRow("no command") << QStringList{} << QStringList{};
    QTest::newRow("unknown command") << QStringList{"frob"} << QStringList{};
    // Beep with vibrate_then_beep ticked asks the window's question, which is answered OK by
    // default.
    QTest::newRow("question answered")
        << QStringList{"set", "@", "capcode1_vibrate_then_beep=1", "capcode1_beep=1"}
        << QStringList{"The Vibrate Then Beep will be disable ! Are you sure ?"};
    QTest::newRow("question cancelled")
        << QStringList{"set", "@", "--no", "capcode2_tone_of_fun=1"}
        << QStringList{"The Music Type will change to Tone 1 ! Are you sure ?"};
    QTest::newRow("refused entry")
        << QStringList{"set", "@", "capcode1=a12"} << QStringList{"Please insert a numeric!"};
    // range=0 rewrites the stored bytes, and the note about it is the command line's own.
    QTest::newRow("stored bytes rewritten") << QStringList{"set", "@", "range=0"} << QStringList{};
    QTest::newRow("bad option") << QStringList{"show", "--frob", "@"} << QStringList{};
}

// Standard error holds the window's texts exactly, each on a line of its own, and every
// other line is the command line's own, named as such.
void TestCliFiles::ownLinesCarryTheName()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, systemLines);
    const QString file = newFile("a.tbl");
    arguments.replaceInStrings("@", file);
    const CliRun r = runCli(arguments);
    QVERIFY(!r.crashed);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), "nothing said");
    QStringList seen;
    for (const QString& line : lines) {
        // A line exactly equal to a window text is collected; every other line must begin with
        // "rq517-cli: ".
        if (systemLines.contains(line))
            seen << line;
        else
            QVERIFY2(line.startsWith("rq517-cli: "), qPrintable(line));
    }
    // Comparing in order means each window text appears once, in the given order, and no other
    // window text appears.
    QCOMPARE(seen, systemLines);
}

void TestCliFiles::helpSaysWhatShowAndRangeDo()
{
    // show prints the stored bits: conflicting alert bits are shown both ticked, and its
    // help says so.
    const QString path = newFile("a.tbl");
    // 0xF0 at 0x5C sets capcode 3's Vibrate and "Vibrate Then Beep" bits together, a pairing that
    // set's interlock does not leave.
    QVERIFY(patchFile(path, 0x5C, codes({0xF0})));
    const QJsonObject o = showJson(path);
    QCOMPARE(o.value("capcode3_vibrate"), QJsonValue(true));
    QCOMPARE(o.value("capcode3_vibrate_then_beep"), QJsonValue(true));
    // simplified() joins the help's wrapped lines, so phrases split across a line break still
    // match.
    const QString showHelp = QString::fromUtf8(runCli({"show", "--help"}).out).simplified();
    QVERIFY2(showHelp.contains("as its stored bits give it"), qPrintable(showHelp));
    QVERIFY2(showHelp.contains("a file whose alert bits conflict (vibrate_then_beep with "
                               "vibrate or beep) shows all of them ticked"),
             qPrintable(showHelp));

    // Choosing the range already shown changes nothing, as set --help says.
    const QString plain = newFile("b.tbl");
    const QByteArray before = fileBytes(plain);
    // 15012500 differs from the start-up frequency, so a range=3 that reset it would be seen.
    QCOMPARE(runCli({"set", plain, "frequency=15012500"}).exitCode, 0);
    const QByteArray tuned = fileBytes(plain);
    QVERIFY(tuned != before);
    // 3 is the range already shown, so the file must stay byte for byte as tuned.
    QCOMPARE(runCli({"set", plain, "range=3"}).exitCode, 0);
    QCOMPARE(fileBytes(plain), tuned);
    const QString setHelp = QString::fromUtf8(runCli({"set", "--help"}).out).simplified();
    QVERIFY2(setHelp.contains("choosing the range already shown does nothing"),
             qPrintable(setHelp));
}

void TestCliFiles::vibrateThenBeepInterlock()
{
    const QString path = newFile("a.tbl");
    // Ticking "Vibrate Then Beep" unticks Vibrate and Beep of the row without a question.
    CliRun r = runCli({"set", path, "capcode1_vibrate_then_beep=1"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!r.err.contains("Are you sure"));
    QJsonObject o = showJson(path);
    QCOMPARE(o.value("capcode1_vibrate"), QJsonValue(false));
    QCOMPARE(o.value("capcode1_beep"), QJsonValue(false));
    QCOMPARE(o.value("capcode1_flash"), QJsonValue(true));
    // The whole alert byte at 0x58 is pinned, so no other bit can change unseen.
    QCOMPARE(quint8(fileBytes(path)[0x58]), quint8(0x90));

    // Beep under it asks; the default answer OK unticks "Vibrate Then Beep".
    r = runCli({"set", path, "capcode1_beep=1"});
    QCOMPARE(r.exitCode, 0);
    // The question is printed, then the command line's own line giving the answer.
    QVERIFY(r.err.contains(
        "The Vibrate Then Beep will be disable ! Are you sure ?\nrq517-cli: answered OK\n"));
    o = showJson(path);
    QCOMPARE(o.value("capcode1_beep"), QJsonValue(true));
    QCOMPARE(o.value("capcode1_vibrate_then_beep"), QJsonValue(false));
}

void TestCliFiles::openSettlesLikeTheWindow()
{
    const QString path = newFile("a.tbl");
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Battery saving ticked by a byte other than 14; capcode 3 with both Vibrate and
    // "Vibrate Then Beep" set (bits 7, 6, 5, 4: 0xF0).
    f.seek(0x1D);
    // 5 at 0x1D still ticks battery saving, as checked below, but it is not the 14 the window
    // settles it to.
    f.write(QByteArray(1, char(5)));
    f.seek(0x5C);
    f.write(QByteArray(1, char(0xF0)));
    f.close();
    const QByteArray before = fileBytes(path);
    // show reports the bits as stored, without settling them.
    QCOMPARE(showJson(path).value("battery_saving"), QJsonValue(true));

    // --no would cancel set's own questions; capcode2=9 touches only the three bytes at 0x0C.
    const CliRun r = runCli({"set", path, "--no", "capcode2=9"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The reload's question is about the file, not the command line: answered OK
    // quietly, whatever --no says.
    QVERIFY(!r.err.contains("Are you sure"));
    QVERIFY(r.err.contains("opening it as the window does changed it"));
    const QByteArray after = fileBytes(path);
    // The 5 has been settled to 14.
    QCOMPARE(quint8(after[0x1D]), quint8(14));
    // As in the window started on the default image: ticking "Vibrate Then Beep" unticks
    // the Beep shown for the default row, then Vibrate's question (OK) unticks "Vibrate
    // Then Beep" again: Vibrate and Flash remain.
    QCOMPARE(quint8(after[0x5C]), quint8(0x50));
    // capcode2's three bytes at 0x0C now hold 9.
    QCOMPARE(after.mid(0x0C, 3), QByteArray::fromHex("000009"));
    // Settling leaves the bytes before 0x0C untouched.
    QCOMPARE(after.left(0x0C), before.left(0x0C));
}

void TestCliFiles::refusedSetLeavesFileAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // 17500001 is one 10 Hz unit above the top of 137-175MHz.
    QTest::newRow("frequency range")
        << QStringList{"frequency=17500001"} << 1
        << "Frequency setting error(13700000 < = Frequency < =17500000 )";
    // 15300100 is 100 units (1 kHz) above 15300000, which is not a whole number of 1.25 kHz steps.
    QTest::newRow("frequency step")
        << QStringList{"frequency=15300100"} << 1 << "Channel Spacing Error!";
    QTest::newRow("frequency not a number")
        << QStringList{"frequency=abc"} << 1 << "Please insert a decimal numeric!";
    QTest::newRow("frequency not whole")
        << QStringList{"frequency=13699999.5"} << 1
        << "The frequency is a whole number of 10 Hz units, at most 8 characters";
    // Nine characters, counting the leading zero.
    QTest::newRow("frequency nine characters")
        << QStringList{"frequency=015300000"} << 1
        << "The frequency is a whole number of 10 Hz units, at most 8 characters";
    QTest::newRow("phrase code past 255")
        << QStringList{"phrase71=A{256}"} << 1 << "phrase71: {N} stands for a code from 0 to 255";
    QTest::newRow("phrase code unclosed")
        << QStringList{"phrase71={10"} << 1 << "phrase71: {N} stands for a code from 0 to 255";
    QTest::newRow("phrase thirteen codes")
        << QStringList{"phrase71=" + QString("{10}").repeated(13)} << 1 << "at most 12 characters";
    // 40000500 is a whole number of 1.25 kHz steps, yet it is refused after range=1, so the step
    // checked is the new range's.
    QTest::newRow("frequency step after range")
        << QStringList{"range=1", "frequency=40000500"} << 1 << "Channel Spacing Error!";
    // 2097152 is one past the largest capcode, 2097151.
    QTest::newRow("capcode too big")
        << QStringList{"capcode1=2097152"} << 1 << "Please insert a number between 9 to 2097151";
    QTest::newRow("capcode not a number")
        << QStringList{"capcode2=12a"} << 1 << "Please insert a numeric!";
    QTest::newRow("phrase no code")
        << QStringList{"phrase71=kiss"} << 1 << "Please insert a valid char!";
    QTest::newRow("phrase too long")
        << QStringList{"phrase71=0123456789012"} << 1 << "at most 12 characters";
    QTest::newRow("password too big")
        << QStringList{"password=12345"} << 1 << "Please insert a number between 0000 to 9999";
    QTest::newRow("password negative")
        << QStringList{"password=-1"} << 1 << "Please insert a number between 0000 to 9999";
    QTest::newRow("password text")
        << QStringList{"password=abc"} << 1 << "Please insert a decimal numeric!";
    QTest::newRow("phrase call hex")
        << QStringList{"phrase_call=G"} << 1 << "Please insert a heximal numeric!";
    QTest::newRow("phrase call long")
        << QStringList{"phrase_call=ABC"} << 1 << "Please do not input over 2 Hex digit";
    QTest::newRow("music time") << QStringList{"power_on_music_time=128"} << 1
                                << "Please insert a number between 000 to 127";
    QTest::newRow("flash length") << QStringList{"flash_length_power_on=64"} << 1
                                  << "Please insert a number between 00 to 63";
    QTest::newRow("baud entry") << QStringList{"baud=300 bps"} << 1 << "baud: expected one of";
    QTest::newRow("music entry") << QStringList{"capcode1_music=Tone 9"} << 1 << "expected one of";
    // Silent is an entry only for the power-on music.
    QTest::newRow("silent only at power on")
        << QStringList{"capcode1_music=Silent"} << 1 << "expected one of";
    QTest::newRow("range index") << QStringList{"range=5"} << 1 << "range: expected 0 to 4";
    QTest::newRow("box value") << QStringList{"air_write=2"} << 1 << "air_write: expected 0 or 1";
    // The earlier assignments are each acceptable, but the failure of the last keeps all of them
    // out of the file.
    QTest::newRow("good ones then a bad one")
        << QStringList{"capcode1=5", "phrase71=ABC", "range=0", "password=77x"} << 1
        << "Please insert a decimal numeric!";
    // --no answers Cancel, and the cancelled question refuses the whole set with 1.
    QTest::newRow("question cancelled")
        << QStringList{"--no", "capcode2_tone_of_fun=1"} << 1
        << "The Music Type will change to Tone 1 ! Are you sure ?\nrq517-cli: answered Cancel";
    // Unknown names, output-only names and words without '=' are usage errors, with exit code 2.
    QTest::newRow("unknown name") << QStringList{"capcode1=5", "capcode9=1"} << 2
                                  << "unknown setting: capcode9";
    QTest::newRow("read-only name") << QStringList{"range_text=x"} << 2 << "unknown setting";
    QTest::newRow("no assignment") << QStringList{"capcode1"} << 2 << "expected NAME=VALUE";
}

void TestCliFiles::refusedSetLeavesFileAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString path = newFile("a.tbl");
    const QByteArray before = fileBytes(path);
    const CliRun r = runCli(QStringList{"set", path} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // Whatever the refusal, the file keeps every byte.
    QCOMPARE(fileBytes(path), before);
}

void TestCliFiles::missingFileFails()
{
    const QString path = m_dir->filePath("none.tbl");
    QCOMPARE(runCli({"show", path}).exitCode, 1);
    QCOMPARE(runCli({"set", path, "capcode1=5"}).exitCode, 1);
    // A refused set on a missing name does not create it.
    QVERIFY(!QFile::exists(path));
}

void TestCliFiles::helpOnEveryCommand_data()
{
    QTest::addColumn<QString>("command");
    for (const char* c :
         {"show", "new", "set", "diff", "ports", "read", "write", "verify", "series"})
        QTest::newRow(c) << c;
}

void TestCliFiles::helpOnEveryCommand()
{
    QFETCH(QString, command);
    const CliRun r = runCli({command, "--help"});
    QCOMPARE(r.exitCode, 0);
    // Help goes to standard output with exit code 0 and begins with the usage line.
    QVERIFY2(r.out.startsWith("Usage: rq517-cli " + command.toUtf8()), r.out.constData());
}

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat lstatOf(const QByteArray& path)
{
    // A failed lstat leaves the mode at 0, so a missing path compares as having no file type.
    // lstat does not follow symbolic links.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// The names in a folder as the folder holds them (bytes, not text).
QList<QByteArray> namesIn(const QString& folder)
{
    // An empty list when the folder cannot be opened; the names are sorted so lists compare
    // regardless of the order readdir gives.
    QList<QByteArray> names;
    if (DIR* d = ::opendir(native(folder).constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QList<QByteArray> withPath(const QStringList& args, const QByteArray& path)
{
    // "@" becomes the path's bytes as they are; every other argument is encoded as UTF-8.
    QList<QByteArray> out;
    for (const QString& a : args)
        out << (a == "@" ? path : a.toUtf8());
    return out;
}

} // namespace

void TestCliFiles::refusesWhatIsNotATable_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("arguments"); // @ stands for the file
    QTest::addColumn<QString>("message");
    const QStringList set{"set", "@", "capcode1=4242"};
    const QStringList renew{"new", "@", "--force"};
    const QString notRegular = "t.tbl: not a regular file";
    const QString notSaved = "t.tbl: not saved (not a regular file)";
    QTest::newRow("show FIFO") << "fifo" << QStringList{"show", "@"} << notRegular;
    QTest::newRow("set FIFO") << "fifo" << set << notRegular;
    // new --force loads nothing first, and is refused with the saving message instead.
    QTest::newRow("new --force FIFO") << "fifo" << renew << notSaved;
    QTest::newRow("set device node") << "device" << set << notRegular;
    QTest::newRow("new --force device node") << "device" << renew << notSaved;
    QTest::newRow("show empty file") << "0" << QStringList{"show", "@"}
                                     << "t.tbl: not a table file (shorter than 256 bytes (0))";
    QTest::newRow("set 255-byte file")
        << "255" << set << "t.tbl: not a table file (shorter than 256 bytes (255))";
}

void TestCliFiles::refusesWhatIsNotATable()
{
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QByteArray path = native(m_dir->filePath("t.tbl"));
    QByteArray content;
    if (target == "fifo") {
        // A FIFO with no writer: opening it to read would block, so a program that tried would hit
        // the 10 s time-out.
        QVERIFY(::mkfifo(path.constData(), 0644) == 0);
    } else if (target == "device") {
        // A node of the same device as /dev/null.
        if (::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP(qPrintable("cannot make a device node here: " +
                             QString::fromLocal8Bit(std::strerror(errno))));
    } else {
        // Any other target is a size: a regular file of that many 0x01 bytes.
        content = QByteArray(target.toInt(), '\x01');
        QFile f(m_dir->filePath("t.tbl"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    // The mode and device number are compared again after the run.
    const struct stat before = lstatOf(path);

    // A load that blocked on the FIFO would run into the time-out.
    const CliRun r = runCliBytes(withPath(arguments, path), {}, 10000);
    QVERIFY(!r.timedOut);
    QCOMPARE(r.exitCode, 1);
    // Exactly one line on standard error.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    const struct stat after = lstatOf(path);
    // Neither the type nor the device of the node changes, so nothing was replaced or made anew.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    // A regular file must also keep its bytes.
    if (S_ISREG(after.st_mode))
        QCOMPARE(fileBytes(m_dir->filePath("t.tbl")), content);
    // No temporary or backup file is left beside it.
    QCOMPARE(namesIn(m_dir->path()), QList<QByteArray>{"t.tbl"});
}

void TestCliFiles::failedSaveLeavesTheFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QStringList set{"set", "@", "capcode1=4242"};
    const QStringList renew{"new", "@", "--force"};
    // The expected reasons use the system's own texts for EFBIG and EACCES.
    const QString tooLarge = "not saved (" + QString::fromLocal8Bit(std::strerror(EFBIG)) + ")";
    const QString denied = "not saved (" + QString::fromLocal8Bit(std::strerror(EACCES)) + ")";
    QTest::newRow("set past the file-size limit") << "limit" << set << tooLarge;
    QTest::newRow("new past the file-size limit") << "limit" << renew << tooLarge;
    QTest::newRow("set on a read-only file") << "readonly" << set << denied;
    QTest::newRow("new on a read-only file") << "readonly" << renew << denied;
}

void TestCliFiles::failedSaveLeavesTheFile()
{
    QFETCH(QString, cause);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Root ignores a read-only mode: as root, the program runs as another user.
    const bool root = ::geteuid() == 0;
    const QString path = m_dir->filePath("t.tbl");
    QCOMPARE(runCli({"new", path}).exitCode, 0);
    const QByteArray before = fileBytes(path);
    if (cause == "readonly") {
        // Root's read-only file, in a folder the other user may write: it must stay.
        QVERIFY(::chmod(native(m_dir->path()).constData(), 0777) == 0);
        // 0444 makes the file read-only for everyone.
        QVERIFY(::chmod(native(path).constData(), 0444) == 0);
    }

    // The lambda runs in the forked child, before execv.
    const CliRun r = runCliBytes(withPath(arguments, native(path)), [&] {
        // Only root drops to nobody; any other user already lacks write permission on a 0444 file.
        if (cause == "readonly") {
            if (root)
                becomeNobody();
            return;
        }
        // The program itself must ignore the signal an over-limit write raises.
        const rlimit limit{100, 100};
        // SIG_DFL undoes any ignore inherited from the test, so a program that did not ignore
        // SIGXFSZ itself would be killed and counted as crashed.
        if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
    });
    // The program never exits with 3: that is the child failing to set the case up.
    if (r.exitCode == 3)
        QSKIP("this machine does not let the test act as another user or set a limit");
    QVERIFY2(!r.crashed, r.err.constData());
    QCOMPARE(r.exitCode, 1);
    // Exactly one line on standard error.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(r.err).contains("t.tbl: " + message), r.err.constData());
    // The file keeps its bytes, and no other name is left in the folder.
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(namesIn(m_dir->path()), QList<QByteArray>{"t.tbl"});
}

void TestCliFiles::saveKeepsLinksAndOwner()
{
    const QString path = newFile("a.tbl");
    // The symbolic link is relative, naming a.tbl in the same folder.
    QVERIFY(QFile::link("a.tbl", m_dir->filePath("sym.tbl")));
    // A second hard link gives a.tbl two names.
    QVERIFY(::link(native(path).constData(), native(m_dir->filePath("hard.tbl")).constData()) == 0);
    QVERIFY(::chmod(native(path).constData(), 0640) == 0);
    const bool root = ::geteuid() == 0;
    // As root the file is handed to nobody, so a save that made a new file as root would show a
    // different owner.
    if (root)
        QVERIFY(::chown(native(path).constData(), 65534, 65534) == 0);
    const struct stat before = lstatOf(native(path));

    QCOMPARE(runCli({"set", m_dir->filePath("sym.tbl"), "capcode1=4242"}).exitCode, 0);
    // The new value reads back through the hard link, so the bytes went into the same file rather
    // than a new one.
    QCOMPARE(showJson(m_dir->filePath("hard.tbl")).value("capcode1"), QJsonValue(4242));
    // The symbolic link is still a link, not replaced by a file.
    QVERIFY(S_ISLNK(lstatOf(native(m_dir->filePath("sym.tbl"))).st_mode));
    const struct stat after = lstatOf(native(path));
    // The same inode, mode, owner and group as before the save.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);

    // Through its only name the file is replaced, and still keeps its owner and mode.
    QVERIFY(QFile::remove(m_dir->filePath("hard.tbl")));
    // With one name left, set may replace the file; only its mode, owner and group are checked,
    // not its inode.
    QCOMPARE(runCli({"set", path, "capcode1=4343"}).exitCode, 0);
    QCOMPARE(showJson(path).value("capcode1"), QJsonValue(4343));
    const struct stat replaced = lstatOf(native(path));
    QCOMPARE(replaced.st_mode, before.st_mode);
    QCOMPARE(replaced.st_uid, before.st_uid);
    QCOMPARE(replaced.st_gid, before.st_gid);
}

void TestCliFiles::namesKeepTheirBytes()
{
    // "café.tbl" in Latin-1: not UTF-8.
    const QByteArray name("caf\xE9.tbl");
    // The path's bytes, including the one that is not UTF-8.
    const QByteArray path = native(m_dir->path()) + '/' + name;
    // Qt cannot name this file to remove it with its folder.
    const auto removeIt = qScopeGuard([&] { ::unlink(path.constData()); });
    CliRun r = runCliBytes({"new", path});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The folder holds exactly the given bytes as the name, not a recoded one.
    QCOMPARE(namesIn(m_dir->path()), QList<QByteArray>{name});
    r = runCliBytes({"set", path, "capcode1=4242"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    r = runCliBytes({"show", path});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Capcodes are padded to seven digits in the text.
    QVERIFY(r.out.contains("capcode1=0004242"));
    QCOMPARE(namesIn(m_dir->path()), QList<QByteArray>{name});
}

void TestCliFiles::namesAreEscapedInMessages()
{
    const QByteArray dir = native(m_dir->path());
    // A missing file whose name holds ESC, BEL and a byte that is not UTF-8.
    const CliRun missing = runCliBytes({"show", dir + "/a\x1B[2Jb\x07\xE9.tbl"});
    QCOMPARE(missing.exitCode, 1);
    // Each such byte appears as \x followed by two upper-case hex digits; the rest of the name is
    // kept as it is.
    QVERIFY2(missing.err.contains("/a\\x1B[2Jb\\x07\\xE9.tbl: cannot open ("),
             missing.err.constData());
    // The raw control bytes never reach standard error.
    QVERIFY(!missing.err.contains('\x1B'));
    QVERIFY(!missing.err.contains('\x07'));

    // A name holding a newline.
    const QByteArray existing = dir + "/n\x0A.tbl";
    QCOMPARE(runCliBytes({"new", existing}).exitCode, 0);
    const CliRun again = runCliBytes({"new", existing});
    QCOMPARE(again.exitCode, 1);
    // The whole message stays on one line, because the newline is written as \x0A.
    QCOMPARE(again.err, "rq517-cli: " + dir + "/n\\x0A.tbl exists; add --force to replace it\n");
}

QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_cli_files.moc"
