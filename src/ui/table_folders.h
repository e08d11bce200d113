// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rq517 {

// Where default.tbl is kept and where the Open and Save dialogs start. A program whose own
// folder takes files (a build tree, a copy unpacked anywhere) keeps both there. An
// installed one does not write its folder, so default.tbl goes to the user's data folder
// and the dialogs start beside the current table file, or in the user's documents folder
// while that is still default.tbl. A default.tbl beside an installed program is a preset:
// loaded when the user has no copy of their own, and saved to the user's copy.
struct TableFolders {
    QString appFolder;
    bool appFolderWritable = true;
    QString userDataFolder;
    QString documentsFolder;

    // The real folders. The program's folder counts as not writable when the process
    // cannot write it or when the program runs installed: from a folder named as the
    // build installs programs (bin below a prefix), outside its build tree. Decided from
    // the folder's real path, so that any install prefix counts.
    static TableFolders forProgram(const QString& appFolder);
    static bool isInstalledFolder(const QString& appFolder);

    bool usesUserFolder() const { return !appFolderWritable; }
    // Where default.tbl is saved.
    QString defaultTablePath() const;
    // The default.tbl beside the program.
    QString presetTablePath() const;
    // The default.tbl loaded at start-up: the user's copy, else the preset beside an
    // installed program; empty when there is none.
    QString startTablePath() const;
    // Where a Save to path goes: the user's copy for the preset, path itself otherwise.
    QString saveTarget(const QString& path) const;
    QString dialogFolder(const QString& currentTablePath) const;
};

} // namespace rq517
