// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sim_clock.h"
#include "editor/capcode.h"
#include "editor/frequency.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/sim_shared_port.h"
#include "operations/lpt_pager_link.h"
#include "operations/series.h"

#include <QtTest>

using namespace rq517;

namespace {

// Records what the commands ask of a board; fails writes on demand.
class RecordingLink : public PagerLink {
public:
    TransferOutcome read_image(PagerState&, int, int, ProgressSink&) override
    {
        calls << "read";
        return TransferOutcome::success(TransferKind::Read);
    }
    TransferOutcome write_image(const PagerImage& image, int first, int last,
                                ProgressSink&) override
    {
        calls << QString("write %1-%2").arg(first).arg(last);
        written.push_back(image);
        TransferOutcome outcome = TransferOutcome::success(TransferKind::Write);
        outcome.ok = !failWrites;
        if (failWrites)
            outcome.say("write refused");
        return outcome;
    }
    TransferOutcome verify_image(const PagerImage&, int, int, ProgressSink&) override
    {
        calls << "verify";
        TransferOutcome outcome = TransferOutcome::success(TransferKind::Verify);
        outcome.say("verified");
        return outcome;
    }
    TransferOutcome find_board() override { return TransferOutcome::success(TransferKind::Search); }
    void release_lines() override { calls << "release"; }

    QStringList calls;
    std::vector<PagerImage> written;
    bool failWrites = false;
};

} // namespace

class TestSeries : public QObject {
    Q_OBJECT
private slots:
    void dispatchByPortType();
    void verifyOnlyAfterGoodWrite();
    void threeWritesAdvance();
    void refusalAtTheTop_data();
    void refusalAtTheTop();
    void failingWriteAdvancesNothing();
    void printerPortSeriesStopsOnLostBoard();
    void calculator_data();
    void calculator();
    void apply_data();
    void apply();
    void rangeAfterReadKeepsMultiplierFor137();
};

void TestSeries::dispatchByPortType()
{
    OperationState op;
    RecordingLink usb, lpt;
    Programmer p(PortType::USB, &usb, &lpt, op);
    PagerState s = load_defaults_state();
    NullProgress progress;
    p.read_image(s, progress);
    p.releaseLinesIfLpt();
    QCOMPARE(usb.calls, QStringList({"read"}));
    QVERIFY(lpt.calls.isEmpty());
    p.setPortType(PortType::LPT);
    p.verify_image(s.image, progress);
    p.releaseLinesIfLpt();
    QCOMPARE(lpt.calls, QStringList({"verify", "release"}));
}

void TestSeries::verifyOnlyAfterGoodWrite()
{
    OperationState op;
    RecordingLink usb;
    Programmer p(PortType::USB, &usb, nullptr, op);
    PagerState s = load_defaults_state();
    NullProgress progress;
    const TransferOutcome verified = p.writeThenVerify(s.image, progress);
    QCOMPARE(usb.calls, QStringList({"write 0-255", "verify"}));
    QCOMPARE(int(verified.kind), int(TransferKind::Verify));
    QCOMPARE(verified.texts(), QStringList{"verified"});
    usb.calls.clear();
    usb.failWrites = true;
    const TransferOutcome refused = p.writeThenVerify(s.image, progress);
    QCOMPARE(usb.calls, QStringList({"write 0-255"}));
    QCOMPARE(int(refused.kind), int(TransferKind::Write));
    QVERIFY(!refused.ok);
    QCOMPARE(refused.texts(), QStringList{"write refused"});
}

void TestSeries::threeWritesAdvance()
{
    OperationState op;
    RecordingLink usb;
    Programmer p(PortType::USB, &usb, nullptr, op);
    PagerState s = load_defaults_state();
    store_capcode(s.image, 0, 1000);
    store_capcode(s.image, 1, 500);
    const int enable0 = s.image[8] & 0x80, enable1 = s.image[12] & 0x80;
    ScriptedMessages msgs;
    NullProgress progress;
    const SeriesSettings settings{true, true, 8};
    for (int i = 0; i < 3; ++i)
        QVERIFY(seriesWrite(p, s, settings, msgs, progress).ok);
    // Each pager got the capcodes shown before its write.
    QCOMPARE(int(usb.written.size()), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(capcodeValue(usb.written[size_t(i)], 0), 1000 + 8 * i);
        QCOMPARE(capcodeValue(usb.written[size_t(i)], 1), 500 + i);
    }
    QCOMPARE(capcodeValue(s.image, 0), 1024);
    QCOMPARE(capcodeValue(s.image, 1), 503);
    QCOMPARE(s.image[8] & 0x80, enable0);
    QCOMPARE(s.image[12] & 0x80, enable1);
    QVERIFY(msgs.shown().empty());
    QVERIFY(!usb.calls.contains("verify"));
}

void TestSeries::refusalAtTheTop_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("refused");
    QTest::newRow("8 reaches the top") << 2097143 << 8 << 2097151 << false;
    QTest::newRow("8 past the top") << 2097144 << 8 << 2097144 << true;
    QTest::newRow("1 at the top") << 2097151 << 1 << 2097151 << true;
    QTest::newRow("1 to the top") << 2097150 << 1 << 2097151 << false;
}

void TestSeries::refusalAtTheTop()
{
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(int, after);
    QFETCH(bool, refused);
    PagerImage img;
    img[8] = 0x80;
    store_capcode(img, 0, start);
    store_capcode(img, 1, 7);
    ScriptedMessages msgs;
    const auto v = set_capcode(img, 0, step, msgs);
    QCOMPARE(!v.has_value(), refused);
    QCOMPARE(capcodeValue(img, 0), after);
    QCOMPARE(img[8] & 0x80, 0x80);
    if (refused) {
        QCOMPARE(msgs.texts(), QStringList({"Capcode 1 > 2097151 so can not be increase!"}));
        QCOMPARE(int(msgs.shown()[0].icon), int(MsgIcon::Warning));
    } else {
        QVERIFY(msgs.shown().empty());
    }
    // The 2nd capcode still advances by one on its own.
    QVERIFY(set_capcode(img, 1, 1, msgs));
    QCOMPARE(capcodeValue(img, 1), 8);
}

void TestSeries::failingWriteAdvancesNothing()
{
    OperationState op;
    RecordingLink usb;
    usb.failWrites = true;
    Programmer p(PortType::USB, &usb, nullptr, op);
    PagerState s = load_defaults_state();
    const PagerImage before = s.image;
    ScriptedMessages msgs;
    NullProgress progress;
    const TransferOutcome refused = seriesWrite(p, s, {true, true, 8}, msgs, progress);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.texts(), QStringList{"write refused"});
    // The caller shows the write's outcome: nothing is shown on the way.
    QVERIFY(msgs.shown().empty());
    QVERIFY(s.image == before);
}

void TestSeries::printerPortSeriesStopsOnLostBoard()
{
    // The strict board behind the real printer-port link, shared as a port is with other
    // programs, so that holding it between commands would show.
    SimClock clock;
    Eeprom24C02 chip(clock);
    SimSharedPort port(chip);
    SimPortHandle handle(port, clock);
    ScriptedMessages msgs;
    OperationState op;
    LptLink link(handle, clock);
    LptPagerLink lpt(link);
    Programmer p(PortType::LPT, nullptr, &lpt, op);
    PagerState s = load_defaults_state();
    store_capcode(s.image, 0, 1000);
    NullProgress progress;
    const SeriesSettings settings{true, false, 1};

    QVERIFY(seriesWrite(p, s, settings, msgs, progress).ok);
    QCOMPARE(capcodeValue(chip.contents(), 0), 1000);
    QCOMPARE(capcodeValue(s.image, 0), 1001);
    QVERIFY(!handle.holds());

    // The cable comes off in the middle of the next pager's pages.
    clock.advanceNs(20'000'000);
    chip.pullCableAfterWrites(3000);
    const TransferOutcome lost = seriesWrite(p, s, settings, msgs, progress);
    showOutcome(msgs, lost);
    QVERIFY(!lost.ok);
    QCOMPARE(msgs.texts(), QStringList{"Write error!"});
    QCOMPARE(capcodeValue(s.image, 0), 1001);
    QVERIFY(!handle.holds());
    QCOMPARE(handle.claims(), 4); // each pager: the probe of the search, then the pages
}

void TestSeries::calculator_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("focus");
    QTest::newRow("1000 + 5 x 8") << "1000"
                                  << "5" << 8 << "1040" << -1;
    QTest::newRow("count 0") << "1234567"
                             << "0" << 8 << "1234567" << -1;
    QTest::newRow("negative result") << "100"
                                     << "-20" << 8 << "-60" << -1;
    QTest::newRow("half to even") << "0"
                                  << "2.5" << 1 << "2" << -1;
    QTest::newRow("address not numeric") << "12x"
                                         << "5" << 1 << "" << 0;
    QTest::newRow("count not numeric") << "12"
                                       << "" << 1 << "" << 1;
}

void TestSeries::calculator()
{
    QFETCH(QString, address);
    QFETCH(QString, count);
    QFETCH(int, step);
    QFETCH(QString, result);
    QFETCH(int, focus);
    const CalcResult r = calculateAddress(address, count, step);
    QCOMPARE(r.result.value_or(QString()), result);
    QCOMPARE(r.focusField, focus);
    QCOMPARE(r.message, focus < 0 ? QString() : QString("Please insert a numeric!"));
}

void TestSeries::apply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1 refused
    QTest::newRow("-60 refused") << "-60" << -1;
    QTest::newRow("5 accepted") << "5" << 5;
    QTest::newRow("0 accepted") << "0" << 0;
    QTest::newRow("top") << "2097151" << 2097151;
    QTest::newRow("past the top") << "2097152" << -1;
}

void TestSeries::apply()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QString message;
    const auto v = applyResult(text, &message);
    QCOMPARE(v.value_or(-1), value);
    QCOMPARE(message, value < 0 ? QString("Result Address must be a number between 9 to 2097151")
                                : QString());
}

void TestSeries::rangeAfterReadKeepsMultiplierFor137()
{
    PagerImage img;
    img[0x37] = 0x50;
    img[0x30] = 1;
    const ReadRange r = rangeAfterRead(img);
    QCOMPARE(r.index.value_or(-1), 3);
    QVERIFY(!r.multiplier);
}

QTEST_GUILESS_MAIN(TestSeries)
#include "tst_series.moc"
