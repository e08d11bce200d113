// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "soak.h"

namespace rq517::soak {

// Table-file saves onto file systems that fail part-way through the write: a child process
// saves with a random file-size limit (the programs ignore the signal, so the write fails
// with EFBIG), and, where a tmpfs can be mounted, a tiny one filled to a random level. The
// files saved over are new names, plain files, longer files, hard links, symbolic links
// and (as root) files that must be written in place because the folder takes no new files
// or the owner cannot be kept. After each save the file is the old one or the new one,
// whole, and the save said it failed exactly when the file was not replaced.
class FileSection : public Section {
public:
    const char* name() const override { return "file"; }
    Figures run(std::mt19937& rng, int transfers, bool verbose) override;
};

} // namespace rq517::soak
