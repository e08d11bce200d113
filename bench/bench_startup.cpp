// SPDX-License-Identifier: GPL-3.0-or-later
// How long a user waits: the window program from its start to the first frame it shows
// (with a board, without a port, with one silent port) beside a bare Qt window built of
// as many widgets of the same classes; and rq517-cli's whole run beside the wire floor of
// its transfer and probe. Boards are rq517-boardsim at the real 9,600 bit/s pace.
//
//   bench_startup [ROUNDS]            prints the figures (median and best of ROUNDS runs)
//
// Each run is a new process of this program in a child role, timed from its start to its
// "FRAME" line: the window roles build the program exactly as the window program's main()
// does, except that only the ports the bench names are listed (this machine's own serial
// ports would otherwise be probed too).
#include "common/port_type.h"
#include "link_usb/board_frames.h"
#include "link_usb/qt_serial_ops.h"
#include "registry/serial_device_registry.h"
#include "ui/form1.h"
#include "ui/program.h"
#include "ui/qt_messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace rq517;

namespace {

constexpr double ByteMs = 10.0 * 1000.0 / 9600.0;
// The virtual board's pause between a request and its reply (its default --latency).
constexpr double BoardLatencyMs = 2.0;
// A read: two blocks, each an 18-byte request, a 300 ms pause and a 143-byte reply that
// crosses the wire during the pause. A write: two blocks of a 145-byte request and a
// 16-byte acknowledgement.
constexpr double ReadFloorMs = 2 * std::max(300.0, (18 + 143) * ByteMs);
constexpr double WriteFloorMs = 2 * ((145 + 16) * ByteMs);

double probeWireMs()
{
    return double(frames::ProbeFrame().size() + frames::ProbeReplyLength) * ByteMs;
}

// The widget classes the bare window is built of; any other class is counted under the
// nearest of these it derives from, or as a plain QWidget.
const QMap<QString, std::function<QWidget*(QWidget*, int)>>& factories()
{
    static const QMap<QString, std::function<QWidget*(QWidget*, int)>> f = {
        {"QLabel", [](QWidget* p, int i) { return new QLabel(QString("Label %1").arg(i), p); }},
        {"QCheckBox", [](QWidget* p, int i) { return new QCheckBox(QString("Box %1").arg(i), p); }},
        {"QRadioButton",
         [](QWidget* p, int i) { return new QRadioButton(QString("Option %1").arg(i), p); }},
        {"QPushButton",
         [](QWidget* p, int i) { return new QPushButton(QString("Button %1").arg(i), p); }},
        {"QComboBox",
         [](QWidget* p, int) {
             auto* c = new QComboBox(p);
             c->addItems({"Disable", "60 sec", "120 sec", "5 min"});
             return c;
         }},
        {"QLineEdit", [](QWidget* p, int i) { return new QLineEdit(QString::number(i), p); }},
        {"QGroupBox",
         [](QWidget* p, int i) { return new QGroupBox(QString("Frame %1").arg(i), p); }},
        {"QFrame",
         [](QWidget* p, int) {
             auto* f = new QFrame(p);
             f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
             return f;
         }},
        {"QWidget", [](QWidget* p, int) { return new QWidget(p); }},
    };
    return f;
}

QString baseClass(const QMetaObject* m)
{
    for (; m; m = m->superClass()) {
        if (factories().contains(m->className()))
            return m->className();
    }
    return "QWidget";
}

// The first frame any window of this process paints: reported once the paint is done,
// then the process ends at once (its tear-down is not part of the start).
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QElapsedTimer& sinceStart) : m_sinceStart(sinceStart) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!m_seen && e->type() == QEvent::Paint && w && w->isWindow()) {
            m_seen = true;
            const QString what = w->metaObject()->className();
            QTimer::singleShot(0, [this, what] {
                std::printf("FRAME %s %.1f\n", qPrintable(what),
                            double(m_sinceStart.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                ::_exit(0);
            });
        }
        return false;
    }

private:
    QElapsedTimer& m_sinceStart;
    bool m_seen = false;
};

int childWindow(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("rq517");
    FirstFrame frame(sinceMain);
    app.installEventFilter(&frame);
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers, false); // RQ517_EXTRA_PORTS only
    QtSerialOps sio(numbers);
    ProgramParts parts;
    parts.serial = &sio;
    parts.registry = &registry;
    QtMessages messages;
    Program program(PortType::USB, messages, parts);
    program.start();
    program.window().showMaximized();
    return app.exec();
}

// The window's widgets by class, "QLabel=120,QCheckBox=64,...": what the bare window gets.
int childCensus(int argc, char** argv)
{
    QApplication app(argc, argv);
    ComPortNumbers numbers;
    SerialDeviceRegistry registry(numbers, false);
    QtSerialOps sio(numbers);
    ProgramParts parts;
    parts.serial = &sio;
    parts.registry = &registry;
    QtMessages messages;
    Program program(PortType::USB, messages, parts);
    QMap<QString, int> counts;
    for (QWidget* w : program.window().findChildren<QWidget*>())
        ++counts[baseClass(w->metaObject())];
    QStringList out;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        out << it.key() + "=" + QString::number(it.value());
    std::printf("%s\n", qPrintable(out.join(',')));
    return 0;
}

int childBare(int argc, char** argv, const QString& census)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    FirstFrame frame(sinceMain);
    app.installEventFilter(&frame);
    QMainWindow window;
    window.menuBar()->addMenu("&File")->addAction("Open");
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    int made = 0;
    for (const QString& entry : census.split(',', Qt::SkipEmptyParts)) {
        const QString cls = entry.section('=', 0, 0);
        const int n = entry.section('=', 1).toInt();
        for (int i = 0; i < n; ++i, ++made) {
            QWidget* w = factories().value(cls)(central, i);
            w->setGeometry(8 + (made % 8) * 120, 8 + (made / 8) * 22, 112, 20);
        }
    }
    window.showMaximized();
    return app.exec();
}

struct Figures {
    std::vector<double> ms;
    QString firstWindow;
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double best() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
};

// Runs program with args until it prints a line starting with marker (or ends); the wall
// time from the start to that line.
bool timeRun(const QString& program, const QStringList& args, const QProcessEnvironment& env,
             const QByteArray& marker, double* ms, QByteArray* line)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // The window roles' warnings are worth seeing; the command line's messages are not.
    if (marker.isEmpty())
        p.setStandardErrorFile(QProcess::nullDevice());
    else
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray seen;
    while (!seen.contains(marker.isEmpty() ? QByteArray("\x01") : marker)) {
        if (!p.waitForReadyRead(20000))
            break;
        seen += p.readAllStandardOutput();
    }
    if (marker.isEmpty()) {
        p.waitForFinished(60000);
        *ms = double(t.nsecsElapsed()) / 1e6;
        *line = seen;
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    *ms = double(t.nsecsElapsed()) / 1e6;
    const qsizetype at = seen.indexOf(marker);
    if (at >= 0)
        *line = seen.mid(at, seen.indexOf('\n', at) - at);
    p.kill();
    p.waitForFinished();
    return at >= 0;
}

class Board {
public:
    explicit Board(const QString& sim, const QStringList& args)
    {
        m_p.start(sim, args);
        QByteArray line;
        while (m_p.waitForReadyRead(5000)) {
            line += m_p.readAllStandardOutput();
            if (line.endsWith('\n'))
                break;
        }
        if (line.startsWith("PORT "))
            port = QString::fromLocal8Bit(line.mid(5).trimmed());
    }
    ~Board()
    {
        m_p.terminate();
        if (!m_p.waitForFinished(3000))
            m_p.kill();
        m_p.waitForFinished();
    }
    QString port;

private:
    QProcess m_p;
};

void printRow(const char* what, const Figures& f, const QString& note = {})
{
    std::printf("  %-34s median %7.1f ms  best %7.1f ms%s\n", what, f.median(), f.best(),
                note.isEmpty() ? "" : qPrintable("  " + note));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--child") {
        const QByteArray role = argv[2];
        if (role == "window")
            return childWindow(argc, argv);
        if (role == "census")
            return childCensus(argc, argv);
        if (role == "bare" && argc > 3)
            return childBare(argc, argv, QString::fromLatin1(argv[3]));
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    const QString sim = QStringLiteral(RQ517_BOARDSIM);
    const QString cli = QStringLiteral(RQ517_CLI);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY") &&
        !env.contains("WAYLAND_DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    // The user's own default.tbl and settings stay out of it.
    QTemporaryDir home;
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    if (!env.contains("XDG_RUNTIME_DIR"))
        env.insert("XDG_RUNTIME_DIR", home.path());
    env.remove("RQ517_EXTRA_PORTS");

    QProcess census;
    census.setProcessEnvironment(env);
    census.start(self, {"--child", "census"});
    census.waitForFinished(60000);
    const QList<QByteArray> censusLines = census.readAllStandardOutput().split('\n');
    const QString classes = QString::fromLatin1(censusLines.value(0));
    int widgets = 0;
    for (const QString& e : classes.split(',', Qt::SkipEmptyParts))
        widgets += e.section('=', 1).toInt();

    Board board(sim, {});
    Board silent(sim, {"--fault", "silent"});
    if (board.port.isEmpty() || silent.port.isEmpty()) {
        std::fprintf(stderr, "bench_startup: no virtual board from %s\n", qPrintable(sim));
        return 1;
    }

    auto windowRuns = [&](const QStringList& args, const QString& ports) {
        Figures f;
        QProcessEnvironment e = env;
        if (!ports.isEmpty())
            e.insert("RQ517_EXTRA_PORTS", ports);
        for (int i = 0; i < rounds; ++i) {
            double ms = 0;
            QByteArray line;
            if (!timeRun(self, args, e, "FRAME ", &ms, &line)) {
                std::fprintf(stderr, "bench_startup: no frame from %s\n",
                             qPrintable(args.join(' ')));
                continue;
            }
            f.ms.push_back(ms);
            f.firstWindow = QString::fromLatin1(line.split(' ').value(1));
        }
        return f;
    };

    std::printf("Window start to first shown frame (%d runs each, platform %s, %d widgets)\n",
                rounds, qPrintable(env.value("QT_QPA_PLATFORM", "default")), widgets);
    const Figures bare = windowRuns({"--child", "bare", classes}, {});
    const Figures withBoard = windowRuns({"--child", "window"}, board.port);
    const Figures noPort = windowRuns({"--child", "window"}, {});
    const Figures silentPort = windowRuns({"--child", "window"}, silent.port);
    const double probeMs = probeWireMs() + BoardLatencyMs;
    printRow("bare window, same widgets", bare);
    printRow("with a board", withBoard, "first: " + withBoard.firstWindow);
    printRow("without a port", noPort, "first: " + noPort.firstWindow);
    printRow("with one silent port", silentPort, "first: " + silentPort.firstWindow);
    std::printf("  probe on the wire %.1f ms (+%.0f ms board latency)\n", probeWireMs(),
                BoardLatencyMs);
    const double goal = bare.median() + probeMs;
    std::printf("  with a board / (bare + probe) = %.1f / %.1f = %.2f x (goal 1.15 x)\n",
                withBoard.median(), goal, withBoard.median() / goal);

    std::printf("\nrq517-cli whole run against the wire floor (%d runs each)\n", rounds);
    QTemporaryDir dir;
    const QString file = dir.filePath("a.tbl");
    QProcess::execute(cli, {"new", file});
    struct Command {
        const char* name;
        QStringList args;
        double floorMs; // transfer + probe, wire and protocol pauses
        int exchanges;  // request/reply pairs, each with the board's latency
    };
    const double probeWire = probeWireMs();
    // The write first, so that the verify finds the file in the board.
    const std::vector<Command> commands = {
        {"--version (start and end alone)", {"--version"}, 0, 0},
        {"write (with its verify)",
         {"write", "--port", board.port, file},
         WriteFloorMs + ReadFloorMs + probeWire,
         5},
        {"read",
         {"read", "--port", board.port, "-o", dir.filePath("r.tbl"), "--force"},
         ReadFloorMs + probeWire,
         3},
        {"verify", {"verify", "--port", board.port, file}, ReadFloorMs + probeWire, 3},
    };
    QProcessEnvironment cliEnv = env;
    cliEnv.insert("RQ517_EXTRA_PORTS", board.port);
    for (const Command& c : commands) {
        Figures f;
        for (int i = 0; i < rounds; ++i) {
            double ms = 0;
            QByteArray out;
            if (timeRun(cli, c.args, cliEnv, {}, &ms, &out))
                f.ms.push_back(ms);
        }
        const double floor = c.floorMs + c.exchanges * BoardLatencyMs;
        if (c.exchanges == 0) {
            printRow(c.name, f);
            continue;
        }
        printRow(c.name, f,
                 QString("floor %1 ms (wire %2 + board latency %3): %4 ms above (goal 15)")
                     .arg(floor, 0, 'f', 1)
                     .arg(c.floorMs, 0, 'f', 1)
                     .arg(c.exchanges * BoardLatencyMs, 0, 'f', 0)
                     .arg(f.median() - floor, 0, 'f', 1));
    }
    return 0;
}
