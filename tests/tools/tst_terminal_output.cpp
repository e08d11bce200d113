// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar and the message printer of the command line.
#include "terminal_output.h"

#include <QtTest>
#include <cstdio>

using namespace rq517;
using namespace rq517::cli;

class TestTerminalOutput : public QObject {
    Q_OBJECT

private slots:
    void bar_data();
    void bar();
    void questionsFollowThePolicy_data();
    void questionsFollowThePolicy();
    void progressSilentOffTerminal();
};

void TestTerminalOutput::bar_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("expected");
    // With a width of 10, 128 of 256 fills 5 cells and shows 50%, with the percentage
    // right-aligned in three columns. A position past the maximum shows a full bar at 100%, and a
    // maximum of 0 shows an empty bar at 0%.
    QTest::newRow("start") << 0 << 247 << "Reading Now....... [          ]   0%";
    QTest::newRow("half") << 128 << 256 << "Reading Now....... [#####     ]  50%";
    QTest::newRow("past the end") << 256 << 247 << "Reading Now....... [##########] 100%";
    QTest::newRow("no maximum yet") << 5 << 0 << "Reading Now....... [          ]   0%";
}

void TestTerminalOutput::bar()
{
    QFETCH(int, pos);
    QFETCH(int, max);
    QFETCH(QString, expected);
    QCOMPARE(renderBar("Reading Now.......", pos, max, 10), expected);
}

namespace {
// Rewinds the shared temporary file and reads all of it, so it must run after the writes under
// test. The handle stays open for the caller to close.
QString readBack(std::FILE* f)
{
    std::rewind(f);
    QByteArray all;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, qsizetype(n));
    return QString::fromLocal8Bit(all);
}
} // namespace

void TestTerminalOutput::questionsFollowThePolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    // The policy only decides questions that offer a choice, and the printer then names the chosen
    // answer on a line after the text. With Cancel, a yes-no box answers No. A box with only Ok
    // returns Ok whatever the policy and prints nothing but the text.
    QTest::newRow("ok policy") << int(AnswerPolicy::Ok) << int(MsgButtons::OkCancel)
                               << int(MsgAnswer::Ok) << "Sure ?\nrq517-cli: answered OK\n";
    QTest::newRow("cancel policy")
        << int(AnswerPolicy::Cancel) << int(MsgButtons::OkCancel) << int(MsgAnswer::Cancel)
        << "Sure ?\nrq517-cli: answered Cancel\n";
    QTest::newRow("yes no") << int(AnswerPolicy::Cancel) << int(MsgButtons::YesNo)
                            << int(MsgAnswer::No) << "Sure ?\nrq517-cli: answered No\n";
    QTest::newRow("plain box") << int(AnswerPolicy::Cancel) << int(MsgButtons::Ok)
                               << int(MsgAnswer::Ok) << "Sure ?\n";
}

void TestTerminalOutput::questionsFollowThePolicy()
{
    QFETCH(int, policy);
    QFETCH(int, buttons);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    // tmpfile opens an anonymous file for update, so the printer can write it and readBack can
    // read it again through the same FILE pointer.
    std::FILE* f = std::tmpfile();
    QVERIFY(f);
    // Policy, buttons and answer travel through the data table as int and are cast back to their
    // enums here.
    StderrMessages m(f, AnswerPolicy(policy));
    QCOMPARE(int(m.message("Sure ?", MsgIcon::None, MsgButtons(buttons))), answer);
    QCOMPARE(readBack(f), shown);
    std::fclose(f);
}

void TestTerminalOutput::progressSilentOffTerminal()
{
    std::FILE* f = std::tmpfile();
    QVERIFY(f);
    // With false as the second argument, nothing reaches the file: neither the phase text, the bar
    // nor the finishing line.
    TerminalProgress off(f, false);
    off.setPhaseText("Writing Now.......");
    off.setMaximum(239);
    off.setPosition(128);
    off.finishLine();
    QCOMPARE(readBack(f), QString());

    std::FILE* g = std::tmpfile();
    QVERIFY(g);
    TerminalProgress on(g, true);
    // The bar and the printer share g, and the printer is handed the bar. The checks below expect
    // the message after the bar's line, not inside it.
    StderrMessages m(g, AnswerPolicy::Ok, &on);
    // A write, then the verify that follows it, in the order the transfers report.
    on.setMaximum(100);
    on.setPosition(0);
    on.setPhaseText("Writing Now.......");
    on.setPosition(100);
    // Setting the maximum and position 0 again begins the next transfer. The written bar must
    // already stand at 100% on its own line before the verify bar starts.
    on.setMaximum(100);
    on.setPosition(0);
    on.setPhaseText("Verifying Now.....");
    on.setPosition(50);
    m.message("Verify Error!", MsgIcon::None, MsgButtons::Ok);
    // Three newlines give four parts: the write bar, the verify bar, the message, and the empty
    // text after the final newline. endsWith leaves room for anything the bar wrote on a line
    // before its last state.
    const QStringList lines = readBack(g).split('\n');
    QCOMPARE(lines.size(), 4);
    // Each transfer keeps to its own line, ending at its last position; the message
    // follows on a line of its own.
    QVERIFY(lines[0].endsWith("Writing Now....... [##############################] 100%"));
    QVERIFY(!lines[1].contains("Writing"));
    // This bar is 30 cells wide, as the full write bar shows, so 50 of 100 fills 15 cells.
    QVERIFY(lines[1].endsWith("Verifying Now..... [###############               ]  50%"));
    QCOMPARE(lines[2], QString("Verify Error!"));
    std::fclose(f);
    std::fclose(g);
}

QTEST_GUILESS_MAIN(TestTerminalOutput)
#include "tst_terminal_output.moc"
