#pragma once

#include "registry/com_port_numbers.h"
#include "registry/registry_layer.h"

#include <QMap>
#include <QStringList>
#include <vector>

namespace rq517 {

// The registry of a system that has none: it knows only the serial-port key
// "HKLM\HARDWARE\DEVICEMAP\SERIALCOMM", whose values it makes from the machine's serial
// devices when the key is opened: value name the device path, data "COMn" (REG_SZ).
// The devices are those Qt lists plus the existing paths named in RQ517_EXTRA_PORTS
// (colon-separated), which is how a virtual board on a pseudo-terminal is found.
class SerialDeviceRegistry : public RegistryLayer {
public:
    explicit SerialDeviceRegistry(ComPortNumbers& numbers, bool includeSystemPorts = true)
        : m_numbers(numbers), m_includeSystemPorts(includeSystemPorts)
    {
    }

    // The device paths the key would list now, in listing order (by COM number).
    QStringList currentDevices();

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

    ComPortNumbers& m_numbers;
    bool m_includeSystemPorts;
    // Each open key sees the devices as they were when it was opened.
    QMap<RegHandle, std::vector<Entry>> m_open;
    RegHandle m_next = 0x1000;
};

} // namespace rq517
