// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/port_type.h"

#include <QDialog>

namespace rq517 {

// "RQ517 (USB) Pager Programmer", or "RQ517  Pager Programmer" for the printer-port build.
QString aboutTitle(PortType portType);

// frmAbout: the modal About box. Enter and Esc both close it.
class AboutBox : public QDialog {
public:
    explicit AboutBox(PortType portType, QWidget* parent = nullptr);
};

} // namespace rq517
