// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pager_commands.h"

#include "image/band_defaults.h"
#include "settings/table_commands.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/frm_caculate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace rq517 {

PagerCommands::PagerCommands(Form1& form, Programmer& programmer, MessageService& messages,
                             QObject* parent)
    : QObject(parent), m_form(form), m_programmer(programmer), m_messages(messages)
{
}

void PagerCommands::attach()
{
    Form1Commands c;
    c.open = [this] { open(); };
    c.save = [this] { save(); };
    c.saveAs = [this] { saveAs(); };
    c.read = [this] { read(); };
    c.write = [this] { write(); };
    c.verify = [this] { verify(); };
    c.openDefaultTable = [this](const QString& path) { openDefaultTable(path); };
    m_form.setCommands(std::move(c));

    connect(&m_form, &Form1::autoIncreaseChanged, this, [this](int slot, bool on) {
        (slot == 0 ? m_series.AutoIncrease1 : m_series.AutoIncrease2) = on;
    });
    connect(&m_form, &Form1::increaseStepChanged, this,
            [this](int step) { m_series.IncreaseStep = step; });
    m_series.IncreaseStep = m_form.increaseStep();
    connect(&m_form, &Form1::calculatorRequested, this, &PagerCommands::showCalculator);
}

void PagerCommands::runCommand(int kind)
{
    m_form.focusTabBack();
    m_programmer.op().OperationKind = kind;
    m_lastOutcome.reset();
    QCoreApplication::processEvents();
    PagerState& state = m_form.state();
    WindowState& view = m_form.viewState();
    if (view.FreqRefused) {
        view.FreqRefused = false;
    } else {
        Form2::Hooks hooks;
        hooks.isModifyMode = [this] { return m_form.mode() == EditMode::Modify; };
        // A read image chose its range: the list follows it without the range's reaction.
        hooks.selectRange = [this](int index) {
            m_form.viewState().ImageLoaded = true;
            m_form.selectRange(index);
        };
        hooks.init_ctl = [this] { m_form.init_ctl(); };
        hooks.capcodeText = [this](int n) { return m_form.capcodeText(n); };
        hooks.storeCapcode = [this](int n, const QString& text) {
            // The run announces only capcodes in range; the field never shows a value the
            // image does not hold.
            if (m_form.session().set(SettingId::Capcode1 + 2 * n, text).ok)
                m_form.setCapcodeText(n, text);
        };
        hooks.ledgerLocation = [] { return CapcodeLedger::configuredLocation(); };
        hooks.tablePath = [this] { return m_form.currentTablePath(); };
        hooks.boardName = [this] {
            return m_programmer.portType() == PortType::USB ? QString("USB board")
                                                            : QString("printer-port board");
        };
        hooks.board = currentBoard;
        // The lanes own the boards while the station is open; the presence watch waits.
        auto presenceWasOn = std::make_shared<bool>(false);
        hooks.holdPresence = [this, presenceWasOn](bool hold) {
            if (hold) {
                *presenceWasOn = m_form.presenceTimerEnabled();
                m_form.setPresenceTimerEnabled(false);
            } else if (*presenceWasOn) {
                m_form.setPresenceTimerEnabled(true);
            }
        };
        hooks.station = station;
        Form2 dialog(m_programmer, state, m_series, m_messages, std::move(hooks), &m_form);
        connect(&dialog, &Form2::seriesOpened, &dialog, [this, &dialog] {
            if (onProgressShown)
                onProgressShown(dialog);
        });
        dialog.exec();
        m_lastOutcome = dialog.lastOutcome();
    }
    m_programmer.releaseLinesIfLpt();
}

void PagerCommands::captionUpdate()
{
    const QString caption = m_form.windowTitle();
    const qsizetype bracket = caption.indexOf('[');
    const QString path = m_form.currentTablePath();
    if (bracket >= 0)
        m_form.setWindowTitle(caption.left(bracket + 1) + path + "]");
    else
        m_form.setWindowTitle(caption + " - [" + path + "]");
}

QString PagerCommands::tablePath(bool forSave)
{
    // The field being edited is checked and stored first, also when no dialog follows: a
    // Save to the current file must hold what the window shows.
    m_form.focusTabBack();
    QCoreApplication::processEvents();
    WindowState& view = m_form.viewState();
    if (view.FreqRefused) {
        view.FreqRefused = false;
        return {};
    }
    if (UseCurrentPath) {
        if (!forSave)
            return m_form.currentTablePath();
        // A preset beside an installed program is saved as the user's own copy.
        return m_form.tableFolders().saveTarget(m_form.currentTablePath());
    }
    const TableCommands& files = m_form.tableFiles();
    for (;;) {
        const QString folder = m_form.dialogFolder();
        const QString path = forSave ? m_messages.saveFileName(folder, TableFilter)
                                     : m_messages.openFileName(folder, TableFilter);
        if (path.isEmpty())
            return {};
        if (forSave) {
            if (files.confirmSaveChoice(path))
                return path;
            continue;
        }
        const TableFileOutcome choice = files.checkOpenChoice(path);
        if (choice.ok())
            return path;
        m_messages.message(choice.message(), MsgIcon::Warning);
    }
}

void PagerCommands::open()
{
    const QString path = tablePath(false);
    if (path.isEmpty())
        return;
    const TableFileOutcome done = m_form.tableFiles().open(path);
    if (done.ok())
        captionUpdate();
    else if (!m_quietLoad) // the start-up load of default.tbl says nothing
        m_messages.message(done.message(), MsgIcon::Warning);
}

void PagerCommands::save()
{
    UseCurrentPath = true;
    saveAs();
    UseCurrentPath = false;
}

void PagerCommands::saveAs()
{
    const QString path = tablePath(true);
    if (path.isEmpty())
        return;
    TableCommands& files = m_form.tableFiles();
    // The user's data folder is made when default.tbl is first saved there.
    const TableFolders& folders = m_form.tableFolders();
    if (folders.usesUserFolder() && path == folders.defaultTablePath() &&
        !QDir().mkpath(folders.userDataFolder)) {
        files.CurrentTablePath = path;
        m_messages.message(
            TableFileOutcome::notSaved(
                path, QStringLiteral("The folder %1 can not be made.").arg(folders.userDataFolder))
                .message(),
            MsgIcon::Warning);
        return;
    }
    const TableFileOutcome done = files.saveAs(path);
    if (!done.ok()) {
        m_messages.message(done.message(), MsgIcon::Warning);
        return;
    }
    captionUpdate();
}

void PagerCommands::openDefaultTable(const QString& path)
{
    m_form.setCurrentTablePath(path);
    UseCurrentPath = true;
    m_quietLoad = true;
    open();
    m_quietLoad = false;
    UseCurrentPath = false;
}

void PagerCommands::openFile(const QString& path)
{
    // The file takes the dialog's place: a name that does not exist is refused with Open's
    // own message, and one that does becomes the current table file, loaded or not.
    const TableFileOutcome choice = m_form.tableFiles().checkOpenChoice(path);
    if (!choice.ok()) {
        m_messages.message(choice.message(), MsgIcon::Warning);
        return;
    }
    m_form.setCurrentTablePath(QFileInfo(path).absoluteFilePath());
    UseCurrentPath = true;
    open();
    UseCurrentPath = false;
}

void PagerCommands::showCalculator()
{
    // Like every command, first let a field being edited check and store its entry.
    m_form.focusTabBack();
    FrmCaculate calc(
        m_form.session(), m_series.IncreaseStep, m_form.capcodeText(0), m_messages,
        [this](const QString& text) { m_form.setCapcodeText(0, text); }, &m_form);
    calc.exec();
}

} // namespace rq517
