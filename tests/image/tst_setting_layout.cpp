// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/bound_fields.h"
#include "image/setting_layout.h"

#include <QTest>
#include <set>
#include <string>

using namespace rq517;

// The byte map: every bit of the 256 bytes has exactly one owner.
class TstSettingLayout : public QObject {
    Q_OBJECT
private slots:
    void everyBitHasExactlyOneOwner();
    void rowsAreIndexedByTheirIdAndNamedOnce();
    void boundControlsLieInTheirSettingsBits();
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
    for (const SettingLayout& s : kSettingLayouts) {
        QVERIFY(!s.bits.empty());
        for (const ByteBits& bb : s.bits)
            claim(bb.address, bb.mask, std::string(s.name));
    }
    for (const ReservedRange& r : kReservedRanges) {
        QVERIFY(r.first <= r.last);
        for (int a = r.first; a <= r.last; ++a)
            claim(a, r.mask, "reserved " + std::string(r.name));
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

// The window's bound controls are views of the same bits.
void TstSettingLayout::boundControlsLieInTheirSettingsBits()
{
    for (const BoundField& f : boundFields()) {
        const quint8 mask = quint8(((1 << f.width) - 1) << f.shift);
        int owners = 0;
        for (const SettingLayout& s : kSettingLayouts)
            for (const ByteBits& bb : s.bits)
                owners += bb.address == f.address && bb.mask == mask;
        QVERIFY2(owners == 1, std::string(f.objectName).c_str());
    }
}

QTEST_GUILESS_MAIN(TstSettingLayout)
#include "tst_setting_layout.moc"
