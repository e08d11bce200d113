// SPDX-License-Identifier: GPL-3.0-or-later
#include "lpt_fixture.h"

#include <QtTest>

using namespace rq517;
using namespace rq517::test;

// The byte layer (send_byte, receive_byte, start and stop) against the EEPROM model.
class TestEepromBus : public QObject {
    Q_OBJECT
private slots:
    void sendByte_data();
    void sendByte();
    void controlByteFamily_data();
    void controlByteFamily();
    void randomAndSequentialRead();
    void pageWriteWrapsWithinPage();
    void pageNeedsStop();
    void busyPolls();
    void writeProtected();
    void stuckByte();
    void dropOut();
    void statusFollowsDataLine();
    void otherAddressesReadEmpty();

private:
    static void writeBytes(LptFixture& f, int address, const QList<int>& bytes);
    static QList<int> readBytes(LptFixture& f, int address, int count);
};

// Opens a page write at the given address and expects the control byte and address to be
// acknowledged; the data bytes' acknowledges are not checked, and the closing stop is what commits
// the page.
void TestEepromBus::writeBytes(LptFixture& f, int address, const QList<int>& bytes)
{
    f.link.bus_start();
    QVERIFY(f.link.send_byte(0xA0));
    QVERIFY(f.link.send_byte(quint8(address)));
    for (int b : bytes)
        f.link.send_byte(quint8(b));
    f.link.bus_stop();
}

// Sets the address with a dummy write, then a repeated start with 0xA1 turns the memory to
// sending. Every byte but the last is acknowledged (0); the last is answered with 255, so the
// memory stops sending before the stop. For count 3 that is 0, 0, 255.
QList<int> TestEepromBus::readBytes(LptFixture& f, int address, int count)
{
    f.link.bus_start();
    f.link.send_byte(0xA0);
    f.link.send_byte(quint8(address));
    f.link.bus_start();
    f.link.send_byte(0xA1);
    QList<int> out;
    for (int n = 0; n < count; ++n)
        out << f.link.receive_byte(n + 1 < count ? 0 : 255);
    f.link.bus_stop();
    return out;
}

void TestEepromBus::sendByte_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("acked");
    QTest::newRow("control byte") << 0xA0 << true << true;
    QTest::newRow("control byte, no memory") << 0xA0 << false << false;
    QTest::newRow("foreign device code") << 0x55 << true << false;
}

void TestEepromBus::sendByte()
{
    QFETCH(int, value);
    QFETCH(bool, present);
    QFETCH(bool, acked);
    LptFixture f;
    f.sim.setPagerPresent(present);
    f.link.bus_start();
    f.sim.clearWrites();
    QCOMPARE(f.link.send_byte(quint8(value)), acked);
    // The trace is the start, the byte in upper-case hex and the acknowledge: 0xA0 acked reads "S
    // A0+", and 0x55 refused reads "S 55-".
    QCOMPARE(
        describe(f.sim.events()),
        QString("S %1%2").arg(value, 2, 16, QLatin1Char('0')).toUpper().arg(acked ? '+' : '-'));
    // Eight bits and the acknowledge clock: each bit sets the data line, raises and drops
    // the clock; the byte ends with the clock low and the data line released.
    QCOMPARE(f.sim.writes().size(), size_t(9 * 3));
    // Clock pulled low (bit 1) and data released (bit 0 clear), ready for the next bit or a stop.
    QCOMPARE(int(f.link.LptShadow), 0xFD);
    QVERIFY(!f.sim.dataLineLow());
    // The first of each bit's three writes sets the data line, most significant bit first. A 1
    // releases the data line with the clock held low (0xFD); a 0 pulls both lines low (0xFF).
    for (int bit = 0; bit < 8; ++bit) {
        const quint8 dataWrite = f.sim.writes()[size_t(bit * 3)].value;
        const bool one = value & (0x80 >> bit);
        QCOMPARE(int(dataWrite), one ? 0xFD : 0xFF);
    }
}

void TestEepromBus::controlByteFamily_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<bool>("acked");
    // The even values 0xA0 to 0xAE give eight rows. With the chip select bits ignored, every one
    // of them addresses the memory.
    for (int c = 0xA0; c <= 0xAE; c += 2)
        QTest::addRow("0x%02X", c) << c << true;
    QTest::newRow("0xB0") << 0xB0 << false;
    QTest::newRow("0x20") << 0x20 << false;
    QTest::newRow("0xE0") << 0xE0 << false;
}

void TestEepromBus::controlByteFamily()
{
    QFETCH(int, control);
    QFETCH(bool, acked);
    LptFixture f;
    f.sim.setChipSelectIgnored(true);
    f.link.bus_start();
    QCOMPARE(f.link.send_byte(quint8(control)), acked);
    // A memory that was not addressed ignores the rest of the transaction.
    QCOMPARE(f.link.send_byte(0x10), acked);
}

void TestEepromBus::randomAndSequentialRead()
{
    LptFixture f;
    f.sim.setContents(patternImage(3));
    const PagerImage expected = patternImage(3);
    QCOMPARE(readBytes(f, 0x42, 1), QList<int>{expected[0x42]});
    // The sequential read runs over block boundaries and wraps at the end of the memory.
    QCOMPARE(readBytes(f, 0xFD, 5), (QList<int>{expected[0xFD], expected[0xFE], expected[0xFF],
                                                expected[0], expected[1]}));
    const QString trace = describe(f.sim.events());
    // The memory's last two bytes carry our acknowledge flag: true after byte 0, and false after
    // byte 1, which is the last one. The stop follows.
    const QString tail = describe({{Eeprom24C02::BusEvent::FromMemory, expected[0], true},
                                   {Eeprom24C02::BusEvent::FromMemory, expected[1], false},
                                   {Eeprom24C02::BusEvent::Stop}});
    QVERIFY2(trace.endsWith(tail), qPrintable(trace));
    // Reading changes nothing.
    QCOMPARE(f.sim.contents(), expected);
    QCOMPARE(f.sim.pagesWritten(), 0);
}

void TestEepromBus::pageWriteWrapsWithinPage()
{
    LptFixture f;
    writeBytes(f, 0x0E, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    PagerImage expected;
    // 0x0E, 0x0F, then round to 0x08 ... 0x0F, whose first two are written twice.
    expected[0x0E] = 9;
    expected[0x0F] = 10;
    // The third to eighth bytes (values 3 to 8) land at 0x08 to 0x0D after the address wraps from
    // 0x0F.
    for (int i = 0; i < 6; ++i)
        expected[0x08 + i] = quint8(3 + i);
    QCOMPARE(f.sim.contents(), expected);
    // However many times the address wraps, the burst ends in one stop and counts as one page.
    QCOMPARE(f.sim.pagesWritten(), 1);
}

void TestEepromBus::pageNeedsStop()
{
    LptFixture f;
    f.link.bus_start();
    f.link.send_byte(0xA0);
    f.link.send_byte(0x20);
    f.link.send_byte(0x77);
    // A repeated start instead of a stop drops the page.
    f.link.bus_start();
    f.link.send_byte(0xA0);
    f.link.bus_stop();
    // The byte meant for 0x20 never lands, so the memory stays at its default contents.
    QCOMPARE(f.sim.contents(), PagerImage());
    QCOMPARE(f.sim.pagesWritten(), 0);
}

void TestEepromBus::busyPolls()
{
    LptFixture f;
    // The model refuses the next three control bytes after the write, so only the fourth poll is
    // acknowledged. Each poll is a fresh start with no stop between them.
    f.sim.setBusyPolls(3);
    writeBytes(f, 0x00, {0x11});
    QString polls;
    for (int n = 0; n < 4; ++n) {
        f.link.bus_start();
        polls += f.link.send_byte(0xA0) ? '+' : '-';
    }
    QCOMPARE(polls, QString("---+"));
    f.link.bus_stop();
    // The byte written before the polls is stored once the write cycle has ended.
    QCOMPARE(int(f.sim.contents()[0]), 0x11);
}

void TestEepromBus::writeProtected()
{
    LptFixture f;
    f.sim.setWriteProtected(true);
    f.link.bus_start();
    QVERIFY(f.link.send_byte(0xA0));
    QVERIFY(f.link.send_byte(0x00));
    // A protected memory still acknowledges its control byte and address but refuses the data
    // byte, and stores nothing.
    QVERIFY(!f.link.send_byte(0x5A));
    f.link.bus_stop();
    QCOMPARE(f.sim.contents(), PagerImage());
}

void TestEepromBus::stuckByte()
{
    LptFixture f;
    // Address 3 reads 0xEE whatever was written there; the other three bytes read back as written.
    f.sim.setStuckByte(3, 0xEE);
    writeBytes(f, 0x00, {1, 2, 3, 4});
    QCOMPARE(readBytes(f, 0x00, 4), (QList<int>{1, 2, 3, 0xEE}));
}

void TestEepromBus::dropOut()
{
    LptFixture f;
    // The model acknowledges two control bytes and then stops answering, which gives "++--" over
    // four starts.
    f.sim.setDropOutAfter(2);
    QString acks;
    for (int n = 0; n < 4; ++n) {
        f.link.bus_start();
        acks += f.link.send_byte(0xA0) ? '+' : '-';
    }
    QCOMPARE(acks, QString("++--"));
}

void TestEepromBus::statusFollowsDataLine()
{
    LptFixture f;
    // Status bit 0x08 is clear while the data line is released. It sets when data_low pulls the
    // line, and clears again on release.
    QCOMPARE(f.sim.Inp32(0x379) & 0x08, 0);
    f.link.data_low();
    QCOMPARE(f.sim.Inp32(0x379) & 0x08, 0x08);
    QCOMPARE(int(f.sim.Inp32(0x378)), 0xFE);
    f.link.data_high();
    QCOMPARE(f.sim.Inp32(0x379) & 0x08, 0);
}

void TestEepromBus::otherAddressesReadEmpty()
{
    // A board at 0x278 leaves the other bases unanswered. Their data and status ports read 0xFF, a
    // write to 0x378 changes neither the board's register (still 0xFC) nor its bus, and the
    // board's own status port 0x279 shows the data line released.
    SimClock clock;
    Eeprom24C02 sim(clock, 0x278);
    sim.setBusLog(true);
    for (quint16 a : {quint16(0x378), quint16(0x379), quint16(0x3BC), quint16(0x3BD)})
        QCOMPARE(int(sim.Inp32(a)), 0xFF);
    sim.Out32(0x378, 0xFF);
    QCOMPARE(int(sim.dataRegister()), 0xFC);
    QVERIFY(sim.events().empty());
    QCOMPARE(sim.Inp32(0x279) & 0x08, 0);
}

QTEST_GUILESS_MAIN(TestEepromBus)
#include "tst_eeprom_bus.moc"
