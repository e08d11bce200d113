// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_usb/port_names.h"

#include <QDir>
#include <QFileInfo>

namespace rq517 {

QString byIdName(const QString& device, const QString& byIdDir)
{
    // A device that does not exist resolves to an empty path, so no link can match it.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    // Sorted by name, so when several links lead to one device the alphabetically first is
    // returned.
    const QFileInfoList links =
        QDir(byIdDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        // Canonical paths are compared, so a link reaching the device through another link still
        // matches.
        if (link.isSymLink() && link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return {};
}

} // namespace rq517
