// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registry/com_port_numbers.h"
#include "registry/device_change_watch.h"
#include "registry/registry_layer.h"

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <functional>
#include <vector>

namespace rq517 {

// The registry of a system that has none: it knows only the serial-port key
// "HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", whose values it makes from the machine's serial
// devices when the key is opened: value name the device path, data "COMn" (REG_SZ).
// The devices are those Qt lists plus the existing paths named in RQ517_EXTRA_PORTS
// (colon-separated), which is how a virtual board on a pseudo-terminal is found.
//
// Walking the system's devices is the costly part (thousands of file opens), so a
// listing walks once: the value reads made while the listing's key is open see the
// devices of that key instead of walking again. And a listing walks only when /dev has
// changed since the last walk (a device node came or went), or a minute has passed: the
// presence tick lists the ports every 3 seconds, almost always to find them unchanged.
class SerialDeviceRegistry : public RegistryLayer {
public:
    // The system's serial devices, by path.
    using DeviceWalk = std::function<QStringList()>;

    explicit SerialDeviceRegistry(ComPortNumbers& numbers, bool includeSystemPorts = true)
        : m_numbers(numbers), m_includeSystemPorts(includeSystemPorts)
    {
    }

    // The device paths the key would list now, in listing order (by COM number).
    QStringList currentDevices();
    // Replaces the walk over QSerialPortInfo (tests count and feed it).
    void setDeviceWalk(DeviceWalk walk) { m_walk = std::move(walk); }
    // Replaces the question whether /dev changed since it was last asked.
    void setChangeCheck(std::function<bool()> changed) { m_changed = std::move(changed); }
    static QStringList systemDevices();

    long openKey(RegHandle root, const QString& subKey, RegHandle* key) override;
    long openKeyRead(RegHandle root, const QString& subKey, RegHandle* key) override;
    long enumValue(RegHandle key, quint32 index, int nameChars, int dataBytes,
                   RegEnumEntry* entry) override;
    long queryValue(RegHandle key, const QString& name, int dataBytes, quint32* type,
                    QByteArray* data) override;
    long closeKey(RegHandle key) override;

private:
    struct Entry {
        QByteArray name;
        QByteArray data;
    };

    // Entries of the key as the devices are now; a path too long for a value name is
    // listed under its "COMn" text instead, so it still gets its entry.
    std::vector<Entry> listEntries();

    ComPortNumbers& m_numbers;
    bool m_includeSystemPorts;
    DeviceWalk m_walk;
    std::function<bool()> m_changed;
    DeviceChangeWatch m_devWatch;
    QStringList m_systemDevices; // as the last walk found them
    QElapsedTimer m_sinceWalk;   // invalid until the first walk
    // The key opened for the listing that is still open, 0 when none is.
    RegHandle m_listing = 0;
    // Each open key sees the devices as they were when it was opened.
    QMap<RegHandle, std::vector<Entry>> m_open;
    RegHandle m_next = 0x1000;
};

} // namespace rq517
