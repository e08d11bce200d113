// SPDX-License-Identifier: GPL-3.0-or-later
// show, new, set: table files edited with the window's own rules.
#include "commands.h"
#include "native_names.h"
#include "settings/settings_table.h"
#include "table_io.h"
#include "terminal_output.h"

#include "editor/frequency.h"
#include "image/band_defaults.h"
#include "image/safe_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace rq517::cli {

namespace {

// The version of show --json's layout: 2 gives numbers as JSON numbers.
constexpr int JsonFormat = 2;

void out(const QString& line)
{
    printOut(line + '\n');
}

// A value as it can be pasted back into a shell: quoted when it holds anything but
// plain characters (blanks in "1200 bps", a phrase's leading blank, an empty phrase).
QString shellQuoted(const QString& v)
{
    // Compiled once and reused. A value made only of letters, digits and . _ + - / goes out bare;
    // anything else is quoted, and so is the empty text, because the + needs at least one
    // character.
    static const QRegularExpression plain(R"(^[A-Za-z0-9._+\-/]+$)");
    if (plain.match(v).hasMatch())
        return v;
    QString q = v;
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen it), so it's comes
    // out as 'it'\''s' and a shell reads it back unchanged.
    q.replace("'", R"('\'')");
    return "'" + q + "'";
}

QString jsonString(const QString& s)
{
    // The text is put in a one-element array and serialised compactly as ["..."]; dropping the
    // first and last byte leaves the string with Qt's JSON escaping and its quotes.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// A number as JSON writes it: "0042" is 42 (a leading zero is not JSON), "15300012.50"
// is 15300012.5. A text that is no number stays a string.
QString jsonNumber(const QString& text)
{
    // Whole numbers are tried first, so "0042" reads as 42 and is written as plain digits with no
    // exponent or fraction.
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return QString::number(whole);
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return jsonString(text);
    // Qt picks the shortest form here, and the array wrapper is stripped as in jsonString.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString jsonValue(const ShownValue& v)
{
    // Each JSON kind of a setting's value picks its writer. String falls out of the switch to the
    // string writer below.
    switch (v.json) {
    case ShownValue::Json::Number:
        return jsonNumber(v.text);
    case ShownValue::Json::Bool:
        // Only the text "1" is true; any other text, the empty one included, is false.
        return v.text == "1" ? "true" : "false";
    case ShownValue::Json::String:
        break;
    }
    return jsonString(v.text);
}

QString rangeText(const PagerState& s)
{
    // The index is checked before frequencyRanges() is read. Outside 0..RangeCount-1 the text is
    // empty, so show prints a bare "# " line and JSON gives "".
    return s.rangeIndex >= 0 && s.rangeIndex < RangeCount
               ? QString::fromLatin1(frequencyRanges()[size_t(s.rangeIndex)].entryText)
               : QString();
}

void printText(const PagerState& s)
{
    // Settings come out in the settings table's order. The range line is followed by the range's
    // entry text, and any value is followed by its detail, both as '#' lines.
    for (const Setting& setting : settingsTable()) {
        const ShownValue v = setting.show(s);
        const QString line = setting.name + "=" + shellQuoted(v.text);
        // leftJustified pads to 36 columns but does not cut, so a longer NAME=VALUE just pushes
        // its caption further right.
        out(line.leftJustified(36) + " # " + setting.caption);
        if (setting.name == "range")
            out("# " + rangeText(s));
        if (!v.detail.isEmpty())
            out("# " + v.detail);
    }
}

// A value in diff's lines: the text `set` takes, then what the window shows beside it.
QString diffValue(const ShownValue& v)
{
    // A value 5 with no detail gives 5; with detail x it gives 5 (x). Quoting follows shellQuoted,
    // so a text with blanks comes out in single quotes.
    return shellQuoted(v.text) + (v.detail.isEmpty() ? QString() : " (" + v.detail + ")");
}

// The range and multiplier bytes a table file stores after its image, as diff and set
// name them; "none" for a short file that lacks one.
QString storedByte(const std::optional<quint8>& b)
{
    // An absent byte (the file ended before it) reads "none" rather than a number.
    return b ? QString::number(*b) : QStringLiteral("none");
}

// What became of the stored range and multiplier bytes between the file read and the file
// written, one phrase per byte that changed; empty when both stay.
QString storedBytesChange(const TableContent& before, const TableContent& after)
{
    QStringList changes;
    // Comparing the optionals treats an absent byte as differing from any stored one. Range 2
    // before and 3 after, with the multiplier kept, gives "range byte 2 -> 3"; a short file that
    // gains a byte gives "none -> 3".
    if (before.rangeIndex != after.rangeIndex)
        changes << "range byte " + storedByte(before.rangeIndex) + " -> " +
                       storedByte(after.rangeIndex);
    if (before.PllMultiplier != after.PllMultiplier)
        changes << "multiplier byte " + storedByte(before.PllMultiplier) + " -> " +
                       storedByte(after.PllMultiplier);
    return changes.join(", ");
}

void printJson(const PagerState& s)
{
    // The PLL line is worked out once from the whole state, then placed right after the frequency
    // member.
    const PllLine pll = pllLine(s);
    // "format" is always the first member, so a reader can check the layout version before
    // anything else.
    QStringList members{"  \"format\": " + QString::number(JsonFormat)};
    for (const Setting& setting : settingsTable()) {
        // Members are keyed by the same names the text form uses, so set accepts the keys of show
        // --json.
        members << "  " + jsonString(setting.name) + ": " + jsonValue(setting.show(s));
        if (setting.name == "range")
            members << "  \"range_text\": " + jsonString(rangeText(s));
        if (setting.name == "frequency") {
            // The PLL parts go out as strings, whatever their text, nested under one "pll" member.
            members << "  \"pll\": {\"r\": " + jsonString(pll.r) + ", \"n\": " + jsonString(pll.n) +
                           ", \"incd\": " + jsonString(pll.incd) +
                           ", \"mutl\": " + jsonString(pll.mutl) +
                           ", \"channel\": " + jsonString(pll.channel) + "}";
        }
    }
    // Joining with ",\n" leaves no comma after the last member; each member is indented two
    // spaces.
    out("{\n" + members.join(",\n") + "\n}");
}

// Every setting's name with the values it takes, for set --help: one setting a line,
// long lists carried on indented lines, broken after a comma (never inside an entry).
QString settingsHelp()
{
    constexpr int Width = 79;
    // The name column is "  " plus 27 characters, and a space then starts the first value at
    // column 30, so continuation lines indented 30 line up under it.
    const QString indent(30, ' ');
    QStringList lines{"Settings, with the values each takes:"};
    for (const Setting& setting : settingsTable()) {
        // The value list is split at ", " and each entry but the last gets its comma back. A break
        // can therefore only fall between entries.
        const QStringList parts = settingValues(setting).split(", ");
        QString line = "  " + setting.name.leftJustified(27);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString piece = parts[i] + (i + 1 < parts.size() ? "," : "");
            // The first entry always stays on the name line, even if it overflows. Later ones wrap
            // once a line would pass 79: a line of 75 characters plus a space and "abc," (4) makes
            // 80, so "abc," starts a new indented line.
            if (i > 0 && line.size() + 1 + piece.size() > Width) {
                lines << line;
                line = indent + piece;
            } else {
                line += ' ' + piece;
            }
        }
        lines << line;
    }
    return lines.join('\n');
}

} // namespace

int runShow(const QStringList& args)
{
    QCommandLineParser p;
    p.addOption({"json", "Print one JSON object instead of NAME=VALUE lines."});
    p.addPositionalArgument("FILE.tbl", "The table file to show.");
    // parseArguments hands back a status when it has already dealt with the call (help shown or
    // bad options); the command then returns it untouched.
    if (auto done = parseArguments(
            p, args, "show FILE.tbl [--json]",
            "Prints every setting of a table file as its stored bits give it, one NAME=VALUE "
            "line each with the window's caption after '#'; the lines can be given back to "
            "`set`. FILE.tbl '-' reads standard input.\n"
            "The file is shown as it is stored, not as the window's Open settles it: a file "
            "whose alert bits conflict (vibrate_then_beep with vibrate or beep) shows all of "
            "them ticked, where the window would clear some, and a battery-saving byte other "
            "than 14 shows as stored. `set` saves a file the way the window's Open leaves it.\n"
            "JSON: one object with \"format\": " +
                QString::number(JsonFormat) +
                ", then every setting by name: numbers as numbers, lists as their entry text, "
                "check boxes as true or false."))
        return *done;
    // Exactly one file is taken; none or several is a usage error.
    if (p.positionalArguments().size() != 1) {
        note("usage: rq517-cli show FILE.tbl [--json]");
        return ExitUsage;
    }
    QString error;
    const auto state = openWithoutReload(p.positionalArguments()[0], &error);
    if (!state) {
        note(error);
        return ExitFailed;
    }
    if (p.isSet("json"))
        printJson(*state);
    else
        printText(*state);
    // Everything is printed first; if the output could not be written (a closed pipe, a full
    // disk), the status is still failure.
    return outputWritten() ? ExitOk : ExitFailed;
}

int runNew(const QStringList& args)
{
    QCommandLineParser p;
    p.addOption({"force", "Replace FILE.tbl when it exists."});
    p.addPositionalArgument("FILE.tbl", "The table file to create.");
    if (auto done = parseArguments(p, args, "new FILE.tbl [--force]",
                                   "Writes the image the program starts with (range "
                                   "137-175MHz, 153.00000 MHz). FILE.tbl '-' writes it to "
                                   "standard output (not to a terminal)."))
        return *done;
    if (p.positionalArguments().size() != 1) {
        note("usage: rq517-cli new FILE.tbl [--force]");
        return ExitUsage;
    }
    const QString path = p.positionalArguments()[0];
    QString lookup;
    // Standard output is never checked for existence. Without --force an existing file is refused.
    // A non-empty lookup means existence could not be learned, and the note says why instead of
    // claiming the file is there.
    if (!isStdStream(path) && pathExists(nativeName(path), &lookup) && !p.isSet("force")) {
        note(lookup.isEmpty()
                 ? shownName(path) + " exists; add --force to replace it"
                 : shownName(path) + ": cannot tell whether it exists (" + lookup + ")");
        return ExitFailed;
    }
    const PagerState s = load_defaults_state();
    QString error;
    // The default state's range index and multiplier are stored after the image, as set stores
    // them.
    if (!saveTable(path, s.image, quint8(s.rangeIndex), s.PllMultiplier, &error)) {
        note(error);
        return ExitFailed;
    }
    return ExitOk;
}

int runSet(const QStringList& args)
{
    QCommandLineParser p;
    p.addOption({"yes", "Answer OK to the questions of the alert rows (the default)."});
    p.addOption({"no", "Answer Cancel to them; the assignment that asked is then refused."});
    p.addPositionalArgument("FILE.tbl", "The table file to change.");
    p.addPositionalArgument("NAME=VALUE", "Settings, applied in the order given.", "NAME=VALUE...");
    const QString usage = "set FILE.tbl NAME=VALUE... [--yes|--no]";
    if (auto done = parseArguments(p, args, usage,
                                   "Changes settings with the window's own checks. Either every "
                                   "assignment applies or the file stays as it was.\nThe names "
                                   "are those `show` prints. FILE.tbl '-' reads the table from "
                                   "standard input and writes the changed one to standard "
                                   "output.\nThe file is saved as the window saves it, with "
                                   "the range and multiplier bytes after the image set to the "
                                   "range shown; a note says when that changes them.\n\n" +
                                       settingsHelp()))
        return *done;
    const QStringList pos = p.positionalArguments();
    // A file and at least one assignment are needed, and --yes with --no is contradictory.
    if (pos.size() < 2 || (p.isSet("yes") && p.isSet("no"))) {
        note("usage: rq517-cli " + usage);
        return ExitUsage;
    }
    const QString path = pos[0];

    // Holds a pointer into the settings table, the text after the first '=', and the whole
    // argument for messages.
    struct Assignment {
        const Setting* setting;
        QString value;
        QString text;
    };
    std::vector<Assignment> assignments;
    // Every argument is checked before the file is opened. An unknown name or a read-only setting
    // fails with a usage status and the file is never touched.
    for (qsizetype i = 1; i < pos.size(); ++i) {
        // Only the first '=' splits, so name=a=b sets a=b. eq > 0 turns away both "=x" (no name)
        // and an argument with no '='.
        const qsizetype eq = pos[i].indexOf('=');
        const Setting* s = eq > 0 ? findSetting(pos[i].left(eq)) : nullptr;
        if (!s) {
            note(eq > 0 ? "unknown setting: " + pos[i].left(eq) : "expected NAME=VALUE: " + pos[i]);
            return ExitUsage;
        }
        if (!s->set) {
            note(s->name + " cannot be set");
            return ExitUsage;
        }
        assignments.push_back({s, pos[i].mid(eq + 1), pos[i]});
    }

    // The --yes/--no policy answers the questions the session would ask in the window; --yes is
    // the default.
    StderrMessages messages(stderr, p.isSet("no") ? AnswerPolicy::Cancel : AnswerPolicy::Ok);
    HeadlessSession session(messages);
    TableCommands files(session, cliTableStore());
    const TableFileOutcome opened = files.open(path);
    if (!opened.ok()) {
        note(outcomeNote(opened));
        return ExitFailed;
    }
    const TableContent& stored = *opened.content;
    // The session is told whether opening changed the file, so the save keeps the settled form;
    // the note below warns that it will be saved that way.
    session.settledOnOpen = opened.changedOnLoad;
    const QString name = tableName(path);
    if (session.settledOnOpen)
        note(name + ": opening it as the window does changed it (a battery-saving byte other "
                    "than 14, or conflicting alert bits); it is saved that way");
    // Assignments apply in order to the one session state, so a later one sees the effect of an
    // earlier one. The first refusal returns before the save, which keeps the file as it was.
    for (const Assignment& a : assignments) {
        const int rangeBefore = session.state.rangeIndex;
        const PagerImage imageBefore = session.state.image;
        const Outcome r = session.set(a.setting->id, a.value);
        if (!r.ok) {
            // The window's own texts stand as they are; the settings table's refusals, which
            // start with the setting's name, are the command line's words.
            const qsizetype colon = r.message.indexOf(QLatin1String(": "));
            // A message that starts with a setting's name followed by ": " is the settings table's
            // own and goes out as a note. Anything else is a window text and goes through the
            // message sink as a warning.
            if (colon > 0 && findSetting(r.message.left(colon)))
                note(r.message);
            else
                messages.message(r.message, MsgIcon::Warning, MsgButtons::Ok);
            note(a.text + " refused; " + name + " not changed");
            return ExitFailed;
        }
        // A range assignment that leaves both range index and image as they were is accepted but
        // reported, since it does not move the frequency.
        if (a.setting->id == SettingId::Range && session.state.rangeIndex == rangeBefore &&
            session.state.image == imageBefore)
            note(a.text + " names the range already shown: it changes nothing, the frequency "
                          "stays");
    }
    // Comparing against the stored bytes read at open shows whether the save will rewrite the
    // range or multiplier byte.
    const TableContent saved = session.tableContent();
    if (const QString change = storedBytesChange(stored, saved); !change.isEmpty())
        note(tableName(path, true) + ": stored " + change +
             ", as the window saves the range shown (" + rangeText(session.state) + ")");
    // Saving comes only after every assignment succeeded; a failed save reports the outcome and
    // the status is failure.
    if (const TableFileOutcome done = files.save(); !done.ok()) {
        note(outcomeNote(done));
        return ExitFailed;
    }
    return ExitOk;
}

int runDiff(const QStringList& args)
{
    QCommandLineParser p;
    p.addPositionalArgument("A.tbl", "The first table file.");
    p.addPositionalArgument("B.tbl", "The second table file.");
    const QString usage = "diff A.tbl B.tbl";
    if (auto done = parseArguments(
            p, args, usage,
            "Lists the settings whose values differ between two table files, one line each:\n"
            "  NAME: VALUE-IN-A -> VALUE-IN-B\n"
            "The frequency's value carries the window's PLL line in parentheses, so two files at "
            "one frequency on different channel steps differ there. The range and multiplier "
            "bytes stored after the image are named too when they differ, as stored_range and "
            "stored_multiplier ('none' in a file too short to hold one), even where the image's "
            "own frequency bytes decide the range shown.\n"
            "Either file may be '-' for standard input.\n"
            "Exit status: 0 nothing listed, 1 something differs, 2 wrong arguments or a file "
            "that cannot be read."))
        return *done;
    const QStringList pos = p.positionalArguments();
    if (pos.size() != 2) {
        note("usage: rq517-cli " + usage);
        return ExitUsage;
    }
    // Standard input can be read once, so naming it for both files is a usage error.
    if (isStdStream(pos[0]) && isStdStream(pos[1])) {
        note("only one of the two files can be standard input");
        return ExitUsage;
    }
    std::optional<TableContent> contents[2];
    std::optional<PagerState> states[2];
    for (int i = 0; i < 2; ++i) {
        QString error;
        // A file that cannot be read gives status 2 (ExitTrouble), not the "differs" status, as
        // the help promises.
        contents[i] = readTable(pos[i], &error);
        if (!contents[i]) {
            note(error);
            return ExitTrouble;
        }
        // Each file's state is built from its content alone, with no settling as the window's Open
        // would do.
        states[i] = stateFromTable(*contents[i]);
    }
    const auto differences = differingSettings(*states[0], *states[1]);
    for (const SettingDifference& d : differences)
        out(setting(d.id).name + ": " + diffValue(d.a) + " -> " + diffValue(d.b));
    bool storedDiffer = false;
    // The stored bytes after the image are compared on their own, even when the settings shown
    // agree; each one that differs is a listed difference.
    if (contents[0]->rangeIndex != contents[1]->rangeIndex) {
        out("stored_range: " + storedByte(contents[0]->rangeIndex) + " -> " +
            storedByte(contents[1]->rangeIndex));
        storedDiffer = true;
    }
    if (contents[0]->PllMultiplier != contents[1]->PllMultiplier) {
        out("stored_multiplier: " + storedByte(contents[0]->PllMultiplier) + " -> " +
            storedByte(contents[1]->PllMultiplier));
        storedDiffer = true;
    }
    // If the lines could not be written, the result is unknown, so the status is trouble rather
    // than same or differs.
    if (!outputWritten())
        return ExitTrouble;
    const bool listed = !differences.empty() || storedDiffer;
    // Image bytes that differ while no setting or stored byte does get only a note; the status
    // stays 0.
    if (!listed && contents[0]->image != contents[1]->image)
        note("no setting differs; the files differ in bytes that no setting shows");
    return listed ? ExitDiffer : ExitOk;
}

} // namespace rq517::cli
