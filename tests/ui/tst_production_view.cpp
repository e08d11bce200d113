// SPDX-License-Identifier: GPL-3.0-or-later
// The series station with several simulated boards: one row per board, its Write button
// pressed by keys 1 to 9, a failing board that ends only its own row, and one board that
// keeps the one-board station.
#include "program_fixture.h"

#include "editor/capcode.h"
#include "production/capcode_ledger.h"
#include "ui/form2.h"
#include "ui/pager_commands.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <set>

using namespace rq517;
using namespace rq517::testing;

namespace {

const QStringList ExtraDevices{"/dev/sim-board-b", "/dev/sim-board-c", "/dev/sim-board-d"};

bool showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

QString rowText(Form2& station, const char* what, int row)
{
    auto* label = station.findChild<QLabel*>(QString(what) + '_' + QString::number(row));
    return label ? label->text() : QStringLiteral("<no row %1>").arg(row);
}

// The fixture's board that row n of the station drives.
BoardModel& boardOfRow(ProgramFixture& f, Form2& station, int row)
{
    return f.boardOn(rowText(station, "lblBoard", row));
}

// Series settings of every test: both capcodes advance by one, from 1000 and 50.
void prepareSeries(ProgramFixture& f)
{
    f.setWriteMode(true);
    store_capcode(f.state().image, 0, 1000);
    store_capcode(f.state().image, 1, 50);
    f.form().init_ctl();
    f.child<QCheckBox>("optAuto1")->setChecked(true);
    f.child<QCheckBox>("optAuto2")->setChecked(true);
}

std::vector<LedgerRow> ledgerRows(LedgerRow::State state)
{
    QString error;
    auto ledger = CapcodeLedger::open({}, &error);
    if (!ledger)
        qWarning("%s", qPrintable(error));
    LedgerFilter filter;
    filter.state = state;
    const auto rows = ledger ? ledger->rows(filter, &error) : std::nullopt;
    return rows ? *rows : std::vector<LedgerRow>{};
}

// Presses key (1 to 9) where the keyboard is.
void press(int digit)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_0 + digit));
}

} // namespace

class TestProductionView : public QObject {
    Q_OBJECT
private slots:
    void keysWriteAlongTheRow();
    void failingBoardEndsOnlyItsRow_data();
    void failingBoardEndsOnlyItsRow();
    void exitFinishesThePagersOnTheBoards();
    void boardCountPicksTheStation_data();
    void boardCountPicksTheStation();
};

// Keyboard only: F4 opens the station, keys 1 to 4 write one pager on each of four boards,
// twice over in another order, and Escape closes it. Every pager gets capcodes of its own,
// in the order the keys were pressed, and the ledger has each written once.
void TestProductionView::keysWriteAlongTheRow()
{
    ProgramFixture f;
    Form1& form = f.start();
    for (const QString& d : ExtraDevices)
        f.addBoard(d);
    prepareSeries(f);
    QVERIFY(showActive(&form));

    const QList<int> keys{1, 2, 3, 4, 4, 3, 2, 1};
    QMap<int, QList<qint32>> firstByRow; // the 1st capcode each row's board got, in order
    QStringList rowStates, spoken;
    QString totals;
    f.program->commands().onProgressShown = [&](Form2& station) {
        const auto closeStation =
            qScopeGuard([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        QTRY_VERIFY(station.isProduction());
        QTRY_VERIFY(station.findChild<QPushButton*>("cmdWrite_4"));
        QVERIFY(!station.findChild<QPushButton*>("cmdWrite")->isVisible());
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i)
                press(keys[round * 4 + i]);
            QTRY_COMPARE(station.run() ? station.run()->writtenCount() : 0, 4 * (round + 1));
            for (int row = 1; row <= 4; ++row)
                firstByRow[row] << capcodeValue(PagerImage(boardOfRow(f, station, row).memory()),
                                                0);
        }
        for (int row = 1; row <= 4; ++row) {
            rowStates << rowText(station, "lblState", row) + " / " +
                             rowText(station, "lblWritten", row);
            // What a screen reader reads of the row.
            for (const char* what : {"lblState", "lblCapcodes"}) {
                QWidget* w =
                    station.findChild<QWidget*>(QString(what) + '_' + QString::number(row));
                spoken << QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            }
        }
        totals = station.findChild<QLabel*>("lblTotals")->text();
    };

    QTest::keyClick(&form, Qt::Key_F4);

    // Keys 1-4 handed out 1000-1003, then keys 4-1 handed out 1004-1007.
    QCOMPARE(firstByRow[1], (QList<qint32>{1000, 1007}));
    QCOMPARE(firstByRow[2], (QList<qint32>{1001, 1006}));
    QCOMPARE(firstByRow[3], (QList<qint32>{1002, 1005}));
    QCOMPARE(firstByRow[4], (QList<qint32>{1003, 1004}));
    QCOMPARE(rowStates, QStringList(4, "done / 2"));
    QCOMPARE(spoken.size(), 8);
    QCOMPARE(spoken[0], "Board 1 (" + QString(ProgramFixture::BoardDevice) + ") state: done");
    QCOMPARE(spoken[1], "Board 1 (" + QString(ProgramFixture::BoardDevice) +
                            ") capcodes: 1st 0001007, 2nd 0000057");
    QVERIFY2(spoken[7].startsWith("Board 4 (/dev/sim-board-") &&
                 spoken[7].endsWith(") capcodes: 1st 0001004, 2nd 0000054"),
             qPrintable(spoken[7]));
    QVERIFY2(totals.contains("Written: 8, failed: 0, on the boards now: 0"), qPrintable(totals));

    const auto written = ledgerRows(LedgerRow::State::Written);
    std::set<qint32> first, second;
    for (const LedgerRow& r : written) {
        first.insert(*r.capcode1);
        second.insert(*r.capcode2);
    }
    QCOMPARE(int(written.size()), 8);
    QCOMPARE(first, (std::set<qint32>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007}));
    QCOMPARE(second, (std::set<qint32>{50, 51, 52, 53, 54, 55, 56, 57}));
    // The window goes on from the next free capcodes; nothing was asked or shown.
    QCOMPARE(capcodeValue(f.state().image, 0), 1008);
    QCOMPARE(f.child<QLineEdit>("txtAddr_1")->text(), QString("58"));
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestProductionView::failingBoardEndsOnlyItsRow_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("state");         // row 2's state starts so
    QTest::addColumn<QString>("reason");        // and names this
    QTest::addColumn<bool>("writable");         // row 2 takes another pager
    QTest::addColumn<QList<qint32>>("written"); // 1st capcodes the ledger has as written
    QTest::addColumn<QList<qint32>>("failed");
    // A pager that failed may hold its capcodes: they go to its own board again only.
    QTest::newRow("write refused")
        << "bad ack"
        << "failed: "
        << "Write error!" << true << QList<qint32>{1000, 1002, 1003, 1004} << QList<qint32>{1001};
    QTest::newRow("board silent") << "silent"
                                  << "ended: "
                                  << "no board answers on /dev/sim-board-b" << false
                                  << QList<qint32>{1000, 1002, 1003, 1004} << QList<qint32>{1001};
    QTest::newRow("board pulled out") << "unplug"
                                      << "ended: "
                                      << "the board went away (/dev/sim-board-b)" << false
                                      << QList<qint32>{1000, 1001, 1002, 1003} << QList<qint32>{};
}

// Board 2 fails, goes silent or is pulled out; its row says why and the other rows go on
// writing, with no box to answer.
void TestProductionView::failingBoardEndsOnlyItsRow()
{
    QFETCH(QString, fault);
    QFETCH(QString, state);
    QFETCH(QString, reason);
    QFETCH(bool, writable);
    QFETCH(QList<qint32>, written);
    QFETCH(QList<qint32>, failed);
    ProgramFixture f;
    Form1& form = f.start();
    for (const QString& d : ExtraDevices.mid(0, 2))
        f.addBoard(d);
    prepareSeries(f);
    QVERIFY(showActive(&form));

    QString rowTwo;
    bool rowTwoWritable = true;
    QMap<int, qint32> onBoard;
    int rowTwoWritten = -1;
    f.program->commands().onProgressShown = [&](Form2& station) {
        const auto closeStation =
            qScopeGuard([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        QTRY_VERIFY(station.findChild<QPushButton*>("cmdWrite_3"));
        QCOMPARE(rowText(station, "lblBoard", 2), QString("/dev/sim-board-b"));
        press(1);
        QTRY_COMPARE(station.run() ? station.run()->writtenCount() : 0, 1);
        BoardModel& two = f.boardOn("/dev/sim-board-b");
        if (fault == "bad ack") {
            two.setMemoryFault(BoardFault::BadAck);
        } else if (fault == "silent") {
            two.setProbeFault(BoardFault::Silent);
            two.setMemoryFault(BoardFault::Silent);
        } else {
            f.unplug("/dev/sim-board-b");
            QTRY_VERIFY(rowText(station, "lblState", 2).startsWith("ended"));
        }
        press(2);
        QTRY_VERIFY(rowText(station, "lblState", 2).startsWith(state));
        QTRY_COMPARE(station.run()->failedCount(), fault == "unplug" ? 0 : 1);
        // The rows that work go on.
        press(3);
        QTRY_COMPARE(station.run()->writtenCount(), 2);
        press(1);
        press(3);
        QTRY_COMPARE(station.run()->writtenCount(), 4);
        rowTwo = rowText(station, "lblState", 2);
        rowTwoWritable = station.findChild<QPushButton*>("cmdWrite_2")->isEnabled();
        rowTwoWritten = rowText(station, "lblWritten", 2).toInt();
        for (int row : {1, 3})
            onBoard[row] = capcodeValue(PagerImage(boardOfRow(f, station, row).memory()), 0);
    };

    QTest::keyClick(&form, Qt::Key_F4);

    QVERIFY2(rowTwo.startsWith(state) && rowTwo.contains(reason), qPrintable(rowTwo));
    QCOMPARE(rowTwoWritable, writable);
    QCOMPARE(rowTwoWritten, 0);
    const auto firstOf = [](const std::vector<LedgerRow>& rows) {
        QList<qint32> capcodes;
        for (const LedgerRow& r : rows)
            capcodes << *r.capcode1;
        std::sort(capcodes.begin(), capcodes.end());
        return capcodes;
    };
    QCOMPARE(firstOf(ledgerRows(LedgerRow::State::Written)), written);
    QCOMPARE(firstOf(ledgerRows(LedgerRow::State::Failed)), failed);
    QCOMPARE(onBoard[1], written[2]);
    QCOMPARE(onBoard[3], written[3]);
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestProductionView::exitFinishesThePagersOnTheBoards()
{
    ProgramFixture f;
    Form1& form = f.start();
    f.addBoard(ExtraDevices[0]);
    prepareSeries(f);
    QVERIFY(showActive(&form));

    int inFlightAtEscape = -1;
    bool closedAtOnce = true;
    f.program->commands().onProgressShown = [&](Form2& station) {
        const auto closeStation = qScopeGuard([&] {
            if (station.isVisible())
                station.findChild<QPushButton*>("cmdExit")->click();
        });
        QTRY_VERIFY(station.findChild<QPushButton*>("cmdWrite_2"));
        press(1);
        QTRY_COMPARE(station.run() ? station.run()->writtenCount() : 0, 1);
        QTRY_COMPARE(rowText(station, "lblState", 2), QString("waiting for a pager"));
        press(1);
        press(2);
        inFlightAtEscape = station.run()->inFlight();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        closedAtOnce = !station.isVisible();
        // The keys write nothing more.
        press(1);
        press(2);
    };

    QTest::keyClick(&form, Qt::Key_F4);

    QCOMPARE(inFlightAtEscape, 2);
    QVERIFY(!closedAtOnce);
    QCOMPARE(int(ledgerRows(LedgerRow::State::Written).size()), 3);
    QCOMPARE(int(ledgerRows(LedgerRow::State::Reserved).size()), 0);
    QCOMPARE(capcodeValue(f.boardMemory(), 0), 1001);
    QCOMPARE(capcodeValue(PagerImage(f.boardOn(ExtraDevices[0]).memory()), 0), 1002);
    QCOMPARE(capcodeValue(f.state().image, 0), 1003);
    QCOMPARE(f.messages.texts(), QStringList());
}

void TestProductionView::boardCountPicksTheStation_data()
{
    QTest::addColumn<PortType>("portType");
    QTest::addColumn<int>("boards");
    QTest::newRow("one USB board") << PortType::USB << 1;
    QTest::newRow("one printer-port board") << PortType::LPT << 1;
    QTest::newRow("two boards") << PortType::USB << 2;
    QTest::newRow("four boards") << PortType::USB << 4;
}

// One board keeps the one-board station as it always was, and its Write button writes the
// pager on either link; a second board turns it into the production view with a row per
// board.
void TestProductionView::boardCountPicksTheStation()
{
    QFETCH(PortType, portType);
    QFETCH(int, boards);
    ProgramFixture f(portType);
    f.start();
    for (const QString& d : ExtraDevices.mid(0, boards - 1))
        f.addBoard(d);
    prepareSeries(f);

    bool production = false;
    bool classicShown = false;
    QSize size;
    int rows = 0;
    QString shownCapcode;
    f.program->commands().onProgressShown = [&](Form2& station) {
        const auto closeStation =
            qScopeGuard([&] { station.findChild<QPushButton*>("cmdExit")->click(); });
        const QRegularExpression rowButton("^cmdWrite_\\d$");
        // Long enough for the scanner to have found every board there is.
        QTRY_COMPARE(station.findChildren<QPushButton*>(rowButton).size(),
                     boards == 1 ? 0 : boards);
        QTest::qWait(200);
        production = station.isProduction();
        classicShown = station.findChild<QPushButton*>("cmdWrite")->isVisible() &&
                       station.findChild<QLabel*>("lblAuto1")->isVisible() &&
                       station.findChild<QProgressBar*>("PB1")->isVisible();
        size = station.size();
        rows = station.findChildren<QPushButton*>(rowButton).size();
        if (!production) {
            station.findChild<QPushButton*>("cmdWrite")->click();
            shownCapcode = station.findChild<QLabel*>("lblAuto1")->text();
        }
    };
    f.program->commands().write();

    QCOMPARE(production, boards > 1);
    QCOMPARE(classicShown, boards == 1);
    QCOMPARE(rows, boards == 1 ? 0 : boards);
    if (boards == 1) {
        QCOMPARE(size, QSize(347, 238)); // 5205 x 3570 twips, as it always was
        QCOMPARE(shownCapcode, QString(" 1st capcode : 0001000"));
        QCOMPARE(capcodeValue(f.boardMemory(), 0), 1000);
        QCOMPARE(capcodeValue(f.boardMemory(), 1), 50);
        QCOMPARE(f.child<QLineEdit>("txtAddr_0")->text(), QString("1001"));
    }
    QCOMPARE(f.messages.texts(), QStringList());
}

QTEST_MAIN(TestProductionView)
#include "tst_production_view.moc"
