// SPDX-License-Identifier: GPL-3.0-or-later
// The probe on lines that misbehave, through QSerialPort: a line that hangs up as soon as
// the probe is sent (the far end of a pseudo-terminal closes), and the virtual board
// sending noise before its reply at the real 9,600 bit/s pace and in one burst. Prints
// wall time and CPU time of each probe.
#include "common/board_status.h"
#include "common/clock.h"
#include "common/message_service.h"
#include "link_usb/qt_serial_ops.h"
#include "link_usb/usb_link.h"
#include "registry/memory_registry.h"
#include "registry/registry_access.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

using namespace rq517;

namespace {

// CPU time of the whole process, all threads, in milliseconds.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Closes the far end of the line once the probe went out.
class HangUpAfterSend : public QtSerialOps {
public:
    using QtSerialOps::QtSerialOps;
    // The pseudo-terminal's master descriptor given by main; -1 once it has been closed.
    int master = -1;
    int sio_write(int port, const char* buf, int len) override
    {
        // The probe is written first, and only then is the far end closed, so the hang-up comes
        // after the send. On a failed close master stays set, and main closes it later.
        const int r = QtSerialOps::sio_write(port, buf, len);
        if (master >= 0 && ::close(master) == 0)
            master = -1;
        return r;
    }
};

struct Probe {
    bool found;
    double wallMs;
    double cpuMs;
};

// One discovery over the single device, with the serial layer given.
Probe probe(const QString& device, ComPortNumbers& numbers, QtSerialOps& sio)
{
    // The in-memory registry lists one SERIALCOMM entry, "COM" plus the number ComPortNumbers
    // gives the device. Main passes the same ComPortNumbers to the serial layer, so discovery sees
    // only this device.
    MemoryRegistry registry;
    const QByteArray com = "COM" + QByteArray::number(numbers.numberFor(device));
    registry.setString(clsRegistryAccess::HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM",
                       com, com);
    clsRegistryAccess access(registry);
    SystemClock clock;
    NullBoardStatus status;
    UsbLink link(sio, clock, access, status);
    QElapsedTimer t;
    // CPU time is read first and the wall timer started last, so the wall time spans little more
    // than find_usb_board().
    const double c0 = cpuMs();
    t.start();
    const bool found = link.find_usb_board();
    return {found, double(t.nsecsElapsed()) / 1e6, cpuMs() - c0};
}

QString startBoard(QProcess& board, const QString& sim, const QStringList& args)
{
    board.start(sim, args);
    QByteArray line;
    // Collects output until a chunk ends a line or 5 s pass with nothing new; without a leading
    // "PORT " the result is empty.
    while (board.waitForReadyRead(5000)) {
        line += board.readAllStandardOutput();
        if (line.endsWith('\n'))
            break;
    }
    return line.startsWith("PORT ") ? QString::fromLocal8Bit(line.mid(5).trimmed()) : QString();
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
    // At least one round even for 0 or a bad number; the default is 5.
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    bool allOk = true;

    for (int round = 1; round <= rounds; ++round) {
        // A fresh pseudo-terminal each round. O_NOCTTY keeps it from becoming the controlling
        // terminal; grantpt and unlockpt must succeed before the slave can be opened.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            std::fprintf(stderr, "bench: no pseudo-terminal\n");
            return 1;
        }
        ComPortNumbers numbers;
        HangUpAfterSend sio(numbers);
        sio.master = master;
        const Probe p = probe(QString::fromLocal8Bit(ptsname(master)), numbers, sio);
        // On the hung-up line, success means no board was found; allOk stays false once any round
        // fails.
        allOk = allOk && !p.found;
        std::printf("hung-up line: probe ended after %.1f ms, cpu %.2f ms%s\n", p.wallMs, p.cpuMs,
                    p.found ? " (FOUND A BOARD?)" : "");
        // If the probe never wrote, the master is still open and is closed here.
        if (sio.master >= 0)
            ::close(sio.master);
    }

    struct Case {
        const char* name;
        QStringList args;
    };
    // The same noise fault, once paced at the wire speed and once sent at once with --fast.
    const Case cases[] = {
        {"100 noise bytes at 9,600 bit/s", {"--fault", "noise=100"}},
        {"1000 noise bytes in one burst", {"--fast", "--fault", "noise=1000"}},
    };
    for (const Case& c : cases) {
        QProcess board;
        const QString device = startBoard(board, sim, c.args);
        if (device.isEmpty()) {
            std::fprintf(stderr, "bench: no board from %s\n", qPrintable(sim));
            return 1;
        }
        for (int round = 1; round <= rounds; ++round) {
            ComPortNumbers numbers;
            QtSerialOps sio(numbers);
            const Probe p = probe(device, numbers, sio);
            // Here success is the opposite: the board must be found despite the noise.
            allOk = allOk && p.found;
            std::printf("%s: %s after %.1f ms, cpu %.2f ms\n", c.name,
                        p.found ? "board found" : "NOT FOUND", p.wallMs, p.cpuMs);
        }
        board.terminate();
        board.waitForFinished(5000);
    }
    return allOk ? 0 : 1;
}
