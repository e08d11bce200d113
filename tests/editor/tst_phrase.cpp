// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/phrase.h"
#include "image/band_defaults.h"

#include <QTest>

using namespace rq517;

namespace {

// Checks phrase editing. CharTable maps codes to texts, mapPhraseKey rewrites typed keys, and
// phraseKeyRelease stores a field text as PhraseLength codes at phraseAddress(p); phraseText,
// read_phrase and phraseCodeText show them back. typeKeys runs each key through mapPhraseKey as
// typing would, phraseBytes copies one phrase's bytes, and blankPhrases fills everything from the
// first phrase to the image end with BlankCode. Most tests compare whole images, so a byte written
// outside the target phrase fails. The code-text form, which writes {n} for codes typing cannot
// give, is checked to round-trip every byte value.
QString typeKeys(const QString& keys)
{
    QString field;
    for (QChar c : keys)
        field += mapPhraseKey(c);
    return field;
}

QByteArray phraseBytes(const PagerImage& img, int p)
{
    return QByteArray(reinterpret_cast<const char*>(img.data()) + phraseAddress(p), PhraseLength);
}

PagerImage blankPhrases()
{
    PagerImage img;
    for (int a = phraseAddress(0); a < PagerImage::Size; ++a)
        img[a] = BlankCode;
    return img;
}

} // namespace

class TestPhrase : public QObject {
    Q_OBJECT

private slots:
    void charTable();
    void keyMapping_data();
    void keyMapping();
    void typedAndStored_data();
    void typedAndStored();
    void refusedLeavesImage_data();
    void refusedLeavesImage();
    void display_data();
    void display();
    void longTextStaysInItsPhrase_data();
    void longTextStaysInItsPhrase();
    void labels();
    void defaultImage();
    void codeText_data();
    void codeText();
    void codeTextRoundTripsEveryCode();
    void codeTextRefusals_data();
    void codeTextRefusals();
};

void TestPhrase::charTable()
{
    const auto& t = CharTable();
    // Code 10 shows as the two characters "no", so a shown text can be longer than its code count;
    // code 28 is a plain n.
    QCOMPARE(t[10], QStringLiteral("no"));
    QCOMPARE(t[12], QStringLiteral(" "));
    QCOMPARE(t[28], QStringLiteral("n"));
    QCOMPARE(t[40], QStringLiteral("N"));
    QCOMPARE(t[42], QStringLiteral("="));
    // Every code is found again from its text, and no text appears twice.
    for (int code = 0; code < CharCount; ++code)
        QCOMPARE(Ch_To_Code(t[size_t(code)]), code);
    // A character with no code in the table gives -1.
    QCOMPARE(Ch_To_Code("k"), -1);
    QCOMPARE(Ch_To_Code("a"), -1); // case-sensitive
}

void TestPhrase::keyMapping_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QChar>("shown");
    // Keys become the form the table holds: o to the digit 0, a to A, and B and Q to lower case.
    // n, N, u and U exist in both cases and stay as typed.
    QTest::newRow("o to zero") << QChar('o') << QChar('0');
    QTest::newRow("O to zero") << QChar('O') << QChar('0');
    QTest::newRow("a to A") << QChar('a') << QChar('A');
    QTest::newRow("B to b") << QChar('B') << QChar('b');
    QTest::newRow("Q to q") << QChar('Q') << QChar('q');
    QTest::newRow("n stays") << QChar('n') << QChar('n');
    QTest::newRow("N stays") << QChar('N') << QChar('N');
    QTest::newRow("U stays") << QChar('U') << QChar('U');
    QTest::newRow("u stays") << QChar('u') << QChar('u');
    QTest::newRow("sign stays") << QChar('?') << QChar('?');
    // Keys without a code, and control keys such as backspace, pass unchanged; any refusal comes
    // only when the text is stored.
    QTest::newRow("k passes") << QChar('k') << QChar('k');
    QTest::newRow("backspace passes") << QChar(8) << QChar(8);
}

void TestPhrase::keyMapping()
{
    QFETCH(QChar, key);
    QFETCH(QChar, shown);
    QCOMPARE(mapPhraseKey(key), shown);
}

void TestPhrase::typedAndStored_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("codes");
    // The field text is what mapPhraseKey made of the keys. It is stored left to right and padded
    // with blank codes to the phrase length.
    QTest::newRow("hello") << "hello"
                           << "HELL0"
                           << QByteArray("\x17\x14\x1A\x1A\x00\x0C\x0C\x0C\x0C\x0C\x0C\x0C", 12);
    QTest::newRow("no") << "no"
                        << "n0"
                        << QByteArray("\x1C\x00\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C", 12);
    QTest::newRow("empty: all blank") << ""
                                      << "" << QByteArray(12, '\x0C');
    // An inner blank is stored as a blank code, not squeezed out.
    QTest::newRow("inner blank kept")
        << "a b"
        << "A b" << QByteArray("\x10\x0C\x11\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C", 12);
    // A text of phrase length fills the phrase with no padding.
    QTest::newRow("full") << "=!N?_YWuTSrq"
                          << "=!N?_YWuTSrq"
                          << QByteArray("\x2A\x29\x28\x27\x26\x25\x24\x23\x22\x21\x20\x1F", 12);
}

void TestPhrase::typedAndStored()
{
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QByteArray, codes);
    const QString typed = typeKeys(keys);
    QCOMPARE(typed, field);

    PagerImage img = blankPhrases();
    img[phraseAddress(3)] = 0x07; // something to overwrite
    PagerImage expected = img;
    for (int i = 0; i < PhraseLength; ++i)
        expected[phraseAddress(3) + i] = quint8(codes[i]);

    const EntryResult r = phraseKeyRelease(img, 3, typed);
    QCOMPARE(r.status, EntryStatus::Stored);
    QCOMPARE(phraseBytes(img, 3), codes);
    QCOMPARE(img, expected);
    // phraseText shows the field text again, with trailing blanks dropped.
    QCOMPARE(phraseText(img, 3), field);
}

void TestPhrase::refusedLeavesImage_data()
{
    QTest::addColumn<QString>("keys");
    // Each text holds at least one character without a code, one of them a non-ASCII character
    // given as UTF-8 bytes; "hek" shows that one such character refuses the whole text.
    for (const char* k : {"k", "v", "x", "z", "K", "hek", "\xC3\xA9"})
        QTest::newRow(k) << QString::fromUtf8(k);
}

void TestPhrase::refusedLeavesImage()
{
    QFETCH(QString, keys);
    PagerImage img = blankPhrases();
    // A phrase is stored first, so the test sees that a refusal keeps it rather than blanking it.
    QVERIFY(phraseKeyRelease(img, 0, "HELL0").status == EntryStatus::Stored);
    const PagerImage before = img;
    const EntryResult r = phraseKeyRelease(img, 0, typeKeys(keys));
    QCOMPARE(r.status, EntryStatus::Refused);
    QCOMPARE(r.message, QStringLiteral("Please insert a valid char!"));
    QCOMPARE(img, before);
}

void TestPhrase::display_data()
{
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QString>("text");
    // Code 10 shows as "no", codes above 42 show nothing, leading blanks stay and trailing ones
    // are dropped.
    QTest::newRow("code 10 shows no")
        << QByteArray("\x0A\x01\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C", 12) << "no1";
    QTest::newRow("above 42 shows nothing")
        << QByteArray("\x01\x2B\xFF\x02\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C", 12) << "12";
    QTest::newRow("leading blanks stay")
        << QByteArray("\x0C\x0C\x10\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C\x0C", 12) << "  A";
    QTest::newRow("all blank") << QByteArray(12, '\x0C') << "";
}

void TestPhrase::display()
{
    QFETCH(QByteArray, codes);
    QFETCH(QString, text);
    PagerImage img = blankPhrases();
    for (int i = 0; i < PhraseLength; ++i)
        img[phraseAddress(9) + i] = quint8(codes[i]);
    QCOMPARE(read_phrase(img)[9], text);

    // Storing what is shown gives back the bytes of a phrase that has only plain codes.
    PagerImage again = img;
    QCOMPARE(phraseKeyRelease(again, 9, text).status, EntryStatus::Stored);
    QCOMPARE(phraseText(again, 9), text);
    // Storing the shown text cannot restore code 10, which comes back as separate n and o codes,
    // or the codes that showed as nothing, so only plain phrases must match byte for byte.
    if (!codes.contains('\x0A') && !codes.contains('\x2B') && !codes.contains('\xFF'))
        QCOMPARE(again, img);
}

void TestPhrase::longTextStaysInItsPhrase_data()
{
    QTest::addColumn<int>("phrase");
    QTest::newRow("middle phrase") << 4;
    QTest::newRow("last phrase") << 9;
}

void TestPhrase::longTextStaysInItsPhrase()
{
    QFETCH(int, phrase);
    PagerImage img = blankPhrases();
    // Twelve code-10 bytes show as 24 characters, twice the phrase length, and storing that text
    // must keep only what fits.
    for (int i = 0; i < PhraseLength; ++i)
        img[phraseAddress(phrase) + i] = 10;
    // A marker in the next phrase's first byte catches a write past the end; the last phrase has
    // no next phrase, so only the whole-image check guards it.
    if (phrase < 9)
        img[phraseAddress(phrase + 1)] = 0x05;
    const QString shown = phraseText(img, phrase);
    QCOMPARE(shown.size(), 24);

    const PagerImage before = img;
    QCOMPARE(phraseKeyRelease(img, phrase, shown).status, EntryStatus::Stored);
    for (int a = 0; a < PagerImage::Size; ++a) {
        const int offset = a - phraseAddress(phrase);
        if (offset >= 0 && offset < PhraseLength)
            QCOMPARE(img[a], quint8(offset % 2 == 0 ? 28 : 29)); // "no" as n and o
        else
            QCOMPARE(img[a], before[a]);
    }
}

void TestPhrase::labels()
{
    // Labels number phrases from 71, so index 9 is Phrase 80.
    QCOMPARE(phraseLabel(0), QStringLiteral("Phrase 71"));
    QCOMPARE(phraseLabel(9), QStringLiteral("Phrase 80"));
}

void TestPhrase::defaultImage()
{
    const PagerImage& img = DefaultImage();
    for (int a = phraseAddress(0); a < PagerImage::Size; ++a)
        QCOMPARE(img[a], BlankCode);
    for (const QString& t : read_phrase(img))
        QVERIFY(t.isEmpty());
    QCOMPARE(img.get_bits(0x48, 6, 1), quint8(0)); // fields disabled once shown
}

void TestPhrase::codeText_data()
{
    QTest::addColumn<QList<int>>("codes"); // phrase 73, the rest blank
    QTest::addColumn<QString>("text");
    // Codes whose shown text would read back differently are written as {n}: 10 (shown as no), 29
    // (o, which typing turns into 0) and any code above 42. Code 12, a blank, is kept inside a
    // phrase and dropped at its end.
    QTest::newRow("typed characters") << QList<int>{17, 16, 18, 12, 1, 2} << "bAC 12";
    QTest::newRow("no") << QList<int>{10} << "{10}";
    QTest::newRow("o beside 0") << QList<int>{29, 0} << "{29}0";
    QTest::newRow("twelve no") << QList<int>(PhraseLength, 10) << QString("{10}").repeated(12);
    QTest::newRow("above 42") << QList<int>{43, 200, 255} << "{43}{200}{255}";
    QTest::newRow("leading blank") << QList<int>{12, 16} << " A";
    QTest::newRow("inner blanks kept, trailing ones not")
        << QList<int>{16, 12, 12, 255, 12, 12} << "A  {255}";
    QTest::newRow("all blank") << QList<int>{} << "";
}

void TestPhrase::codeText()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, text);
    PagerImage img = blankPhrases();
    for (int i = 0; i < codes.size(); ++i)
        img[phraseAddress(2) + i] = quint8(codes[i]);
    QCOMPARE(phraseCodeText(img, 2), text);

    // Parsing the text and storing the codes into blank phrases must give back the same image.
    const auto parsed = phraseCodesFromText(text);
    QVERIFY(parsed);
    PagerImage back = blankPhrases();
    storePhraseCodes(back, 2, *parsed);
    QVERIFY(back == img);
}

void TestPhrase::codeTextRoundTripsEveryCode()
{
    // Every code in every position: the phrase bytes run through the codes from each start.
    for (int shift = 0; shift < 256; ++shift) {
        PagerImage img = blankPhrases();
        for (int a = phraseAddress(0); a < PagerImage::Size; ++a)
            img[a] = quint8((a - phraseAddress(0) + shift) % 256);
        PagerImage back = blankPhrases();
        for (int p = 0; p < PhraseCount; ++p) {
            const auto codes = phraseCodesFromText(phraseCodeText(img, p));
            // Each phrase parses into at most PhraseLength codes with no -1, so code text produced
            // from an image never holds a character without a code.
            QVERIFY(codes && codes->size() <= PhraseLength && !codes->contains(-1));
            storePhraseCodes(back, p, *codes);
        }
        for (int p = 0; p < PhraseCount; ++p)
            QCOMPARE(phraseBytes(back, p), phraseBytes(img, p));
    }
    // A plain text stands for what typing it gives.
    const auto typed = phraseCodesFromText("hello Wq");
    PagerImage a = blankPhrases();
    PagerImage b = blankPhrases();
    storePhraseCodes(a, 0, *typed);
    QCOMPARE(int(phraseKeyRelease(b, 0, typeKeys("hello Wq")).status), int(EntryStatus::Stored));
    QVERIFY(a == b);
    // Plain text goes through the key mapping: lower-case letters take the table's case and o
    // becomes 0.
    QCOMPARE(phraseText(a, 0), QString("HELL0 Wq"));
}

void TestPhrase::codeTextRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parsed");
    // Malformed braces give no result at all; a brace must hold plain decimal 0..255 with no sign
    // or blank.
    QTest::newRow("past 255") << "{256}" << false;
    QTest::newRow("unclosed") << "A{12" << false;
    QTest::newRow("empty braces") << "{}" << false;
    QTest::newRow("not decimal") << "{1a}" << false;
    QTest::newRow("sign") << "{-1}" << false;
    QTest::newRow("blank inside") << "{ 1}" << false;
    QTest::newRow("closing brace alone") << "A}" << true; // a character without a code
    QTest::newRow("no code") << "kiss" << true;
}

void TestPhrase::codeTextRefusals()
{
    QFETCH(QString, text);
    QFETCH(bool, parsed);
    const auto codes = phraseCodesFromText(text);
    QCOMPARE(bool(codes), parsed);
    // A text that parses but has characters without a code marks each of them as -1 among the
    // codes.
    if (codes)
        QVERIFY(codes->contains(-1));
}

QTEST_GUILESS_MAIN(TestPhrase)
#include "tst_phrase.moc"
