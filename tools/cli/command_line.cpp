#include "commands.h"

#include "terminal_output.h"

#include <cstdio>

namespace rq517::cli {

std::optional<int> parseArguments(QCommandLineParser& parser, const QStringList& args,
                                  const QString& usage, const QString& description)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    QStringList full = args;
    full[0] = "rq517-cli " + args.value(0);
    const bool ok = parser.parse(full);
    if (ok && parser.isSet(help)) {
        QString text = parser.helpText();
        const qsizetype options = text.indexOf("Options:");
        text = "Usage: rq517-cli " + usage + "\n\n" + description + "\n\n" +
               (options >= 0 ? text.mid(options) : QString());
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return ExitOk;
    }
    if (!ok) {
        note(parser.errorText());
        note("usage: rq517-cli " + usage + " (see --help)");
        return ExitUsage;
    }
    return std::nullopt;
}

} // namespace rq517::cli
