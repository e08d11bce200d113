// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "terminal_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rq517::cli {

namespace {

// Only the first failure is kept, so the final note names the earliest cause instead of a later
// one.
int outputError = 0; // the first error met writing standard output

} // namespace

void printOut(const QString& text)
{
    // errno may be 0 after a failed fputs; EIO stands in then so that the failure is still
    // recorded.
    if (std::fputs(text.toUtf8().constData(), stdout) == EOF && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

bool outputWritten()
{
    // Buffered text may fail only when flushed, and ferror catches an error that neither call
    // reported; each path records only the first failure.
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
    if (outputError == 0 && std::ferror(stdout))
        outputError = EIO;
    if (outputError == 0)
        return true;
    note(QString("cannot write to standard output (") + std::strerror(outputError) + ")");
    return false;
}

std::optional<int> parseArguments(QCommandLineParser& parser, const QStringList& args,
                                  const QString& usage, const QString& description)
{
    // A word after one dash is read as a long option, so "-help" works like "--help".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    QStringList full = args;
    // The program name is prefixed to the subcommand's, so the parser's own texts say "rq517-cli
    // read" and not just "read".
    full[0] = "rq517-cli " + args.value(0);
    const bool ok = parser.parse(full);
    if (ok && parser.isSet(help)) {
        QString text = parser.helpText();
        // The parser's header is replaced by the subcommand's usage and description, keeping only
        // its text from "Options:" on; without that marker only the new header is printed.
        const qsizetype options = text.indexOf("Options:");
        text = "Usage: rq517-cli " + usage + "\n\n" + description + "\n\n" +
               (options >= 0 ? text.mid(options) : QString());
        printOut(text);
        return outputWritten() ? ExitOk : ExitFailed;
    }
    if (!ok) {
        note(parser.errorText());
        note("usage: rq517-cli " + usage + " (see --help)");
        return ExitUsage;
    }
    return std::nullopt;
}

} // namespace rq517::cli
