// SPDX-License-Identifier: GPL-3.0-or-later
// ports, read, write, verify: the window's transfers on a board named by options.
#include "board_connection.h"
#include "commands.h"
#include "interruption.h"
#include "native_names.h"
#include "table_io.h"
#include "terminal_output.h"

#include "editor/frequency.h"
#include "image/safe_file.h"
#include "link_usb/port_names.h"
#include "settings/settings_table.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <memory>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace rq517::cli {

namespace {

const QString BoardUsage = "(--port DEVICE | --com N | --lpt BASE)";

// The pieces every transfer command shares: stderr messages, the bar on a terminal and
// the board.
struct TransferSetup {
    TerminalProgress progress{stderr, isatty(STDERR_FILENO) == 1};
    StderrMessages messages{stderr, AnswerPolicy::Ok, &progress};
};

std::optional<int> parseTransfer(QCommandLineParser& p, const QStringList& args,
                                 const QString& usage, const QString& description,
                                 std::optional<BoardChoice>& choice)
{
    addBoardOptions(p);
    if (auto done = parseArguments(p, args, usage, description))
        return done;
    QString error;
    choice = boardChoice(p, &error);
    if (!choice) {
        note(error);
        return ExitUsage;
    }
    return std::nullopt;
}

bool connectBoard(BoardConnection& board)
{
    const PagerActivityScope activity(PagerActivity::Searching);
    return board.connect();
}

QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped + '"';
}

// After a verify that failed: the settings in which the pager differs from the file, one
// line each on standard output, "NAME: pager "VALUE", file "VALUE"". Nothing is listed when
// the pager could not be read.
void listDifferences(BoardConnection& board, const TransferOutcome& verify, const PagerState& file,
                     ProgressSink& progress)
{
    if (!verify.mismatch) {
        note("the pager could not be read, so nothing was compared");
        return;
    }
    TransferOutcome readFailure;
    const auto pagerImage = pagerAfterMismatch(board.programmer(), verify, progress, &readFailure);
    if (!pagerImage) {
        note("the pager could not be read again to list the differing settings: " +
             readFailure.texts().join(' '));
        return;
    }
    // The pager as a read in the window would show it: the file's range and multiplier,
    // unless the image names its own.
    PagerState pager = file;
    pager.image = *pagerImage;
    applyRangeAfterRead(pager);
    const std::vector<SettingDifference> differences = differingSettings(pager, file);
    // A value with what the window shows beside it (the frequency's PLL line).
    auto shown = [](const ShownValue& v) {
        return quoted(v.detail.isEmpty() ? v.text : v.text + " (" + v.detail + ")");
    };
    for (const SettingDifference& d : differences) {
        const QString line = setting(d.id).name + ": pager " + shown(d.a) + ", file " + shown(d.b);
        printOut(line + '\n');
    }
    outputWritten(); // says why when the list could not be written; verify has failed anyway
    if (differences.empty()) {
        QStringList addresses;
        for (int a = 0; a < PagerImage::Size; ++a) {
            if (pager.image[a] != file.image[a])
                addresses << QStringLiteral("0x%1").arg(a, 2, 16, QLatin1Char('0'));
        }
        note("no setting differs; the pager differs in bytes no setting shows: " +
             addresses.join(", "));
    }
}

int transferOfFile(const QStringList& args, bool write)
{
    QCommandLineParser p;
    p.addPositionalArgument("FILE.tbl", "The table file whose image goes to the pager.");
    const QString usage = QString(write ? "write " : "verify ") + BoardUsage + " FILE.tbl";
    const QString description =
        write ? "Writes the file's image into the pager, then verifies it as the window does."
              : "Compares the pager's memory with the file's image. When they differ, the "
                "settings that differ are listed on standard output, one line each:\n"
                "  NAME: pager \"VALUE\", file \"VALUE\"\n"
                "Exit status: 0 the pager holds the file's image, 1 it differs, 2 trouble: "
                "no board answered, the port could not be opened, the pager could not be read, "
                "the file could not be read, or wrong arguments.";
    std::optional<BoardChoice> choice;
    if (auto done = parseTransfer(p, args, usage, description, choice))
        return *done;
    if (p.positionalArguments().size() != 1) {
        note("usage: rq517-cli " + usage);
        return ExitUsage;
    }
    // verify answers as diff and cmp do: 1 only for a pager that differs, 2 when nothing
    // could be compared.
    const int trouble = write ? ExitFailed : ExitTrouble;
    QString error;
    const auto state = openWithoutReload(p.positionalArguments()[0], &error);
    if (!state) {
        note(error);
        return trouble;
    }
    TransferSetup t;
    BoardConnection board(*choice, t.messages);
    if (!connectBoard(board))
        return trouble;
    TransferOutcome outcome;
    {
        const PagerActivityScope activity(write ? PagerActivity::Writing
                                                : PagerActivity::Verifying);
        outcome = write ? board.writeThenVerify(state->image, t.progress)
                        : board.verify(state->image, t.progress);
    }
    t.progress.finishLine();
    showOutcome(t.messages, outcome);
    if (!write && !outcome.ok)
        listDifferences(board, outcome, *state, t.progress);
    board.finishCommand();
    if (outcome.ok)
        return ExitOk;
    if (write)
        return ExitFailed;
    return outcome.mismatch ? ExitDiffer : ExitTrouble;
}

// Why no file can be made at path, looking at its folder only; empty when one can. Asked
// before a read, so that no pager is read for a file that cannot be saved.
QString folderRefusal(const QString& path)
{
    QByteArray folder = nativeName(path);
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : folder.left(slash);
    const QString shown = shownName(argumentFromBytes(folder));
    struct stat st {};
    if (::stat(folder.constData(), &st) != 0) {
        const int error = errno;
        return error == ENOENT ? "folder " + shown + " does not exist"
                               : "folder " + shown + ": " + QString::fromLocal8Bit(strerror(error));
    }
    if (!S_ISDIR(st.st_mode))
        return shown + " is not a folder";
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return "no permission to create files in folder " + shown;
    return {};
}

} // namespace

int runPorts(const QStringList& args)
{
    QCommandLineParser p;
    p.addOption({"probe", "Send the board's probe to each port and say which one answers."});
    if (auto done = parseArguments(
            p, args, "ports [--probe]",
            "Lists the serial ports, one line each, fields separated by tabs:\n"
            "  COMn  device  by-id name  VID:PID  serial number  description  [probe]\n"
            "('-' where the system tells nothing). COMn is the port's number in this\n"
            "moment's listing, for --com; it can change when devices come and go, so\n"
            "scripts had better name the port with --port and its /dev/serial/by-id name.\n"
            "With --probe the last field is 'board', 'no board' or why the port cannot\n"
            "be opened."))
        return *done;
    if (!p.positionalArguments().isEmpty()) {
        note("usage: rq517-cli ports [--probe]");
        return ExitUsage;
    }
    auto field = [](const QString& s) {
        // Tabs and line breaks would split the line; a missing field shows as '-'.
        QString t = s.simplified();
        return t.isEmpty() ? QStringLiteral("-") : t;
    };
    const std::vector<SerialPortDescription> ports = listSerialPorts();
    // Every port is probed at once, each on its own thread with its own port and clock:
    // a silent port costs the whole probe time, and one after another they would add up.
    std::vector<ProbeResult> probes(ports.size());
    if (p.isSet("probe")) {
        std::vector<std::unique_ptr<QThread>> threads;
        for (size_t i = 0; i < ports.size(); ++i) {
            threads.emplace_back(QThread::create(
                [&probes, &ports, i] { probes[i] = probeSerialPort(ports[i].device); }));
            threads.back()->start();
        }
        for (auto& thread : threads)
            thread->wait();
    }
    for (size_t i = 0; i < ports.size(); ++i) {
        const SerialPortDescription& d = ports[i];
        QStringList fields{QStringLiteral("COM%1").arg(d.com),
                           d.device,
                           field(d.byId),
                           field(d.vidPid),
                           field(d.serialNumber),
                           field(d.description)};
        if (p.isSet("probe")) {
            const ProbeResult& r = probes[i];
            if (r.board)
                fields << QStringLiteral("board");
            else if (r.failure.problem != OpenProblem::None)
                fields << openFailureText(r.failure);
            else
                fields << QStringLiteral("no board");
        }
        printOut(fields.join(QLatin1Char('\t')) + '\n');
    }
    return outputWritten() ? ExitOk : ExitFailed;
}

int runRead(const QStringList& args)
{
    QCommandLineParser p;
    p.addOption({{"o", "output"},
                 "The table file to write (replaced only after a good read).",
                 "FILE.tbl"});
    p.addOption({"force", "Replace FILE.tbl when it exists."});
    const QString usage = "read " + BoardUsage + " -o FILE.tbl [--force]";
    std::optional<BoardChoice> choice;
    if (auto done = parseTransfer(p, args, usage,
                                  "Reads the pager into a table file; the range is set from the "
                                  "image as after a read in the window.",
                                  choice))
        return *done;
    const QString path = p.value("output");
    if (path.isEmpty() || !p.positionalArguments().isEmpty()) {
        note("usage: rq517-cli " + usage);
        return ExitUsage;
    }
    // Asked before the read, so that no pager is read for nothing.
    QString lookup;
    if (pathExists(nativeName(path), &lookup) && !p.isSet("force")) {
        note(lookup.isEmpty()
                 ? shownName(path) + " exists; add --force to replace it"
                 : shownName(path) + ": cannot tell whether it exists (" + lookup + ")");
        return ExitFailed;
    }
    if (const QString why = folderRefusal(path); !why.isEmpty()) {
        note(shownName(path) + ": cannot be saved (" + why + "); the pager was not read");
        return ExitFailed;
    }
    TransferSetup t;
    BoardConnection board(*choice, t.messages);
    if (!connectBoard(board))
        return ExitFailed;
    // The program as it starts: the read replaces the image and chooses the range.
    PagerState state = load_defaults_state();
    TransferOutcome outcome;
    {
        const PagerActivityScope activity(PagerActivity::Reading);
        outcome = board.read(state, t.progress);
    }
    t.progress.finishLine();
    showOutcome(t.messages, outcome);
    board.finishCommand();
    if (!outcome.ok)
        return ExitFailed;
    applyRangeAfterRead(state);
    QString error;
    if (!saveTable(path, state.image, quint8(state.rangeIndex), state.PllMultiplier, &error)) {
        note(error);
        return ExitFailed;
    }
    return ExitOk;
}

int runWrite(const QStringList& args)
{
    return transferOfFile(args, true);
}

int runVerify(const QStringList& args)
{
    return transferOfFile(args, false);
}

} // namespace rq517::cli
