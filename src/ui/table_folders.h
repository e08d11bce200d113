#pragma once

#include <QString>

namespace rq517 {

// Where default.tbl is kept and where the Open and Save dialogs start. A program whose own
// folder takes files (a build tree) keeps both there. An installed one cannot write its
// folder, so default.tbl goes to the user's data folder and the dialogs start beside the
// current table file, or in the user's documents folder while that is still default.tbl.
struct TableFolders {
    QString appFolder;
    bool appFolderWritable = true;
    QString userDataFolder;
    QString documentsFolder;

    // The real folders: the program's folder counts as not writable when the process
    // cannot write it or when it is the folder the build installs the programs into.
    static TableFolders forProgram(const QString& appFolder);

    bool usesUserFolder() const { return !appFolderWritable; }
    QString defaultTablePath() const;
    QString dialogFolder(const QString& currentTablePath) const;
};

} // namespace rq517
