// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_fixture.h"

namespace rq517::testing {

// Each call makes a new Form1, replacing any earlier one, and wires stub hardware and commands
// that only append to steps before load() runs.
Form1& WindowFixture::start(PortType portType)
{
    form = std::make_unique<Form1>(portType, messages);
    form->setAppFolder(appFolder.path());
    Form1Hardware hw;
    hw.createRegistry = [this] { steps << "registry"; };
    hw.setProbeVerbose = [this](bool on) { steps << (on ? "verbose on" : "verbose off"); };
    hw.find_board = [this] {
        // The image and caption are in place before the board check runs.
        steps << "find_board " + form->windowTitle();
        // Returning false reports that no board was found.
        return false;
    };
    form->setHardware(hw);
    Form1Commands commands;
    commands.openDefaultTable = [this](const QString& path) { steps << "open " + path; };
    form->setCommands(commands);
    form->load();
    return *form;
}

bool WindowFixture::showActive()
{
    form->show();
    QApplication::setActiveWindow(form.get());
    // True only if the window became active within QTest's default wait.
    return QTest::qWaitForWindowActive(form.get());
}

} // namespace rq517::testing
