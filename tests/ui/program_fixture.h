// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/sim_clock.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_usb/board_model.h"
#include "link_usb/sim_serial_ops.h"
#include "registry/memory_registry.h"
#include "ui/form1.h"
#include "ui/program.h"

#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace rq517::testing {

// The whole window program on simulated hardware: a USB board on COM3 (listed in an
// in-memory registry) and a printer-port board at 0x278, both on a clock that moves only
// when something waits or reads it.
struct ProgramFixture {
    // folders, when given, replace the ones found from appFolder (an installed program);
    // service, when given, shows the boxes and dialogs instead of the scripted messages.
    explicit ProgramFixture(PortType portType = PortType::USB,
                            std::optional<TableFolders> folders = {},
                            MessageService* service = nullptr);
    ProgramFixture(PortType portType, MessageService* service)
        : ProgramFixture(portType, std::nullopt, service)
    {
    }
    ~ProgramFixture();

    // Runs the start-up sequence, then opens tableFile when one is given.
    Form1& start(const QString& tableFile = {});
    Form1& form() { return program->window(); }
    PagerState& state() { return program->window().state(); }
    void setWriteMode(bool write);

    // The pager memory of the board the build talks to.
    PagerImage boardMemory();
    void loadBoard(const PagerImage& image);
    // Every byte differs from its neighbours; byte 0x37 is not zero and byte 0x30 is 7,
    // so that a read of it selects no range; showing it asks no question.
    static PagerImage pattern(int seed);

    template <class T> T* child(const QString& name) const
    {
        T* w = program->window().findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }

    // A series' lanes drive these boards, each on a clock of its own: the board on COM3
    // (the device BoardDevice) and those added here, which a series' board scanner finds
    // while its station is open.
    BoardModel& addBoard(const QString& device);
    // The device is listed no more and its board answers nothing from now on.
    void unplug(const QString& device);
    BoardModel& boardOn(const QString& device);
    // Every device a scan lists now, COM3's first.
    QStringList listedDevices() const;

    static constexpr int BoardCom = 3;
    static constexpr const char* BoardDevice = "\\Device\\Serial3";
    static constexpr quint16 LptBase = 0x278;

    QTemporaryDir ledgerHome;
    PortType portType;
    SimClock clock;
    MemoryRegistry registry;
    SimSerialOps sio{clock};
    BoardModel board;
    Eeprom24C02 eeprom{clock, LptBase};
    ScriptedMessages messages;
    mutable std::mutex boardsMutex;
    std::map<QString, std::unique_ptr<BoardModel>> extraBoards;
    QStringList unplugged;
    QTemporaryDir appFolder;
    std::unique_ptr<Program> program;
};

} // namespace rq517::testing
