// SPDX-License-Identifier: GPL-3.0-or-later
// rq517-cli: table files and pager transfers from the command line, through the same core
// as the window.
#include "commands.h"
#include "interruption.h"
#include "native_names.h"
#include "terminal_output.h"

#include "rq517_version.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <map>

using namespace rq517::cli;

namespace {

// Printed whole on standard output for help, -h or --help, and nowhere else; each command's own
// usage and description come from its own parser, which is why this text stays short per command.
const char* Usage =
    "Usage: rq517-cli COMMAND [ARGS...]   (rq517-cli COMMAND --help for each)\n"
    "       rq517-cli -V | --version\n"
    "\n"
    "  show FILE.tbl [--json]                 every setting of a table file, as stored\n"
    "  new FILE.tbl [--force]                 the image the program starts with\n"
    "  set FILE.tbl NAME=VALUE... [--yes|--no]  change settings with the window's checks\n"
    "  diff A.tbl B.tbl                       the settings that differ (status 1 if any)\n"
    "  ports [--probe]                        serial ports: COM number, device, by-id name,\n"
    "                                         USB ids; --probe: which one is the board\n"
    "  read  BOARD -o FILE.tbl [--force]      read the pager into a table file\n"
    "  write BOARD FILE.tbl                   write the pager, then verify it\n"
    "  verify BOARD FILE.tbl                  compare the pager with a table file\n"
    "                                         (status 0 same, 1 differs, 2 trouble)\n"
    "  series BOARD... FILE.tbl --count N [--step 1|8] [--first] [--second] [--no-wait]\n"
    "         [--log FILE.csv] [--ledger URL|PATH] [--network NAME]\n"
    "                                         a production series; several BOARDs (or\n"
    "                                         --all-boards) write at once, one lane each\n"
    "  ledger list|export --csv FILE|release CAPCODE [--yes]|check  the capcode ledger\n"
    "  udev-rule --port DEVICE                a udev rule giving the logged-in user the board\n"
    "\n"
    "BOARD is --port DEVICE (best a /dev/serial/by-id name), --com N (the number\n"
    "`ports` gives at this moment) or --lpt BASE.\n"
    "FILE.tbl '-' is standard input for show, diff and set (set then writes the\n"
    "changed table to standard output) and standard output for new.\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong arguments. diff and verify\n"
    "answer as cmp does: 0 same, 1 differ, 2 trouble (wrong arguments, a file that\n"
    "cannot be read; for verify also no board answering, a port that cannot be\n"
    "opened or a pager that cannot be read).\n";

} // namespace

// Signals are set up before anything else, then the arguments are decoded and the first one picks
// the command. The whole list, the command name included, goes to that command's handler.
int main(int argc, char** argv)
{
    // A write past the file-size limit then fails with its error instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl+C and SIGTERM leave the ports free and say what state the pager may be in.
    installInterruptHandlers();
    // The series command runs QEventLoop, QTimer and QSocketNotifier, and Qt needs an application
    // object for those to work.
    QCoreApplication app(argc, argv);
    // File names keep their bytes, UTF-8 or not.
    QStringList args = argumentsFromArgv(argc, argv);
    // Only the program's name was given. This is a usage error, not a failure.
    if (args.isEmpty()) {
        note("no command given; `rq517-cli --help` lists the commands");
        return ExitUsage;
    }
    // Help and version are recognised only as the first argument, so `rq517-cli show --help`
    // reaches the show command's parser instead.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printOut(Usage);
        // The status depends on whether standard output took the text, for example a closed pipe
        // or a full disk gives ExitFailed.
        return outputWritten() ? ExitOk : ExitFailed;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        // RQ517_VERSION is pasted in by string-literal concatenation, so it has to expand to a
        // string literal.
        printOut("rq517-cli " RQ517_VERSION "\n");
        return outputWritten() ? ExitOk : ExitFailed;
    }
    // args[0], the command's name, stays in the list handed on; a QCommandLineParser takes the
    // first element as the program's name and parses the rest.
    const std::map<QString, int (*)(const QStringList&)> commands = {
        {"show", runShow},   {"new", runNew},       {"set", runSet},
        {"diff", runDiff},   {"ports", runPorts},   {"read", runRead},
        {"write", runWrite}, {"verify", runVerify}, {"series", runSeries},
        {"udev-rule", runUdevRule},
        {"ledger", runLedger},
    };
    // The lookup is exact and case-sensitive: "Show" is an unknown command.
    const auto it = commands.find(args[0]);
    if (it == commands.end()) {
        // shownName turns control characters and non-UTF-8 bytes into \xNN, so an odd argument
        // cannot garble the terminal.
        note("unknown command: " + shownName(args[0]) + "; `rq517-cli --help` lists the commands");
        return ExitUsage;
    }
    return it->second(args);
}
