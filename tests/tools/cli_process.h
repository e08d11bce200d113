#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built rq517-cli and rq517-boardsim, found through RQ517_BUILD_DIR.
QString cliPath();
QString boardsimPath();

struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

CliRun runCli(const QStringList& args, const QByteArray& input = {},
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// `show FILE --json` parsed; an empty object when it failed.
QJsonObject showJson(const QString& file);

QByteArray fileBytes(const QString& path);

// A virtual board on a pseudo-terminal, answering at once; stopped when destroyed.
class BoardSim {
public:
    explicit BoardSim(const QStringList& extraArgs = {});
    ~BoardSim();
    BoardSim(const BoardSim&) = delete;
    BoardSim& operator=(const BoardSim&) = delete;

    bool started() const { return !m_port.isEmpty(); }
    QString port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};
