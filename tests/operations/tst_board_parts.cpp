// SPDX-License-Identifier: GPL-3.0-or-later
// Both links wired by BoardParts on simulated boards: what a verify that found the pager
// different gives for listing the differences.
#include "common/sim_clock.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_usb/board_model.h"
#include "link_usb/sim_serial_ops.h"
#include "operations/board_parts.h"
#include "registry/memory_registry.h"

#include <QtTest>
#include <algorithm>

using namespace rq517;

Q_DECLARE_METATYPE(rq517::PortType)

namespace {

constexpr int Com = 3;

PagerImage pattern(int seed)
{
    PagerImage image;
    for (int i = 0; i < PagerImage::Size; ++i)
        image[i] = quint8((i * 37 + seed * 11 + 5) & 0xFF);
    return image;
}

// A USB board on COM3 and a printer-port board at 0x378, on simulated time.
struct Boards {
    explicit Boards(PortType type) : parts(type, status, hardware())
    {
        registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                           "\\Device\\Serial3", "COM3");
        sio.addBoard(Com, &board);
        parts.usb().BoardPort = Com;
        parts.usb().PortCount = 1;
        eeprom.setPortsAtEveryBase(true);
        eeprom.setBusLog(true);
    }
    BoardHardware hardware()
    {
        BoardHardware hw;
        hw.clock = &clock;
        hw.serial = &sio;
        hw.registry = &registry;
        hw.portIO = &eeprom;
        return hw;
    }
    void load(const PagerImage& image)
    {
        for (int i = 0; i < PagerImage::Size; ++i)
            board.memory()[size_t(i)] = image[i];
        eeprom.setContents(image);
    }
    int bytesFromMemory() const
    {
        return int(std::count_if(eeprom.events().begin(), eeprom.events().end(),
                                 [](const Eeprom24C02::BusEvent& e) {
                                     return e.kind == Eeprom24C02::BusEvent::FromMemory;
                                 }));
    }

    SimClock clock;
    MemoryRegistry registry;
    SimSerialOps sio{clock};
    BoardModel board;
    Eeprom24C02 eeprom{clock};
    NullBoardStatus status;
    BoardParts parts;
};

} // namespace

class TestBoardParts : public QObject {
    Q_OBJECT
private slots:
    void pagerAfterMismatch_data();
    void pagerAfterMismatch();
};

void TestBoardParts::pagerAfterMismatch_data()
{
    QTest::addColumn<PortType>("portType");
    QTest::addColumn<int>("differsAt"); // -1: the pager holds the image
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<int>("dropOutAfter"); // printer port: the memory goes after so many
                                           // acknowledged control bytes; -1 never
    QTest::addColumn<bool>("listed");      // the whole pager is there to list
    QTest::addColumn<QStringList>("readFailure");
    for (PortType t : {PortType::USB, PortType::LPT}) {
        const char* p = t == PortType::USB ? "USB" : "LPT";
        QTest::addRow("%s, differs at byte 10", p)
            << t << 10 << false << -1 << true << QStringList{};
        QTest::addRow("%s, differs at the last byte", p)
            << t << 255 << false << -1 << true << QStringList{};
        QTest::addRow("%s, equal", p) << t << -1 << false << -1 << false << QStringList{};
        QTest::addRow("%s, pager not readable", p)
            << t << 10 << true << -1 << false << QStringList{};
    }
    // The verify read up to the difference and saw the pager still answer at its end (its
    // third control byte); the read for the listing finds the pager gone.
    QTest::newRow("LPT, pager gone before the listing's read")
        << PortType::LPT << 10 << false << 3 << false << QStringList{"Read error!"};
}

// The verify's own read-back serves when it read every byte; the printer-port verify, which
// stops at the first difference, is followed by a read of the whole pager.
void TestBoardParts::pagerAfterMismatch()
{
    QFETCH(PortType, portType);
    QFETCH(int, differsAt);
    QFETCH(bool, unreadable);
    QFETCH(int, dropOutAfter);
    QFETCH(bool, listed);
    QFETCH(QStringList, readFailure);
    Boards b(portType);
    const PagerImage image = pattern(1);
    PagerImage memory = image;
    if (differsAt >= 0)
        memory[differsAt] = quint8(memory[differsAt] ^ 0x40);
    b.load(memory);
    if (unreadable) {
        b.board.setMemoryFault(BoardFault::Silent);
        b.eeprom.setPagerPresent(false);
    }
    if (dropOutAfter >= 0)
        b.eeprom.setDropOutAfter(dropOutAfter);
    NullProgress progress;

    Programmer& programmer = b.parts.programmer();
    const TransferOutcome verify = programmer.verify_image(image, progress);
    QCOMPARE(verify.mismatch, differsAt >= 0 && !unreadable);
    const size_t framesAfterVerify = b.sio.written(Com).size();
    const int bytesAfterVerify = b.bytesFromMemory();
    TransferOutcome failure;
    const auto pager = rq517::pagerAfterMismatch(programmer, verify, progress, &failure);
    programmer.releaseLinesIfLpt();

    QCOMPARE(pager.has_value(), listed);
    if (listed)
        QCOMPARE(*pager, memory);
    QCOMPARE(failure.texts(), readFailure);
    // Only a printer-port verify that stopped early reads again, and then the whole pager.
    const bool readAgain =
        portType == PortType::LPT && verify.mismatch && differsAt < PagerImage::Size - 1;
    QCOMPARE(b.sio.written(Com).size(), framesAfterVerify);
    if (readAgain && listed)
        QCOMPARE(b.bytesFromMemory() - bytesAfterVerify, PagerImage::Size);
    else if (!readAgain)
        QCOMPARE(b.bytesFromMemory(), bytesAfterVerify);
}

QTEST_GUILESS_MAIN(TestBoardParts)
#include "tst_board_parts.moc"
