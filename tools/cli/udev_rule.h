// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>

namespace rq517::cli {

// What the system tells about a device, under udev's property names: ID_VENDOR_ID,
// ID_MODEL_ID (four hex digits each), ID_SERIAL_SHORT, ID_VENDOR, ID_MODEL.
using DeviceProperties = QMap<QString, QString>;

// Where the properties of a serial device come from; tests feed their own.
using DevicePropertySource = std::function<DeviceProperties(const QString& device)>;

// The properties Qt's serial port listing has for device (from udev's database or sysfs);
// empty when the device is not a port the system lists, such as a pseudo-terminal.
DeviceProperties systemDeviceProperties(const QString& device);

// KEY=VALUE lines as `udevadm info --query=property` prints them; other lines are ignored.
DeviceProperties parseUdevProperties(const QByteArray& text);

// The rule text for the board on device, or why there can be none.
struct UdevRule {
    QString text;    // comment lines and the one rule line, ending in a line break
    QString problem; // set when the device cannot be named by a rule
    QString warning; // set when the rule may match more than this board
};
UdevRule udevRuleFor(const QString& device, const DeviceProperties& properties);

// The udev-rule command with its properties from source (unless --properties names a file).
int runUdevRule(const QStringList& args, const DevicePropertySource& source);

// Where the rule is to be installed: before systemd's seat rules, which act on uaccess.
inline constexpr char UdevRuleFile[] = "/etc/udev/rules.d/70-rq517-board.rules";

} // namespace rq517::cli
