// SPDX-License-Identifier: GPL-3.0-or-later
// read, write, verify, ports and series of the built rq517-cli against rq517-boardsim.
#include "cli_process.h"
#include "production/pg_server.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// Each slot runs the built tool as a child process against a BoardSim whose port is a
// pseudo-terminal, then checks the exit status, both output streams and the files left behind.
class TestCliTransfers : public QObject {
    Q_OBJECT

private slots:
    void init();

    void writeThenReadBack();
    void verifyReportsDifference_data();
    void verifyReportsDifference();
    void verifyExitStatus_data();
    void verifyExitStatus();
    void silentBoardNamesItsPort_data();
    void silentBoardNamesItsPort();
    void progressBarFitsTheTerminal_data();
    void progressBarFitsTheTerminal();
    void readSetsRangeFromImage();
    void readHangupKeepsOutput_data();
    void readHangupKeepsOutput();
    void boardFaults_data();
    void boardFaults();
    void portLostSaysWhy_data();
    void portLostSaysWhy();
    void readIntoMissingFolderReadsNothing_data();
    void readIntoMissingFolderReadsNothing();
    void missingBoard_data();
    void missingBoard();
    void printerPortCause_data();
    void printerPortCause();
    void printerPortPathSaysWhatItIs_data();
    void printerPortPathSaysWhatItIs();
    void badBoardOptions_data();
    void badBoardOptions();
    void portsAndComNumber();
    void portsProbeTellsTheBoard();
    void openFailureSaysWhy_data();
    void openFailureSaysWhy();
    void longPortPath();
    void serialLockOfAnotherProcess_data();
    void serialLockOfAnotherProcess();
    void serialLockCannotBeWritten();

    void seriesOfThree();
    void seriesResumesAfterFailure();
    void seriesStopsAtLastCapcode();
    void seriesStoppedByUser();
    void seriesStopsWhenItCannotSave();
    void readOntoAFileNeedsForce();
    void writeRefusesShortFile_data();
    void writeRefusesShortFile();

private:
    QString makeFile(const QString& name, const QStringList& assignments = {});
    // The simulator's --save file holds the board's memory, which writeThenReadBack shows is equal
    // to the first 256 bytes of a table file.
    static QByteArray memoryOf(const QString& savedBoard) { return fileBytes(savedBoard); }

    // Replaced before each test function, which deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function; every tool run started later inherits the private
// XDG_DATA_HOME.
void TestCliTransfers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test's series keep their capcode ledger in its own folder, not the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("data")));
}

// set runs only when there is something to assign. An empty string means new or set failed.
QString TestCliTransfers::makeFile(const QString& name, const QStringList& assignments)
{
    const QString path = m_dir->filePath(name);
    if (runCli({"new", path}).exitCode != 0)
        return {};
    if (!assignments.isEmpty() && runCli(QStringList{"set", path} + assignments).exitCode != 0)
        return {};
    return path;
}

void TestCliTransfers::writeThenReadBack()
{
    const QString file = makeFile("w.tbl", {"capcode1=777", "phrase71=ABC", "password=1234"});
    QVERIFY(!file.isEmpty());
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());

    // A write ends with its own verify, which is why Verify Success! is expected from a write.
    const CliRun w = runCli({"write", "--port", board.port(), file});
    QVERIFY2(w.exitCode == 0, w.err.constData());
    QVERIFY(w.err.contains("Verify Success!"));
    // A table is 258 bytes: the 256-byte memory image, then the range at byte 256 and the
    // multiplier at byte 257, as readSetsRangeFromImage shows. Only the image reaches the board.
    QCOMPARE(memoryOf(mem), fileBytes(file).left(256));

    const QString back = m_dir->filePath("back.tbl");
    const CliRun r = runCli({"read", "--port", board.port(), "-o", back});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.err.contains("Read success!"));
    // The whole read-back file matches, so the two bytes that the read derives from the image come
    // out equal too.
    QCOMPARE(fileBytes(back), fileBytes(file));

    const CliRun v = runCli({"verify", "--port", board.port(), file});
    QCOMPARE(v.exitCode, 0);
    QVERIFY(v.err.contains("Verify Success!"));
}

void TestCliTransfers::verifyReportsDifference_data()
{
    QTest::addColumn<QStringList>("assignments"); // what the file has that the pager has not
    QTest::addColumn<int>("reservedByte");        // an address no setting shows, set in the file
    QTest::addColumn<bool>("otherStep");          // the file on twice the pager's channel step
    QTest::addColumn<QByteArray>("listing");      // standard output: the differing settings
    QTest::addColumn<QString>("note");            // a line standard error must hold too
    // The board here holds a fresh table, whose capcode4 reads 1234567.
    QTest::newRow("one setting") << QStringList{"capcode4=5"} << -1 << false
                                 << QByteArray("capcode4: pager \"1234567\", file \"0000005\"\n")
                                 << QString();
    // In table order; the range brings its own frequency along.
    QTest::newRow("several settings")
        << QStringList{"capcode4=5", "baud= 512 bps", "range=1"} << -1 << false
        << QByteArray("range: pager \"3\", file \"1\"\n"
                      // The pager as a read shows it: the file's multiplier, as the image
                      // of this range names none.
                      "frequency: pager \"15300000 (PLL-R(BASE): 82F1  PLL-N(RFHX): 33680  "
                      "INCD: 50  MUTL: 3  Channel: 1.25KHz)\", file \"45400000 (PLL-R(BASE): "
                      "C00  PLL-N(RFHX): 8730  INCD: 8  MUTL: 3  Channel: 12.5KHz)\"\n"
                      "capcode4: pager \"1234567\", file \"0000005\"\n"
                      "baud: pager \"1200 bps\", file \" 512 bps\"\n")
        << QString();
    // The file alone gets 0x5A at 0x17. The listing on standard output stays empty, and only the
    // note on standard error names the address.
    QTest::newRow("a byte no setting shows")
        << QStringList{} << 0x17 << false << QByteArray()
        << "no setting differs; the pager differs in bytes no setting shows: 0x17";
    // One frequency, one range: only the synthesiser words tell the two apart.
    QTest::newRow("one frequency on another channel step")
        << QStringList{} << -1 << true
        << QByteArray("frequency: pager \"45400000 (PLL-R(BASE): C00  PLL-N(RFHX): 8730  "
                      "INCD: 8  MUTL: 3  Channel: 12.5KHz)\", file \"45400000 (PLL-R(BASE): "
                      "600  PLL-N(RFHX): 4398  INCD: 8  MUTL: 3  Channel: 25KHz)\"\n")
        << QString();
}

// After "Verify Error!" the settings in which the pager differs from the file, by name, with
// the pager's value and the file's.
void TestCliTransfers::verifyReportsDifference()
{
    QFETCH(QStringList, assignments);
    QFETCH(int, reservedByte);
    QFETCH(bool, otherStep);
    QFETCH(QByteArray, listing);
    QFETCH(QString, note);
    // Both tables come fresh from new. With otherStep both are set to range=1, and then only the
    // other one has its channel step doubled.
    const QString inBoard =
        makeFile("board.tbl", otherStep ? QStringList{"range=1"} : QStringList{});
    const QString other = makeFile("other.tbl", otherStep ? QStringList{"range=1"} : assignments);
    QVERIFY(!other.isEmpty());
    if (otherStep)
        QVERIFY(doubleChannelStep(other));
    // The byte is patched in place after set, so that no setting can show the change.
    if (reservedByte >= 0) {
        QFile f(other);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(reservedByte));
        QCOMPARE(f.write("\x5A", 1), qint64(1));
        f.close();
    }
    BoardSim board({"--load", inBoard});
    QVERIFY(board.started());
    const CliRun v = runCli({"verify", "--port", board.port(), other});
    QCOMPARE(v.exitCode, 1);
    QVERIFY(v.err.contains("Verify Error!"));
    QVERIFY(!v.err.contains("Verify Success!"));
    QCOMPARE(v.out, listing);
    // An empty note is contained in any text, so rows without a note check nothing here.
    QVERIFY2(QString::fromUtf8(v.err).contains(note), v.err.constData());
}

void TestCliTransfers::verifyExitStatus_data()
{
    QTest::addColumn<QString>("board"); // board, silent, hangup, missing-port
    QTest::addColumn<QString>("file");  // same, other, missing
    QTest::addColumn<int>("exitCode");
    QTest::newRow("pager holds the file") << "board"
                                          << "same" << 0;
    QTest::newRow("pager differs") << "board"
                                   << "other" << 1;
    QTest::newRow("no board answers") << "silent"
                                      << "same" << 2;
    QTest::newRow("port cannot be opened") << "missing-port"
                                           << "same" << 2;
    QTest::newRow("pager cannot be read") << "hangup"
                                          << "same" << 2;
    QTest::newRow("file cannot be read") << "board"
                                         << "missing" << 2;
}

// verify answers as cmp does: 0 same, 1 differs, 2 when nothing could be compared.
void TestCliTransfers::verifyExitStatus()
{
    QFETCH(QString, board);
    QFETCH(QString, file);
    QFETCH(int, exitCode);
    const QString inBoard = makeFile("board.tbl");
    // For "missing" the path becomes one that is never created, while the board still loads the
    // fresh table.
    QString path = file == "other" ? makeFile("other.tbl", {"capcode2=42"}) : inBoard;
    if (file == "missing")
        path = m_dir->filePath("none.tbl");
    std::unique_ptr<BoardSim> sim;
    // Left as is for missing-port: no simulator is started, and the path does not exist.
    QString port = "/nonexistent/tty";
    if (board != "missing-port") {
        QStringList simArgs{"--load", inBoard};
        if (board == "silent")
            simArgs << "--fault"
                    << "silent";
        // The 17-byte probe reply goes through, and then the board is gone in the first read
        // block.
        if (board == "hangup")
            simArgs << "--fault"
                    << "hangup-after=100";
        sim = std::make_unique<BoardSim>(simArgs);
        QVERIFY(sim->started());
        port = sim->port();
    }
    const CliRun r = runCli({"verify", "--port", port, path});
    QVERIFY(!r.crashed);
    QVERIFY2(r.exitCode == exitCode, r.err.constData());
    // The help says the same.
    const QString help = QString::fromUtf8(runCli({"verify", "--help"}).out).simplified();
    QVERIFY(help.contains("Exit status: 0 the pager holds the file's image, 1 it differs, 2 "
                          "trouble"));
}

void TestCliTransfers::silentBoardNamesItsPort_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("verify") << "verify";
}

// A port that opens but where no board answers: the window's text alone on its line, then
// the port and what to look at.
void TestCliTransfers::silentBoardNamesItsPort()
{
    QFETCH(QString, command);
    const QString file = makeFile("a.tbl");
    BoardSim silent({"--fault", "silent"});
    QVERIFY(silent.started());
    // read needs -o for its output; write and verify take the table as their input.
    const QStringList args =
        command == "read"
            ? QStringList{"read", "--port", silent.port(), "-o", m_dir->filePath("out.tbl")}
            : QStringList{command, "--port", silent.port(), file};
    const CliRun r = runCli(args);
    // verify reports a board that never answered as trouble, exit 2, while read and write fail
    // with 1.
    QCOMPARE(r.exitCode, command == "verify" ? 2 : 1);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // Exactly two lines, so nothing else, such as a progress bar, may reach standard error.
    QVERIFY2(lines.size() == 2, r.err.constData());
    QCOMPARE(lines[0], QString("The Programmed Board is not responding!"));
    QVERIFY2(lines[1].startsWith("rq517-cli: no board answered on " + silent.port() + ": "),
             r.err.constData());
    QVERIFY2(lines[1].contains("`rq517-cli ports --probe`"), r.err.constData());
}

void TestCliTransfers::progressBarFitsTheTerminal_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("80 columns") << 80;
    QTest::newRow("40 columns") << 40;
    QTest::newRow("24 columns") << 24;
    QTest::newRow("12 columns") << 12;
}

// The bar is drawn on standard error when that is a terminal: each redraw stays inside
// the terminal's width, short of the last column, so the line is never wrapped.
void TestCliTransfers::progressBarFitsTheTerminal()
{
    QFETCH(int, columns);
    BoardSim board;
    QVERIFY(board.started());
    int master = -1;
    int slave = -1;
    // The pseudo-terminal's window size is the terminal width that the tool sees.
    winsize size{};
    size.ws_col = quint16(columns);
    size.ws_row = 24;
    QCOMPARE(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const QString out = m_dir->filePath("out.tbl");
    // The child's standard error is the terminal; the parent reads what it draws.
    std::atomic<bool> done{false};
    QByteArray drawn;
    // Drains the master end while the child runs. A poll that times out after 100 ms ends the loop
    // only once done is set, so output still buffered when the child exits is read first. The
    // parent keeps the slave open, so reads do not reach end of file.
    std::thread reader([&] {
        char buf[512];
        while (true) {
            pollfd p{master, POLLIN, 0};
            const int n = ::poll(&p, 1, 100);
            if (n > 0) {
                const ssize_t got = ::read(master, buf, sizeof buf);
                if (got <= 0)
                    break;
                drawn.append(buf, got);
            } else if (done) {
                break;
            }
        }
    });
    const CliRun r = runCliBytes(
        {"read", "--port", QFile::encodeName(board.port()), "-o", QFile::encodeName(out)}, [slave] {
            if (::dup2(slave, 2) < 0)
                ::_exit(3);
        });
    // Set after the child has exited; the reader stops at its next idle poll.
    done = true;
    reader.join();
    ::close(slave);
    ::close(master);
    // drawn is the only place the child's standard error went, so it serves as the failure
    // message.
    QVERIFY2(r.exitCode == 0, drawn.constData());
    QVERIFY2(drawn.contains("Read success!"), drawn.constData());
    // Every piece between carriage returns and line ends is one drawing of a line.
    const QString text = QString::fromLocal8Bit(drawn).replace("\r\n", "\n");
    int bars = 0;
    for (const QString& line : text.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts)) {
        if (line.contains('%')) {
            ++bars;
            // Strictly under the width, because a bar that reached the last column could make the
            // terminal wrap.
            QVERIFY2(line.size() < columns, qPrintable(line));
        }
    }
    QVERIFY2(bars > 0, drawn.constData());
    QVERIFY2(text.contains("100%"), drawn.constData());
}

void TestCliTransfers::readSetsRangeFromImage()
{
    // A pager in "400-499MHz": the file the board starts from says range 3, multiplier 1,
    // but only the image travels; the read takes range 1 and multiplier 3 from it.
    const QString source = makeFile("src.tbl", {"range=1"});
    QVERIFY(!source.isEmpty());
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Bytes 256 and 257 hold the range and the multiplier. Writing 03 01 there makes the file
    // disagree with its own image, which was made for range 1.
    f.seek(256);
    f.write(QByteArray::fromHex("0301"));
    f.close();
    BoardSim board({"--load", source});
    QVERIFY(board.started());
    const QString out = m_dir->filePath("out.tbl");
    const CliRun r = runCli({"read", "--port", board.port(), "-o", out});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray bytes = fileBytes(out);
    // 256 image bytes, plus the range and the multiplier.
    QCOMPARE(bytes.size(), 258);
    QCOMPARE(quint8(bytes[256]), quint8(1));
    QCOMPARE(quint8(bytes[257]), quint8(3));
    // Range 1 with multiplier 3 gives 45400000, the frequency that the range=1 table shows in
    // verifyReportsDifference.
    QCOMPARE(showJson(out).value("frequency"), QJsonValue(45400000));
}

void TestCliTransfers::readHangupKeepsOutput_data()
{
    QTest::addColumn<bool>("outputExists");
    QTest::newRow("no output yet") << false;
    QTest::newRow("output kept") << true;
}

void TestCliTransfers::readHangupKeepsOutput()
{
    QFETCH(bool, outputExists);
    const QString out = m_dir->filePath("out.tbl");
    // new --force makes a fresh table at out.
    if (outputExists)
        QCOMPARE(runCli({"new", out, "--force"}).exitCode, 0);
    const QByteArray before = fileBytes(out);
    // The probe's 17 bytes go through, then the board is gone in the first read block.
    BoardSim board({"--fault", "hangup-after=100"});
    QVERIFY(board.started());
    // --force allows the read to replace the file, so if the file survives, that is due to the
    // failure alone.
    const CliRun r = runCli({"read", "--port", board.port(), "-o", out, "--force"});
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Read error!"), r.err.constData());
    // A failed read neither creates the output nor changes one that was already there.
    QCOMPARE(QFile::exists(out), outputExists);
    QCOMPARE(fileBytes(out), before);
}

void TestCliTransfers::portLostSaysWhy_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("hangupAfter"); // reply bytes; the probe's reply is 17
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cause"); // after the device path
    // Gone during the transfer (gone before it, the open's own failure is the cause: that
    // is the link's test).
    QTest::newRow("read, gone in the first block")
        << "read" << 20 << "Read error!" << ": the port failed during the transfer";
    // 17 bytes for the probe plus 16 for the first acknowledgement reach 33, so the board hangs up
    // during the second 16-byte acknowledgement.
    QTest::newRow("write, gone after the first block")
        << "write" << 40 << "Write error!" << ": the port failed during the transfer";
    QTest::newRow("verify, gone in the first block")
        << "verify" << 20 << "Read error!" << ": the port failed during the transfer";
}

// A port lost after the probe gets the line with the cause that the probe would give.
void TestCliTransfers::portLostSaysWhy()
{
    QFETCH(QString, command);
    QFETCH(int, hangupAfter);
    QFETCH(QString, message);
    QFETCH(QString, cause);
    const QString file = makeFile("a.tbl");
    BoardSim board({"--fault", QString("hangup-after=%1").arg(hangupAfter)});
    QVERIFY(board.started());
    const QStringList args =
        command == "read" ? QStringList{"read", "--port", board.port(), "-o", file, "--force"}
                          : QStringList{command, "--port", board.port(), file};
    const CliRun r = runCli(args);
    // A verify that compared nothing is trouble, not a difference.
    QCOMPARE(r.exitCode, command == "verify" ? 2 : 1);
    const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
    // A verify then says that nothing was compared.
    QVERIFY2(lines.size() == (command == "verify" ? 3 : 2), r.err.constData());
    QCOMPARE(lines[0], message);
    // The second line starts with the device path followed directly by the cause.
    QVERIFY2(lines[1].startsWith(board.port() + cause), r.err.constData());
}

void TestCliTransfers::readIntoMissingFolderReadsNothing_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("why");
    // %1 is filled with the test folder's path in the test.
    QTest::newRow("folder missing") << "missing/out.tbl" << "folder %1/missing does not exist";
    QTest::newRow("two folders missing")
        << "missing/too/out.tbl" << "folder %1/missing/too does not exist";
}

// A file that cannot be saved is refused before the board is even asked: a board with a
// pager that hangs up at its first reply byte would say so otherwise.
void TestCliTransfers::readIntoMissingFolderReadsNothing()
{
    QFETCH(QString, output);
    QFETCH(QString, why);
    makeFile("a.tbl");
    // This board hangs up at the first reply byte. Had the tool talked to it, the result would be
    // a read error, not the message expected here.
    BoardSim board({"--fault", "hangup-after=1"});
    QVERIFY(board.started());
    const QString out = m_dir->filePath(output);
    const CliRun r = runCli({"read", "--port", board.port(), "-o", out});
    QCOMPARE(r.exitCode, 1);
    // All of standard error is compared, so this line must be the only output.
    QCOMPARE(QString::fromUtf8(r.err),
             "rq517-cli: " + out + ": cannot be saved (" + why.arg(m_dir->path()) + "); the pager was not read\n");
    QVERIFY(!QFile::exists(out));
}

void TestCliTransfers::boardFaults_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("notShown");
    // The verify's read failure is reported only by its message: it must still fail.
    QTest::newRow("verify hang-up") << "verify"
                                    << "hangup-after=100"
                                    << "Read error!"
                                    << "Verify Success!";
    QTest::newRow("verify bad checksum") << "verify"
                                         << "bad-checksum"
                                         << "Read error!"
                                         << "Verify Success!";
    // A write that fails prints no Verify at all, neither success nor error.
    QTest::newRow("write bad ack") << "write"
                                   << "bad-ack"
                                   << "Write error!"
                                   << "Verify";
    QTest::newRow("write hang-up") << "write"
                                   << "hangup-after=40"
                                   << "Write error!"
                                   << "Verify";
    QTest::newRow("read short reply") << "read"
                                      << "short-reply"
                                      << "Read Time Out!"
                                      << "Read success!";
}

void TestCliTransfers::boardFaults()
{
    QFETCH(QString, command);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QString, notShown);
    const QString file = makeFile("a.tbl");
    const QByteArray before = fileBytes(file);
    // The board starts from the same table that the command uses, so a board that behaved would
    // match it.
    BoardSim board({"--load", file, "--fault", fault});
    QVERIFY(board.started());
    // read targets the table itself with --force, and its bytes must still be unchanged
    // afterwards.
    const QStringList args =
        command == "read" ? QStringList{"read", "--port", board.port(), "-o", file, "--force"}
                          : QStringList{command, "--port", board.port(), file};
    const CliRun r = runCli(args);
    QVERIFY(!r.crashed);
    // A verify that could not read the pager is trouble (2), not a pager that differs.
    QCOMPARE(r.exitCode, command == "verify" ? 2 : 1);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(message), r.err.constData());
    QVERIFY2(!err.contains(notShown), r.err.constData());
    // Checked for write too, which only reads the file.
    QCOMPARE(fileBytes(file), before);
    // A verify that could not read the pager compared nothing, and lists nothing.
    if (command == "verify") {
        QVERIFY2(err.contains("the pager could not be read, so nothing was compared"),
                 r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }
}

void TestCliTransfers::missingBoard_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such device")
        << QStringList{"--port", "/nonexistent/tty"} << "The Programmed Board is not responding!";
    QTest::newRow("no such COM number")
        << QStringList{"--com", "250"} << "The Programmed Board is not responding!";
    // Rows that start with --fault start a simulator in missingBoard and are replaced by its port.
    QTest::newRow("silent board") << QStringList{"--fault", "silent"}
                                  << "The Programmed Board is not responding!";
    // This machine has no printer port, which is what a port without a board looks like.
    QTest::newRow("printer port") << QStringList{"--lpt", "378"} << "The Board is not responding!";
}

void TestCliTransfers::printerPortCause_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("cause");
    // 378 and D010 are read as hexadecimal bases and shown with 0x; a device path is named as
    // given.
    QTest::newRow("classic base") << "378"
                                  << "No parallel port device for base 0x378: ";
    QTest::newRow("add-in card base") << "D010"
                                      << "No parallel port device for base 0xD010: ";
    QTest::newRow("device path") << "/dev/parport1"
                                 << "No parallel port device /dev/parport1: ";
}

void TestCliTransfers::printerPortCause()
{
    // A machine with parallel ports has this folder, but the expected messages need a machine
    // without any.
    if (QDir("/proc/sys/dev/parport").exists())
        QSKIP("this machine has parallel ports");
    QFETCH(QString, port);
    QFETCH(QString, cause);
    const QString file = makeFile("a.tbl");
    const QByteArray before = fileBytes(file);
    // The same missing port is tried with all three commands, and the table must come through
    // every one unchanged.
    for (const QString& command : {"read", "write", "verify"}) {
        const QStringList args = command == "read"
                                     ? QStringList{"read", "--lpt", port, "-o", file, "--force"}
                                     : QStringList{command, "--lpt", port, file};
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, command == "verify" ? 2 : 1);
        // The window's text, then one line with the cause and its remedy.
        const QStringList lines = QString::fromUtf8(r.err).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 2, r.err.constData());
        QCOMPARE(lines[0], QString("The Board is not responding!"));
        QVERIFY2(lines[1].startsWith(cause), r.err.constData());
        QVERIFY(lines[1].endsWith("load the parport_pc and ppdev modules (modprobe parport_pc "
                                  "ppdev)."));
    }
    QCOMPARE(fileBytes(file), before);
}

void TestCliTransfers::printerPortPathSaysWhatItIs_data()
{
    QTest::addColumn<QString>("path"); // empty: a plain file of the test's own
    QTest::addColumn<QString>("line");
    // The shared tail of every expected line.
    const QString instead = ": name a parallel port such as /dev/parport0, or its base (378).";
    QTest::newRow("null device") << "/dev/null"
                                 << "/dev/null is not a parallel port (a memory device)" + instead;
    QTest::newRow("terminal") << "/dev/tty"
                              << "/dev/tty is not a parallel port (a serial port or terminal)" +
                                     instead;
    QTest::newRow("serial port") << "/dev/ttyS0"
                                 << "/dev/ttyS0 is not a parallel port (a serial port or terminal)" +
                                        instead;
    // %1 becomes the table's own path in the test.
    QTest::newRow("plain file") << QString() << "%1 is not a device" + instead;
}

// A path that is no parallel port is said to be what it is, not a missing module.
void TestCliTransfers::printerPortPathSaysWhatItIs()
{
    QFETCH(QString, path);
    QFETCH(QString, line);
    const QString file = makeFile("a.tbl");
    // The device rows need the path to exist on this machine; the plain-file row uses the table
    // instead.
    if (!path.isEmpty() && !QFileInfo::exists(path))
        QSKIP("this machine has no such device");
    if (path.isEmpty()) {
        path = file;
        line = line.arg(file);
    }
    const CliRun r = runCli({"verify", "--lpt", path, file});
    QCOMPARE(r.exitCode, 2); // no board: trouble, as verify answers
    // Compared whole: the window's text, then one line that says what the path is, and nothing
    // else.
    QCOMPARE(QString::fromUtf8(r.err), "The Board is not responding!\n" + line + "\n");
}

void TestCliTransfers::missingBoard()
{
    QFETCH(QStringList, board);
    QFETCH(QString, message);
    const QString file = makeFile("a.tbl");
    std::unique_ptr<BoardSim> sim;
    // Rows with --fault become a simulator; all other rows are passed to the tool as they stand.
    if (board.first() == "--fault") {
        sim = std::make_unique<BoardSim>(board);
        QVERIFY(sim->started());
        board = {"--port", sim->port()};
    }
    // write and verify take the table. verify answers 2 for trouble, while write answers 1.
    for (const QString& command : {"write", "verify"}) {
        const CliRun r = runCli(QStringList{command} + board + QStringList{file});
        QCOMPARE(r.exitCode, command == "verify" ? 2 : 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }
    const QString out = m_dir->filePath("out.tbl");
    // read runs on its own because it needs -o in place of the table.
    const CliRun r = runCli(QStringList{"read"} + board + QStringList{"-o", out});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFile::exists(out));
}

void TestCliTransfers::badBoardOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no board") << QStringList{"write", "x.tbl"};
    QTest::newRow("two boards") << QStringList{"write", "--com", "1", "--lpt", "378", "x.tbl"};
    QTest::newRow("base not hexadecimal") << QStringList{"verify", "--lpt", "37G", "x.tbl"};
    QTest::newRow("base zero") << QStringList{"verify", "--lpt", "0", "x.tbl"};
    // Hexadecimal 10000 is 65536, one past the largest 16-bit base.
    QTest::newRow("base past 16 bits") << QStringList{"verify", "--lpt", "10000", "x.tbl"};
    QTest::newRow("bad COM") << QStringList{"verify", "--com", "zero", "x.tbl"};
    QTest::newRow("read without output") << QStringList{"read", "--com", "1"};
    // A series needs --first or --second to choose which capcode advances, and it needs --count,
    // as the rows missing them show.
    QTest::newRow("series without increase")
        << QStringList{"series", "--com", "1", "x.tbl", "--count", "3"};
    // --step 8 is accepted in seriesOfThree; 4 is refused here.
    QTest::newRow("series bad step")
        << QStringList{"series", "--com", "1", "x.tbl", "--count", "3", "--first", "--step", "4"};
    QTest::newRow("series no count") << QStringList{"series", "--com", "1", "x.tbl", "--first"};
}

void TestCliTransfers::badBoardOptions()
{
    QFETCH(QStringList, arguments);
    const CliRun r = runCli(arguments);
    // Every row is a usage error: exit status 2, and a message that starts with the tool's name.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.startsWith("rq517-cli: "));
}

void TestCliTransfers::portsAndComNumber()
{
    BoardSim board;
    QVERIFY(board.started());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // RQ517_EXTRA_PORTS adds the simulator's pseudo-terminal to the ports that the tool lists.
    env.insert("RQ517_EXTRA_PORTS", board.port());
    const CliRun list = runCli({"ports"}, {}, env);
    QCOMPARE(list.exitCode, 0);
    QString com;
    // Each line is tab-separated: the COM name, the device path, and then four fields that read
    // "-" when unknown, six fields in all.
    for (const QString& line : QString::fromLocal8Bit(list.out).split('\n')) {
        const QStringList parts = line.split('\t');
        // A pseudo-terminal has no by-id name, USB ids, serial number or description.
        if (parts.size() == 6 && parts[1] == board.port()) {
            com = parts[0];
            QCOMPARE(parts.mid(2), QStringList(4, "-"));
        }
    }
    QVERIFY2(com.startsWith("COM"), list.out.constData());

    const QString out = m_dir->filePath("out.tbl");
    // com.mid(3) strips "COM" and leaves the number that --com takes, which must lead to the same
    // simulator.
    const CliRun r = runCli({"read", "--com", com.mid(3), "-o", out}, {}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(fileBytes(out).size(), 258);
}

void TestCliTransfers::portsProbeTellsTheBoard()
{
    BoardSim board;
    BoardSim silent({"--fault", "silent"});
    QVERIFY(board.started() && silent.started());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Two paths joined by a colon. --probe adds a seventh field, "board" or "no board".
    env.insert("RQ517_EXTRA_PORTS", silent.port() + ":" + board.port());
    const CliRun r = runCli({"ports", "--probe"}, {}, env);
    QCOMPARE(r.exitCode, 0);
    QMap<QString, QString> probe;
    for (const QString& line : QString::fromLocal8Bit(r.out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('\t');
        QCOMPARE(parts.size(), 7);
        // Keyed by device path, so the order of the lines does not matter.
        probe.insert(parts[1], parts[6]);
    }
    QCOMPARE(probe.value(board.port()), QString("board"));
    QCOMPARE(probe.value(silent.port()), QString("no board"));
}

void TestCliTransfers::openFailureSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing path") << "missing"
                                  << "no such device";
    QTest::newRow("regular file") << "file"
                                  << "not a serial port";
    QTest::newRow("character device, not a terminal") << "/dev/null"
                                                      << "not a serial port";
    QTest::newRow("held by another program") << "in-use"
                                             << "in use by another program";
    QTest::newRow("no permission") << "permission"
                                   << "permission denied (add your user to the dialout group)";
}

void TestCliTransfers::openFailureSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // A folder nobody may enter as well, so that the command gets as far as the port.
    QTemporaryDir outDir;
    QVERIFY(outDir.isValid());
    // Mode 0777 lets the user nobody of the permission row write there too. The output check then
    // passes, and the failure comes from opening the port.
    QCOMPARE(::chmod(QFile::encodeName(outDir.path()).constData(), 0777), 0);
    const QString out = outDir.filePath("out.tbl");
    QString device = kind;
    std::unique_ptr<BoardSim> board;
    QSerialPort holder;
    // The tool alone, or with setpriv in front of it in the permission row, which is why QProcess
    // runs it directly here rather than through runCli.
    QStringList command{cliPath()};
    if (kind == "missing") {
        device = m_dir->filePath("ttyUSB0");
    } else if (kind == "file") {
        device = makeFile("not-a-port.tbl");
    } else if (kind == "in-use" || kind == "permission") {
        board = std::make_unique<BoardSim>();
        QVERIFY(board->started());
        device = board->port();
    }
    if (kind == "in-use") {
        // Another program's open port: its lock keeps everyone else out.
        holder.setPortName(device);
        // An open QSerialPort holds the port, and the tool must see it as held by another program.
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
    }
    if (kind == "permission") {
        // The command runs as nobody against a terminal only root may open.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (geteuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to run the command as another user");
        // The test runs as root, so mode 0600 leaves only root able to open the pseudo-terminal
        // and shuts out nobody.
        QCOMPARE(::chmod(QFile::encodeName(device).constData(), 0600), 0);
        command =
            QStringList{setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", cliPath()};
        device = board->port();
    }

    QProcess p;
    p.start(command.first(), command.mid(1) + QStringList{"read", "--port", device, "-o", out});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // The window's message, then the reason on the next line.
    const QString expected = "The Programmed Board is not responding!\nrq517-cli: cannot open " +
                             device + ": " + reason + "\n";
    QVERIFY2(err.contains(expected), qPrintable(err));
    // The output file is never made when the port cannot be opened.
    QVERIFY(!QFile::exists(out));
}

void TestCliTransfers::longPortPath()
{
    BoardSim board;
    QVERIFY(board.started());
    // A link to the board more than 255 characters deep, as a by-id name could be.
    QString folder = m_dir->path();
    // Each round adds a slash and 50 'd's, 51 characters, until the folder's path is at least 260
    // long, while each folder name stays at 50.
    while (folder.size() < 260)
        folder += "/" + QString(50, 'd');
    QVERIFY(QDir().mkpath(folder));
    const QString link = folder + "/usb-Maker_Board_A1B2-if00-port0";
    // A symbolic link to the simulator's pseudo-terminal, through which the tool must open the
    // port.
    QVERIFY(QFile::link(board.port(), link));
    QVERIFY(link.size() >= 255);

    const QString out = m_dir->filePath("out.tbl");
    const CliRun r = runCli({"read", "--port", link, "-o", out});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(fileBytes(out).size(), 258);
}

namespace {

// Where the serial layer keeps a pseudo-terminal's lock: its first lock folder, which on
// this system may be written.
QString lockFileOf(const QString& port)
{
    // canonicalFilePath resolves links to the device itself, and mid(5) drops "/dev/": /dev/pts/3
    // becomes pts/3, then pts_3, and the lock is /var/lock/LCK..pts_3.
    QString name = QFileInfo(port).canonicalFilePath().mid(5);
    name.replace('/', '_');
    return "/var/lock/LCK.." + name;
}

// Forks a child that exits at once and reaps it, so no running process has the returned pid unless
// the system reuses it. Returns -1 if the fork or the wait fails.
pid_t deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    if (child < 0 || ::waitpid(child, nullptr, 0) != child)
        return -1;
    return child;
}

} // namespace

void TestCliTransfers::serialLockOfAnotherProcess_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("alive");
    // Four formats, each with a dead owner and a live one: eight rows.
    for (const char* format : {"text", "padded text", "text with name and host", "binary"}) {
        QTest::newRow(qPrintable(QString("%1, process gone").arg(format))) << format << false;
        QTest::newRow(qPrintable(QString("%1, process alive").arg(format))) << format << true;
    }
}

// A lock file left by a killed program frees the port at once; one whose process lives keeps
// it, whatever the lock's format.
void TestCliTransfers::serialLockOfAnotherProcess()
{
    QFETCH(QString, format);
    QFETCH(bool, alive);
    if (!QFileInfo("/var/lock").isDir() || ::access("/var/lock", W_OK) != 0)
        QSKIP("needs a lock folder /var/lock this test may write");
    BoardSim board;
    QVERIFY(board.started());
    const QString lock = lockFileOf(board.port());
    // The lock must not exist yet; otherwise the test would act on a lock that is not its own.
    QVERIFY2(!QFile::exists(lock), qPrintable(lock));

    // This test itself is the live owner; a child that has ended the dead one.
    const pid_t pid = alive ? ::getpid() : deadPid();
    QVERIFY(pid > 0);
    QByteArray content;
    // text is the pid and a newline; padded text right-justifies the pid to ten characters; the
    // third format adds a program name and this host on their own lines; binary is the pid's four
    // bytes in the machine's byte order, with no newline.
    if (format == "text")
        content = QByteArray::number(pid) + "\n";
    else if (format == "padded text")
        content = QByteArray::number(pid).rightJustified(10, ' ') + "\n";
    else if (format == "text with name and host")
        content = QByteArray::number(pid) + "\nminiterm\n" + QSysInfo::machineHostName().toUtf8() +
                  "\n";
    else
        content = QByteArray(reinterpret_cast<const char*>(&pid), 4);
    {
        // Scoped so that the file is closed and flushed before the tool reads it.
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    // Removes the lock whenever the test ends, including when a check fails.
    auto cleanup = qScopeGuard([&] { QFile::remove(lock); });

    const QString out = m_dir->filePath("out.tbl");
    const CliRun r = runCli({"read", "--port", board.port(), "-o", out});
    if (alive) {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(("cannot open " + board.port() + ": in use by another program\n")
                                    .toUtf8()),
                 r.err.constData());
        // A live owner's lock is left exactly as it was written.
        QCOMPARE(fileBytes(lock), content);
        QVERIFY(!QFile::exists(out));
    } else {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QVERIFY2(!r.err.contains("in use"), r.err.constData());
        QCOMPARE(fileBytes(out).size(), 258);
        // A dead owner's lock is taken over, and it is gone once the read has finished.
        QVERIFY(!QFile::exists(lock));
    }
}

// A lock that cannot be written is named with the system's reason, not taken for a lock held.
void TestCliTransfers::serialLockCannotBeWritten()
{
    if (!QFileInfo("/var/lock").isDir() || ::access("/var/lock", W_OK) != 0)
        QSKIP("needs a lock folder /var/lock this test may write");
    BoardSim board;
    QVERIFY(board.started());
    const QString lock = lockFileOf(board.port());
    const QString out = m_dir->filePath("out.tbl");
    // Too small a size limit for the lock's few lines.
    const CliRun r = runCliBytes({"read", "--port", board.port().toUtf8(), "-o",
                                  QFile::encodeName(out)},
                                 [] {
                                     // Too few bytes for the lock's lines, so writing the lock
                                     // fails with EFBIG.
                                     const rlimit limit{16, 16};
                                     if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                                         ::_exit(3);
                                 });
    QVERIFY2(!r.crashed, r.err.constData());
    QCOMPARE(r.exitCode, 1);
    // The lock's path is named together with the system's EFBIG text.
    const QByteArray expected = "cannot open " + board.port().toUtf8() + ": the lock file " +
                                lock.toUtf8() + " cannot be written: " + std::strerror(EFBIG) +
                                "\n";
    QVERIFY2(r.err.contains(expected), r.err.constData());
    QVERIFY(!r.err.contains("in use"));
    // Neither a partial lock nor an output file is left behind.
    QVERIFY(!QFile::exists(lock));
    QVERIFY(!QFile::exists(out));
}

void TestCliTransfers::seriesOfThree()
{
    const QString file = makeFile("s.tbl", {"capcode1=1000", "capcode2=500"});
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());
    // capcode1 advances by the step of 8: 1000, 1008, 1016. capcode2 advances by one: 500, 501,
    // 502. The three newlines on standard input answer one prompt per pager.
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "3", "--step", "8",
                             "--first", "--second"},
                            "\n\n\n");
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The third pager got 1016 and 502; the file is ready for the fourth.
    const QByteArray m = memoryOf(mem);
    // capcode1 from bytes 8 to 10, with the top bit of byte 8 masked off; the check below expects
    // that bit to be set.
    QCOMPARE((quint8(m[8]) & 0x7F) << 16 | quint8(m[9]) << 8 | quint8(m[10]), 1016);
    // capcode2 from bytes 13 and 14. 502 fits in these two, so byte 12 is left out.
    QCOMPARE(quint8(m[13]) << 8 | quint8(m[14]), 502);
    QCOMPARE(quint8(m[8]) & 0x80, 0x80);
    const QJsonObject o = showJson(file);
    // The table is left ready for a fourth pager: 1016 + 8 = 1024 and 502 + 1 = 503.
    QCOMPARE(o.value("capcode1"), QJsonValue(1024));
    QCOMPARE(o.value("capcode2"), QJsonValue(503));
    QCOMPARE(o.value("capcode1_enable"), QJsonValue(true));
    QCOMPARE(o.value("capcode2_enable"), QJsonValue(false));
    QCOMPARE(r.err.count("rq517-cli: pager "), 6); // three prompts, three "written"
    // The second pager's capcode1.
    QVERIFY(r.err.contains(" 1st capcode : 0001008"));
    QVERIFY(!r.err.contains("Verify")); // a series write has no verify
}

void TestCliTransfers::seriesResumesAfterFailure()
{
    const QString file = makeFile("s.tbl", {"capcode1=2000"});
    // Probe reply 17 bytes, two 16-byte acknowledgements per write: the third write fails.
    BoardSim board({"--fault", "hangup-after=90"});
    QVERIFY(board.started());
    // With --no-wait there are no prompts, so no standard input is given.
    const CliRun r =
        runCli({"series", "--port", board.port(), file, "--count", "3", "--first", "--no-wait"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("Write error!"));
    QVERIFY(r.err.contains("pager 3 of 3 not written"));
    // Two pagers done; the file holds the capcode of the one that failed.
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(2002));
}

void TestCliTransfers::seriesStopsAtLastCapcode()
{
    // 2097143 + 8 = 2097151. The first two pagers get these two, and a third pager would need
    // 2097159, which is past the limit.
    const QString file = makeFile("s.tbl", {"capcode1=2097143"});
    BoardSim board;
    QVERIFY(board.started());
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "3", "--first",
                             "--step", "8", "--no-wait"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("Capcode 1 > 2097151 so can not be increase!"));
    QVERIFY(r.err.contains("series stopped after 2 of 3 pagers"));
    // The table keeps the second pager's capcode, the last one allowed.
    QCOMPARE(showJson(file).value("capcode1"), QJsonValue(2097151));
}

void TestCliTransfers::seriesStoppedByUser()
{
    const QString file = makeFile("s.tbl", {"capcode2=10"});
    BoardSim board;
    QVERIFY(board.started());
    // Enter writes the first pager, and q at the second prompt stops the series. Without --step,
    // capcode2 advances by one, from 10 to the 11 kept in the table.
    const CliRun r =
        runCli({"series", "--port", board.port(), file, "--count", "5", "--second"}, "\nq\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("series stopped after 1 of 5 pagers"));
    QCOMPARE(showJson(file).value("capcode2"), QJsonValue(11));
}

void TestCliTransfers::seriesStopsWhenItCannotSave()
{
    const QString file = makeFile("s.tbl", {"capcode1=2000"});
    const QByteArray before = fileBytes(file);
    BoardSim board;
    QVERIFY(board.started());
    // The ledger lives on a server, out of reach of this process's file-size limit.
    PgServer server;
    QString serverError;
    QVERIFY2(server.start(&serverError), qPrintable(serverError));
    // Past this size limit no new table can be written, so the advanced capcode cannot be
    // kept; the next pager would get the same one.
    const CliRun r = runCliBytes({"series", "--port", board.port().toUtf8(),
                                  QFile::encodeName(file), "--count", "3", "--first", "--no-wait",
                                  "--ledger", server.url().toUtf8()},
                                 [] {
                                     // 100 bytes is less than a 258-byte table, so the advanced
                                     // capcode cannot be saved after the first pager.
                                     const rlimit limit{100, 100};
                                     if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR ||
                                         ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                                         ::_exit(3);
                                 });
    QVERIFY2(!r.crashed, r.err.constData());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("series stopped after 1 of 3 pagers: the advanced capcodes were not "
                            "saved; "),
             r.err.constData());
    QVERIFY(r.err.contains("s.tbl: not saved (" + QByteArray(std::strerror(EFBIG)) + ")"));
    // Only the first pager's capcode line appears, because the series stopped before a second
    // pager.
    QCOMPARE(r.err.count(" 1st capcode : "), 1);
    QVERIFY(!r.err.contains("written."));
    // The table stays exactly as it was, still holding 2000.
    QCOMPARE(fileBytes(file), before);
}

void TestCliTransfers::readOntoAFileNeedsForce()
{
    const QString source = makeFile("src.tbl", {"capcode2=31"});
    BoardSim board({"--load", source});
    QVERIFY(board.started());
    const QString out = m_dir->filePath("out.tbl");
    QFile f(out);
    // 7 bytes of content, so any replacement by a table shows.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("keep me") == 7);
    f.close();

    const CliRun refused = runCli({"read", "--port", board.port(), "-o", out});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("out.tbl exists; add --force to replace it"),
             refused.err.constData());
    QVERIFY(!refused.err.contains("Read success!"));
    QCOMPARE(fileBytes(out), QByteArray("keep me"));

    const CliRun forced = runCli({"read", "--port", board.port(), "-o", out, "--force"});
    QVERIFY2(forced.exitCode == 0, forced.err.constData());
    // Only the image is compared, because bytes 256 and 257 come from what the read derives from
    // it.
    QCOMPARE(fileBytes(out).left(256), fileBytes(source).left(256));
}

void TestCliTransfers::writeRefusesShortFile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    // One byte short of the 256-byte image.
    QTest::newRow("255 bytes") << 255;
}

void TestCliTransfers::writeRefusesShortFile()
{
    QFETCH(int, size);
    const QString file = m_dir->filePath("short.tbl");
    QFile f(file);
    // Zero bytes of the chosen size, all short of a table.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, '\0')) == size);
    f.close();
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());
    const CliRun r = runCli({"write", "--port", board.port(), file});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("short.tbl: not a table file (shorter than 256 bytes"),
             r.err.constData());
    QVERIFY(!r.err.contains("Verify Success!"));
    // The board saves its memory after every write: none happened.
    QVERIFY(!QFile::exists(mem));
}

QTEST_GUILESS_MAIN(TestCliTransfers)
#include "tst_cli_transfers.moc"
