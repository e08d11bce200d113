// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PostgreSQL server of the test's own: initdb and pg_ctl in a temporary folder, reached
// only through a unix socket in that folder. Under root it runs as the user nobody, which
// owns the folder. Stopped and removed when destroyed.
class PgServer {
public:
    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // fsync off for tests that only count; on for figures that should be real.
    bool start(QString* error, bool fsync = false);
    void stop();
    bool running() const { return m_running; }
    // postgresql:///postgres?host=FOLDER&user=ledger
    QString url() const;
    QString socketDir() const;

    // The installed server programs, empty when PostgreSQL is not installed.
    static QString binDir();

private:
    bool run(const QStringList& command, QString* output);

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_running = false;
};
