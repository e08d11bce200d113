// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

namespace rq517::cli {

// Exit statuses: done, refused or failed, wrong use of the command line.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// diff, as diff(1): some differ, or trouble (a file that cannot be read) like wrong use.
constexpr int ExitDiffer = 1;
constexpr int ExitTrouble = 2;

// Each subcommand takes its own arguments, the subcommand's name first.
int runShow(const QStringList& args);
int runNew(const QStringList& args);
int runSet(const QStringList& args);
int runDiff(const QStringList& args);
int runPorts(const QStringList& args);
int runRead(const QStringList& args);
int runWrite(const QStringList& args);
int runVerify(const QStringList& args);
int runSeries(const QStringList& args);
int runUdevRule(const QStringList& args);
int runLedger(const QStringList& args);

// Standard output of the commands that print their result: text goes through printOut;
// outputWritten flushes it and says whether all of it was written, with a note when not.
void printOut(const QString& text);
bool outputWritten();

// Parses args for a subcommand with its usage line and description. Answers --help on
// standard output (status 0) and a wrong argument on standard error (status 2); none
// when the subcommand is to go on.
std::optional<int> parseArguments(QCommandLineParser& parser, const QStringList& args,
                                  const QString& usage, const QString& description);

} // namespace rq517::cli
