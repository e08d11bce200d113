// SPDX-License-Identifier: GPL-3.0-or-later
// What the capcode ledger adds to each pager of a series: one reservation before the write
// and one record after it, each a durable transaction. Measured on an SQLite file and on a
// PostgreSQL server of the bench's own (fsync on), beside the 935 ms of a write and verify.
#include "production/capcode_ledger.h"
#include "production/pg_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace rq517;

namespace {

constexpr double WriteVerifyMs = 935.0;

bool measure(const char* engine, const QString& location, int pagers)
{
    QString error;
    auto ledger = CapcodeLedger::open(location, &error);
    if (!ledger) {
        std::fprintf(stderr, "bench: %s\n", qPrintable(error));
        return false;
    }
    ReserveRequest request;
    request.network = "bench";
    request.capcode1 = 1000;
    request.series = "bench";
    request.board = "bench board";
    request.tableFile = "bench.tbl";
    std::vector<double> ms;
    for (int i = 0; i < pagers; ++i) {
        QElapsedTimer t; // monotonic
        t.start();
        const auto r = ledger->reserve(request, &error);
        if (!r || !ledger->markWritten(r->id, "hash", &error)) {
            std::fprintf(stderr, "bench: %s\n", qPrintable(error));
            return false;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        request.capcode1 = *r->capcode1 + 1;
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    const double mean = sum / double(ms.size());
    std::printf("%-11s %d pagers: reserve + record %.2f ms mean, %.2f ms median, %.2f ms p95 "
                "= %.2f %% of the %.0f ms write+verify\n",
                engine, pagers, mean, ms[ms.size() / 2], ms[ms.size() * 95 / 100],
                100.0 * mean / WriteVerifyMs, WriteVerifyMs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pagers = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = measure("sqlite", dir.filePath("ledger.sqlite"), pagers);
    PgServer server;
    QString error;
    if (!server.start(&error, true)) {
        std::fprintf(stderr, "bench: no PostgreSQL server: %s\n", qPrintable(error));
        return 1;
    }
    ok = measure("postgresql", server.url(), pagers) && ok;
    return ok ? 0 : 1;
}
