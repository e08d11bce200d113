// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-image read, and write followed by verify, against the virtual board at the real
// 9,600 bit/s pace through QSerialPort. Prints each wall time against the protocol floor
// (bytes on the wire at 10 bits a byte, plus the fixed 300 ms pauses of the reads) and
// the share of one core this process used.
#include "common/board_status.h"
#include "common/clock.h"
#include "common/message_service.h"
#include "common/progress.h"
#include "link_usb/qt_serial_ops.h"
#include "link_usb/usb_link.h"
#include "registry/registry_access.h"
#include "registry/serial_device_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

using namespace rq517;

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

constexpr double ByteMs = 10.0 * 1000.0 / 9600.0;

// Two blocks of 128: each read is an 18-byte request, a 300 ms pause and a 143-byte
// reply; each write a 145-byte request and a 16-byte acknowledgement.
constexpr double ReadFloorMs = 2 * ((18 + 143) * ByteMs) + 2 * 300.0;
constexpr double WriteFloorMs = 2 * ((145 + 16) * ByteMs);
// The 300 ms pause starts when the request has left the program and the reply crosses
// the wire during it, so no read can beat the pauses themselves (a reply longer than
// the pause would be the bound instead).
constexpr double ReadOverlapFloorMs = 2 * qMax(300.0, (18 + 143) * ByteMs);

struct Figure {
    double wallMs;
    double cpuMs;
};

template <class F> Figure measure(F&& f)
{
    QElapsedTimer t;
    const double c0 = cpuSeconds();
    t.start();
    f();
    return {double(t.nsecsElapsed()) / 1e6, (cpuSeconds() - c0) * 1000.0};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifdef RQ517_BOARDSIM
    QString sim = QStringLiteral(RQ517_BOARDSIM);
#else
    QString sim;
#endif
    if (argc > 1)
        sim = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 3;

    QProcess board;
    board.start(sim, {});
    QByteArray line;
    while (board.waitForReadyRead(5000)) {
        line += board.readAllStandardOutput();
        if (line.endsWith('\n'))
            break;
    }
    if (!line.startsWith("PORT ")) {
        std::fprintf(stderr, "bench: no board from %s\n", qPrintable(sim));
        return 1;
    }
    qputenv("RQ517_EXTRA_PORTS", line.mid(5).trimmed());

    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers, false);
    clsRegistryAccess access(registry);
    QtSerialOps sio(numbers);
    SystemClock clock;
    NullBoardStatus status;
    NullProgress progress;
    UsbLink link(sio, clock, access, status);
    if (!link.find_usb_board()) {
        std::fprintf(stderr, "bench: board not found\n");
        return 1;
    }

    PagerState state;
    PagerImage image;
    for (int i = 0; i < PagerImage::Size; ++i)
        image[i] = quint8(i * 13 + 7);

    std::printf("floor (wire + pauses): read %.0f ms, write+verify %.0f ms\n", ReadFloorMs,
                WriteFloorMs + ReadFloorMs);
    std::printf("floor (reply inside the pause): read %.0f ms, write+verify %.0f ms\n",
                ReadOverlapFloorMs, WriteFloorMs + ReadOverlapFloorMs);
    bool allOk = true;
    for (int round = 1; round <= rounds; ++round) {
        TransferOutcome readOutcome;
        const Figure read =
            measure([&] { readOutcome = link.usb_read_image(state, 0, 255, progress); });
        const bool readOk = readOutcome.texts() == QStringList{"Read success!"};
        TransferOutcome wvOutcome;
        const Figure wv = measure([&] {
            wvOutcome = link.usb_write_image(image, 0, 255, 128, progress);
            if (wvOutcome.ok)
                wvOutcome = link.usb_verify_image(image, 0, 255, progress);
        });
        const bool wvOk = wvOutcome.texts() == QStringList{"Verify Success!"};
        allOk = allOk && readOk && wvOk;
        std::printf("round %d: read %.0f ms = %.3f x floor (%.3f x overlap floor), cpu %.1f %%%s\n",
                    round, read.wallMs, read.wallMs / ReadFloorMs, read.wallMs / ReadOverlapFloorMs,
                    100.0 * read.cpuMs / read.wallMs, readOk ? "" : " (FAILED)");
        std::printf("round %d: write+verify %.0f ms = %.3f x floor (%.3f x overlap floor), cpu "
                    "%.1f %%%s\n",
                    round, wv.wallMs, wv.wallMs / (WriteFloorMs + ReadFloorMs),
                    wv.wallMs / (WriteFloorMs + ReadOverlapFloorMs), 100.0 * wv.cpuMs / wv.wallMs,
                    wvOk ? "" : " (FAILED)");
    }
    board.terminate();
    board.waitForFinished(5000);
    return allOk ? 0 : 1;
}
