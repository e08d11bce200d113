// SPDX-License-Identifier: GPL-3.0-or-later
// The window program as it starts for real, against the virtual board on a
// pseudo-terminal: the board found at start-up, then Read, Write and its Verify.

#include "editor/capcode.h"
#include "ui/form1.h"
#include "ui/pager_commands.h"
#include "ui/program.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace rq517;

namespace {

// Views the image as a QByteArray of exactly PagerImage::Size bytes, so the file given to the
// board and the file it saves can be compared with the window's image byte for byte.
QByteArray bytesOf(const PagerImage& img)
{
    return QByteArray(reinterpret_cast<const char*>(img.data()), PagerImage::Size);
}

} // namespace

class TestProgramE2e : public QObject {
    Q_OBJECT
private slots:
    void readWriteVerifyOnVirtualBoard();
};

void TestProgramE2e::readWriteVerifyOnVirtualBoard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PagerImage onBoard;
    // Fills each byte with i*7+3 cut to eight bits, so neighbouring addresses differ and a shifted
    // or short read cannot match; byte 2, for example, holds 17.
    for (int i = 0; i < PagerImage::Size; ++i)
        onBoard[i] = quint8(i * 7 + 3);
    onBoard[0x1D] = 14;
    for (int row = 0x58; row <= 0x5E; row += 2)
        onBoard[row] = 0; // no question while the read image is shown
    const QString loadPath = dir.filePath("start.bin");
    const QString savePath = dir.filePath("memory.bin");
    {
        QFile f(loadPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytesOf(onBoard)), qint64(PagerImage::Size));
    }

    // The board program gets the image it starts with and a file to save its memory to; it is
    // found under RQ517_BUILD_DIR.
    QProcess board;
    board.start(qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/boardsim/rq517-boardsim",
                {"--fast", "--load", loadPath, "--save", savePath});
    QVERIFY(board.waitForStarted(5000));
    QByteArray line;
    // Collects standard output until a whole line has come, or until 5 s pass with nothing new;
    // that line must be "PORT " followed by the port.
    while (!line.endsWith('\n') && board.waitForReadyRead(5000))
        line += board.readAllStandardOutput();
    QVERIFY2(line.startsWith("PORT "), line.constData());
    // The port after "PORT " is put in RQ517_EXTRA_PORTS before start(), so the program's board
    // search can meet it; it is unset again at the end.
    qputenv("RQ517_EXTRA_PORTS", line.mid(5).trimmed());

    ScriptedMessages messages;
    ProgramParts parts;
    parts.appFolder = dir.path();
    Program program(PortType::USB, messages, parts);
    program.start();
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(program.usb().BoardPort > 0);
    program.usb().presenceTick();
    QCOMPARE(program.window().findChild<QLabel*>("lblMsg")->text(),
             QString("  The Programmed Board Connect !"));

    program.commands().read();
    QCOMPARE(messages.texts(), QStringList{"Read success!"});
    QCOMPARE(program.window().state().image, onBoard);

    messages.clear();
    // Changes capcode 1 in the window's image, so the written and verified image differs from what
    // the board held at start.
    store_capcode(program.window().state().image, 0, 4321);
    program.window().findChild<QRadioButton*>("WriteOpt")->click();
    program.commands().write();
    QCOMPARE(messages.texts(), QStringList{"Verify Success!"});

    // The save file is read only after the board program has finished, so that it holds what the
    // board kept after Write.
    board.terminate();
    QVERIFY(board.waitForFinished(5000));
    QFile saved(savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytesOf(program.window().state().image));
    qunsetenv("RQ517_EXTRA_PORTS");
}

QTEST_MAIN(TestProgramE2e)
#include "tst_program_e2e.moc"
