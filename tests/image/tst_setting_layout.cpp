// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/alert_rows.h"
#include "image/setting_layout.h"

#include <QTest>
#include <algorithm>
#include <set>
#include <string>

using namespace rq517;

// The byte map: every bit of the 256 bytes has exactly one owner.
class TstSettingLayout : public QObject {
    Q_OBJECT
private slots:
    void everyBitHasExactlyOneOwner();
    void rowsAreIndexedByTheirIdAndNamedOnce();
    void rowCodedSettingsFitTheirBits();
};

void TstSettingLayout::everyBitHasExactlyOneOwner()
{
    std::array<std::array<std::string, 8>, 256> owner;
    QStringList clashes;
    auto claim = [&](int address, quint8 mask, const std::string& who) {
        QVERIFY2(address >= 0 && address < 256, who.c_str());
        for (int b = 0; b < 8; ++b) {
            if (!(mask & (1 << b)))
                continue;
            std::string& o = owner[size_t(address)][size_t(b)];
            if (!o.empty())
                clashes << QString("byte 0x%1 bit %2: %3 and %4")
                               .arg(address, 2, 16, QChar('0'))
                               .arg(b)
                               .arg(QString::fromStdString(o), QString::fromStdString(who));
            o = who;
        }
    };
    // A check box of one bit may take a bit the byte map reserves: adding a check box is one
    // row. Any other setting on a reserved bit, or a row's bit moved off its own place (which
    // leaves that place without an owner), still fails.
    std::array<quint8, 256> takenFromReserved{};
    for (const SettingLayout& s : kSettingLayouts) {
        QVERIFY(!s.bits.empty());
        for (const ByteBits& bb : s.bits)
            claim(bb.address, bb.mask, std::string(s.name));
        if (s.kind == SettingKind::Check && s.bits.size() == 1 &&
            bytemap::widthOf(s.bits[0].mask) == 1)
            takenFromReserved[size_t(s.bits[0].address)] |= s.bits[0].mask;
    }
    for (const ReservedRange& r : kReservedRanges) {
        QVERIFY(r.first <= r.last);
        for (int a = r.first; a <= r.last; ++a)
            claim(a, r.mask & ~takenFromReserved[size_t(a)], "reserved " + std::string(r.name));
    }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    QStringList orphans;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 8; ++b)
            if (owner[size_t(a)][size_t(b)].empty())
                orphans << QString("byte 0x%1 bit %2").arg(a, 2, 16, QChar('0')).arg(b);
    QVERIFY2(orphans.isEmpty(), qPrintable(orphans.join('\n')));
}

void TstSettingLayout::rowsAreIndexedByTheirIdAndNamedOnce()
{
    std::set<std::string_view> names;
    for (int i = 0; i < SettingCount; ++i) {
        const SettingLayout& s = kSettingLayouts[size_t(i)];
        QCOMPARE(int(s.id), i);
        QVERIFY2(!s.name.empty() && !s.caption.empty(), qPrintable(QString::number(i)));
        QVERIFY2(names.insert(s.name).second, std::string(s.name).c_str());
        if (s.enabledBy != SettingId::None)
            QCOMPARE(settingLayout(s.enabledBy).kind, SettingKind::Check);
    }
}

// A check box or list that its row codes lies in one byte; a box holds one bit, a list's
// entries stand for distinct values that its bits can hold.
void TstSettingLayout::rowCodedSettingsFitTheirBits()
{
    int coded = 0;
    for (const SettingLayout& s : kSettingLayouts) {
        if (!codedByRow(s))
            continue;
        ++coded;
        const int width = bytemap::widthOf(s.bits[0].mask);
        const int shift = bytemap::shiftOf(s.bits[0].mask);
        QVERIFY2(shift + width <= 8, std::string(s.name).c_str());
        // The mask is one run of bits.
        QCOMPARE(int(s.bits[0].mask), ((1 << width) - 1) << shift);
        std::set<int> values;
        for (const ListEntry& e : s.entries) {
            QVERIFY2(e.value >= 0 && e.value < (1 << width), std::string(s.name).c_str());
            QVERIFY2(values.insert(e.value).second, std::string(s.name).c_str());
        }
    }
    // Every check box and list is coded by its row (37 bound by their bits, the baud rate
    // and the six melodies) but battery saving, whose box stores a whole byte, and the
    // out-of-range and sequential-lock lists, whose entries the timer codecs map; those have
    // codecs of their own. A new check-box or list row is coded by its row and changes
    // nothing here.
    QStringList notCoded;
    for (const SettingLayout& s : kSettingLayouts)
        if ((s.kind == SettingKind::Check || s.kind == SettingKind::List) && !codedByRow(s))
            notCoded << QString::fromLatin1(s.name.data(), qsizetype(s.name.size()));
    QCOMPARE(notCoded, (QStringList{"battery_saving", "out_of_range", "sequential_lock"}));
    QCOMPARE(coded, int(kSettingLayouts.size()) -
                        int(std::count_if(kSettingLayouts.begin(), kSettingLayouts.end(),
                                          [](const SettingLayout& s) {
                                              return s.kind != SettingKind::Check &&
                                                     s.kind != SettingKind::List;
                                          })) -
                        3);
}

QTEST_GUILESS_MAIN(TstSettingLayout)
#include "tst_setting_layout.moc"
