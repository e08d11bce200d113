// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form1.h"

#include "image/band_defaults.h"
#include "settings/table_commands.h"
#include "ui/controls.h"
#include "ui/form1_layout.h"
#include "ui/frequency_field.h"
#include "ui/setting_editors.h"
#include "ui/setting_pages.h"
#include "ui/tab_back.h"
#include "ui/twips.h"
#include "ui/window_session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

namespace rq517 {

// The parts are built in dependency order: the tab back, then the menus and mode strip, the pages,
// the status line, the session and its editors, the frequency field and the table commands.
// Lambdas handed to earlier parts capture this and reach parts built later, so none of them may
// run before the constructor ends.
Form1::Form1(PortType portType, MessageService& messages, QWidget* parent)
    : QMainWindow(parent), m_portType(portType), m_messages(messages)
{
    setObjectName("Form1");
    // The window's font is inherited by every child that sets none of its own.
    setFont(QFont("Courier New", 9));

    m_picTabBack = new TabBack(this);
    // The client area's design size, in twips, becomes pixels here; the window's own size is
    // derived from it further down.
    m_picTabBack->resize(twipsRect(0, 0, layout::ClientWidth, layout::ClientHeight).size());
    // Below its design size the controls would overlap and their captions be cut.
    m_picTabBack->setMinimumSize(m_picTabBack->size());
    setCentralWidget(m_picTabBack);

    // Each command handed this first moves the focus to the tab back with OtherFocusReason. The
    // field being edited then gets a focus-out that FieldEvents reports as the user leaving it,
    // before the command acts.
    const auto leaveField = [this] { focusTabBack(); };
    m_menus = std::make_unique<WindowMenus>(this, m_portType, m_commands, leaveField);
    ModeStrip::Hooks modeHooks;
    modeHooks.leaveField = leaveField;
    // The frequency field is built with the pages, after the strip.
    modeHooks.takeRefusal = [this] { return m_frequency->takeRefusal(); };
    m_modes =
        std::make_unique<ModeStrip>(this, m_picTabBack, m_menus->writeItem(), std::move(modeHooks));
    m_modes->installKeyShortcuts();
    connect(m_modes.get(), &ModeStrip::modeChanged, this, &Form1::modeChanged);

    m_pages = std::make_unique<SettingPages>(m_picTabBack, m_state);
    m_modes->setPages(m_pages->pages());
    connect(m_pages.get(), &SettingPages::autoIncreaseChanged, this, &Form1::autoIncreaseChanged);
    connect(m_pages.get(), &SettingPages::increaseStepChanged, this, &Form1::increaseStepChanged);
    connect(m_pages.get(), &SettingPages::calculatorRequested, this, &Form1::calculatorRequested);
    buildStatusLine();

    m_alertControls = std::make_unique<PageAlertControls>(*m_pages);
    WindowSession::Hooks hooks;
    // These hooks call m_editors and m_pages; m_editors is only built after the session, below.
    hooks.reload = [this] { m_editors->reloadWithRange(); };
    hooks.saveTicked = [this] { return m_pages->savingBox()->isChecked(); };
    hooks.setSaveTicked = [this](bool ticked) { m_pages->savingBox()->setChecked(ticked); };
    hooks.gpFrequencyText = [this] { return m_view.GpFreqText; };
    hooks.show = [this](SettingId id) { m_pages->show(id); };
    m_session =
        std::make_unique<WindowSession>(m_state, *m_alertControls, m_messages, std::move(hooks));
    m_editors = std::make_unique<SettingEditors>(*m_pages, *m_session, m_state, m_view, m_messages,
                                                 leaveField);
    m_frequency = std::make_unique<FrequencyField>(*m_pages, *m_session, m_state, m_view,
                                                   m_messages, leaveField);
    // The base TableStore reads and writes table files by name.
    m_tableStore = std::make_unique<TableStore>();
    m_tableFiles = std::make_unique<TableCommands>(*m_session, *m_tableStore);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName("Timer1");
    // Timer1 ticks every 3000 ms once setPresenceTimerEnabled starts it; each tick calls
    // presenceTick when that hardware hook is set, and does nothing otherwise.
    m_timer1->setInterval(3000);
    connect(m_timer1, &QTimer::timeout, this, [this] {
        if (m_hardware.presenceTick)
            m_hardware.presenceTick();
    });

    // The first tab is selected before the focus chain is ordered. The window's height adds the
    // menu bar's height to the tab back's.
    selectTab(0);
    m_pages->orderFocusChain();
    resize(m_picTabBack->width(), m_picTabBack->height() + menuBar()->sizeHint().height());
    m_picTabBack->setResizeHandler([this](QSize size) {
        // The scaler only has a designed layout after load has captured it. Until m_loaded is set,
        // resizes leave the controls as designed.
        if (m_loaded)
            m_scaler.apply(size);
    });
    m_modes->watchKeys();
}

Form1::~Form1() = default;

void Form1::buildStatusLine()
{
    m_lblMsg = makeLabel(m_picTabBack, "lblMsg", "Message:", layout::StatusLine);
    m_lblMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont msgFont("Tahoma", 8);
    msgFont.setPointSizeF(8.25);
    m_lblMsg->setFont(msgFont);
    setPaletteColors(m_lblMsg, PageGrey, Qt::black);
}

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

QWidget* Form1::settingControl(SettingId id) const
{
    return m_pages->settingControl(id);
}

QLabel* Form1::captionLabel(SettingId id) const
{
    return m_pages->captionLabel(id);
}

void Form1::selectRange(int index)
{
    m_pages->rangeList()->setCurrentIndex(index);
}

QString Form1::capcodeText(int n) const
{
    // Capcode n is the field of SettingId Capcode1 + 2n: n = 0 gives Capcode1, and n = 1 the id
    // two after it.
    return qobject_cast<QLineEdit*>(settingControl(SettingId::Capcode1 + 2 * n))->text();
}

void Form1::setCapcodeText(int n, const QString& text)
{
    qobject_cast<QLineEdit*>(settingControl(SettingId::Capcode1 + 2 * n))->setText(text);
}

int Form1::increaseStep() const
{
    return m_pages->increaseStep();
}

void Form1::load()
{
    // 1. The printer-port bit delay measures time itself: nothing to calibrate.
    // 2.
    if (m_foldersSet && !m_folders.appFolder.isEmpty())
        m_appFolder = m_folders.appFolder;
    // The program folder comes from folders set beforehand if they name one, else from a value
    // already held, else from the executable's directory. Folders not set beforehand are then
    // derived from it.
    if (m_appFolder.isEmpty())
        m_appFolder = QCoreApplication::applicationDirPath();
    if (!m_foldersSet)
        m_folders = TableFolders::forProgram(m_appFolder);
    // The chosen folder is written back, so folders set beforehand with an empty appFolder end up
    // naming it too.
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
        // Verbose probing is switched on only for this one search and off again after it.
        if (m_hardware.setProbeVerbose)
            m_hardware.setProbeVerbose(true);
        m_hardware.find_board();
        if (m_hardware.setProbeVerbose)
            m_hardware.setProbeVerbose(false);
    }
    // 8.
    m_pages->resetIncreaseStep();
    // 9. The user's own default.tbl, else a preset beside the installed program.
    setCurrentTablePath(m_folders.defaultTablePath());
    const QString startTable = m_folders.startTablePath();
    if (!startTable.isEmpty() && m_commands.openDefaultTable)
        m_commands.openDefaultTable(startTable);
    // From here on, resizes of the tab back rescale the controls.
    m_loaded = true;
}

QString Form1::dialogFolder() const
{
    // Before the folders are set, the program folder is used as it stands.
    return m_foldersSet ? m_folders.dialogFolder(currentTablePath()) : m_appFolder;
}

void Form1::load_defaults()
{
    m_session->loadStartImage();
    setWindowTitle(mainCaption(m_portType));
    // The status line, which reports the board's connection, is shown only in the USB build.
    m_lblMsg->setVisible(m_portType == PortType::USB);
    m_view.GpFreqText = kGpStartFreqText;
    selectRange(3); // "137-175MHz"; its handler writes the frequency
}

void Form1::init_ctl()
{
    m_editors->reloadAll();
}

void Form1::genericWrite(QWidget* control)
{
    m_editors->genericWrite(control);
}

void Form1::setCheckClickHandler(std::function<void(QCheckBox*, SettingId)> handler)
{
    m_editors->setCheckClickHandler(std::move(handler));
}

void Form1::read_freq()
{
    m_frequency->show();
}

void Form1::read_pll()
{
    m_pages->showPll();
}

void Form1::commitFrequency()
{
    m_frequency->commit();
}

void Form1::read_capcode()
{
    m_pages->showCapcodes();
}

void Form1::read_phrase()
{
    m_pages->showPhrases();
}

void Form1::read_MusicType()
{
    m_pages->showMusicTypes();
}

void Form1::read_MusicLen()
{
    m_pages->showMusicTimes();
}

void Form1::read_pass()
{
    m_pages->show(SettingId::Password);
}

void Form1::READ_CONTROL()
{
    m_pages->show(SettingId::PhraseCall);
}

void Form1::read_baud()
{
    m_pages->show(SettingId::Baud);
}

QWidget* Form1::picTabBack() const
{
    return m_picTabBack;
}

void Form1::focusTabBack()
{
    m_picTabBack->setFocus(Qt::OtherFocusReason);
}

void Form1::selectTab(int tab)
{
    m_modes->selectTab(tab);
}

int Form1::activeTab() const
{
    return m_modes->activeTab();
}

EditMode Form1::mode() const
{
    return m_modes->mode();
}

void Form1::writeCommand()
{
    m_menus->write();
}

void Form1::setBoardConnected(bool connected)
{
    m_lblMsg->setText(connected ? "  The Programmed Board Connect !"
                                : "  The Programmed Board Disconnect !");
    QPalette pal = m_lblMsg->palette();
    // Only WindowText changes; the rest of the status line's grey palette stays.
    pal.setColor(QPalette::WindowText, connected ? Qt::black : Qt::red);
    m_lblMsg->setPalette(pal);
    // The connection state also drives the menus: the pager commands are enabled only while
    // connected.
    m_menus->setPagerEnabled(connected);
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
    // The timer's activity is the enabled state; no separate flag is kept.
    return m_timer1->isActive();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Ending the program closes every window at once; nothing is asked or saved.
    event->accept();
    // quit ends the application's event loop once control returns to it; accepting first lets this
    // window close.
    QApplication::quit();
}

} // namespace rq517
