// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/capcode.h"
#include "image/band_defaults.h"

#include <QTest>

using namespace rq517;

class TestCapcode : public QObject {
    Q_OBJECT

private slots:
    void showsSevenDigits_data();
    void showsSevenDigits();
    void storesBytesKeepingFlag_data();
    void storesBytesKeepingFlag();
    void keyRelease_data();
    void keyRelease();
    void typingStoresEachPrefix();
    void defaultImage();
};

// A slot is three bytes holding a 21-bit value; bit 7 of the first byte is the enable flag and is
// not shown. For example, 0x92D687 drops 0x80 to give 0x12D687 = 1234567. 0xFFFFFF shows 8388607
// (0x7FFFFF) because bits 5 and 6 are read too. 0x7B pads to 0000123.
void TestCapcode::showsSevenDigits_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("small padded") << 0 << QByteArray("\x00\x00\x7B", 3) << "0000123";
    QTest::newRow("flag not shown") << 1 << QByteArray("\x92\xD6\x87", 3) << "1234567";
    QTest::newRow("max") << 2 << QByteArray("\x9F\xFF\xFF", 3) << "2097151";
    QTest::newRow("bits 5-6 shown") << 3 << QByteArray("\xFF\xFF\xFF", 3) << "8388607";
}

void TestCapcode::showsSevenDigits()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    PagerImage img;
    for (int i = 0; i < 3; ++i)
        img[capcodeAddress(slot) + i] = quint8(bytes[i]);
    const auto texts = read_capcode(img);
    // On an image that is otherwise zero, every other slot reads "0000000".
    for (int n = 0; n < CapcodeSlots; ++n)
        QCOMPARE(texts[size_t(n)], n == slot ? text : QStringLiteral("0000000"));
}

// A store keeps bit 7 of the first byte, clears bits 5 and 6, and writes the value. For example,
// 0xE0 with value 8 gives 80 00 08, and 0x60 with 1234567 (0x12D687) gives 12 D6 87.
void TestCapcode::storesBytesKeepingFlag_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("before"); // first byte of the slot before the store
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("max, enabled") << 0 << 0x80 << 2097151 << QByteArray("\x9F\xFF\xFF", 3);
    QTest::newRow("max, disabled") << 1 << 0x00 << 2097151 << QByteArray("\x1F\xFF\xFF", 3);
    QTest::newRow("zero keeps flag") << 2 << 0x92 << 0 << QByteArray("\x80\x00\x00", 3);
    QTest::newRow("bits 5-6 cleared") << 3 << 0xE0 << 8 << QByteArray("\x80\x00\x08", 3);
    QTest::newRow("bits 5-6 cleared, disabled")
        << 3 << 0x60 << 1234567 << QByteArray("\x12\xD6\x87", 3);
}

void TestCapcode::storesBytesKeepingFlag()
{
    QFETCH(int, slot);
    QFETCH(int, before);
    QFETCH(int, value);
    QFETCH(QByteArray, after);
    PagerImage img;
    // Filling with 0x5A makes a write outside the slot's three bytes show in the compare.
    for (int i = 0; i < PagerImage::Size; ++i)
        img[i] = 0x5A;
    const int a = capcodeAddress(slot);
    img[a] = quint8(before);
    PagerImage expected = img;
    for (int i = 0; i < 3; ++i)
        expected[a + i] = quint8(after[i]);

    store_capcode(img, slot, value);
    QCOMPARE(img, expected); // the fourth byte and the other slots untouched
    QCOMPARE(capcodeValue(img, slot), value);
}

// An empty text stores nothing. Negative values or values above 2097151 are out of range, and
// non-numbers are refused. Fractions round half to even (12.5 to 12, 13.5 to 14, 7.6 to 8), and
// exponents and surrounding blanks are accepted. 2097151.1 is refused although it would round to
// the maximum, so the range is checked before rounding.
void TestCapcode::keyRelease_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored"); // value in slot 1 afterwards
    const int kept = 1234567;
    const int empty = int(EntryStatus::Empty);
    const int stored = int(EntryStatus::Stored);
    const int refused = int(EntryStatus::Refused);
    QTest::newRow("empty") << "" << empty << "" << kept;
    QTest::newRow("max") << "2097151" << stored << "" << 2097151;
    QTest::newRow("above max") << "2097152" << refused << kCapcodeOutOfRange << kept;
    QTest::newRow("zero") << "0" << stored << "" << 0;
    QTest::newRow("eight") << "8" << stored << "" << 8;
    QTest::newRow("leading zeros") << "0000123" << stored << "" << 123;
    QTest::newRow("negative") << "-1" << refused << kCapcodeOutOfRange << kept;
    QTest::newRow("letters") << "12a" << refused << kCapcodeNotNumeric << kept;
    QTest::newRow("lone sign") << "-" << refused << kCapcodeNotNumeric << kept;
    QTest::newRow("half rounds to even down") << "12.5" << stored << "" << 12;
    QTest::newRow("half rounds to even up") << "13.5" << stored << "" << 14;
    QTest::newRow("fraction") << "7.6" << stored << "" << 8;
    QTest::newRow("exponent") << "1e6" << stored << "" << 1000000;
    QTest::newRow("blanks") << " 42 " << stored << "" << 42;
    QTest::newRow("just above max") << "2097151.1" << refused << kCapcodeOutOfRange << kept;
}

void TestCapcode::keyRelease()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, stored);
    PagerImage img;
    // Slot 1 starts at 1234567 with its flag set. Every case checks that the flag survives and
    // that slot 0 stays 0.
    store_capcode(img, 1, 1234567);
    img[capcodeAddress(1)] |= 0x80;

    const EntryResult r = capcodeKeyRelease(img, 1, text);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.message, message);
    QCOMPARE(capcodeValue(img, 1), stored);
    QVERIFY(img[capcodeAddress(1)] & 0x80);
    QCOMPARE(capcodeValue(img, 0), 0);
}

// Each partial text is stored as it is typed (1, 12, ... 1234567), so the slot always holds the
// digits typed so far.
void TestCapcode::typingStoresEachPrefix()
{
    PagerImage img;
    QString text;
    for (QChar c : QStringLiteral("1234567")) {
        text += c;
        QCOMPARE(capcodeKeyRelease(img, 2, text).status, EntryStatus::Stored);
        QCOMPARE(capcodeValue(img, 2), text.toInt());
    }
}

// In the default image every slot reads 1234567, but only slot 0 (byte 0x08) has its enable flag
// set.
void TestCapcode::defaultImage()
{
    const PagerImage& img = DefaultImage();
    for (const QString& t : read_capcode(img))
        QCOMPARE(t, QStringLiteral("1234567"));
    QVERIFY(img[0x08] & 0x80);
    for (int n = 1; n < CapcodeSlots; ++n)
        QVERIFY(!(img[capcodeAddress(n)] & 0x80));
}

QTEST_GUILESS_MAIN(TestCapcode)
#include "tst_capcode.moc"
