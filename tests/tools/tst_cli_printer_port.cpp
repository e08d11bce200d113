// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's printer-port board against strict 24C02 boards on simulated ports.
#include "board_connection.h"

#include "common/message_service.h"
#include "common/sim_clock.h"
#include "image/pager_state.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/lpt_link.h"

#include <QtTest>

using namespace rq517;
using namespace rq517::cli;

namespace {

// Two printer ports of one machine, each with its own board.
class TwoBoards : public PortIO {
public:
    // Two 24C02 chips on one clock, at port bases 0x378 and 0x278.
    explicit TwoBoards(Clock& clock) : m_a(clock, 0x378), m_b(clock, 0x278) {}
    // Any base other than 0x378 gives the second board.
    Eeprom24C02& at(quint16 base) { return base == 0x378 ? m_a : m_b; }

    quint8 Inp32(quint16 address) override
    {
        Eeprom24C02* chip = chipOf(address);
        // Addresses that belong to neither board read 0xFF.
        return chip ? chip->Inp32(address) : 0xFF;
    }
    void Out32(quint16 address, quint8 value) override
    {
        if (Eeprom24C02* chip = chipOf(address))
            chip->Out32(address, value);
    }
    PortAccess claim(quint16 base) override
    {
        if (Eeprom24C02* chip = chipOf(base))
            return chip->claim(base);
        // A base with no board reports PortFault::NoDevice.
        PortAccess none;
        none.fault = PortFault::NoDevice;
        return none;
    }

private:
    Eeprom24C02* chipOf(quint16 address)
    {
        // Clearing the low bit sends a base and base+1 to the same chip. 0x379 goes to 0x378, but
        // 0x37A stays 0x37A and matches no board.
        if ((address & ~1) == 0x378)
            return &m_a;
        if ((address & ~1) == 0x278)
            return &m_b;
        return nullptr;
    }
    Eeprom24C02 m_a;
    Eeprom24C02 m_b;
};

PagerImage pattern(int seed)
{
    PagerImage image;
    for (int a = 0; a < PagerImage::Size; ++a)
        image[a] = quint8((a * 7 + seed * 31) & 0xFF);
    return image;
}

std::optional<BoardChoice> parseChoice(const QStringList& options)
{
    QCommandLineParser parser;
    addBoardOptions(parser);
    // QCommandLineParser treats the first argument as the program name, so it is put in front. A
    // parse failure gives nullopt, and boardChoice's error text is dropped.
    if (!parser.parse(QStringList{"rq517-cli"} + options))
        return std::nullopt;
    QString error;
    return boardChoice(parser, &error);
}

} // namespace

class TestCliPrinterPort : public QObject {
    Q_OBJECT
private slots:
    void namedPortIsTheOneUsed_data();
    void namedPortIsTheOneUsed();
    void searchKeepsItsOrder();
};

void TestCliPrinterPort::namedPortIsTheOneUsed_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("other");
    QTest::newRow("--lpt 278 beside a board on 378") << "278" << 0x278 << 0x378;
    QTest::newRow("--lpt 0x378 beside a board on 278") << "0x378" << 0x378 << 0x278;
}

// Every command goes to the named port, the write and its verify included: another board
// that a search would find first is never touched.
void TestCliPrinterPort::namedPortIsTheOneUsed()
{
    QFETCH(QString, named);
    QFETCH(int, used);
    QFETCH(int, other);
    SimClock clock;
    TwoBoards boards(clock);
    // Different images on the two boards make the board that answers identifiable.
    boards.at(quint16(used)).setContents(pattern(1));
    boards.at(quint16(other)).setContents(pattern(2));
    const auto choice = parseChoice({"--lpt", named});
    QVERIFY(choice);

    ScriptedMessages messages;
    BoardHardware hardware;
    hardware.clock = &clock;
    hardware.portIO = &boards;
    BoardConnection board(*choice, messages, hardware);
    NullProgress progress;

    QVERIFY(board.connect());
    PagerState state;
    const TransferOutcome read = board.read(state, progress);
    // finishCommand follows each command before the next one is issued.
    board.finishCommand();
    QVERIFY(read.ok);
    QCOMPARE(state.image, pattern(1));

    const TransferOutcome written = board.writeThenVerify(pattern(3), progress);
    board.finishCommand();
    QVERIFY2(written.ok, qPrintable(written.texts().join(' ')));
    QCOMPARE(written.texts(), QStringList{"Verify Success!"});
    QCOMPARE(boards.at(quint16(used)).contents(), pattern(3));
    QCOMPARE(boards.at(quint16(other)).contents(), pattern(2));
    // The other board was not written at all: not one page.
    QCOMPARE(boards.at(quint16(other)).pagesWritten(), 0);

    // A verify against the other board's image fails: it is this board that is compared.
    const TransferOutcome verified = board.verify(pattern(2), progress);
    board.finishCommand();
    QVERIFY(!verified.ok);
    QVERIFY(verified.mismatch);
    // None of the commands raised a message through ScriptedMessages.
    QVERIFY(messages.shown().empty());
}

// Without a named port the search goes 0x378, 0x278, 0x3BC, as the window's does.
void TestCliPrinterPort::searchKeepsItsOrder()
{
    SimClock clock;
    TwoBoards boards(clock);
    // Uses LptLink directly, without a named port, so the link's own search picks the board.
    LptLink link(boards, clock);
    NullProgress progress;
    QVERIFY(link.lpt_find_port().ok);
    // 0x378 is found first, although 0x278 also has a board.
    QCOMPARE(int(link.LptDataPort), 0x378);
    QVERIFY(link.lpt_write_image(pattern(4), 0, 255, progress).ok);
    // The port is released before the board contents are compared.
    link.releasePort();
    QCOMPARE(boards.at(0x378).contents(), pattern(4));
    QCOMPARE(boards.at(0x278).pagesWritten(), 0);
}

QTEST_GUILESS_MAIN(TestCliPrinterPort)
#include "tst_cli_printer_port.moc"
