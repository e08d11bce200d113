// SPDX-License-Identifier: GPL-3.0-or-later
// Pagers per hour of a production series on 1, 2, 4 and 8 boards at once: each board is an
// rq517-boardsim at the real 9,600 bit/s pace, and one `rq517-cli series --no-wait` drives
// them all, PAGERS pagers per board. Prints each run's rate and its ratio to N times the
// rate of one board, with the load average before and after.
//
//   bench_lanes [PAGERS [N...]]      default: 20 pagers per board, boards 1 2 4 8
//
// The whole run of the command is timed (start, board checks, ledger, every pager), as an
// operator's jig would see it. Each run has its own ledger in a temporary folder.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString loadAverage()
{
    QFile f("/proc/loadavg");
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    return QString::fromLatin1(f.readLine()).section(' ', 0, 2);
}

// A virtual board at the wire's pace; its port, or empty when it did not start.
class Board {
public:
    Board()
    {
        m_process.start(RQ517_BOARDSIM, QStringList());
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
    ~Board()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    const QString& port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};

// Runs rq517-cli with the environment given; exit status, or -1 when it did not end well.
int runCli(const QStringList& args, const QProcessEnvironment& env, QByteArray* err = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(RQ517_CLI, args);
    if (!p.waitForStarted(10000))
        return -1;
    p.closeWriteChannel();
    if (!p.waitForFinished(30 * 60 * 1000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct Figure {
    int boards = 0;
    int pagers = 0;
    double seconds = 0;
    double perHour = 0;
};

// One series of pagersPerBoard x boards pagers on that many boards; none when it failed.
std::optional<Figure> runSeries(int boards, int pagersPerBoard)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    const QString table = dir.filePath("bench.tbl");
    if (runCli({"new", table}, env) != 0 || runCli({"set", table, "capcode1=1000"}, env) != 0) {
        std::fprintf(stderr, "bench_lanes: cannot make the table file\n");
        return std::nullopt;
    }
    std::vector<std::unique_ptr<Board>> sims;
    QStringList args{"series",    table,     "--first",
                     "--no-wait", "--count", QString::number(boards * pagersPerBoard)};
    for (int i = 0; i < boards; ++i) {
        sims.push_back(std::make_unique<Board>());
        if (sims.back()->port().isEmpty()) {
            std::fprintf(stderr, "bench_lanes: rq517-boardsim did not start\n");
            return std::nullopt;
        }
        args << "--port" << sims.back()->port();
    }
    QElapsedTimer timer; // monotonic
    timer.start();
    QByteArray err;
    const int status = runCli(args, env, &err);
    const qint64 ns = timer.nsecsElapsed();
    if (status != 0) {
        std::fprintf(stderr, "bench_lanes: the series on %d boards failed (%d):\n%s", boards,
                     status, err.constData());
        return std::nullopt;
    }
    Figure f;
    f.boards = boards;
    f.pagers = boards * pagersPerBoard;
    f.seconds = double(ns) / 1e9;
    f.perHour = f.pagers / f.seconds * 3600.0;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int pagers = 20;
    std::vector<int> counts{1, 2, 4, 8};
    bool ok = true;
    if (!args.isEmpty())
        pagers = args.takeFirst().toInt(&ok);
    if (ok && !args.isEmpty()) {
        counts.clear();
        for (const QString& a : args) {
            const int n = a.toInt(&ok);
            if (!ok || n < 1)
                break;
            counts.push_back(n);
        }
    }
    if (!ok || pagers < 1) {
        std::fprintf(stderr, "usage: bench_lanes [PAGERS [N...]]\n");
        return 2;
    }
    // The ratio needs the one-board rate, measured first whatever was asked.
    if (counts.front() != 1)
        counts.insert(counts.begin(), 1);

    std::printf("load average before: %s\n", qPrintable(loadAverage()));
    std::printf("%6s %7s %9s %12s %13s\n", "boards", "pagers", "seconds", "pagers/hour",
                "ratio to N x 1");
    std::fflush(stdout);
    double single = 0;
    int failed = 0;
    for (int n : counts) {
        const auto f = runSeries(n, pagers);
        if (!f) {
            ++failed;
            continue;
        }
        if (n == 1 && single == 0)
            single = f->perHour;
        const double ratio = single > 0 ? f->perHour / (n * single) : 0;
        std::printf("%6d %7d %9.2f %12.0f %9.2f x N\n", f->boards, f->pagers, f->seconds,
                    f->perHour, ratio);
        std::fflush(stdout);
    }
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return failed == 0 ? 0 : 1;
}
