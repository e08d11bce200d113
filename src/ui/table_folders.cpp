// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/table_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rq517 {

namespace {

QString realFolder(const QString& folder)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : real;
}

bool isSameOrBelow(const QString& folder, const QString& top)
{
    return folder == top || folder.startsWith(top + '/');
}

} // namespace

bool TableFolders::isInstalledFolder(const QString& appFolder)
{
    const QString real = realFolder(appFolder);
    if (isSameOrBelow(real, realFolder(QStringLiteral(RQ517_BUILD_DIR))))
        return false;
    const QString bindir = QDir::cleanPath(QStringLiteral(RQ517_RELATIVE_BINDIR));
    if (QDir::isAbsolutePath(bindir))
        return real == realFolder(bindir);
    return real.endsWith('/' + bindir);
}

TableFolders TableFolders::forProgram(const QString& appFolder)
{
    TableFolders f;
    f.appFolder = appFolder;
    // An installed program's folder counts as not writable whoever runs it: the superuser
    // may write anywhere and must still not leave its table files among the programs.
    f.appFolderWritable = QFileInfo(appFolder).isWritable() && !isInstalledFolder(appFolder);
    f.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    f.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return f;
}

QString TableFolders::defaultTablePath() const
{
    return QDir(usesUserFolder() ? userDataFolder : appFolder).filePath("default.tbl");
}

QString TableFolders::presetTablePath() const
{
    return QDir(appFolder).filePath("default.tbl");
}

QString TableFolders::startTablePath() const
{
    if (QFileInfo::exists(defaultTablePath()))
        return defaultTablePath();
    if (usesUserFolder() && QFileInfo::exists(presetTablePath()))
        return presetTablePath();
    return {};
}

QString TableFolders::saveTarget(const QString& path) const
{
    if (usesUserFolder() && QFileInfo(path).absoluteFilePath() == presetTablePath())
        return defaultTablePath();
    return path;
}

QString TableFolders::dialogFolder(const QString& currentTablePath) const
{
    if (!usesUserFolder())
        return appFolder;
    // The data folder is hidden from the user, and the program's folder is not theirs:
    // start beside the current file only for a file they chose.
    const QFileInfo current(currentTablePath);
    if (!currentTablePath.isEmpty() && current.absoluteFilePath() != defaultTablePath() &&
        current.absoluteFilePath() != presetTablePath() && current.absoluteDir().exists())
        return current.absolutePath();
    if (QFileInfo(documentsFolder).isDir())
        return documentsFolder;
    return QDir::homePath();
}

} // namespace rq517
