// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "ui/form1.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace rq517::testing {

// A main window started without hardware: every hardware step only records that it ran.
struct WindowFixture {
    ScriptedMessages messages;
    QTemporaryDir appFolder;
    QStringList steps; // the start-up steps in the order they ran
    std::unique_ptr<Form1> form;

    Form1& start(PortType portType = PortType::USB);
    // Shows the window and makes it active, so that focus changes send their events.
    bool showActive();

    template <class T> T* child(const QString& name) const
    {
        T* w = form->findChild<T*>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
};

} // namespace rq517::testing
