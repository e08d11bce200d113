// SPDX-License-Identifier: GPL-3.0-or-later
// ledger: what the capcode ledger holds, its export, releasing a reservation, its check.
#include "commands.h"
#include "native_names.h"
#include "terminal_output.h"

#include "production/capcode_ledger.h"
#include "production/csv.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <iostream>
#include <string>

namespace rq517::cli {

namespace {

// Shared by the help text and every usage error of ledger.
const QString Usage = "ledger list|export --csv FILE|release CAPCODE [--yes]|check "
                      "[--ledger URL|PATH] [--network NAME] [--series ID] "
                      "[--result reserved|written|failed|released] [--since TIME] "
                      "[--until TIME]";

// The header of both list and export. Its order must match the order of the values built in
// fields().
const QStringList Columns = {"pager",   "network",     "capcode1", "capcode2",  "result",
                             "reserved", "finished",   "station",  "pid",       "board",
                             "table",   "series",      "image_sha256", "detail"};

// Times are written in UTC with milliseconds. An unset time becomes empty, so list shows "-" and
// the CSV field is empty.
QString timeField(const QDateTime& t)
{
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QStringList fields(const LedgerRow& r)
{
    // An absent capcode gives an empty field, as does an unset finish time.
    return {QString::number(r.id),
            r.network,
            r.capcode1 ? QString::number(*r.capcode1) : QString(),
            r.capcode2 ? QString::number(*r.capcode2) : QString(),
            stateName(r.state),
            timeField(r.reservedAt),
            timeField(r.finishedAt),
            r.owner.station,
            QString::number(r.owner.pid),
            r.board,
            r.tableFile,
            r.series,
            r.imageHash,
            r.result};
}

// Whose an open reservation is, as far as this station can tell.
QString ownerState(const LedgerRow& r)
{
    // A reservation owned by another station cannot have its process checked from here, so only
    // the station is named.
    if (r.owner.station != currentOwner().station)
        return "held on station " + r.owner.station;
    // On this station, a dead owner process means the series was cut; otherwise the series is
    // taken to be still running.
    return ownerIsGone(r.owner) ? QString("its process has ended") : QString("its series is running");
}

std::optional<QDateTime> parseTime(const QString& text)
{
    // Three forms are tried in turn: ISO with milliseconds, plain ISO, then a bare date, which
    // stands for the start of that day in local time.
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            t = d.startOfDay();
    }
    if (!t.isValid())
        return std::nullopt;
    return t;
}

bool askYes(const QString& question)
{
    // The default is no: end of input, an empty line or anything other than exactly y, Y or yes
    // refuses.
    std::fprintf(stderr, "%s [y/N] ", question.toLocal8Bit().constData());
    std::fflush(stderr);
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    return line == "y" || line == "Y" || line == "yes";
}

int list(CapcodeLedger& ledger, const LedgerFilter& filter, const QString& csvPath)
{
    QString error;
    const auto rows = ledger.rows(filter, &error);
    if (!rows) {
        note(error);
        return ExitFailed;
    }
    // With no CSV path, rows go to standard output as tab-separated lines under a header.
    if (csvPath.isEmpty()) {
        printOut(Columns.join('\t') + '\n');
        for (const LedgerRow& r : *rows) {
            QStringList f = fields(r);
            // Empty fields become "-" so columns stay countable; simplified() turns tabs and line
            // breaks inside a field into single spaces, so one row stays one line.
            for (QString& s : f)
                s = s.isEmpty() ? QString("-") : s.simplified();
            printOut(f.join('\t') + '\n');
        }
        return outputWritten() ? ExitOk : ExitFailed;
    }
    // All or nothing: a reader never sees half an export.
    QSaveFile out(QFile::decodeName(nativeName(csvPath)));
    if (!out.open(QIODevice::WriteOnly)) {
        note(shownName(csvPath) + ": cannot be written (" + out.errorString() + ")");
        return ExitFailed;
    }
    // CSV records end in CRLF, and each field is quoted by csvRecord as needed.
    QByteArray text = csvRecord(Columns).toUtf8() + "\r\n";
    for (const LedgerRow& r : *rows)
        text += csvRecord(fields(r)).toUtf8() + "\r\n";
    // A short write or a failed commit leaves the old file in place and fails the command.
    if (out.write(text) != text.size() || !out.commit()) {
        note(shownName(csvPath) + ": cannot be written (" + out.errorString() + ")");
        return ExitFailed;
    }
    return ExitOk;
}

int release(CapcodeLedger& ledger, const QString& capcodeText, const QString& network, bool yes)
{
    bool ok = false;
    const int capcode = capcodeText.toInt(&ok);
    // Only whole numbers from 0 to 2097151 count as capcodes; anything else is a usage error.
    if (!ok || capcode < 0 || capcode > 2097151) {
        note("not a capcode: " + capcodeText);
        return ExitUsage;
    }
    // Only the network narrows the search. Series, result and time filters given on the command
    // line play no part in release.
    LedgerFilter filter;
    filter.network = network;
    QString error;
    const auto rows = ledger.rows(filter, &error);
    if (!rows) {
        note(error);
        return ExitFailed;
    }
    std::vector<LedgerRow> holders;
    for (const LedgerRow& r : *rows) {
        // An absent capcode never equals the number, and released rows no longer hold theirs.
        if (r.state != LedgerRow::State::Released &&
            (r.capcode1 == capcode || r.capcode2 == capcode))
            holders.push_back(r);
    }
    if (holders.empty()) {
        note(QString("capcode %1 is not held in the ledger").arg(capcode) +
             (network.isEmpty() ? QString() : " in network " + network));
        return ExitFailed;
    }
    // Nothing is released when more than one reservation holds the capcode; each holder is listed
    // so one network can be named.
    if (holders.size() > 1) {
        note(QString("capcode %1 is held in several networks; name one with --network:")
                 .arg(capcode));
        for (const LedgerRow& r : holders)
            note("  " + describeRow(r));
        return ExitFailed;
    }
    const LedgerRow& row = holders.front();
    // A written capcode is in a pager, so releasing it would hand it to another pager; this is
    // refused even with --yes.
    if (row.state == LedgerRow::State::Written) {
        note(capcodesText(row) + " went into a pager (" + describeRow(row) +
             "); a written capcode is not released");
        return ExitFailed;
    }
    // Asked on standard error and read from standard input unless --yes is given; saying no ends
    // with a failure status.
    if (!yes && !askYes("Release " + describeRow(row) + "? Only when that pager never got "
                        "it: its capcodes go to the next pager of the network."))
    {
        note("nothing released");
        return ExitFailed;
    }
    if (!ledger.release(row.id, &error)) {
        note(error);
        return ExitFailed;
    }
    printOut("released: " + capcodesText(row) + " (network " + row.network + ", pager " +
             QString::number(row.id) + ")\n");
    return outputWritten() ? ExitOk : ExitFailed;
}

int check(CapcodeLedger& ledger)
{
    QString error;
    const auto c = ledger.check(&error);
    if (!c) {
        note(error);
        return ExitFailed;
    }
    // Duplicates, inconsistencies and open reservations are printed, then a summary line with
    // their counts.
    for (const QString& d : c->duplicates)
        printOut("duplicate: " + d + '\n');
    for (const QString& i : c->inconsistencies)
        printOut("inconsistent: " + i + '\n');
    for (const LedgerRow& r : c->open)
        printOut("open: " + describeRow(r) + " (" + ownerState(r) + ")\n");
    printOut(QString("%1 duplicate capcodes, %2 inconsistencies, %3 open reservations\n")
                 .arg(c->duplicates.size())
                 .arg(c->inconsistencies.size())
                 .arg(c->open.size()));
    const bool written = outputWritten();
    // Open reservations alone do not fail the check; duplicates, inconsistencies or unwritten
    // output give status 1.
    return written && c->duplicates.isEmpty() && c->inconsistencies.isEmpty() ? ExitOk
                                                                              : ExitFailed;
}

} // namespace

int runLedger(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument("ACTION", "list, export, release CAPCODE or check.");
    p.addOption({"ledger", "The ledger: a postgresql:// URL or an SQLite file; default " +
                               CapcodeLedger::defaultPath() + ".",
                 "URL|PATH"});
    p.addOption({"network", "Only this network.", "NAME"});
    p.addOption({"series", "Only this series.", "ID"});
    p.addOption({"result", "Only pagers in this state: reserved, written, failed, released.",
                 "STATE"});
    p.addOption({"since", "Only pagers reserved at or after TIME (ISO 8601).", "TIME"});
    p.addOption({"until", "Only pagers reserved at or before TIME (ISO 8601).", "TIME"});
    p.addOption({"csv", "export: the CSV file to write (RFC 4180).", "FILE"});
    p.addOption({"yes", "release: do not ask."});
    if (auto done = parseArguments(
            p, args, Usage,
            "The capcode ledger of the production series.\n"
            "  list     one line per pager, fields separated by tabs\n"
            "  export   the same as CSV into --csv FILE\n"
            "  release  frees the capcodes of a reservation whose pager never got them\n"
            "  check    every capcode at most once per network; the open reservations\n"
            "           (status 1 when a capcode is held twice or the ledger is damaged)"))
        return *done;
    const QStringList pos = p.positionalArguments();
    const QString action = pos.value(0);
    // Each action takes a fixed number of positionals, release also takes the capcode, and export
    // requires --csv.
    const bool known = (action == "list" && pos.size() == 1) ||
                       (action == "export" && pos.size() == 1 && p.isSet("csv")) ||
                       (action == "release" && pos.size() == 2) ||
                       (action == "check" && pos.size() == 1);
    LedgerFilter filter;
    filter.network = p.value("network");
    filter.series = p.value("series");
    bool filtersOk = true;
    if (p.isSet("result")) {
        filtersOk = false;
        // --result must match one state's name exactly; any other word fails the filters.
        for (auto st : {LedgerRow::State::Reserved, LedgerRow::State::Written,
                        LedgerRow::State::Failed, LedgerRow::State::Released}) {
            if (stateName(st) == p.value("result")) {
                filter.state = st;
                filtersOk = true;
            }
        }
    }
    // A time given in a form parseTime does not accept makes the whole call a usage error.
    for (const char* bound : {"since", "until"}) {
        if (!p.isSet(bound))
            continue;
        const auto t = parseTime(p.value(bound));
        if (!t)
            filtersOk = false;
        else
            (QString(bound) == "since" ? filter.since : filter.until) = *t;
    }
    // Filters are checked before the ledger is opened, so a bad argument never touches it.
    if (!known || !filtersOk) {
        note("usage: rq517-cli " + Usage);
        return ExitUsage;
    }
    QString error;
    // Without --ledger, the configured location is used.
    const auto ledger = CapcodeLedger::open(
        p.isSet("ledger") ? p.value("ledger") : CapcodeLedger::configuredLocation(), &error);
    if (!ledger) {
        note(error);
        return ExitFailed;
    }
    if (action == "list")
        return list(*ledger, filter, {});
    if (action == "export")
        return list(*ledger, filter, p.value("csv"));
    if (action == "release")
        return release(*ledger, pos[1], filter.network, p.isSet("yes"));
    // Only check is left here, since known allowed no other action.
    return check(*ledger);
}

} // namespace rq517::cli
