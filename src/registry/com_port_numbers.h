// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace rq517 {

// The COM numbers of the serial devices: a device gets the next free number the first
// time it is seen and keeps it for the whole run, also while it is unplugged, so that
// the board's port number stays valid across the presence ticks. The port listing and
// the serial layer share one instance.
class ComPortNumbers {
public:
    // The number of a device path, assigning the next one (from 1) when it is new.
    int numberFor(const QString& devicePath);
    // Numbers in sorted path order for the paths not seen before, so a listing gives
    // the same numbers whatever order the system reports its devices in.
    void assign(QStringList devicePaths);
    // The device path of a number, empty when none has it.
    QString devicePath(int number) const { return m_paths.value(number); }
    int known(const QString& devicePath) const { return m_numbers.value(devicePath, -1); }

private:
    QMap<QString, int> m_numbers;
    QMap<int, QString> m_paths;
    int m_next = 1;
};

} // namespace rq517
