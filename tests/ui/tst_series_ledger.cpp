// SPDX-License-Identifier: GPL-3.0-or-later
// The window's series station through the capcode ledger, on simulated boards.
#include "program_fixture.h"

#include "editor/capcode.h"
#include "production/capcode_ledger.h"
#include "production/production_run.h"
#include "ui/form2.h"
#include "ui/pager_commands.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace rq517;
using namespace rq517::testing;

// Both tests run on ProgramFixture's simulated board and open the ledger with an empty argument,
// which shows the ledger at CapcodeLedger::defaultPath().
class TestSeriesLedger : public QObject {
    Q_OBJECT
private slots:
    void stationRecordsEachPager();
    void capcodeOfAnotherTableIsRefused();
};

// Each Write is reserved and recorded; the station shows the ledger, the count and the last
// capcode; the network field names the network.
void TestSeriesLedger::stationRecordsEachPager()
{
    ProgramFixture f;
    f.start();
    f.setWriteMode(true);
    // Capcode 1 starts at 4000; with optAuto1 ticked each Write in the station is expected to move
    // it on by one.
    store_capcode(f.state().image, 0, 4000);
    f.form().init_ctl();
    f.child<QCheckBox>("optAuto1")->setChecked(true);
    QString shown;
    // The hook runs while write() shows the station: the test works the station there, and cmdExit
    // closes it so that write() can return.
    f.program->commands().onProgressShown = [&](Form2& station) {
        auto* network = station.findChild<QLineEdit*>("txtNetwork");
        QVERIFY(network && network->isVisible());
        network->setText("east");
        auto* write = station.findChild<QPushButton*>("cmdWrite");
        // Two clicks, two pagers: 4000, then 4001, each reserved in the ledger and recorded as
        // written.
        write->click();
        write->click();
        shown = station.findChild<QLabel*>("lblLedger")->text();
        QVERIFY(network->isReadOnly()); // the network is the series' from its first pager
        station.findChild<QPushButton*>("cmdExit")->click();
    };
    f.program->commands().write();

    // The board keeps the last pager written, 4001, not the value the window has moved on to.
    QCOMPARE(capcodeValue(f.boardMemory(), 0), 4001);
    QVERIFY2(shown.contains("Ledger: " + CapcodeLedger::defaultPath()), qPrintable(shown));
    QVERIFY2(shown.contains("Written in this series: 2, last capcode 4001"), qPrintable(shown));
    QString error;
    // Opened again after write() has returned, the ledger shows what the station recorded, in the
    // order written.
    auto ledger = CapcodeLedger::open({}, &error);
    QVERIFY2(ledger, qPrintable(error));
    const auto rows = ledger->rows({}, &error);
    QVERIFY2(rows, qPrintable(error));
    // Exactly two rows: one per click, with no extra reservation left behind.
    QCOMPARE(int(rows->size()), 2);
    QCOMPARE(*rows->at(0).capcode1, 4000);
    QCOMPARE(*rows->at(1).capcode1, 4001);
    for (const LedgerRow& r : *rows) {
        QCOMPARE(r.state, LedgerRow::State::Written);
        QCOMPARE(r.network, QString("east"));
    }
    // No message box at all: the network entry and both writes went through without a refusal.
    QCOMPARE(f.messages.texts(), QStringList());
}

// A capcode that another table's series wrote is named, with the next free one, and no
// pager is written.
void TestSeriesLedger::capcodeOfAnotherTableIsRefused()
{
    ProgramFixture f;
    f.start();
    f.setWriteMode(true);
    store_capcode(f.state().image, 0, 6000);
    f.form().init_ctl();
    const PagerImage before = f.boardMemory();
    QString error;
    {
        auto ledger = CapcodeLedger::open({}, &error);
        QVERIFY2(ledger, qPrintable(error));
        ReserveRequest r;
        // The same network the window's image gives, so the clash is on the network the station
        // will use.
        r.network = defaultNetwork(f.state().image);
        r.capcode1 = 6000;
        r.series = "earlier";
        r.tableFile = "/elsewhere/other.tbl";
        const auto got = ledger->reserve(r, &error);
        QVERIFY2(got && ledger->markWritten(got->id, "h", &error), qPrintable(error));
    }
    f.child<QCheckBox>("optAuto1")->setChecked(true);
    f.program->commands().onProgressShown = [&](Form2& station) {
        station.findChild<QPushButton*>("cmdWrite")->click();
        station.findChild<QPushButton*>("cmdExit")->click();
    };
    f.program->commands().write();

    // One message only: the refusal, naming capcode 6000, the other table, and 6001 as the next
    // free capcode.
    QCOMPARE(f.messages.texts().size(), 1);
    const QString text = f.messages.texts().first();
    QVERIFY2(text.contains("its capcode1 6000 is in the ledger already") &&
                 text.contains("table /elsewhere/other.tbl") && text.contains(": capcode1 6001"),
             qPrintable(text));
    // Board and image are both unchanged: the refusal comes before any write, and the capcode is
    // not moved on.
    QCOMPARE(f.boardMemory(), before);
    QCOMPARE(capcodeValue(f.state().image, 0), 6000);
}

QTEST_MAIN(TestSeriesLedger)
#include "tst_series_ledger.moc"
