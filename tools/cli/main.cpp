// rq517-cli: table files and pager transfers from the command line, through the same core
// as the window.
#include "commands.h"
#include "native_names.h"
#include "terminal_output.h"

#include "rq517_version.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <map>

using namespace rq517::cli;

namespace {

const char* Usage =
    "Usage: rq517-cli COMMAND [ARGS...]   (rq517-cli COMMAND --help for each)\n"
    "       rq517-cli --version\n"
    "\n"
    "  show FILE.tbl [--json]                 every setting of a table file\n"
    "  new FILE.tbl [--force]                 the image the program starts with\n"
    "  set FILE.tbl NAME=VALUE... [--yes|--no]  change settings with the window's checks\n"
    "  diff A.tbl B.tbl                       the settings that differ (status 1 if any)\n"
    "  ports [--probe]                        serial ports: COM number, device, by-id name,\n"
    "                                         USB ids; --probe: which one is the board\n"
    "  read  BOARD -o FILE.tbl [--force]      read the pager into a table file\n"
    "  write BOARD FILE.tbl                   write the pager, then verify it\n"
    "  verify BOARD FILE.tbl                  compare the pager with a table file\n"
    "  series BOARD FILE.tbl --count N [--step 1|8] [--first] [--second] [--no-wait]\n"
    "         [--log FILE.csv] [--ledger URL|PATH] [--network NAME]\n"
    "  ledger list|export --csv FILE|release CAPCODE [--yes]|check  the capcode ledger\n"
    "\n"
    "BOARD is --port DEVICE (best a /dev/serial/by-id name), --com N (the number\n"
    "`ports` gives at this moment) or --lpt BASE.\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong arguments (diff: 0 same, 1\n"
    "differ, 2 wrong arguments or a file that cannot be read).\n";

} // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit then fails with its error instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    // File names keep their bytes, UTF-8 or not.
    QStringList args = argumentsFromArgv(argc, argv);
    if (args.isEmpty()) {
        std::fputs(Usage, stderr);
        return ExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printOut(Usage);
        return outputWritten() ? ExitOk : ExitFailed;
    }
    if (args[0] == "--version") {
        printOut("rq517-cli " RQ517_VERSION "\n");
        return outputWritten() ? ExitOk : ExitFailed;
    }
    const std::map<QString, int (*)(const QStringList&)> commands = {
        {"show", runShow},   {"new", runNew},       {"set", runSet},
        {"diff", runDiff},   {"ports", runPorts},   {"read", runRead},
        {"write", runWrite}, {"verify", runVerify}, {"series", runSeries},
        {"ledger", runLedger},
    };
    const auto it = commands.find(args[0]);
    if (it == commands.end()) {
        note("unknown command: " + args[0]);
        std::fputs(Usage, stderr);
        return ExitUsage;
    }
    return it->second(args);
}
