// The window program. RQ517_PORT_TYPE picks the programmer board's link for this build.

#include "common/port_type.h"
#include "ui/form1.h"
#include "ui/qt_messages.h"

#include <QApplication>

namespace {

rq517::PortType buildPortType()
{
    return QString(RQ517_PORT_TYPE) == "LPT" ? rq517::PortType::LPT : rq517::PortType::USB;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const rq517::PortType portType = buildPortType();
    rq517::QtMessages messages;
    rq517::Form1 window(portType, messages);

    // Until the board links are wired in, the check finds no board, exactly as the real one
    // does on a machine without one: it says so at start-up and the status line then shows
    // the board as disconnected.
    bool probeVerbose = false;
    rq517::Form1Hardware hardware;
    hardware.setProbeVerbose = [&](bool verbose) { probeVerbose = verbose; };
    hardware.find_board = [&] {
        if (probeVerbose)
            messages.message(portType == rq517::PortType::USB
                                 ? "The Programmed Board is not responding!"
                                 : "The Board is not responding!",
                             rq517::MsgIcon::Warning);
        if (portType == rq517::PortType::USB && probeVerbose)
            window.setPresenceTimerEnabled(true);
        return false;
    };
    hardware.presenceTick = [&] {
        window.setPresenceTimerEnabled(false);
        if (portType == rq517::PortType::USB)
            window.setBoardConnected(false);
        window.setPresenceTimerEnabled(true);
    };
    window.setHardware(hardware);

    window.load();
    window.showMaximized();
    return app.exec();
}
