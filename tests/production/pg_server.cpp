// SPDX-License-Identifier: GPL-3.0-or-later
#include "pg_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr uid_t NobodyId = 65534;

} // namespace

QString PgServer::binDir()
{
    for (const char* v : {"17", "16", "15", "14", "13"}) {
        const QString dir = QString("/usr/lib/postgresql/") + v + "/bin";
        if (QFile::exists(dir + "/pg_ctl") && QFile::exists(dir + "/initdb"))
            return dir;
    }
    return {};
}

PgServer::~PgServer()
{
    stop();
}

bool PgServer::run(const QStringList& command, QString* output)
{
    QStringList full = command;
    // The server refuses to run as root.
    if (::geteuid() == 0)
        full = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"} + full;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(m_dir->path());
    p.start(full.first(), full.mid(1));
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        *output = full.join(' ') + ": did not run";
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PgServer::start(QString* error, bool fsync)
{
    const QString bin = binDir();
    if (bin.isEmpty()) {
        *error = "PostgreSQL is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    // A short path: the socket's name must fit in 107 bytes.
    m_dir = std::make_unique<QTemporaryDir>("/tmp/rq517-pg-XXXXXX");
    if (!m_dir->isValid()) {
        *error = "no temporary folder";
        return false;
    }
    if (::geteuid() == 0 && ::chown(QFile::encodeName(m_dir->path()).constData(), NobodyId,
                                    NobodyId) != 0) {
        *error = "cannot give the folder to nobody";
        return false;
    }
    const QString data = m_dir->path() + "/data";
    QString out;
    if (!run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "ledger", "-E", "UTF8",
              "--locale=C", "--no-sync"},
             &out)) {
        *error = "initdb failed: " + out;
        return false;
    }
    const QString options = QString("-k %1 -c listen_addresses='' -c fsync=%2 -c max_connections=40")
                                .arg(m_dir->path(), fsync ? "on" : "off");
    if (!run({bin + "/pg_ctl", "-D", data, "-o", options, "-l", m_dir->path() + "/server.log",
              "-w", "-t", "60", "start"},
             &out)) {
        QFile log(m_dir->path() + "/server.log");
        const QString logText = log.open(QIODevice::ReadOnly) ? QString(log.readAll()) : QString();
        *error = "pg_ctl start failed: " + out + logText;
        return false;
    }
    m_running = true;
    return true;
}

void PgServer::stop()
{
    if (!m_running)
        return;
    QString out;
    run({binDir() + "/pg_ctl", "-D", m_dir->path() + "/data", "-m", "immediate", "-w", "stop"},
        &out);
    m_running = false;
}

QString PgServer::socketDir() const
{
    return m_dir ? m_dir->path() : QString();
}

QString PgServer::url() const
{
    return "postgresql:///postgres?host=" + socketDir() + "&user=ledger";
}
