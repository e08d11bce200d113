// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/alert_rows.h"
#include "image/band_defaults.h"
#include "image/pager_image.h"
#include "settings/settings_table.h"
#include "ui/control_names.h"

#include <QtTest>
#include <optional>
#include <vector>

using namespace rq517;

namespace {

// How a window control shows its setting's bits.
enum class FieldKind { Chk, Cbo, ItemData };

// A window control's setting, found by the name the window gives its control.
struct BoundField {
    SettingId setting;
    FieldKind kind;
    int address;
    int shift;
    int width;
    bool disabledAtStart;
};

// Collects one field for each row that is coded by its row and has a window slot (slot 0 or
// above). Each field records the first byte's address, the mask's shift and its width; for
// example, a mask of 0x0C gives shift 2 and width 2. A check-box row becomes Chk, a row whose mask
// covers the whole byte (0xFF) becomes ItemData, and every other row becomes Cbo.
std::vector<BoundField> boundFields()
{
    std::vector<BoundField> out;
    for (const SettingLayout& r : kSettingLayouts) {
        if (!codedByRow(r) || r.slot < 0)
            continue;
        const ByteBits& b = r.bits[0];
        const FieldKind kind = r.kind == SettingKind::Check ? FieldKind::Chk
                               : b.mask == 0xFF             ? FieldKind::ItemData
                                                            : FieldKind::Cbo;
        out.push_back({r.id, kind, b.address, bytemap::shiftOf(b.mask), bytemap::widthOf(b.mask),
                       r.disabledAtStart});
    }
    return out;
}

// Rebuilds the whole list on each call and searches it linearly, matching on the window's control
// name. Returns nullopt when no bound row carries that name.
std::optional<BoundField> findBoundField(const QString& name)
{
    for (const BoundField& f : boundFields())
        if (controlName(settingLayout(f.setting)) == name)
            return f;
    return std::nullopt;
}

} // namespace

class TestImage : public QObject {
    Q_OBJECT
private slots:
    void getBits_data();
    void getBits();
    void setBits_data();
    void setBits();
    void boundFieldRows_data();
    void boundFieldRows();
    void boundFieldsDoNotOverlap();
    void alertRowRule();
    void defaultImage_data();
    void defaultImage();
    void rangeTable();
    void rangeHandler_data();
    void rangeHandler();
    void detectRange_data();
    void detectRange();
    void captions();
};

void TestImage::getBits_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    // 0x26 is 0010 0110 in binary. Bits 2 to 3 hold 01, giving 1, and bits 4 to 5 hold 10, giving
    // 2.
    QTest::newRow("0x26 low battery gap") << 0x26 << 2 << 2 << 1;
    QTest::newRow("0x26 out of range time") << 0x26 << 4 << 2 << 2;
    QTest::newRow("whole byte") << 0xA5 << 0 << 8 << 0xA5;
    QTest::newRow("top bit") << 0x80 << 7 << 1 << 1;
    QTest::newRow("bit clear") << 0x7F << 7 << 1 << 0;
}

void TestImage::getBits()
{
    QFETCH(int, cell);
    QFETCH(int, shift);
    QFETCH(int, width);
    QFETCH(int, expected);
    PagerImage img;
    img[0x24] = quint8(cell);
    QCOMPARE(int(img.get_bits(0x24, shift, width)), expected);
    QCOMPARE(int(img[0x24]), cell); // reads only
}

void TestImage::setBits_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("expected");
    // 0xF9 is 1111 1001 in binary. Setting bit 2 gives 0xFD, clearing bit 3 gives 0xF1, and
    // clearing bit 6 gives 0xB9.
    QTest::newRow("air write on") << 0xF9 << 2 << 1 << 1 << 0xFD;
    QTest::newRow("air command off") << 0xF9 << 3 << 0 << 1 << 0xF1;
    QTest::newRow("GP range bit off") << 0xF9 << 6 << 0 << 1 << 0xB9;
    // 0x26 is 0010 0110. Clearing bits 4 to 5 gives 0000 0110, which is 0x06. Setting bits 2 to 3
    // to 3 gives 0010 1110, which is 0x2E.
    QTest::newRow("out of range time 0") << 0x26 << 4 << 0 << 2 << 0x06;
    QTest::newRow("low battery gap 3") << 0x26 << 2 << 3 << 2 << 0x2E;
    QTest::newRow("whole byte") << 0x12 << 0 << 0xEF << 8 << 0xEF;
}

void TestImage::setBits()
{
    QFETCH(int, cell);
    QFETCH(int, shift);
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(int, expected);
    PagerImage img;
    img[0x20] = quint8(cell);
    // The neighbours hold alternating bit patterns, so a write that spills into either byte
    // changes it and fails the checks below.
    img[0x1F] = 0x55;
    img[0x21] = 0xAA;
    img.set_bits(0x20, shift, value, width);
    QCOMPARE(int(img[0x20]), expected);
    QCOMPARE(int(img[0x1F]), 0x55);
    QCOMPARE(int(img[0x21]), 0xAA);
}

// The bound controls as the window's reference table gives them.
void TestImage::boundFieldRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("disabled");
    // The kinds are passed as ints because the data column is declared int.
    const int chk = int(FieldKind::Chk), cbo = int(FieldKind::Cbo), data = int(FieldKind::ItemData);
    auto row = [](const QString& n, int a, int s, int w, int k, const QString& c,
                  const QStringList& e,
                  bool d) { QTest::newRow(qPrintable(n)) << n << a << s << w << k << c << e << d; };
    row("chkCtl_10", 0x08, 7, 1, chk, "1st Capcode Enable", {}, true);
    row("chkCtl_11", 0x0C, 7, 1, chk, "2nd Capcode Enable", {}, false);
    row("chkCtl_12", 0x10, 7, 1, chk, "3rd Capcode Enable", {}, false);
    row("chkCtl_13", 0x14, 7, 1, chk, "4th Capcode Enable", {}, false);
    row("cboCtl_6", 0x1E, 7, 1, cbo, "Pager Signal Polarity", {"Normal", "Invert"}, false);
    row("chkCtl_5", 0x20, 3, 1, chk, "Air Command For Power OFF", {}, false);
    row("chkCtl_4", 0x20, 2, 1, chk, "Air Write Of Pager", {}, false);
    row("cboCtl_7", 0x21, 6, 1, cbo, "Character Set Of Pager ", {"Standard", "OEC(china)"}, false);
    row("cboCtl_1", 0x24, 2, 2, cbo, "Low Battery Alter Gap",
        {"Disable", "120 sec", "10 min", "60 min"}, false);
    row("cboMusicType_0", 0x42, 0, 8, data, "Music Type", {}, false);
    row("chkCtl_27", 0x44, 6, 1, chk, "Vibrate", {}, false);
    row("chkCtl_28", 0x44, 5, 1, chk, "Beep", {}, false);
    row("chkCtl_29", 0x44, 4, 1, chk, "Flash", {}, false);
    row("chkCtl_30", 0x45, 6, 1, chk, "Vibrate", {}, false);
    row("chkCtl_31", 0x45, 5, 1, chk, "Beep", {}, false);
    row("chkCtl_32", 0x45, 4, 1, chk, "Flash", {}, false);
    row("chkCtl_6", 0x48, 6, 1, chk, "External Phrase Enable", {}, false);
    row("cboCtl_8", 0x48, 4, 1, cbo, "Language", {"English", "Spanish"}, false);
    row("cboMusicType_1", 0x4E, 0, 8, data, "Music Type", {}, false);
    row("cboMusicType_2", 0x50, 0, 8, data, "Music Type", {}, false);
    row("cboMusicType_3", 0x52, 0, 8, data, "Music Type", {}, true);
    row("cboMusicType_4", 0x54, 0, 8, data, "Music Type", {}, true);
    row("cboMusicType_5", 0x56, 0, 8, data, "Music Type", {}, true);
    // Four alert rows: row k lies at 0x58 + 2k, and its five boxes are named chkCtl_(100 + 10k +
    // j) on bits 6, 5, 4, 7, 3. For example, k = 2, j = 3 gives chkCtl_123, "Vibrate Then Beep",
    // at 0x5C bit 7. Every row after the first starts disabled.
    const char* boxes[] = {"Vibrate", "Beep", "Flash", "Vibrate Then Beep", "Tone Of Fun. Bit"};
    const int bits[] = {6, 5, 4, 7, 3};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 5; ++j)
            row(QString("chkCtl_%1").arg(100 + 10 * k + j), 0x58 + 2 * k, bits[j], 1, chk, boxes[j],
                {}, k > 0);
}

void TestImage::boundFieldRows()
{
    QFETCH(QString, name);
    QFETCH(int, address);
    QFETCH(int, shift);
    QFETCH(int, width);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, entries);
    QFETCH(bool, disabled);
    const std::optional<BoundField> f = findBoundField(name);
    QVERIFY2(f, qPrintable(name));
    QCOMPARE(f->address, address);
    QCOMPARE(f->shift, shift);
    QCOMPARE(f->width, width);
    QCOMPARE(int(f->kind), kind);
    // Caption and entries are the settings table's; a row's check box shows the part after
    // its row caption. The frame each control stands in is the window's (tst_form1).
    const Setting& s = setting(f->setting);
    // section(": ", -1) keeps the text after the last ": ", so a row caption followed by ": Beep"
    // compares as "Beep". A caption without ": " is compared whole.
    QCOMPARE(s.caption.section(": ", -1), caption);
    // Entries are compared only for Cbo fields; the table's data gives none for check boxes and
    // ItemData lists.
    if (f->kind == FieldKind::Cbo)
        QCOMPARE(s.entries, entries);

    QCOMPARE(f->disabledAtStart, disabled);
}

void TestImage::boundFieldsDoNotOverlap()
{
    // The 43 bound fields are exactly the rows of boundFieldRows_data: 4 capcodes, 8 single
    // controls, 6 music types, 6 row boxes and 20 alert boxes.
    QCOMPARE(int(boundFields().size()), 43);
    std::array<int, 256> used{};
    for (const auto& f : boundFields()) {
        QVERIFY(f.shift + f.width <= 8);
        // Rebuilds the field's mask, for example width 2 and shift 2 gives 0x0C. used[] gathers
        // the masks per address, so any bit claimed twice shows up as a non-zero AND. A Cbo field
        // needs one entry per value its bits can hold, for example 4 entries for width 2.
        const int mask = ((1 << f.width) - 1) << f.shift;
        QVERIFY2((used[size_t(f.address)] & mask) == 0,
                 qPrintable(controlName(settingLayout(f.setting))));
        used[size_t(f.address)] |= mask;
        if (f.kind == FieldKind::Cbo)
            QCOMPARE(int(setting(f.setting).entries.size()), 1 << f.width);
    }
}

void TestImage::alertRowRule()
{
    // The alert-row helpers must agree with the settings table: box (k, j) resolves to a bound
    // control at row k's address, on the bit listed for column j.
    const int bits[] = {6, 5, 4, 7, 3};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 5; ++j) {
            const auto name = QString("chkCtl_%1").arg(alertBoxIndex(k, j));
            const std::optional<BoundField> f = findBoundField(name);
            QVERIFY(f);
            QCOMPARE(f->address, alertRowAddress(k));
            QCOMPARE(f->shift, bits[j]);
        }
}

void TestImage::defaultImage_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("bytes");
    // Each row lists the default image's 16 bytes in hex, starting at the row's address. From 0x60
    // through 0xFF every byte is 0x0C.
    QTest::newRow("0x00") << 0x00 << "00 00 00 00 04 07 01 05 92 D6 87 00 12 D6 87 00";
    QTest::newRow("0x10") << 0x10 << "12 D6 87 00 12 D6 87 00 AA AA AA AA 0E 00 00 FC";
    QTest::newRow("0x20") << 0x20 << "F9 2C 81 00 26 00 D0 DD 00 01 15 3D F1 01 EC CC";
    QTest::newRow("0x30") << 0x30 << "01 05 03 00 00 00 00 14 00 66 D0 00 14 00 A0 51";
    QTest::newRow("0x40") << 0x40 << "28 0C 24 04 70 70 00 00 00 00 00 00 00 00 20 10";
    QTest::newRow("0x50") << 0x50 << "24 10 25 10 26 10 27 10 70 00 50 00 30 0C 10 0C";
    for (int r = 0x60; r <= 0xF0; r += 0x10)
        QTest::newRow(qPrintable(QString::number(r, 16)))
            << r << QString("0C ").repeated(16).trimmed();
}

void TestImage::defaultImage()
{
    QFETCH(int, row);
    QFETCH(QString, bytes);
    // The data strings must keep exactly one blank between bytes, since the split has to yield 16
    // parts.
    const QStringList parts = bytes.split(' ');
    QCOMPARE(parts.size(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(int(DefaultImage()[row + i]), parts[i].toInt(nullptr, 16));
}

void TestImage::rangeTable()
{
    // Five ranges, in this order.
    const auto& r = frequencyRanges();
    QCOMPARE(QString(r[0].entryText), QString("929-932MHz"));
    QCOMPARE(QString(r[1].entryText), QString("400-499MHz"));
    QCOMPARE(QString(r[2].entryText), QString("278-286MHz"));
    QCOMPARE(QString(r[3].entryText), QString("137-175MHz"));
    QCOMPARE(QString(r[4].entryText), QString("130-180MHz(GP)"));
    const int mult[] = {5, 3, 3, 1, 1};
    const float step[] = {12.5f, 12.5f, 12.5f, 1.25f};
    const char* freq[] = {"93101250", "45400000", "28501250", "15300000"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(int(r[size_t(i)].PllMultiplier), mult[i]);
        // Only GP (index 4) lacks the fixed range bit, and only GP has no channel step and no
        // default frequency text.
        QCOMPARE(r[size_t(i)].fixedRangeBit, i != 4);
        if (i < 4) {
            QCOMPARE(*r[size_t(i)].ChannelStepKHz, step[i]);
            QCOMPARE(QString(r[size_t(i)].defaultFreqText), QString(freq[i]));
        }
    }
    QVERIFY(!r[4].ChannelStepKHz);
    QVERIFY(!r[4].defaultFreqText);
}

void TestImage::rangeHandler_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("bit6");
    QTest::addColumn<int>("mult");
    QTest::addColumn<float>("step");
    QTest::addColumn<QString>("text");
    // Bit 6 of byte 0x20 ends up set for the four fixed ranges and cleared for GP.
    QTest::newRow("929") << 0 << 1 << 5 << 12.5f << "93101250";
    QTest::newRow("400") << 1 << 1 << 3 << 12.5f << "45400000";
    QTest::newRow("278") << 2 << 1 << 3 << 12.5f << "28501250";
    QTest::newRow("137") << 3 << 1 << 1 << 1.25f << "15300000";
    // GP keeps the 6.25 kHz step set up below and takes the frequency text passed in.
    QTest::newRow("GP keeps the step, starts at the GP text given")
        << 4 << 0 << 1 << 6.25f << "15300625";
}

void TestImage::rangeHandler()
{
    QFETCH(int, range);
    QFETCH(int, bit6);
    QFETCH(int, mult);
    QFETCH(float, step);
    QFETCH(QString, text);
    PagerState s;
    s.image = DefaultImage();
    // Starts bit 6 at the opposite of the expected result, so apply_range must change it: 0xB9 has
    // bit 6 clear and 0xF9 has it set.
    s.image[0x20] = quint8(range == 4 ? 0xF9 : 0xB9);
    s.ChannelStepKHz = 6.25f;
    const PagerImage before = s.image;
    QString freq;
    apply_range(s, range, &freq, "15300625");
    QCOMPARE(s.rangeIndex, range);
    QCOMPARE(int(s.image.get_bits(0x20, 6, 1)), bit6);
    QCOMPARE(int(s.PllMultiplier), mult);
    QCOMPARE(s.ChannelStepKHz, step);
    QCOMPARE(freq, text);
    // Byte 0x20 is the only image byte apply_range may change.
    for (int a = 0; a < 256; ++a)
        if (a != 0x20)
            QCOMPARE(s.image[a], before[a]);
}

void TestImage::detectRange_data()
{
    QTest::addColumn<int>("incd");
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("readIndex");
    QTest::addColumn<int>("readMult");
    QTest::addColumn<int>("fileMult");
    // -1: none / unchanged
    QTest::newRow("GP by INCD 0") << 0 << 9 << 4 << -1 << -1;
    QTest::newRow("929") << 8 << 9 << 0 << 5 << 5;
    QTest::newRow("400") << 8 << 4 << 1 << 3 << 3;
    QTest::newRow("278") << 16 << 2 << 2 << 3 << 3;
    QTest::newRow("137 keeps multiplier after a read") << 80 << 1 << 3 << -1 << 1;
    QTest::newRow("unknown digit") << 8 << 7 << -1 << -1 << -1;
}

void TestImage::detectRange()
{
    QFETCH(int, incd);
    QFETCH(int, digit);
    QFETCH(int, readIndex);
    QFETCH(int, readMult);
    QFETCH(int, fileMult);
    PagerImage img;
    img[0x37] = quint8(incd);
    img[0x30] = quint8(digit);
    // Both sources must agree on the index; they may differ only in the multiplier.
    const DetectedRange read = detect_range(img, LoadedFrom::PagerRead);
    QCOMPARE(read.index.value_or(-1), readIndex);
    QCOMPARE(read.multiplier ? int(*read.multiplier) : -1, readMult);
    const DetectedRange file = detect_range(img, LoadedFrom::TableFile);
    QCOMPARE(file.index.value_or(-1), readIndex);
    QCOMPARE(file.multiplier ? int(*file.multiplier) : -1, fileMult);
}

void TestImage::captions()
{
    QCOMPARE(mainCaption(PortType::USB), QString("Quillanter USB RQ517 V5.36"));
    QCOMPARE(mainCaption(PortType::LPT), QString("Quillanter RQ517 V5.36"));
}

QTEST_GUILESS_MAIN(TestImage)
#include "tst_image.moc"
