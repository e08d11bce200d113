#include "cli_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>

QString cliPath()
{
    return qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/cli/rq517-cli";
}

QString boardsimPath()
{
    return qEnvironmentVariable("RQ517_BUILD_DIR") + "/tools/boardsim/rq517-boardsim";
}

CliRun runCli(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(cliPath(), args);
    CliRun r;
    if (!p.waitForStarted(10000))
        return r;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.crashed = true;
    }
    r.crashed = r.crashed || p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QJsonObject showJson(const QString& file)
{
    const CliRun r = runCli({"show", file, "--json"});
    if (r.exitCode != 0)
        return {};
    return QJsonDocument::fromJson(r.out).object();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

BoardSim::BoardSim(const QStringList& extraArgs)
{
    m_process.start(boardsimPath(), QStringList{"--fast"} + extraArgs);
    if (!m_process.waitForStarted(10000))
        return;
    QByteArray seen;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !seen.contains('\n')) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        seen += m_process.readAllStandardOutput();
    }
    const QByteArray line = seen.left(seen.indexOf('\n')).trimmed();
    if (line.startsWith("PORT "))
        m_port = QString::fromLocal8Bit(line.mid(5));
}

BoardSim::~BoardSim()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}
