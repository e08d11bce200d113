// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form2.h"

#include "editor/capcode.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace rq517 {

namespace {

QLabel* capcodeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setFrameShape(QFrame::Box);
    l->setStyleSheet("QLabel { color: cyan; background-color: teal; font: bold 12pt; }");
    l->hide();
    return l;
}

} // namespace

Form2::Form2(Programmer& programmer, PagerState& state, const SeriesSettings& series,
             MessageService& messages, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_programmer(programmer), m_state(state), m_series(series), m_messages(messages),
      m_hooks(std::move(hooks))
{
    setObjectName("Form2");
    setWindowTitle("Pager Program");
    setModal(true);
    setFixedSize(twipsToPixels(5205), twipsToPixels(3975 - 405)); // less the title bar
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);

    m_lblAuto1 = capcodeLabel(this, "lblAuto1", " 1st capcode : ", twipsRect(588, 252, 4080, 312));
    m_lblAuto2 = capcodeLabel(this, "lblAuto2", " 2nd capcode : ", twipsRect(588, 696, 4080, 312));

    m_label1 = new QLabel(this);
    m_label1->setObjectName("Label1");
    m_label1->setGeometry(twipsRect(588, 1128, 4068, 408));
    m_label1->setStyleSheet("QLabel { color: white; font: bold 18pt; }");

    m_pb1 = new QProgressBar(this);
    m_pb1->setObjectName("PB1");
    m_pb1->setGeometry(twipsRect(588, 1692, 4080, 312));
    m_pb1->setTextVisible(false);
    m_pb1->setRange(0, 256);
    m_pb1->setValue(0);
    setBarColor(BarColor::Purple);

    m_cmdWrite = new QPushButton("Write", this);
    m_cmdWrite->setObjectName("cmdWrite");
    m_cmdWrite->setGeometry(twipsRect(1164, 2976, 1116, 432));
    m_cmdWrite->hide();
    // Return, like the space bar, presses the focused button of the station.
    m_cmdWrite->setAutoDefault(true);
    connect(m_cmdWrite, &QPushButton::clicked, this, &Form2::cmdWrite_Click);

    m_cmdExit = new QPushButton("Exit", this);
    m_cmdExit->setObjectName("cmdExit");
    m_cmdExit->setGeometry(twipsRect(3000, 2976, 1116, 432));
    m_cmdExit->hide();
    m_cmdExit->setAutoDefault(true);
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::accept);

    // The capcode ledger of a series: where it is, what this series wrote, its network.
    m_txtNetwork = new QLineEdit(this);
    m_txtNetwork->setObjectName("txtNetwork");
    m_txtNetwork->setGeometry(twipsRect(588, 2064, 4080, 288));
    m_txtNetwork->setFocusPolicy(Qt::ClickFocus); // Write keeps the keyboard
    m_txtNetwork->hide();
    m_lblLedger = new QLabel(this);
    m_lblLedger->setObjectName("lblLedger");
    m_lblLedger->setGeometry(twipsRect(588, 2376, 4080, 552));
    m_lblLedger->setWordWrap(true);
    m_lblLedger->setStyleSheet("QLabel { font: 8pt; }");
    m_lblLedger->hide();
}

void Form2::setMaximum(int max)
{
    m_pb1->setMaximum(std::max(max, 1));
}

void Form2::setPosition(int pos)
{
    // Some transfers end past the maximum (248 of 247): a full bar says the same.
    m_pb1->setValue(std::clamp(pos, m_pb1->minimum(), m_pb1->maximum()));
}

void Form2::setBarColor(BarColor color)
{
    QPalette pal = m_pb1->palette();
    pal.setColor(QPalette::Highlight, color == BarColor::Purple
                                          ? QColor(128, 0, 128)
                                          : QApplication::palette().color(QPalette::Highlight));
    m_pb1->setPalette(pal);
}

void Form2::setPhaseText(const QString& text)
{
    m_label1->setText(text);
}

void Form2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Run once the window is on screen, inside its own modal loop.
    QTimer::singleShot(0, this, &Form2::runOperation);
}

void Form2::closeEvent(QCloseEvent* event)
{
    // A transfer, once started, runs to its end before the window closes.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Form2::reject()
{
    if (!m_running)
        QDialog::reject();
}

void Form2::runOperation()
{
    m_running = true;
    bool stayOpen = false;
    switch (m_programmer.op().OperationKind) {
    case 0:
        runRead();
        break;
    case 1:
        if (m_hooks.isModifyMode && m_hooks.isModifyMode()) {
            m_messages.message("Modify Mode can not write! Please check!", MsgIcon::Warning);
            break;
        }
        m_lblAuto1->setVisible(m_series.AutoIncrease1);
        m_lblAuto2->setVisible(m_series.AutoIncrease2);
        if ((m_series.AutoIncrease1 || m_series.AutoIncrease2) && !openLedger())
            break;
        if (m_series.AutoIncrease1 || m_series.AutoIncrease2) {
            m_cmdWrite->show();
            m_cmdExit->show();
            // One key press writes one pager from the first on.
            m_cmdWrite->setFocus(Qt::OtherFocusReason);
            stayOpen = true;
            break;
        }
        finishVerify(m_programmer.writeThenVerify(m_state.image, *this));
        break;
    default:
        finishVerify(m_programmer.verify_image(m_state.image, *this));
        break;
    }
    m_running = false;
    if (stayOpen)
        emit seriesOpened();
    else
        accept();
}

void Form2::showTransfer(const TransferOutcome& outcome)
{
    m_outcome = outcome;
    showOutcome(m_messages, outcome);
}

void Form2::runRead()
{
    const TransferOutcome outcome = m_programmer.read_image(m_state, *this);
    showTransfer(outcome);
    if (!outcome.ok)
        return;
    m_state.ImageLoaded = true;
    const ReadRange range = applyRangeAfterRead(m_state);
    if (range.index && m_hooks.selectRange)
        m_hooks.selectRange(*range.index);
    if (m_hooks.init_ctl)
        m_hooks.init_ctl();
}

void Form2::finishVerify(const TransferOutcome& outcome)
{
    if (outcome.verified() && m_programmer.portType() == PortType::USB && m_hooks.init_ctl)
        m_hooks.init_ctl();
    showTransfer(outcome);
}

bool Form2::openLedger()
{
    QString error;
    const QString table = m_hooks.tablePath ? m_hooks.tablePath() : QString();
    if (!table.isEmpty() && !m_tableLock.lock(QFile::encodeName(table), table, &error)) {
        m_messages.message(error, MsgIcon::Warning);
        return false;
    }
    m_ledger = CapcodeLedger::open(m_hooks.ledgerLocation ? m_hooks.ledgerLocation() : QString(),
                                   &error);
    if (!m_ledger) {
        m_tableLock.unlock();
        m_messages.message(error, MsgIcon::Warning);
        return false;
    }
    m_txtNetwork->setPlaceholderText("network: " + defaultNetwork(m_state.image));
    m_txtNetwork->show();
    m_lblLedger->show();
    showLedger();
    return true;
}

bool Form2::startRun()
{
    RunConfig config;
    config.series = m_series;
    config.network = m_txtNetwork->text().trimmed();
    const QString table = m_hooks.tablePath ? m_hooks.tablePath() : QString();
    if (!table.isEmpty()) {
        const QFileInfo info(table);
        config.tableFile =
            info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    }
    config.board = m_hooks.boardName ? m_hooks.boardName() : QString();
    auto run = std::make_unique<ProductionRun>(*m_ledger, config);
    const qint32 before[2] = {capcodeValue(m_state.image, 0), capcodeValue(m_state.image, 1)};
    QStringList notes;
    QString error;
    if (!run->start(m_state.image, &notes, &error)) {
        m_messages.message(error, MsgIcon::Warning);
        return false;
    }
    for (int n = 0; n < 2; ++n) {
        const qint32 now = capcodeValue(m_state.image, n);
        if (now != before[n] && m_hooks.setCapcodeText)
            m_hooks.setCapcodeText(n, QString::number(now));
    }
    // What the ledger found left open is for the operator to see, not to skip over.
    if (!notes.isEmpty())
        m_messages.message(notes.join("\n\n"), MsgIcon::Warning);
    m_run = std::move(run);
    m_txtNetwork->setText(m_run->network());
    m_txtNetwork->setReadOnly(true);
    return true;
}

void Form2::stopSeries(const QString& reason)
{
    m_stopped = true;
    m_messages.message(reason, MsgIcon::Warning);
}

void Form2::showLedger()
{
    QString text = "Ledger: " + (m_ledger ? m_ledger->location() : QString());
    if (m_run) {
        text += QString("\nWritten in this series: %1").arg(m_run->writtenCount());
        if (m_run->lastCapcode())
            text += QString(", last capcode %1").arg(*m_run->lastCapcode());
    }
    if (m_stopped)
        text += "\nSeries stopped: see the message.";
    m_lblLedger->setText(text);
}

void Form2::cmdWrite_Click()
{
    if (m_stopped || !m_ledger)
        return;
    m_cmdWrite->setEnabled(false);
    m_cmdExit->setEnabled(false);
    m_running = true;
    const auto finishClick = [this] {
        showLedger();
        m_running = false;
        m_cmdWrite->setEnabled(!m_stopped);
        m_cmdExit->setEnabled(true);
        (m_stopped ? m_cmdExit : m_cmdWrite)->setFocus(Qt::OtherFocusReason);
    };
    QString error;
    if (!m_run && !startRun()) {
        finishClick();
        return;
    }
    // The ledger gives this pager its capcodes before anything is written.
    const qint32 held[2] = {capcodeValue(m_state.image, 0), capcodeValue(m_state.image, 1)};
    const auto reservation = m_run->reserve(m_state.image, &error);
    if (!reservation) {
        stopSeries(error);
        finishClick();
        return;
    }
    for (int n = 0; n < 2; ++n) {
        const qint32 now = capcodeValue(m_state.image, n);
        if (now != held[n] && m_hooks.setCapcodeText)
            m_hooks.setCapcodeText(n, QString::number(now));
    }
    const PagerImage sent = m_state.image;
    const QString c1 = m_hooks.capcodeText ? m_hooks.capcodeText(0) : QString();
    const QString c2 = m_hooks.capcodeText ? m_hooks.capcodeText(1) : QString();
    m_lblAuto1->setText(" 1st capcode : " + c1);
    m_lblAuto2->setText(" 2nd capcode : " + c2);
    const qint32 before[2] = {capcodeValue(m_state.image, 0), capcodeValue(m_state.image, 1)};
    const TransferOutcome written = seriesWrite(m_programmer, m_state, m_series, m_messages, *this);
    showTransfer(written);
    for (int n = 0; n < 2; ++n) {
        const qint32 now = capcodeValue(m_state.image, n);
        if (now != before[n] && m_hooks.setCapcodeText)
            m_hooks.setCapcodeText(n, QString::number(now));
    }
    if (!m_run->finish(*reservation, written, sent, &error))
        stopSeries(error);
    // Disabling the buttons took the focus away; the next pager is one key press again.
    finishClick();
}

} // namespace rq517
