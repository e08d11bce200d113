// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form1.h"

#include "editor/alert_rows.h"
#include "image/band_defaults.h"
#include "settings/table_commands.h"
#include "ui/form1_layout.h"
#include "ui/tab_back.h"
#include "ui/twips.h"
#include "ui/window_session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <tuple>

namespace rq517 {

Form1::Form1(PortType portType, MessageService& messages, QWidget* parent)
    : QMainWindow(parent), m_portType(portType), m_messages(messages)
{
    setObjectName("Form1");
    setFont(QFont("Courier New", 9));

    m_picTabBack = new TabBack(this);
    m_picTabBack->resize(twipsRect(0, 0, layout::ClientWidth, layout::ClientHeight).size());
    // Below its design size the controls would overlap and their captions be cut.
    m_picTabBack->setMinimumSize(m_picTabBack->size());
    setCentralWidget(m_picTabBack);

    buildMenus();
    buildTabStrip();
    installKeyShortcuts();
    buildPages();
    buildSettingControls();
    attachFrequencyEvents();
    installAlertRows();
    WindowSession::Hooks hooks;
    hooks.reload = [this] { reloadWithRange(); };
    hooks.saveTicked = [this] { return m_chkSave->isChecked(); };
    hooks.setSaveTicked = [this](bool ticked) { m_chkSave->setChecked(ticked); };
    hooks.gpFrequencyText = [this] { return m_view.GpFreqText; };
    hooks.show = [this](SettingId id) { showSetting(id); };
    m_session =
        std::make_unique<WindowSession>(m_state, *m_alertControls, m_messages, std::move(hooks));
    m_tableStore = std::make_unique<TableStore>();
    m_tableFiles = std::make_unique<TableCommands>(*m_session, *m_tableStore);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    m_timer1->setInterval(3000);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        if (m_hardware.presenceTick)
            m_hardware.presenceTick();
    });

    selectTab(0);
    orderFocusChain();
    resize(m_picTabBack->width(), m_picTabBack->height() + menuBar()->sizeHint().height());
    m_picTabBack->setResizeHandler([this](QSize size) {
        if (m_loaded)
            m_scaler.apply(size);
    });
    qApp->installEventFilter(this);
}

Form1::~Form1() = default;

EditSession& Form1::session()
{
    return *m_session;
}

TableCommands& Form1::tableFiles()
{
    return *m_tableFiles;
}

QString Form1::currentTablePath() const
{
    return m_tableFiles->CurrentTablePath;
}

void Form1::setCurrentTablePath(const QString& path)
{
    m_tableFiles->CurrentTablePath = path;
}

void Form1::selectRange(int index)
{
    m_cboDefault->setCurrentIndex(index);
}

QString Form1::capcodeText(int n) const
{
    return qobject_cast<QLineEdit*>(settingControl(SettingId::Capcode1 + 2 * n))->text();
}

void Form1::setCapcodeText(int n, const QString& text)
{
    qobject_cast<QLineEdit*>(settingControl(SettingId::Capcode1 + 2 * n))->setText(text);
}

void Form1::load()
{
    // 1. The printer-port bit delay measures time itself: nothing to calibrate.
    // 2.
    if (m_foldersSet && !m_folders.appFolder.isEmpty())
        m_appFolder = m_folders.appFolder;
    if (m_appFolder.isEmpty())
        m_appFolder = QCoreApplication::applicationDirPath();
    if (!m_foldersSet)
        m_folders = TableFolders::forProgram(m_appFolder);
    m_folders.appFolder = m_appFolder;
    m_foldersSet = true;
    // 3., 4. The designed layout, before anything is shown.
    m_scaler.capture(m_picTabBack);
    // 5.
    if (m_hardware.createRegistry)
        m_hardware.createRegistry();
    // 6.
    load_defaults();
    // 7. The result is not used here; a missing board reports itself.
    if (m_hardware.find_board) {
        if (m_hardware.setProbeVerbose)
            m_hardware.setProbeVerbose(true);
        m_hardware.find_board();
        if (m_hardware.setProbeVerbose)
            m_hardware.setProbeVerbose(false);
    }
    // 8. Selecting the entry runs the step list's handler.
    m_cboIncrease->setCurrentIndex(0);
    m_increaseStep = 1;
    // 9. The user's own default.tbl, else a preset beside the installed program.
    setCurrentTablePath(m_folders.defaultTablePath());
    const QString startTable = m_folders.startTablePath();
    if (!startTable.isEmpty() && m_commands.openDefaultTable)
        m_commands.openDefaultTable(startTable);
    m_loaded = true;
}

QString Form1::dialogFolder() const
{
    return m_foldersSet ? m_folders.dialogFolder(currentTablePath()) : m_appFolder;
}

void Form1::load_defaults()
{
    m_session->loadStartImage();
    setWindowTitle(mainCaption(m_portType));
    m_lblMsg->setVisible(m_portType == PortType::USB);
    m_view.GpFreqText = kGpStartFreqText;
    m_cboDefault->setCurrentIndex(3); // "137-175MHz"; its handler writes the frequency
}

void Form1::setBoardConnected(bool connected)
{
    m_lblMsg->setText(connected ? "  The Programmed Board Connect !"
                                : "  The Programmed Board Disconnect !");
    QPalette pal = m_lblMsg->palette();
    pal.setColor(QPalette::WindowText, connected ? Qt::black : Qt::red);
    m_lblMsg->setPalette(pal);
    // The items too, so that their shortcuts follow the menu.
    m_mnuPager->setEnabled(connected);
    for (QAction* a : m_mnuPager->actions())
        a->setEnabled(connected);
}

void Form1::setPresenceTimerEnabled(bool enabled)
{
    if (enabled)
        m_timer1->start();
    else
        m_timer1->stop();
}

bool Form1::presenceTimerEnabled() const
{
    return m_timer1->isActive();
}

void Form1::orderFocusChain()
{
    // Tab moves through each page in reading order, top to bottom, left to right.
    for (QWidget* page : m_pages) {
        std::vector<QWidget*> chain;
        for (QWidget* w : page->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->isWindow() && !w->objectName().isEmpty())
                chain.push_back(w);
        // Frame by frame, then row by row inside the frame.
        auto key = [page](QWidget* w) {
            QWidget* frame = w;
            while (frame->parentWidget() != page)
                frame = frame->parentWidget();
            const QPoint p = w->mapTo(frame, QPoint(0, 0));
            return std::tuple(frame->y(), frame->x(), p.y(), p.x());
        };
        std::stable_sort(chain.begin(), chain.end(),
                         [&](QWidget* a, QWidget* b) { return key(a) < key(b); });
        for (size_t i = 1; i < chain.size(); ++i)
            setTabOrder(chain[i - 1], chain[i]);
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Ending the program closes every window at once; nothing is asked or saved.
    event->accept();
    QApplication::quit();
}

} // namespace rq517
