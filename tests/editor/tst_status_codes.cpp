// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/baud_rate.h"
#include "editor/password.h"
#include "editor/phrase_call.h"
#include "image/band_defaults.h"

#include <QTest>

using namespace rq517;

namespace {

// Builds an image whose bytes are all 0x33 except bytes 4 to 7, which hold the four password
// digits, one digit per byte. The filler value lets the test spot any write that lands outside the
// password bytes.
PagerImage withPassword(quint8 a, quint8 b, quint8 c, quint8 d)
{
    PagerImage img;
    for (int i = 0; i < PagerImage::Size; ++i)
        img[i] = 0x33;
    img[4] = a;
    img[5] = b;
    img[6] = c;
    img[7] = d;
    return img;
}

} // namespace

class TestStatusCodes : public QObject {
    Q_OBJECT

private slots:
    void passwordKeyRelease_data();
    void passwordKeyRelease();
    void passwordTypingRightAligned();
    void phraseCall_data();
    void phraseCall();
    void phraseCallKeys();
    void baudRate_data();
    void baudRate();
    void defaultImage();
};

void TestStatusCodes::passwordKeyRelease_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown"); // read_pass afterwards; 4715 = unchanged
    QTest::newRow("empty") << ""
                           << ""
                           << "4715";
    QTest::newRow("four digits") << "1234"
                                 << ""
                                 << "1234";
    QTest::newRow("all nines") << "9999"
                               << ""
                               << "9999";
    QTest::newRow("zeros") << "0000"
                           << ""
                           << "0000";
    QTest::newRow("two digits") << "42"
                                << ""
                                << "0042";
    QTest::newRow("blanks around") << " 7 "
                                   << ""
                                   << "0007";
    QTest::newRow("negative") << "-1" << kPasswordOutOfRange << "4715";
    QTest::newRow("five characters") << "01234" << kPasswordOutOfRange << "4715";
    QTest::newRow("letters") << "12a" << kPasswordNotNumeric << "4715";
    QTest::newRow("plus sign") << "+12" << kPasswordOutOfRange << "4715";
    QTest::newRow("decimal point") << "1.5" << kPasswordOutOfRange << "4715";
    QTest::newRow("exponent") << "1e3" << kPasswordOutOfRange << "4715";
    QTest::newRow("minus zero") << "-0" << kPasswordOutOfRange << "4715";
}

void TestStatusCodes::passwordKeyRelease()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Starts from password 4715, stored as digits 4, 7, 1, 5 in bytes 4 to 7. The copy lets the
    // test check that a refused entry changes nothing and that an accepted one touches only those
    // four bytes.
    PagerImage img = withPassword(4, 7, 1, 5);
    const PagerImage before = img;
    const EntryResult r = passKeyRelease(img, text);
    QCOMPARE(r.message, message);
    // A result counts as refused exactly when it carries a message; an empty message means the
    // digits were stored.
    QCOMPARE(r.isRefused(), !message.isEmpty());
    QCOMPARE(read_pass(img), shown);
    // After any entry, accepted or refused, each password byte holds a single decimal digit. For
    // example, "42" leaves 0, 0, 4, 2, which reads back as "0042".
    for (int i = 4; i <= 7; ++i)
        QVERIFY(img[i] <= 9);
    for (int i = 0; i < PagerImage::Size; ++i) {
        if (i < 4 || i > 7)
            QCOMPARE(img[i], before[i]);
    }
}

void TestStatusCodes::passwordTypingRightAligned()
{
    PagerImage img = withPassword(4, 7, 1, 5);
    const QStringList expected = {"0009", "0098", "0987", "9876"};
    QString text;
    // Types 9, 8, 7, 6 one key at a time. Each partial text is stored right aligned with leading
    // zeros, so "98" reads back as "0098", and the fourth key fills all four digits.
    for (int n = 0; n < 4; ++n) {
        text += QChar('9' - n);
        QCOMPARE(passKeyRelease(img, text).status, EntryStatus::Stored);
        QCOMPARE(read_pass(img), expected[n]);
    }
}

void TestStatusCodes::phraseCall_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("byte"); // 0xD0 = unchanged
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << ""
                           << "" << 0xD0 << "D0";
    QTest::newRow("A") << "A"
                       << "" << 0x0A << "0A";
    QTest::newRow("lower case") << "ff"
                                << "" << 0xFF << "FF";
    QTest::newRow("00 switches off") << "00"
                                     << "" << 0x00 << "00";
    QTest::newRow("7F") << "7F"
                        << "" << 0x7F << "7F";
    QTest::newRow("G") << "G" << kPhraseCallNotHex << 0xD0 << "D0";
    QTest::newRow("blank") << " A" << kPhraseCallNotHex << 0xD0 << "D0";
    QTest::newRow("sign") << "-1" << kPhraseCallNotHex << 0xD0 << "D0";
    QTest::newRow("three") << "123" << kPhraseCallTooLong << 0xD0 << "D0";
    QTest::newRow("three non-hex") << "GGG" << kPhraseCallTooLong << 0xD0 << "D0";
}

void TestStatusCodes::phraseCall()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    PagerImage img;
    // Seeds the phrase-call byte with 0xD0, so rows that store nothing (the empty text and every
    // refused text) still read "D0" afterwards.
    img[PhraseCallAddress] = 0xD0;
    const EntryResult r = phraseCallKeyRelease(img, text);
    QCOMPARE(r.message, message);
    QCOMPARE(r.isRefused(), !message.isEmpty());
    QCOMPARE(int(img[0x26]), byte);
    // The byte is shown as two upper-case hex digits: "ff" stores 0xFF and shows "FF", and "A"
    // stores 0x0A and shows "0A".
    QCOMPARE(READ_CONTROL(img), shown);
}

void TestStatusCodes::phraseCallKeys()
{
    // Keys are upper-cased whether or not they are hex digits, so 'g' maps to 'G'; the entry
    // itself then refuses it as not hex.
    QCOMPARE(mapPhraseCallKey('a'), QChar('A'));
    QCOMPARE(mapPhraseCallKey('F'), QChar('F'));
    QCOMPARE(mapPhraseCallKey('3'), QChar('3'));
    QCOMPARE(mapPhraseCallKey('g'), QChar('G'));
}

void TestStatusCodes::baudRate_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("index");
    // Only bits 4 and 5 of byte 0x1F select the rate. 0xCF has both clear, giving -1. 0x10 has bit
    // 4 set, giving 0. 0x2F has bit 5 set, giving 1. 0xFC has both set, giving 2.
    QTest::newRow("bits 00: no selection") << 0xCF << -1;
    QTest::newRow("2400") << 0x10 << 0;
    QTest::newRow("512") << 0x2F << 1;
    QTest::newRow("1200") << 0xFC << 2;
}

void TestStatusCodes::baudRate()
{
    QFETCH(int, byte);
    QFETCH(int, index);
    PagerImage img;
    img[0x1F] = quint8(byte);
    QCOMPARE(read_baud(img), index);

    storeBaud(img, -1); // the list cleared stores nothing
    QCOMPARE(int(img[0x1F]), byte);
    for (int i = 0; i < 3; ++i) {
        storeBaud(img, i);
        QCOMPARE(read_baud(img), i);
        // A store changes only bits 4 and 5, so the other six bits of the starting byte survive
        // every store.
        QCOMPARE(img[0x1F] & 0xCF, byte & 0xCF);
    }
    QCOMPARE(img[0x1F] & 0x30, 0x30); // "1200 bps" sets both bits
    // The 512 entry carries a leading blank, which makes it the same length as "1200 bps".
    QCOMPARE(baudEntries().at(1), QStringLiteral(" 512 bps"));
}

void TestStatusCodes::defaultImage()
{
    // The default image reads as password 4715 and phrase call D0, and its baud bits select the
    // "1200 bps" entry.
    const PagerImage& img = DefaultImage();
    QCOMPARE(read_pass(img), QStringLiteral("4715"));
    QCOMPARE(READ_CONTROL(img), QStringLiteral("D0"));
    QCOMPARE(baudEntries().at(read_baud(img)), QStringLiteral("1200 bps"));
}

QTEST_GUILESS_MAIN(TestStatusCodes)
#include "tst_status_codes.moc"
