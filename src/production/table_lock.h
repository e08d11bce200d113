// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace rq517 {

// An advisory lock on a table file for the length of a series, so that two series never
// hand out the capcodes of one file. It is an flock on "FILE.lock" beside the file (the
// file itself is replaced by each save), or on the file when no lock file can be made
// there; the system drops it when the process ends, however it ends.
class TableLock {
public:
    TableLock() = default;
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // path: the file's name as the folder holds it; shown: that name for messages. False
    // with the message when another series holds it or it cannot be locked.
    bool lock(const QByteArray& path, const QString& shown, QString* error);
    void unlock();
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace rq517
