// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// The built rq517-cli and rq517-boardsim, found through RQ517_BUILD_DIR.
QString cliPath();
QString boardsimPath();

struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    bool timedOut = false;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QStringList& args, const QByteArray& input = {},
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// rq517-cli with arguments as bytes, for names that are not UTF-8. inChild runs in the
// forked child before the program starts (a resource limit, another user); it calls _exit(3)
// when it cannot set that up. The program is killed after timeoutMs.
CliRun runCliBytes(const QList<QByteArray>& args, const std::function<void()>& inChild = {},
                   int timeoutMs = 60000);

// Drops to the unprivileged user nobody (uid and gid 65534); for use in inChild.
void becomeNobody();

// `show FILE --json` parsed; an empty object when it failed.
QJsonObject showJson(const QString& file);

QByteArray fileBytes(const QString& path);
// The 1st capcode of every pager a board programmed: one per write that began at address 0
// (the frame that carries the capcodes), from the board's --journal file.
QList<int> pagersWritten(const QString& journal);

// Puts the table file's frequency on twice its channel step: the reference word R and the
// divider word N both halved, so the frequency stays and only the PLL line changes. False
// when either word is odd (the frequency would move) or the file cannot be changed.
bool doubleChannelStep(const QString& path);

// A virtual board on a pseudo-terminal, answering at once or, not fast, at the wire's pace;
// stopped when destroyed.
class BoardSim {
public:
    explicit BoardSim(const QStringList& extraArgs = {}, bool fast = true);
    ~BoardSim();
    BoardSim(const BoardSim&) = delete;
    BoardSim& operator=(const BoardSim&) = delete;

    bool started() const { return !m_port.isEmpty(); }
    QString port() const { return m_port; }
    // Pulls the board: the process is killed at once, and its terminal hangs up.
    void kill();

private:
    QProcess m_process;
    QString m_port;
};
