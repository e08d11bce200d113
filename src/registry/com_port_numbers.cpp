// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/com_port_numbers.h"

namespace rq517 {

int ComPortNumbers::numberFor(const QString& devicePath)
{
    auto it = m_numbers.constFind(devicePath);
    if (it != m_numbers.constEnd())
        return *it;
    // m_next only grows, so no number is handed out twice and both maps stay inverse.
    const int n = m_next++;
    m_numbers.insert(devicePath, n);
    m_paths.insert(n, devicePath);
    return n;
}

void ComPortNumbers::assign(QStringList devicePaths)
{
    // Sorting gives new paths ascending numbers; paths already numbered keep theirs.
    devicePaths.sort();
    for (const QString& p : devicePaths)
        numberFor(p);
}

} // namespace rq517
