// SPDX-License-Identifier: GPL-3.0-or-later
// The window program. RQ517_PORT_TYPE picks the programmer board's link for this build.

#include "common/port_type.h"
#include "ui/form1.h"
#include "ui/program.h"
#include "ui/qt_messages.h"
#include "ui/window_arguments.h"

#include <QApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    // A write past the file-size limit then fails with its error instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    const rq517::PortType portType =
        QString(RQ517_PORT_TYPE) == "LPT" ? rq517::PortType::LPT : rq517::PortType::USB;
    const QString name = rq517::windowProgramName(portType);

    // --help and --version are answered before the toolkit needs a display or a port is
    // touched.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    using Action = rq517::WindowArguments::Action;
    const Action early = rq517::WindowArguments::parse(raw).action;
    if (early == Action::Help || early == Action::Version) {
        const QString text =
            early == Action::Help ? rq517::windowUsage(portType) : rq517::versionLine(name);
        return std::fputs(text.toLocal8Bit().constData(), stdout) < 0 || std::fflush(stdout) != 0
                   ? 1
                   : 0;
    }

    QApplication app(argc, argv);
    // Both builds share one data folder for default.tbl.
    QCoreApplication::setApplicationName("rq517");
    QGuiApplication::setDesktopFileName(portType == rq517::PortType::LPT ? "org.rq517.ProgrammerLpt"
                                                                         : "org.rq517.Programmer");
    // What is left once the toolkit has taken its own options.
    const rq517::WindowArguments args =
        rq517::WindowArguments::parse(QCoreApplication::arguments().mid(1));
    if (args.action == Action::Error) {
        std::fprintf(stderr, "%s: %s\n%s", qPrintable(name), qPrintable(args.error),
                     qPrintable(rq517::windowUsage(portType)));
        return 2;
    }

    rq517::QtMessages messages;
    rq517::Program program(portType, messages);
    program.start(args.tableFile);
    program.window().showMaximized();
    return app.exec();
}
