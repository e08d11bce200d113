// SPDX-License-Identifier: GPL-3.0-or-later
// Open, Save and Save As on a session without any window: what they load and write, the
// file they leave current, their questions and the texts they give for a view to show.

#include "editor/timers.h"
#include "settings/settings_table.h"
#include "settings/table_commands.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace rq517;

namespace {

// Reads a whole file. A file that cannot be opened gives an empty array, the same as an empty
// file, and chosenNames relies on this to show that no file was made.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened, every byte was written and the flush succeeded. Opening
// WriteOnly truncates whatever the file held before.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A table in the 400-499 MHz range at 450.125 MHz with a capcode set: nothing like the
// image a session starts with.
QByteArray otherTable()
{
    // The three settings are made on a scratch session. If any of them is refused, the function
    // returns an empty array, and callers that check the size will see it.
    ScriptedMessages m;
    HeadlessSession s(m);
    if (!s.set(SettingId::Range, "400-499MHz").ok || !s.set(SettingId::Frequency, "45012500").ok ||
        !s.set(SettingId::Capcode1, "1234567").ok)
        return {};
    // The result is the 256-byte image followed by the range byte and the multiplier byte, 258
    // bytes in all, as openLoadsAndSettles checks.
    const TableContent c = s.tableContent();
    return serializeTable(c.image, *c.rangeIndex, *c.PllMultiplier);
}

// Holds the part of a session that Open replaces. The defaulted equality compares all three
// members, and C++20 derives != from it.
struct Snapshot {
    PagerImage image;
    int rangeIndex;
    quint8 multiplier;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const EditSession& s)
{
    return {s.state.image, s.state.rangeIndex, s.state.PllMultiplier};
}

} // namespace

class TestTableCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void openRefusalReplacesNothing_data();
    void openRefusalReplacesNothing();
    void openLoadsAndSettles_data();
    void openLoadsAndSettles();
    void saveThenOpenRestoresEverything();
    void failedSaveSaysWhyAndKeepsTheFile_data();
    void failedSaveSaysWhyAndKeepsTheFile();
    void chosenNames_data();
    void chosenNames();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Each test gets a fresh folder. Replacing the pointer deletes the previous QTemporaryDir, which
// removes everything a test left in it.
void TestTableCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTableCommands::openRefusalReplacesNothing_data()
{
    QTest::addColumn<int>("content"); // bytes written to the file; -1: none, -2: a folder
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("why"); // the box's last line; empty: starts with the reason

    // This row leaves why empty because the reason comes from the system; the test only checks
    // that a reason is there.
    QTest::newRow("no such file") << -1 << int(TableError::CannotOpen) << QString();
    QTest::newRow("a folder") << -2 << int(TableError::NotRegular) << "It is not a regular file.";
    QTest::newRow("empty") << 0 << int(TableError::TooShort)
                           << "It is shorter than a table (256 bytes).";
    QTest::newRow("255 bytes") << 255 << int(TableError::TooShort)
                               << "It is shorter than a table (256 bytes).";
    // 258 bytes is the whole table, with the range byte at offset 256 set to 5, one past the
    // highest index.
    QTest::newRow("range byte 5") << 258 << int(TableError::BadRange)
                                  << "Its range byte is not one of 0 to 4.";
}

void TestTableCommands::openRefusalReplacesNothing()
{
    QFETCH(int, content);
    QFETCH(int, error);
    QFETCH(QString, why);

    const QString path = m_dir->filePath("t.tbl");
    // -2 makes the path a folder, and -1 writes nothing, so the path does not exist.
    if (content == -2) {
        QVERIFY(QDir().mkdir(path));
    } else if (content >= 0) {
        // left(content) cuts the 258-byte table: 0 gives an empty file, and 255 is one byte short
        // of the 256 an image needs.
        QByteArray bytes = otherTable().left(content);
        if (content == 258)
            bytes[256] = 5;
        QVERIFY(writeBytes(path, bytes));
    }
    ScriptedMessages m;
    HeadlessSession session(m);
    TableStore store;
    TableCommands files(session, store);
    // Taken before open, so the comparison below proves that a refused file leaves the image,
    // range and multiplier as they were.
    const Snapshot before = snapshot(session);

    const TableFileOutcome o = files.open(path);
    QCOMPARE(int(o.result), int(TableFileOutcome::Result::NotOpened));
    QCOMPARE(int(o.error), error);
    QVERIFY(!o.content);
    QVERIFY(snapshot(session) == before);
    // A refusal shows no message box itself: its text is returned in the outcome for a view to
    // show.
    QVERIFY(m.texts().isEmpty());
    // Chosen is chosen: a later Save goes there even though nothing could be loaded.
    QCOMPARE(files.CurrentTablePath, path);
    // The message is the fixed head, then the path on its own line, then one reason line.
    const QString head = "This file can not be opened!\n" + path + "\n";
    if (why.isEmpty()) {
        QVERIFY(!o.reason.isEmpty());
        // With no fixed reason, the system's text follows "It can not be read: ".
        QCOMPARE(o.message(), head + "It can not be read: " + o.reason);
    } else {
        QCOMPARE(o.message(), head + why);
    }
}

void TestTableCommands::openLoadsAndSettles_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("batteryByte"); // -1: as saved
    QTest::addColumn<bool>("changed");

    QTest::newRow("whole table") << 258 << -1 << false;
    QTest::newRow("image only: the range from its own bytes") << 256 << -1 << false;
    QTest::newRow("longer file: only its head") << 300 << -1 << false;
    QTest::newRow("battery saving byte 3 is rewritten as 14") << 258 << 3 << true;
}

void TestTableCommands::openLoadsAndSettles()
{
    QFETCH(int, length);
    QFETCH(int, batteryByte);
    QFETCH(bool, changed);

    // otherTable gives the image, the range byte and the multiplier byte.
    QByteArray bytes = otherTable();
    QCOMPARE(bytes.size(), 258);
    if (batteryByte >= 0)
        bytes[SaveAddress] = char(batteryByte);
    // With truncate set to true, leftJustified both pads with 0x55 and cuts. A length of 256 drops
    // the two stored bytes, and 300 adds 42 bytes of 0x55 that open must ignore.
    bytes = bytes.leftJustified(length, '\x55', true);
    const QString path = m_dir->filePath("t.tbl");
    QVERIFY(writeBytes(path, bytes));

    ScriptedMessages m;
    HeadlessSession session(m);
    TableStore store;
    TableCommands files(session, store);
    const TableFileOutcome o = files.open(path);
    QVERIFY2(o.ok(), qPrintable(o.message()));
    QVERIFY(o.message().isEmpty());
    QCOMPARE(files.CurrentTablePath, path);
    QCOMPARE(o.changedOnLoad, changed);
    // The content as stored, the session as settled.
    QVERIFY(o.content);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(o.content->image.data()), 256),
             bytes.left(256));
    // The stored content keeps a range index only when the file had the byte after the image. The
    // session still gets range 1 and multiplier 3 without it, so both are worked out from the
    // image.
    QCOMPARE(o.content->rangeIndex.has_value(), length > 256);
    QCOMPARE(session.state.rangeIndex, 1);
    QCOMPARE(int(session.state.PllMultiplier), 3);
    QCOMPARE(setting(SettingId::Frequency).show(session.state).text, QString("45012500"));
    QCOMPARE(setting(SettingId::Capcode1).show(session.state).text, QString("1234567"));
    // The content keeps the battery byte as read, as the image comparison above shows. Only the
    // session settles a 3 to 14, and changedOnLoad reports that.
    QCOMPARE(int(session.state.image[SaveAddress]),
             batteryByte >= 0 ? 14 : int(bytes[SaveAddress]));
    QCOMPARE(fileBytes(path), bytes); // opening never writes
}

void TestTableCommands::saveThenOpenRestoresEverything()
{
    ScriptedMessages m;
    // Sessions a, b and c share one ScriptedMessages and one TableStore, so m.texts() below would
    // catch a message from any of them.
    HeadlessSession a(m);
    TableStore store;
    TableCommands filesA(a, store);
    QVERIFY(a.set(SettingId::Range, "278-286MHz").ok);
    QVERIFY(a.set(SettingId::Capcode2, "8").ok);
    const QString first = m_dir->filePath("first.tbl");
    // Save As writes the file and makes the name current. 258 bytes is the image plus the range
    // and multiplier bytes.
    QVERIFY(filesA.saveAs(first).ok());
    QCOMPARE(filesA.CurrentTablePath, first);
    QCOMPARE(QFileInfo(first).size(), 258);

    HeadlessSession b(m);
    TableCommands filesB(b, store);
    // A fresh session differs from a's changed range and capcode, so the equality after open can
    // only come from the file.
    QVERIFY(snapshot(b) != snapshot(a));
    QVERIFY(filesB.open(first).ok());
    QVERIFY(snapshot(b) == snapshot(a));

    // Save goes to the file opened last, without a question.
    QVERIFY(b.set(SettingId::Capcode2, "9").ok);
    QVERIFY(filesB.save().ok());
    QVERIFY(m.texts().isEmpty());
    HeadlessSession c(m);
    TableCommands filesC(c, store);
    QVERIFY(filesC.open(first).ok());
    // Capcodes are shown padded to seven digits.
    QCOMPARE(setting(SettingId::Capcode2).show(c.state).text, QString("0000009"));
    QVERIFY(snapshot(c) == snapshot(b));
}

void TestTableCommands::failedSaveSaysWhyAndKeepsTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder"); // the name is a folder already

    // The first row fails because a parent folder is missing; the second because a folder already
    // takes the name.
    QTest::newRow("in a missing folder") << "no/such/folder/t.tbl" << false;
    QTest::newRow("onto a folder") << "t.tbl" << true;
}

void TestTableCommands::failedSaveSaysWhyAndKeepsTheFile()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);

    const QString path = m_dir->filePath(name);
    if (folder)
        QVERIFY(QDir().mkdir(path));
    ScriptedMessages m;
    HeadlessSession session(m);
    TableStore store;
    TableCommands files(session, store);

    const TableFileOutcome o = files.saveAs(path);
    QCOMPARE(int(o.result), int(TableFileOutcome::Result::NotSaved));
    QVERIFY(!o.reason.isEmpty());
    QCOMPARE(o.message(), "This file can not be saved!\n" + path + "\n" + o.reason);
    // The failed name still becomes current, as it does with a refused Open.
    QCOMPARE(files.CurrentTablePath, path);
    QCOMPARE(QFileInfo(path).isDir(), folder);
    // Nothing is created: the missing folder stays missing, and the existing folder stays a
    // folder.
    QCOMPARE(QFileInfo::exists(path), folder);
    QVERIFY(m.texts().isEmpty());
}

void TestTableCommands::chosenNames_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveAccepted");

    // The "new name" row queues No, but no question is asked, so that answer is never read and the
    // save goes ahead.
    QTest::newRow("new name") << false << int(MsgAnswer::No) << true;
    QTest::newRow("existing, Yes") << true << int(MsgAnswer::Yes) << true;
    QTest::newRow("existing, No") << true << int(MsgAnswer::No) << false;
}

void TestTableCommands::chosenNames()
{
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, saveAccepted);

    const QString path = m_dir->filePath("chosen.tbl");
    if (exists)
        QVERIFY(writeBytes(path, "x"));
    ScriptedMessages m;
    HeadlessSession session(m);
    TableStore store;
    TableCommands files(session, store);
    // Remembered so the end of the test can show that checking a name does not make it current.
    const QString current = files.CurrentTablePath;

    // Open asks nothing: a name with nothing there is refused with its own text.
    const TableFileOutcome open = files.checkOpenChoice(path);
    QCOMPARE(open.ok(), exists);
    QCOMPARE(open.message(), exists ? QString() : QString("This file is not exit!"));
    QVERIFY(m.shown().empty());

    // Save As asks only about a file that is there.
    m.queueAnswer(MsgAnswer(answer));
    QCOMPARE(files.confirmSaveChoice(path), saveAccepted);
    if (exists) {
        QCOMPARE(m.shown().size(), size_t(1));
        QCOMPARE(m.shown()[0].text,
                 QString("This file is arealy exist ! \nAre you sure overwrite this file?"));
        QCOMPARE(int(m.shown()[0].buttons), int(MsgButtons::YesNo));
        QCOMPARE(int(m.shown()[0].icon), int(MsgIcon::None));
    } else {
        QVERIFY(m.shown().empty());
    }
    // Checking a name chooses nothing yet, and changes no file.
    QCOMPARE(files.CurrentTablePath, current);
    // fileBytes gives an empty array for a missing file, so this also shows that no file was made.
    QCOMPARE(fileBytes(path), exists ? QByteArray("x") : QByteArray());
}

QTEST_GUILESS_MAIN(TestTableCommands)
#include "tst_table_commands.moc"
