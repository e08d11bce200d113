// The window program. RQ517_PORT_TYPE picks the programmer board's link for this build.

#include "common/port_type.h"
#include "ui/form1.h"
#include "ui/program.h"
#include "ui/qt_messages.h"

#include <QApplication>
#include <csignal>

int main(int argc, char** argv)
{
    // A write past the file-size limit then fails with its error instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    const rq517::PortType portType =
        QString(RQ517_PORT_TYPE) == "LPT" ? rq517::PortType::LPT : rq517::PortType::USB;
    rq517::QtMessages messages;
    rq517::Program program(portType, messages);
    program.start();
    program.window().showMaximized();
    return app.exec();
}
