// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/port_type.h"

#include <QString>
#include <QStringList>

namespace rq517 {

// The window program's command line, without the program name: --help and --version, or
// at most one table file to open after the start-up. Help and version win over anything
// else, so they can be answered before the toolkit (which needs a display) has taken its
// own options.
struct WindowArguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString tableFile;
    QString error;

    static WindowArguments parse(const QStringList& args);
};

// "rq517" or "rq517-lpt".
QString windowProgramName(PortType portType);
QString windowUsage(PortType portType);
// The program's name and the build's version, one line.
QString versionLine(const QString& program);

} // namespace rq517
