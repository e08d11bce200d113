// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace rq517 {

// The lock file the serial layer takes for a device ("LCK.." and the device's name under /dev,
// slashes made underscores), in the first of its lock folders that it would use.
QString serialLockPath(const QString& device);

enum class LockOwner {
    None,    // no lock file
    Alive,   // names a process that exists, other than this one
    Gone,    // names a process that no longer exists
    Unknown, // unreadable, no process id in it, ours, or written on another host
};

struct LockLook {
    LockOwner owner = LockOwner::None;
    long pid = 0;
};

// Reads the process id of a lock file: the text form (the id on the first line, optionally
// padded, with further lines after it) or the four-byte binary form of older tools.
LockLook lookAtSerialLock(const QString& lockPath);

// Removes a lock file whose process is gone, provided it is still the file that was looked at
// and still names a process that is gone. False when it stays.
bool removeStaleSerialLock(const QString& lockPath);

// Writes a trial lock file the way the serial layer does and removes it again; returns the
// system's reason when that fails ("File too large"), empty when it can be written.
QString serialLockWriteProblem(const QString& lockPath);

} // namespace rq517
