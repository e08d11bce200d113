// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/music.h"
#include "editor/timers.h"
#include "image/band_defaults.h"

#include <QTest>

using namespace rq517;

// Checks the music and timer settings of the pager image. musicTypeEntries lists each combo's
// tones with their stored codes, and storeMusicType, musicTypeIndex and read_MusicType map between
// a list index and the byte at musicTypeAddress. read_MusicLen and musicLenKeyRelease show and
// store eight time fields: flash times as four times the value, music times as twice the value,
// with halves rounded to even. orcEntry, slcEntry, storeOrc and storeSlc share bytes 0x20 and
// 0x24, and saveChecked with storeSave handle the battery-saving byte.
class TestMusic : public QObject {
    Q_OBJECT

private slots:
    void entryLists_data();
    void entryLists();
    void everyEntryRoundTrips();
    void unknownByteShowsNoEntry();
    void timeDisplay();
    void timeKeyRelease_data();
    void timeKeyRelease();
    void timers_data();
    void timers();
    void disableKeepsTimeBits();
    void batterySaving_data();
    void batterySaving();
    void defaultImage();
};

void TestMusic::entryLists_data()
{
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("lastCode");
    // Combo 0 is power on, 1 is battery low and each later combo is a capcode. The first two lists
    // have one more entry than the capcode lists, at their end.
    QTest::newRow("power on") << 0 << 25 << "Silent" << 0x31;
    QTest::newRow("battery low") << 1 << 25 << "Batlow" << 0x28;
    // Capcodes are named from 1, so combo 2 is capcode 1.
    for (int c = 2; c < MusicTypeCombos; ++c)
        QTest::addRow("capcode %d", c - 1) << c << 24 << "Music 16" << 0x15;
}

void TestMusic::entryLists()
{
    QFETCH(int, combo);
    QFETCH(int, count);
    QFETCH(QString, last);
    QFETCH(int, lastCode);
    const auto entries = musicTypeEntries(combo);
    QCOMPARE(int(entries.size()), count);
    QCOMPARE(QString(entries.back().text), last);
    QCOMPARE(int(entries.back().code), lastCode);
    // Every list shares its leading entries, so indexes 0, 4 and 18 give the same text and code in
    // each combo.
    QCOMPARE(QString(entries[0].text), QStringLiteral("Tone 1"));
    QCOMPARE(int(entries[0].code), 36);
    QCOMPARE(QString(entries[4].text), QStringLiteral("Tone 5"));
    QCOMPARE(int(entries[4].code), 0x19);
    QCOMPARE(QString(entries[18].text), QStringLiteral("Music 11"));
    QCOMPARE(int(entries[18].code), 0x10);
}

void TestMusic::everyEntryRoundTrips()
{
    for (int c = 0; c < MusicTypeCombos; ++c) {
        const auto entries = musicTypeEntries(c);
        for (int e = 0; e < int(entries.size()); ++e) {
            // The image is used as constructed; the test only needs storing to change exactly one
            // byte.
            PagerImage img;
            const PagerImage before = img;
            storeMusicType(img, c, e);
            QCOMPARE(img[musicTypeAddress(c)], entries[size_t(e)].code);
            QCOMPARE(musicTypeIndex(img, c), e);
            // Restoring the written byte must give back the whole image, so a write anywhere else
            // fails the comparison.
            img[musicTypeAddress(c)] = before[musicTypeAddress(c)];
            QCOMPARE(img, before); // no other byte touched
        }
    }
}

void TestMusic::unknownByteShowsNoEntry()
{
    PagerImage img;
    img[0x50] = 0x31; // "Silent" exists only in the Power On list
    img[0x42] = 0x31;
    // 0x99 is the code of no entry.
    img[0x4E] = 0x99;
    // One index per combo, -1 where the byte matches no entry in that combo's list; 0x31 is index
    // 24, the last of the 25 power-on entries.
    const auto shown = read_MusicType(img);
    QCOMPARE(shown[2], -1);
    QCOMPARE(shown[0], 24);
    QCOMPARE(shown[1], -1);
    const PagerImage before = img;
    storeMusicType(img, 2, -1); // the combo's change to no selection stores nothing
    QCOMPARE(img, before);
}

void TestMusic::timeDisplay()
{
    PagerImage img;
    img[0x40] = 0xFF; // 63 and a remainder
    img[0x41] = 0x05;
    img[0x43] = 0xFF;
    img[0x4F] = 0x01;
    img[0x57] = 0x10;
    // Flash fields show byte/4 truncated, with two digits: 0xFF gives 63 and 0x05 gives 01. Music
    // fields show byte/2 with three digits: 0xFF gives 127, 0x01 gives 000 and 0x10 gives 008.
    const auto t = read_MusicLen(img);
    QCOMPARE(t[0], QStringLiteral("63"));
    QCOMPARE(t[1], QStringLiteral("01"));
    QCOMPARE(t[2], QStringLiteral("127"));
    QCOMPARE(t[3], QStringLiteral("000"));
    QCOMPARE(t[4], QStringLiteral("000"));
    QCOMPARE(t[7], QStringLiteral("008"));
}

void TestMusic::timeKeyRelease_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("byte"); // expected byte at address; 0x77 = unchanged
    QTest::newRow("empty") << 0 << ""
                           << "" << 0x40 << 0x77;
    // Flash text is stored times four: 63 gives 252, and 64 would need 256, so it is refused.
    QTest::newRow("power-on flash max") << 1 << "63"
                                        << "" << 0x41 << 252;
    QTest::newRow("power-on flash 64") << 1 << "64" << kFlashOutOfRange << 0x41 << 0x77;
    QTest::newRow("alert flash zero") << 0 << "0"
                                      << "" << 0x40 << 0;
    QTest::newRow("alert flash negative") << 0 << "-1" << kFlashOutOfRange << 0x40 << 0x77;
    QTest::newRow("flash not numeric") << 0 << "a" << kTimeNotNumeric << 0x40 << 0x77;
    // 1.6 times four is 6.4 and stores 6; 0.625 times four is exactly 2.5, which rounds to the
    // even 2.
    QTest::newRow("flash fraction") << 0 << "1.6"
                                    << "" << 0x40 << 6; // 6.4
    QTest::newRow("flash half even") << 0 << "0.625"
                                     << "" << 0x40 << 2; // 2.5
    // Music text is stored times two: 127 gives 254, 128 is refused, and 8 in field 3 stores 16.
    QTest::newRow("power-on music max") << 2 << "127"
                                        << "" << 0x43 << 254;
    QTest::newRow("power-on music 128") << 2 << "128" << kMusicTimeOutOfRange << 0x43 << 0x77;
    QTest::newRow("battery low music") << 3 << "8"
                                       << "" << 0x4F << 16;
    QTest::newRow("capcode 1 music") << 4 << "1"
                                     << "" << 0x51 << 2;
    QTest::newRow("capcode 4 music") << 7 << "100"
                                     << "" << 0x57 << 200;
    // Halves round to even: 1.25 doubles to 2.5 and stores 2, while 1.75 doubles to 3.5 and stores
    // 4.
    QTest::newRow("music half even") << 5 << "1.25"
                                     << "" << 0x53 << 2; // 2.5
    QTest::newRow("music half odd") << 5 << "1.75"
                                    << "" << 0x53 << 4; // 3.5
    QTest::newRow("music not numeric") << 6 << "1x" << kTimeNotNumeric << 0x55 << 0x77;
    QTest::newRow("music negative") << 6 << "-5" << kMusicTimeOutOfRange << 0x55 << 0x77;
}

void TestMusic::timeKeyRelease()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, address);
    QFETCH(int, byte);
    PagerImage img;
    // Every byte starts as 0x77, so any byte the entry writes with another value shows up. Rows
    // expecting 0x77 therefore mean that nothing was stored.
    for (int a = 0; a < PagerImage::Size; ++a)
        img[a] = 0x77;
    PagerImage expected = img;
    expected[address] = quint8(byte);
    // Fields 0 to 7 sit at 0x40, 0x41, 0x43, 0x4F, 0x51, 0x53, 0x55 and 0x57.
    QCOMPARE(musicLenAddress(field), address);

    const EntryResult r = musicLenKeyRelease(img, field, text);
    QCOMPARE(r.message, message);
    // A message always marks a refusal, an empty text has its own status and no message, and in
    // neither case is anything stored.
    QCOMPARE(r.isRefused(), !message.isEmpty());
    QCOMPARE(r.status == EntryStatus::Empty, text.isEmpty());
    QCOMPARE(img, expected);
}

void TestMusic::timers_data()
{
    QTest::addColumn<int>("byte20");
    QTest::addColumn<int>("byte24");
    QTest::addColumn<QString>("orc");
    QTest::addColumn<QString>("slc");
    // ORC is enabled by bit 0x01 of 0x20, with its time in bits 0x30 of 0x24; SLC uses bit 0x02
    // and time bits 0x03. 0xFC clears both enable bits, so even 0x24 = 0xFF shows Disable.
    QTest::newRow("both off, time bits ignored") << 0xFC << 0xFF << "Disable"
                                                 << "Disable";
    QTest::newRow("orc 10 min") << 0x01 << 0x30 << "10 min"
                                << "Disable";
    QTest::newRow("slc 240 sec") << 0x02 << 0x03 << "Disable"
                                 << "240 sec";
    // 0x0C sets only bits outside both time fields, so both timers show the time of entry 1.
    QTest::newRow("both first") << 0x03 << 0x0C << "60 sec"
                                << "30 sec";
}

void TestMusic::timers()
{
    QFETCH(int, byte20);
    QFETCH(int, byte24);
    QFETCH(QString, orc);
    QFETCH(QString, slc);
    PagerImage img;
    img[0x20] = quint8(byte20);
    img[0x24] = quint8(byte24);
    const int o = orcEntry(img);
    const int s = slcEntry(img);
    QCOMPARE(orcEntries().at(o), orc);
    QCOMPARE(slcEntries().at(s), slc);

    // Storing the shown entries again changes nothing.
    const PagerImage before = img;
    // Storing what was read changes nothing, including in the Disable rows whose time bits are
    // kept.
    storeOrc(img, o);
    storeSlc(img, s);
    QCOMPARE(img, before);

    // Every entry reads back as stored, and only its own bits move.
    for (int e = 0; e < 5; ++e) {
        PagerImage t = before;
        storeOrc(t, e);
        QCOMPARE(orcEntry(t), e);
        QCOMPARE(slcEntry(t), s);
        // ORC's own bits are masked out; every other bit in both bytes must match.
        QCOMPARE(t[0x20] & ~0x01, before[0x20] & ~0x01);
        QCOMPARE(t[0x24] & ~0x30, before[0x24] & ~0x30);
        t = before;
        storeSlc(t, e);
        QCOMPARE(slcEntry(t), e);
        QCOMPARE(orcEntry(t), o);
        QCOMPARE(t[0x20] & ~0x02, before[0x20] & ~0x02);
        QCOMPARE(t[0x24] & ~0x03, before[0x24] & ~0x03);
    }
}

void TestMusic::disableKeepsTimeBits()
{
    PagerImage img;
    img[0x20] = 0xF9;
    img[0x24] = 0x26;
    // Disable clears only the enable bit, so 0xF9 becomes 0xF8 and 0x24 keeps its ORC time bits
    // 0x20.
    storeOrc(img, 0);
    QCOMPARE(img[0x20], quint8(0xF8));
    QCOMPARE(img[0x24], quint8(0x26));
    storeOrc(img, 1); // a time again overwrites the kept bits
    QCOMPARE(img[0x20], quint8(0xF9));
    // Entry 1 sets the enable bit and writes zero time bits, so 0x26 loses 0x20 and becomes 0x06.
    QCOMPARE(img[0x24], quint8(0x06));
}

void TestMusic::batterySaving_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("zero") << 0 << false;
    QTest::newRow("fourteen") << 14 << true;
    QTest::newRow("other non-zero") << 5 << true;
}

void TestMusic::batterySaving()
{
    QFETCH(int, byte);
    QFETCH(bool, ticked);
    PagerImage img;
    // Any non-zero byte reads as ticked, but storeSave writes only 14 or 0, at 0x1D, which the
    // asserts take to be SaveAddress.
    img[SaveAddress] = quint8(byte);
    QCOMPARE(saveChecked(img), ticked);
    storeSave(img, true);
    QCOMPARE(img[0x1D], quint8(14));
    storeSave(img, false);
    QCOMPARE(img[0x1D], quint8(0));
}

void TestMusic::defaultImage()
{
    const PagerImage& img = DefaultImage();
    // The default image has ORC at 5 min and SLC disabled. Every music combo shows a listed entry,
    // and capcode 1 shows Tone 1.
    QCOMPARE(orcEntries().at(orcEntry(img)), QStringLiteral("5 min"));
    QCOMPARE(slcEntries().at(slcEntry(img)), QStringLiteral("Disable"));
    const auto t = read_MusicLen(img);
    const std::array<QString, MusicLenFields> expected = {"10",  "03",  "002", "008",
                                                          "008", "008", "008", "008"};
    QCOMPARE(t, expected);
    const auto m = read_MusicType(img);
    for (int c = 0; c < MusicTypeCombos; ++c)
        QVERIFY(m[size_t(c)] >= 0);
    QCOMPARE(QString(musicTypeEntries(2)[size_t(m[2])].text), QStringLiteral("Tone 1"));
}

QTEST_GUILESS_MAIN(TestMusic)
#include "tst_music.moc"
