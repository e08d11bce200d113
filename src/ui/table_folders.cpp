#include "ui/table_folders.h"

#include "rq517_version.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rq517 {

TableFolders TableFolders::forProgram(const QString& appFolder)
{
    TableFolders f;
    f.appFolder = appFolder;
    const QString installed = QDir::cleanPath(QStringLiteral(RQ517_INSTALL_BINDIR));
    // Checked by path too, since the superuser may write anywhere and must still not
    // leave its table files among the system's programs.
    f.appFolderWritable =
        QFileInfo(appFolder).isWritable() && QDir::cleanPath(appFolder) != installed;
    f.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    f.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return f;
}

QString TableFolders::defaultTablePath() const
{
    return QDir(usesUserFolder() ? userDataFolder : appFolder).filePath("default.tbl");
}

QString TableFolders::dialogFolder(const QString& currentTablePath) const
{
    if (!usesUserFolder())
        return appFolder;
    // The data folder is hidden from the user; start there only for a file they chose.
    const QFileInfo current(currentTablePath);
    if (!currentTablePath.isEmpty() && current.absoluteFilePath() != defaultTablePath() &&
        current.absoluteDir().exists())
        return current.absolutePath();
    if (QFileInfo(documentsFolder).isDir())
        return documentsFolder;
    return QDir::homePath();
}

} // namespace rq517
