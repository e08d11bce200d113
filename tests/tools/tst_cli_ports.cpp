// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's listing of the serial ports.
#include "board_connection.h"

#include <QtTest>

using namespace rq517::cli;

class TestCliPorts : public QObject {
    Q_OBJECT
private slots:
    void devicesWalkedOnce();
};

// A walk opens thousands of files: the listing and the descriptions share one, and every
// device of that walk is listed, with the ports named in RQ517_EXTRA_PORTS after them.
void TestCliPorts::devicesWalkedOnce()
{
    int walks = 0;
    QList<QSerialPortInfo> walked;
    const SerialPortWalk walk = [&] {
        ++walks;
        walked = QSerialPortInfo::availablePorts();
        return walked;
    };
    qputenv("RQ517_EXTRA_PORTS", "/dev/null");
    const std::vector<SerialPortDescription> ports = listSerialPorts(walk);
    qunsetenv("RQ517_EXTRA_PORTS");
    QCOMPARE(walks, 1);
    QStringList listed;
    for (const SerialPortDescription& d : ports)
        listed << d.device;
    QStringList expected;
    for (const QSerialPortInfo& info : walked)
        expected << info.systemLocation();
    expected << "/dev/null";
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    // The descriptions come from that same walk.
    for (const SerialPortDescription& d : ports)
        for (const QSerialPortInfo& info : walked)
            if (info.systemLocation() == d.device)
                QCOMPARE(d.description, info.description());
}

QTEST_GUILESS_MAIN(TestCliPorts)
#include "tst_cli_ports.moc"
