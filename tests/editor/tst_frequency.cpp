// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/frequency.h"
#include "image/band_defaults.h"

#include <QtTest>

using namespace rq517;

namespace {

// Checks the frequency editor. commit_frequency takes an eight-character text in 10 Hz units,
// checks it against the selected range and the channel step, and writes the first seven digits and
// the synthesiser words (INCD, N, mode byte, R) into the pager image. read_pll turns those words
// back into display strings and the frequency text. Each test builds a PagerState, either through
// stateIn (DefaultImage with a chosen range index, step and multiplier) or through
// load_defaults_state. It then commits or reads, and compares image bytes, the status, the message
// and ChannelStepKHz.
PagerState stateIn(int range, float step, quint8 mult)
{
    PagerState s;
    s.image = DefaultImage();
    s.rangeIndex = range;
    s.ChannelStepKHz = step;
    s.PllMultiplier = mult;
    return s;
}

// Reads three image bytes as one big-endian 24-bit value, first byte highest; used for the N word
// at bytes 56..58.
int word24(const PagerImage& img, int first)
{
    return (img[first] << 16) | (img[first + 1] << 8) | img[first + 2];
}

} // namespace

class TestFrequency : public QObject {
    Q_OBJECT
private slots:
    void workedExamples_data();
    void workedExamples();
    void commitRules_data();
    void commitRules();
    void refusalLeavesImageAlone();
    void tenHertzDigitNotStored();
    void gpRangeStartsAtTheGivenText();
    void emptyCommitStoresNothing();
    void displayFollowsTheWords();
    void zeroReferenceWordDoesNotDivide_data();
    void zeroReferenceWordDoesNotDivide();
    void unusableWordsRefused_data();
    void unusableWordsRefused();
    void noStepStoresNothing();
    void startUpImage();
    void numberTest_data();
    void numberTest();
};

void TestFrequency::workedExamples_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("mult");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("incd");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("line"); // R, N, INCD, MUTL, channel as the PLL line shows them
    // The row names pair range indexes with bands: 0 is 929-932, 1 is 400-499, 2 is 278-286, 3 is
    // 137-175 and 4 is GP. mult is PllMultiplier and mode is the byte at 59 (0x3B); 151 is 0x97,
    // the mode startUpImage expects.
    QTest::newRow("137-175 start-up") << 3 << 1.25f << 1 << "15300000" << 0x33680 << 0x82F1 << 0x50
                                      << 151 << "82F1 33680 50 1 1.25KHz";
    QTest::newRow("278-286 6.25 kHz") << 2 << 6.25f << 3 << "28501250" << 0xA4C2 << 0x1800 << 0x10 << 0
                                      << "1800 A4C2 10 3 6.25KHz";
    QTest::newRow("400-499") << 1 << 12.5f << 3 << "45400000" << 0x8730 << 0xC00 << 8 << 0
                             << "C00 8730 8 3 12.5KHz";
    // GP starts at 1.25 kHz but reports 12.5KHz, because the commit takes the step from the text
    // and 15300000 lies on the 12.5 kHz grid. Its R is 0xD188 in bytes 60..61, with byte 3 as the
    // top byte, here 0.
    QTest::newRow("GP") << 4 << 1.25f << 1 << "15300000" << 0xA4800 << 0xD188 << 0 << 0x17
                        << "D188 A4800 0 1 12.5KHz";
    QTest::newRow("929-932") << 0 << 12.5f << 5 << "93101250" << 0x11C41 << 0x1400 << 8 << 0
                             << "1400 11C41 8 5 12.5KHz";
}

void TestFrequency::workedExamples()
{
    QFETCH(int, range);
    QFETCH(float, step);
    QFETCH(int, mult);
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(int, r);
    QFETCH(int, incd);
    QFETCH(int, mode);
    QFETCH(QString, line);
    PagerState s = stateIn(range, step, quint8(mult));
    // A non-zero marker in byte 3 shows whether the commit wrote that byte at all.
    s.image[3] = 0x5A;
    const auto res = commit_frequency(s, text);
    QCOMPARE(int(res.status), int(FreqCommit::Accepted));
    QVERIFY(res.message.isEmpty());
    // Bytes 48..54 hold one digit value each for the first seven characters; the eighth, the 10 Hz
    // digit, has no byte.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(int(s.image[48 + i]), text.mid(i, 1).toInt());
    QCOMPARE(word24(s.image, 56), n);
    // R is 16 bits at 60..61, except in GP, where byte 3 supplies bits 16..23.
    const int storedR = range == 4 ? (s.image[3] << 16) | (s.image[60] << 8) | s.image[61]
                                   : (s.image[60] << 8) | s.image[61];
    QCOMPARE(storedR, r);
    QCOMPARE(int(s.image[55]), incd);
    QCOMPARE(int(s.image[59]), mode);
    // Byte 3 belongs to the R word in GP, is cleared in 137-175, untouched elsewhere.
    QCOMPARE(int(s.image[3]), range == 3 || range == 4 ? 0 : 0x5A);

    // Reading back decodes the words just written, so valid words and an identical freqText make
    // this a full write-read round trip.
    const PllReading p = read_pll(s);
    QVERIFY(p.wordsValid);
    QCOMPARE(QStringList({p.pllR, p.pllN, p.incd, p.mutl, p.channel}).join(' '), line);
    QCOMPARE(p.freqText, text);
}

void TestFrequency::commitRules_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<float>("step"); // step afterwards when accepted
    QTest::addColumn<QString>("message");
    const int ok = int(FreqCommit::Accepted), bad = int(FreqCommit::BadChannelStep),
              out = int(FreqCommit::OutOfRange), nan = int(FreqCommit::NotNumeric),
              unheld = int(FreqCommit::NotAFieldText);
    const QString spacing = "Channel Spacing Error!";
    // The step is chosen from the text. In GP, offsets of 0, 6.25 and 2.5 kHz set 12.5, 6.25 and
    // 2.5 kHz, while a 1.25 kHz offset (15300125) is refused even though 137-175 accepts it.
    QTest::newRow("GP 12.5") << 4 << "15300000" << ok << 12.5f << "";
    QTest::newRow("GP 6.25") << 4 << "15300625" << ok << 6.25f << "";
    QTest::newRow("GP 2.5") << 4 << "15300250" << ok << 2.5f << "";
    QTest::newRow("GP refused") << 4 << "15300125" << bad << 0.f << spacing;
    QTest::newRow("GP range") << 4 << "18000001" << out << 0.f
                              << "Frequency setting error(13000000 < = Frequency < =18000000 )";
    QTest::newRow("400 6.25") << 1 << "40000625" << ok << 6.25f << "";
    QTest::newRow("400 10") << 1 << "40001000" << ok << 10.f << "";
    QTest::newRow("400 refused") << 1 << "40000500" << bad << 0.f << spacing;
    QTest::newRow("137 1.25") << 3 << "15300125" << ok << 1.25f << "";
    QTest::newRow("137 refused") << 3 << "15300100" << bad << 0.f << spacing;
    // The last character is the 10 Hz digit: 15300003 is 30 Hz past 153 MHz, which lies on no
    // step's grid, so it is a spacing error and not rounded away.
    QTest::newRow("137 10 Hz digit") << 3 << "15300003" << bad << 0.f << spacing;
    // Both range bounds are inclusive; one unit of 10 Hz past either end is out of range.
    QTest::newRow("137 upper bound") << 3 << "17500000" << ok << 1.25f << "";
    QTest::newRow("137 lower bound") << 3 << "13700000" << ok << 1.25f << "";
    QTest::newRow("137 above") << 3 << "17500001" << out << 0.f
                               << "Frequency setting error(13700000 < = Frequency < =17500000 )";
    QTest::newRow("137 below") << 3 << "13699999" << out << 0.f
                               << "Frequency setting error(13700000 < = Frequency < =17500000 )";
    QTest::newRow("929 off step") << 0 << "93100625" << bad << 0.f << spacing;
    QTest::newRow("929 range") << 0 << "92800000" << out << 0.f
                               << "Frequency setting error(92900000 < = Frequency < =93200000 )";
    QTest::newRow("278 on step") << 2 << "28000000" << ok << 12.5f << "";
    // An eleven-digit text still reaches the range check and is refused as out of range.
    QTest::newRow("huge number") << 3 << "99999999999" << out << 0.f
                                 << "Frequency setting error(13700000 < = Frequency < =17500000 )";
    // Texts the field could not hold or its key check stops.
    QTest::newRow("not a number") << 3 << "abc" << nan << 0.f << "Please insert a decimal numeric!";
    QTest::newRow("not a number in GP")
        << 4 << "1530000x" << nan << 0.f << "Please insert a decimal numeric!";
    // The nine- and ten-character texts all give NotAFieldText whatever their value, while the
    // eight-character 153000.5 below is taken as a number and fails only the range check.
    QTest::newRow("half rounds into range")
        << 3 << "13699999.5" << unheld << 0.f << kFreqNotAFieldText;
    QTest::newRow("fraction in GP") << 4 << "15300000.4" << unheld << 0.f << kFreqNotAFieldText;
    QTest::newRow("nine digits") << 3 << "015300000" << unheld << 0.f << kFreqNotAFieldText;
    QTest::newRow("signed nine") << 1 << "+40001000" << unheld << 0.f << kFreqNotAFieldText;
    QTest::newRow("eight with a fraction")
        << 3 << "153000.5" << out << 0.f
        << "Frequency setting error(13700000 < = Frequency < =17500000 )";
}

void TestFrequency::commitRules()
{
    QFETCH(int, range);
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(float, step);
    QFETCH(QString, message);
    // Each range starts at the step and multiplier the worked examples use: 1.25 kHz only for
    // 137-175, multiplier 5 for 929-932, 1 for 137-175 and GP, and 3 otherwise.
    const float startStep = range == 3 ? 1.25f : 12.5f;
    PagerState s = stateIn(range, startStep, range == 0 ? 5 : range == 3 || range == 4 ? 1 : 3);
    const auto res = commit_frequency(s, text);
    QCOMPARE(int(res.status), status);
    QCOMPARE(res.message, message);
    // Only an accepted commit changes the step, and its text must read back unchanged through the
    // PLL words.
    if (status == int(FreqCommit::Accepted)) {
        QCOMPARE(s.ChannelStepKHz, step);
        QCOMPARE(read_pll(s).freqText, text);
    }
}

void TestFrequency::refusalLeavesImageAlone()
{
    // Two different refusals in a row: neither may change any image byte or the step.
    PagerState s = stateIn(3, 1.25f, 1);
    const PagerImage before = s.image;
    QCOMPARE(int(commit_frequency(s, "15300100").status), int(FreqCommit::BadChannelStep));
    QCOMPARE(int(commit_frequency(s, "20000000").status), int(FreqCommit::OutOfRange));
    QVERIFY(s.image == before);
    QCOMPARE(s.ChannelStepKHz, 1.25f);
}

void TestFrequency::tenHertzDigitNotStored()
{
    PagerState s = stateIn(3, 1.25f, 1);
    // 15300125 is 1.25 kHz past 153 MHz, on the 137-175 grid.
    QCOMPARE(int(commit_frequency(s, "15300125").status), int(FreqCommit::Accepted));
    const int digits[] = {1, 5, 3, 0, 0, 1, 2};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(int(s.image[48 + i]), digits[i]);
    // frequencyDigitsText shows only the seven stored digits, while read_pll rebuilds all eight
    // from the words, which is how the final 5 comes back.
    QCOMPARE(frequencyDigitsText(s.image), QString("1530012"));
    QCOMPARE(read_pll(s).freqText, QString("15300125"));
}

// Which GP frequency to come back to is the caller's memory: the range starts at the text
// it is given, and at its own default without one.
void TestFrequency::gpRangeStartsAtTheGivenText()
{
    PagerState s = stateIn(4, 12.5f, 1);
    select_range(s, 3);
    // In 137-175 the bit that get_bits(0x20, 6, 1) reads is set; selecting GP clears it.
    QCOMPARE(int(s.image.get_bits(0x20, 6, 1)), 1);
    select_range(s, 4, "15300625");
    QCOMPARE(int(s.image.get_bits(0x20, 6, 1)), 0);
    QCOMPARE(read_pll(s).freqText, QString("15300625"));
    // The given text also sets the step, as a commit would: 15300625 lies on the 6.25 kHz grid.
    QCOMPARE(s.ChannelStepKHz, 6.25f);

    select_range(s, 3);
    // Passing no text after a return to 137-175 shows that nothing of 15300625 was kept in the
    // state.
    select_range(s, 4);
    QCOMPARE(read_pll(s).freqText, QString("15300000"));
}

void TestFrequency::emptyCommitStoresNothing()
{
    PagerState s = stateIn(3, 1.25f, 1);
    const PagerImage before = s.image;
    QCOMPARE(int(commit_frequency(s, "").status), int(FreqCommit::Empty));
    QVERIFY(s.image == before);
}

void TestFrequency::displayFollowsTheWords()
{
    // Digits say 153.00000 MHz, the words say 160 MHz: the words win.
    PagerState s = load_defaults_state();
    // Bytes 55..61 (INCD, N, mode, R) of a 160 MHz commit are copied over the default state, while
    // bytes 48..54 keep the default digits. Byte 3 is not needed, because range 3 reads R from two
    // bytes.
    PagerState other = load_defaults_state();
    QCOMPARE(int(commit_frequency(other, "16000000").status), int(FreqCommit::Accepted));
    for (int a = 55; a <= 61; ++a)
        s.image[a] = other.image[a];
    QCOMPARE(frequencyDigitsText(s.image), QString("1530000"));
    QCOMPARE(read_pll(s).freqText, QString("16000000"));
}

void TestFrequency::zeroReferenceWordDoesNotDivide_data()
{
    QTest::addColumn<int>("range");
    QTest::newRow("929") << 0;
    QTest::newRow("400") << 1;
    QTest::newRow("GP") << 4;
}

void TestFrequency::zeroReferenceWordDoesNotDivide()
{
    QFETCH(int, range);
    // With an R that cannot be used, read_pll must report invalid words and not compute a
    // frequency from them.
    PagerState s = load_defaults_state();
    s.rangeIndex = range;
    s.image[3] = 0;
    s.image[60] = 0;
    s.image[61] = range == 4 ? 31 : 0; // GP: R24 below 32 leaves nothing after the shift
    const float stepBefore = s.ChannelStepKHz;
    const PllReading p = read_pll(s);
    QVERIFY(!p.wordsValid);
    QCOMPARE(p.channel, QString("Invalid PLL-R"));
    QCOMPARE(p.freqText, QString("15300000")); // the stored digits
    // A failed reading leaves the step as it was; only a valid reading sets it, which
    // unusableWordsRefused relies on.
    QCOMPARE(s.ChannelStepKHz, stepBefore);
}

void TestFrequency::unusableWordsRefused_data()
{
    // A file's range, multiplier and reference word as opened; the commit then computes the
    // words from what the file left.
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("mult");
    QTest::addColumn<int>("r16");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("multiplier 0") << 2 << 0 << 0x1800 << "28000000"
                                  << "the PLL multiplier is 0";
    QTest::newRow("multiplier 0 in 929") << 0 << 0 << 0x1400 << "93101250"
                                         << "the PLL multiplier is 0";
    // No step from a zero R: the step of before stays, and R no longer fits two bytes.
    QTest::newRow("R too large") << 2 << 255 << 0 << "28000000"
                                 << "PLL-R 2611200 does not fit 2 bytes";
    // The largest R at multiplier 1 gives a 195 Hz step, whose R rounds past two bytes; at
    // multiplier 2 a 391 Hz step, whose step value 256 does not fit its byte (stored as 0 it
    // would mark the image as the GP range).
    QTest::newRow("R rounds too large") << 2 << 1 << 0xFFFF << "28000003"
                                        << "PLL-R 65641 does not fit 2 bytes";
    QTest::newRow("INCD too large") << 2 << 2 << 0xFFFF << "28000349"
                                    << "INCD 256 does not fit 1 byte";
}

void TestFrequency::unusableWordsRefused()
{
    QFETCH(int, range);
    QFETCH(int, mult);
    QFETCH(int, r16);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    PagerState s = load_defaults_state();
    s.rangeIndex = range;
    s.PllMultiplier = quint8(mult);
    s.image[0x3C] = quint8(r16 >> 8);
    s.image[0x3D] = quint8(r16);
    // Reading first takes the step from the words as they were set, so the commit below starts
    // from that step.
    read_pll(s);
    const PagerImage before = s.image;
    const float step = s.ChannelStepKHz;
    const auto res = commit_frequency(s, text);
    // BadWords puts the reason in parentheses inside the message, and the image and step must stay
    // as they were before.
    QCOMPARE(int(res.status), int(FreqCommit::BadWords));
    QCOMPARE(res.message,
             "Frequency not stored: the synthesiser words would not be right (" + reason + ")");
    QVERIFY(s.image == before);
    QCOMPARE(s.ChannelStepKHz, step);

    // The same file with a sound multiplier takes the frequency.
    if (mult == 0) {
        s.PllMultiplier = 3;
        QCOMPARE(int(commit_frequency(s, text).status), int(FreqCommit::Accepted));
        QVERIFY(read_pll(s).wordsValid);
    }
}

void TestFrequency::noStepStoresNothing()
{
    // Step 0 with a usable range and multiplier: SetFreqPLL, called directly with the value in 10
    // Hz units, must refuse before it writes anything.
    PagerState s = stateIn(2, 0.f, 3);
    const PagerImage before = s.image;
    const auto res = SetFreqPLL(s, 28000000);
    QCOMPARE(int(res.status), int(FreqCommit::BadWords));
    QVERIFY(res.message.contains("no channel step"));
    QVERIFY(s.image == before);
}

void TestFrequency::startUpImage()
{
    // The start-up state is range 137-175, multiplier 1, step 1.25 kHz. Outside bytes 0x03, 0x20
    // and 0x30..0x3D its image equals DefaultImage. Those frequency bytes hold the same R, INCD
    // and mode as the 137-175 worked example.
    const PagerState s = load_defaults_state();
    QCOMPARE(s.rangeIndex, 3);
    QCOMPARE(int(s.PllMultiplier), 1);
    QCOMPARE(s.ChannelStepKHz, 1.25f);
    for (int a = 0; a < 256; ++a) {
        const bool frequencyByte = a == 0x03 || a == 0x20 || (a >= 0x30 && a <= 0x3D);
        if (!frequencyByte)
            QCOMPARE(s.image[a], DefaultImage()[a]);
    }
    QCOMPARE(int(s.image[0x20]), 0xF9);
    QCOMPARE((s.image[0x3C] << 8) | s.image[0x3D], 0x82F1);
    QCOMPARE(int(s.image[0x37]), 0x50);
    QCOMPARE(int(s.image[0x3B]), 0x97);
}

void TestFrequency::numberTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    // isNumeric accepts a sign, a point, an exponent and blanks around the text. It rejects a
    // trailing letter, a lone sign, a lone point and the empty text; the length and grid checks
    // belong to commit_frequency.
    QTest::newRow("digits") << "15300000" << true;
    QTest::newRow("sign") << "-12" << true;
    QTest::newRow("point") << "1.5" << true;
    QTest::newRow("exponent") << "1e5" << true;
    QTest::newRow("blanks") << " 12 " << true;
    QTest::newRow("letters") << "12a" << false;
    QTest::newRow("sign only") << "-" << false;
    QTest::newRow("point only") << "." << false;
    QTest::newRow("empty") << "" << false;
}

void TestFrequency::numberTest()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(isNumeric(text), numeric);
}

QTEST_GUILESS_MAIN(TestFrequency)
#include "tst_frequency.moc"
