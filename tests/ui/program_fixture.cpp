// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_fixture.h"

#include <QFile>

#include "link_lpt/sim_shared_port.h"
#include "production/lane.h"
#include "registry/registry_access.h"

#include <QRadioButton>

namespace rq517::testing {

ProgramFixture::ProgramFixture(PortType type, std::optional<TableFolders> folders,
                               MessageService* service)
    : portType(type)
{
    // The series' capcode ledger lives in the fixture's own folder, not the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(ledgerHome.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ledgerHome.path()));
    // Busy loops (the printer-port timing) poll the clock without waiting.
    clock.setAutoAdvancePerRead(1);
    const QString key = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");
    registry.addKey(clsRegistryAccess::HKEY_LOCAL_MACHINE, key);
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, key, "\\Device\\Serial3", "COM3");
    sio.addBoard(BoardCom, &board);
    // A port at every classic base, the board on one of them.
    eeprom.setPortsAtEveryBase(true);
    ProgramParts parts;
    parts.clock = &clock;
    parts.serial = &sio;
    parts.registry = &registry;
    parts.portIO = &eeprom;
    parts.appFolder = appFolder.path();
    parts.tableFolders = std::move(folders);
    parts.station.lanes = [this](const LaneBoard& b) {
        LaneHardware hw;
        if (b.type == PortType::LPT) {
            // The chip's write cycle runs on its own clock, so the lane waits on that one.
            hw.portIO = std::make_unique<PortView>(eeprom);
            hw.clock = std::make_unique<ClockView>(clock);
            return hw;
        }
        auto laneClock = std::make_unique<SimClock>();
        laneClock->setAutoAdvancePerRead(1);
        auto serial = std::make_unique<SimSerialOps>(*laneClock);
        serial->addBoard(Lane::ComNumber, &boardOn(b.device));
        hw.serial = std::move(serial);
        hw.clock = std::move(laneClock);
        return hw;
    };
    parts.station.scanIntervalMs = 50;
    parts.station.scanPorts = [this] { return listedDevices(); };
    parts.station.scanProbe = [this](const QString& device) {
        return listedDevices().contains(device);
    };
    program = std::make_unique<Program>(portType, service ? *service : messages, parts);
}

ProgramFixture::~ProgramFixture() = default;

Form1& ProgramFixture::start(const QString& tableFile)
{
    program->start(tableFile);
    return form();
}

void ProgramFixture::setWriteMode(bool write)
{
    child<QRadioButton>(write ? "WriteOpt" : "ModifyOpt")->click();
}

PagerImage ProgramFixture::boardMemory()
{
    if (portType == PortType::LPT)
        return eeprom.contents();
    return PagerImage(board.memory());
}

void ProgramFixture::loadBoard(const PagerImage& image)
{
    for (int i = 0; i < PagerImage::Size; ++i)
        board.memory()[size_t(i)] = image[i];
    eeprom.setContents(image);
}

BoardModel& ProgramFixture::addBoard(const QString& device)
{
    const std::lock_guard lock(boardsMutex);
    auto& b = extraBoards[device];
    if (!b)
        b = std::make_unique<BoardModel>();
    unplugged.removeAll(device);
    return *b;
}

void ProgramFixture::unplug(const QString& device)
{
    BoardModel& b = boardOn(device);
    b.setProbeFault(BoardFault::Silent);
    b.setMemoryFault(BoardFault::Silent);
    const std::lock_guard lock(boardsMutex);
    unplugged << device;
}

BoardModel& ProgramFixture::boardOn(const QString& device)
{
    const std::lock_guard lock(boardsMutex);
    const auto it = extraBoards.find(device);
    return it == extraBoards.end() ? board : *it->second;
}

QStringList ProgramFixture::listedDevices() const
{
    const std::lock_guard lock(boardsMutex);
    QStringList list{QString::fromLatin1(BoardDevice)};
    for (const auto& [device, b] : extraBoards)
        list << device;
    for (const QString& gone : unplugged)
        list.removeAll(gone);
    return list;
}

PagerImage ProgramFixture::pattern(int seed)
{
    PagerImage img;
    for (int i = 0; i < PagerImage::Size; ++i)
        img[i] = quint8((i * 37 + seed * 11 + 5) & 0xFF);
    img[0x37] = 0x5A;
    img[0x30] = 7;
    // Battery saving as the window writes it, so that showing the image keeps it.
    img[0x1D] = 14;
    // No capcode row asks its questions when shown: "Vibrate Then Beep" and "Tone Of Fun.
    // Bit" stay clear.
    for (int row = 0x58; row <= 0x5E; row += 2)
        img[row] = quint8(img[row] & ~0x88);
    return img;
}

} // namespace rq517::testing
