// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_box.h"

#include "ui/twips.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace rq517 {

// The product string is cut to its first six characters, which end in a space. The USB title
// therefore follows that space directly with "(USB)", and the printer-port title adds its own
// leading blank, giving two spaces.
QString aboutTitle(PortType portType)
{
    const QString product = QString("RQ517 V5.36").left(6);
    return product + (portType == PortType::USB ? "(USB) Pager Programmer" : " Pager Programmer");
}

// The label is a child of parent, which deletes it. r is already in pixels here, because the
// callers convert from twips.
static QLabel* addLabel(QWidget* parent, const char* name, const QString& text, QRect r,
                        const QFont& font)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setFont(font);
    return l;
}

// With CustomizeWindowHint only the hints named here are shown, so the title bar has no close,
// minimise or maximise buttons. OK, Enter and Esc are the ways out.
AboutBox::AboutBox(PortType portType, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("frmAbout");
    setWindowTitle("About ");
    setModal(true);
    // Only the size of the twips rectangle is used; being fixed, it also keeps the user from
    // resizing the box.
    setFixedSize(twipsRect(0, 0, 5730, 4050).size());
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The dialog's background is the system's highlight colour, and its labels get white text.
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    QFont titleFont("Arial", 12);
    titleFont.setBold(true);
    auto* title =
        addLabel(this, "lblTitle", aboutTitle(portType), twipsRect(240, 240, 5250, 420), titleFont);
    title->setAlignment(Qt::AlignCenter);

    QFont versionFont("Courier New", 10);
    versionFont.setPointSizeF(10.5);
    versionFont.setBold(true);
    auto* version = addLabel(this, "lblVersion", "Version 5.36(2016.10.07)",
                             twipsRect(240, 840, 5250, 360), versionFont);
    version->setAlignment(Qt::AlignCenter);

    auto* model = addLabel(this, "lblModel", " This program can be used for model  RQ517",
                           twipsRect(240, 1440, 5250, 600), versionFont);
    model->setFrameStyle(QFrame::Box | QFrame::Plain);
    model->setAlignment(Qt::AlignCenter);
    model->setWordWrap(true);
    // The model box fills its grey from its own palette; without that, the dialog's highlight
    // colour would show through it.
    model->setAutoFillBackground(true);
    QPalette modelPal = model->palette();
    modelPal.setColor(QPalette::Window, QColor(224, 224, 224));
    modelPal.setColor(QPalette::WindowText, Qt::red);
    model->setPalette(modelPal);

    for (int i = 0; i < 2; ++i) {
        auto* rule = new QFrame(this);
        rule->setObjectName(QString("Line_%1").arg(i));
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        // The two rules lie 90 twips apart, at 2400 and 2490, and are named Line_0 and Line_1.
        rule->setGeometry(twipsRect(240, 2400 + 90 * i, 5250, 30));
    }

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    QFont okFont("Arial", 10);
    okFont.setPointSizeF(10.5);
    okFont.setBold(true);
    ok->setFont(okFont);
    ok->setGeometry(twipsRect(2040, 2880, 1650, 480));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // Esc reaches QDialog::reject, so the OK button is the cancel button as well.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Centring uses rect(), which already has the fixed size; with no primary screen the move is
    // skipped.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace rq517
