// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_arguments.h"

#include "rq517_version.h"

namespace rq517 {

WindowArguments WindowArguments::parse(const QStringList& args)
{
    WindowArguments out;
    bool help = false;
    bool version = false;
    bool optionsEnd = false;
    QStringList files;
    // One pass sorts every argument; after "--" each argument counts as a file, even one starting
    // with '-'. A lone "-" is always a file.
    for (const QString& a : args) {
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (a == "--help" || a == "-h")) {
            help = true;
        } else if (!optionsEnd && (a == "--version" || a == "-V" || a == "-v")) {
            version = true;
        } else if (!optionsEnd && a.startsWith('-') && a != "-") {
            // Only the first unknown option is reported; later ones leave that message as it is.
            if (out.error.isEmpty())
                out.error = "unknown option: " + a;
        } else {
            files << a;
        }
    }
    // More than one file is an error only when no unknown option was reported first.
    if (out.error.isEmpty() && files.size() > 1)
        out.error = "only one table file can be opened";
    // Help wins over version, version over an error, and an error over a file. For example,
    // "--bogus --help" gives Help, and the unknown-option text is dropped below.
    if (help)
        out.action = Action::Help;
    else if (version)
        out.action = Action::Version;
    else if (!out.error.isEmpty())
        out.action = Action::Error;
    else if (!files.isEmpty())
        out.tableFile = files.first();
    // The error text stays only when the action is Error, so callers can rely on it being empty
    // otherwise.
    if (out.action != Action::Error)
        out.error.clear();
    return out;
}

QString windowProgramName(PortType portType)
{
    return portType == PortType::LPT ? QStringLiteral("rq517-lpt") : QStringLiteral("rq517");
}

QString windowUsage(PortType portType)
{
    const QString board = portType == PortType::LPT ? "a programmer board on the printer port"
                                                    : "the USB programmer board";
    // %1 takes the program name and %2 the board description chosen above.
    return QStringLiteral("Usage: %1 [FILE.tbl]\n"
                          "Edits the settings of an RQ517 pager and reads, writes and verifies\n"
                          "it through %2.\n"
                          "\n"
                          "  FILE.tbl       open this table file after the start-up\n"
                          "  -h, --help     show this help and exit\n"
                          "  -V, --version  show the version and exit (-v too)\n")
        .arg(windowProgramName(portType), board);
}

// The line ends in a newline so that it can be printed as it is.
QString versionLine(const QString& program)
{
    return program + ' ' + QStringLiteral(RQ517_VERSION) + '\n';
}

} // namespace rq517
