// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/capcode_ledger.h"

#include "production/sql_ledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace rq517 {

namespace {

QString bootId()
{
    QFile f("/proc/sys/kernel/random/boot_id");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll().trimmed());
}

// The process's start in clock ticks after boot (field 22 of /proc/PID/stat); empty when
// the process does not exist.
QString startTicks(qint64 pid)
{
    QFile f(QString("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold spaces; the fields after it do not.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

} // namespace

// The station's name in the ledger: RQ517_STATION when set (hosts and containers whose
// names say nothing), else the host name.
QString stationName()
{
    const QString named = qEnvironmentVariable("RQ517_STATION");
    return named.isEmpty() ? QSysInfo::machineHostName() : named;
}

LedgerOwner currentOwner()
{
    LedgerOwner o;
    o.station = stationName();
    o.pid = ::getpid();
    o.processStart = bootId() + ':' + startTicks(o.pid);
    return o;
}

bool ownerIsGone(const LedgerOwner& owner)
{
    if (owner.station != stationName() || owner.pid <= 0)
        return false;
    const QString boot = owner.processStart.section(':', 0, 0);
    const QString ticks = owner.processStart.section(':', 1);
    if (!boot.isEmpty() && boot != bootId())
        return true; // started before the last boot
    const QString now = startTicks(owner.pid);
    if (now.isEmpty())
        return ::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH;
    return !ticks.isEmpty() && now != ticks; // the pid belongs to a newer process
}

QString CapcodeLedger::configuredLocation()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, "rq517", "rq517");
    return settings.value("production/ledger").toString();
}

QString CapcodeLedger::defaultPath()
{
    // The program's data folder: ~/.local/share/rq517 (XDG_DATA_HOME when set).
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base + "/rq517/ledger.sqlite";
}

std::unique_ptr<CapcodeLedger> CapcodeLedger::open(const QString& location, QString* error)
{
    if (location.startsWith("postgresql:", Qt::CaseInsensitive) ||
        location.startsWith("postgres:", Qt::CaseInsensitive))
        return openPostgresLedger(location, error);
    QString path = location;
    if (path.isEmpty()) {
        path = defaultPath();
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            *error = "ledger " + path + ": its folder cannot be made";
            return nullptr;
        }
    }
    return openSqliteLedger(path, error);
}

} // namespace rq517
