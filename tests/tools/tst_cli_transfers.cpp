// read, write, verify, ports and series of the built rq517-cli against rq517-boardsim.
#include "cli_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCliTransfers : public QObject {
    Q_OBJECT

private slots:
    void init();

    void writeThenReadBack();
    void verifyReportsDifference();
    void readSetsRangeFromImage();
    void readHangupKeepsOutput_data();
    void readHangupKeepsOutput();
    void boardFaults_data();
    void boardFaults();
    void missingBoard_data();
    void missingBoard();
    void printerPortCause_data();
    void printerPortCause();
    void badBoardOptions_data();
    void badBoardOptions();
    void portsAndComNumber();

    void seriesOfThree();
    void seriesResumesAfterFailure();
    void seriesStopsAtLastCapcode();
    void seriesStoppedByUser();

private:
    QString makeFile(const QString& name, const QStringList& assignments = {});
    static QByteArray memoryOf(const QString& savedBoard) { return fileBytes(savedBoard); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCliTransfers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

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

    const CliRun w = runCli({"write", "--port", board.port(), file});
    QVERIFY2(w.exitCode == 0, w.err.constData());
    QVERIFY(w.err.contains("Verify Success!"));
    QCOMPARE(memoryOf(mem), fileBytes(file).left(256));

    const QString back = m_dir->filePath("back.tbl");
    const CliRun r = runCli({"read", "--port", board.port(), "-o", back});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(r.err.contains("Read success!"));
    QCOMPARE(fileBytes(back), fileBytes(file));

    const CliRun v = runCli({"verify", "--port", board.port(), file});
    QCOMPARE(v.exitCode, 0);
    QVERIFY(v.err.contains("Verify Success!"));
}

void TestCliTransfers::verifyReportsDifference()
{
    const QString inBoard = makeFile("board.tbl");
    const QString other = makeFile("other.tbl", {"capcode4=5"});
    BoardSim board({"--load", inBoard});
    QVERIFY(board.started());
    const CliRun v = runCli({"verify", "--port", board.port(), other});
    QCOMPARE(v.exitCode, 1);
    QVERIFY(v.err.contains("Verify Error!"));
    QVERIFY(!v.err.contains("Verify Success!"));
}

void TestCliTransfers::readSetsRangeFromImage()
{
    // A pager in "400-499MHz": the file the board starts from says range 3, multiplier 1,
    // but only the image travels; the read takes range 1 and multiplier 3 from it.
    const QString source = makeFile("src.tbl", {"range=1"});
    QVERIFY(!source.isEmpty());
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(256);
    f.write(QByteArray::fromHex("0301"));
    f.close();
    BoardSim board({"--load", source});
    QVERIFY(board.started());
    const QString out = m_dir->filePath("out.tbl");
    const CliRun r = runCli({"read", "--port", board.port(), "-o", out});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray bytes = fileBytes(out);
    QCOMPARE(bytes.size(), 258);
    QCOMPARE(quint8(bytes[256]), quint8(1));
    QCOMPARE(quint8(bytes[257]), quint8(3));
    QCOMPARE(showJson(out).value("frequency").toString(), QString("45400000"));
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
    if (outputExists)
        QCOMPARE(runCli({"new", out, "--force"}).exitCode, 0);
    const QByteArray before = fileBytes(out);
    // The probe's 17 bytes go through, then the board is gone in the first read block.
    BoardSim board({"--fault", "hangup-after=100"});
    QVERIFY(board.started());
    const CliRun r = runCli({"read", "--port", board.port(), "-o", out});
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("Read error!"), r.err.constData());
    QCOMPARE(QFile::exists(out), outputExists);
    QCOMPARE(fileBytes(out), before);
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
    BoardSim board({"--load", file, "--fault", fault});
    QVERIFY(board.started());
    const QStringList args = command == "read"
                                 ? QStringList{"read", "--port", board.port(), "-o", file}
                                 : QStringList{command, "--port", board.port(), file};
    const CliRun r = runCli(args);
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 1);
    const QString err = QString::fromUtf8(r.err);
    QVERIFY2(err.contains(message), r.err.constData());
    QVERIFY2(!err.contains(notShown), r.err.constData());
    QCOMPARE(fileBytes(file), before);
}

void TestCliTransfers::missingBoard_data()
{
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such device")
        << QStringList{"--port", "/nonexistent/tty"} << "The Programmed Board is not responding!";
    QTest::newRow("no such COM number")
        << QStringList{"--com", "250"} << "The Programmed Board is not responding!";
    QTest::newRow("silent board") << QStringList{"--fault", "silent"}
                                  << "The Programmed Board is not responding!";
    // This machine has no printer port, which is what a port without a board looks like.
    QTest::newRow("printer port") << QStringList{"--lpt", "378"} << "The Board is not responding!";
}

void TestCliTransfers::printerPortCause_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("cause");
    QTest::newRow("classic base") << "378"
                                  << "No parallel port device for base 0x378: ";
    QTest::newRow("add-in card base") << "D010"
                                      << "No parallel port device for base 0xD010: ";
    QTest::newRow("device path") << "/dev/parport1"
                                 << "No parallel port device /dev/parport1: ";
}

void TestCliTransfers::printerPortCause()
{
    if (QDir("/proc/sys/dev/parport").exists())
        QSKIP("this machine has parallel ports");
    QFETCH(QString, port);
    QFETCH(QString, cause);
    const QString file = makeFile("a.tbl");
    const QByteArray before = fileBytes(file);
    for (const QString& command : {"read", "write", "verify"}) {
        const QStringList args = command == "read" ? QStringList{"read", "--lpt", port, "-o", file}
                                                   : QStringList{command, "--lpt", port, file};
        const CliRun r = runCli(args);
        QCOMPARE(r.exitCode, 1);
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

void TestCliTransfers::missingBoard()
{
    QFETCH(QStringList, board);
    QFETCH(QString, message);
    const QString file = makeFile("a.tbl");
    std::unique_ptr<BoardSim> sim;
    if (board.first() == "--fault") {
        sim = std::make_unique<BoardSim>(board);
        QVERIFY(sim->started());
        board = {"--port", sim->port()};
    }
    for (const QString& command : {"write", "verify"}) {
        const CliRun r = runCli(QStringList{command} + board + QStringList{file});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }
    const QString out = m_dir->filePath("out.tbl");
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
    QTest::newRow("base past 16 bits") << QStringList{"verify", "--lpt", "10000", "x.tbl"};
    QTest::newRow("bad COM") << QStringList{"verify", "--com", "zero", "x.tbl"};
    QTest::newRow("read without output") << QStringList{"read", "--com", "1"};
    QTest::newRow("series without increase")
        << QStringList{"series", "--com", "1", "x.tbl", "--count", "3"};
    QTest::newRow("series bad step")
        << QStringList{"series", "--com", "1", "x.tbl", "--count", "3", "--first", "--step", "4"};
    QTest::newRow("series no count") << QStringList{"series", "--com", "1", "x.tbl", "--first"};
}

void TestCliTransfers::badBoardOptions()
{
    QFETCH(QStringList, arguments);
    const CliRun r = runCli(arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.startsWith("rq517-cli: "));
}

void TestCliTransfers::portsAndComNumber()
{
    BoardSim board;
    QVERIFY(board.started());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RQ517_EXTRA_PORTS", board.port());
    const CliRun list = runCli({"ports"}, {}, env);
    QCOMPARE(list.exitCode, 0);
    QString com;
    for (const QString& line : QString::fromLocal8Bit(list.out).split('\n')) {
        const QStringList parts = line.split('\t');
        if (parts.size() == 2 && parts[1] == board.port())
            com = parts[0];
    }
    QVERIFY2(com.startsWith("COM"), list.out.constData());

    const QString out = m_dir->filePath("out.tbl");
    const CliRun r = runCli({"read", "--com", com.mid(3), "-o", out}, {}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(fileBytes(out).size(), 258);
}

void TestCliTransfers::seriesOfThree()
{
    const QString file = makeFile("s.tbl", {"capcode1=1000", "capcode2=500"});
    const QString mem = m_dir->filePath("mem.bin");
    BoardSim board({"--save", mem});
    QVERIFY(board.started());
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "3", "--step", "8",
                             "--first", "--second"},
                            "\n\n\n");
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The third pager got 1016 and 502; the file is ready for the fourth.
    const QByteArray m = memoryOf(mem);
    QCOMPARE((quint8(m[8]) & 0x7F) << 16 | quint8(m[9]) << 8 | quint8(m[10]), 1016);
    QCOMPARE(quint8(m[13]) << 8 | quint8(m[14]), 502);
    QCOMPARE(quint8(m[8]) & 0x80, 0x80);
    const QJsonObject o = showJson(file);
    QCOMPARE(o.value("capcode1").toString(), QString("0001024"));
    QCOMPARE(o.value("capcode2").toString(), QString("0000503"));
    QCOMPARE(o.value("capcode1_enable"), QJsonValue(true));
    QCOMPARE(o.value("capcode2_enable"), QJsonValue(false));
    QCOMPARE(r.err.count("Pager "), 6); // three prompts, three "written"
    QVERIFY(r.err.contains(" 1st capcode : 0001008"));
    QVERIFY(!r.err.contains("Verify")); // a series write has no verify
}

void TestCliTransfers::seriesResumesAfterFailure()
{
    const QString file = makeFile("s.tbl", {"capcode1=2000"});
    // Probe reply 17 bytes, two 16-byte acknowledgements per write: the third write fails.
    BoardSim board({"--fault", "hangup-after=90"});
    QVERIFY(board.started());
    const CliRun r =
        runCli({"series", "--port", board.port(), file, "--count", "3", "--first", "--no-wait"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("Write error!"));
    QVERIFY(r.err.contains("pager 3 of 3 not written"));
    // Two pagers done; the file holds the capcode of the one that failed.
    QCOMPARE(showJson(file).value("capcode1").toString(), QString("0002002"));
}

void TestCliTransfers::seriesStopsAtLastCapcode()
{
    const QString file = makeFile("s.tbl", {"capcode1=2097143"});
    BoardSim board;
    QVERIFY(board.started());
    const CliRun r = runCli({"series", "--port", board.port(), file, "--count", "3", "--first",
                             "--step", "8", "--no-wait"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("Capcode 1 > 2097151 so can not be increase!"));
    QVERIFY(r.err.contains("series stopped after 2 of 3 pagers"));
    QCOMPARE(showJson(file).value("capcode1").toString(), QString("2097151"));
}

void TestCliTransfers::seriesStoppedByUser()
{
    const QString file = makeFile("s.tbl", {"capcode2=10"});
    BoardSim board;
    QVERIFY(board.started());
    const CliRun r =
        runCli({"series", "--port", board.port(), file, "--count", "5", "--second"}, "\nq\n");
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("series stopped after 1 of 5 pagers"));
    QCOMPARE(showJson(file).value("capcode2").toString(), QString("0000011"));
}

QTEST_GUILESS_MAIN(TestCliTransfers)
#include "tst_cli_transfers.moc"
