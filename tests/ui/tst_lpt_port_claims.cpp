// SPDX-License-Identifier: GPL-3.0-or-later
// The printer-port window program shares its port with other programs: it holds the port
// only while a command runs, and a port another program holds is reported, not waited on.

#include "common/sim_clock.h"
#include "link_lpt/eeprom_24c02.h"
#include "link_lpt/sim_shared_port.h"
#include "program_fixture.h"
#include "ui/pager_commands.h"

#include <QtTest>

using namespace rq517;
using rq517::testing::ProgramFixture;

class TestLptPortClaims : public QObject {
    Q_OBJECT
private slots:
    void claimedPerCommand();
};

void TestLptPortClaims::claimedPerCommand()
{
    SimClock clock;
    Eeprom24C02 chip(clock, 0x278);
    const PagerImage pager = ProgramFixture::pattern(3);
    chip.setContents(pager);
    SimSharedPort port(chip, "/dev/parport0");
    clock.setAutoAdvancePerRead(1);
    SimPortHandle windowPort(port, clock), printJob(port, clock);
    MemoryRegistry registry;
    SimSerialOps sio{clock};
    ScriptedMessages messages;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ProgramParts parts;
    parts.clock = &clock;
    parts.serial = &sio;
    parts.registry = &registry;
    parts.portIO = &windowPort;
    parts.appFolder = folder.path();
    Program program(PortType::LPT, messages, parts);

    // The start-up search finds the board at 0x278 and lets the port go.
    program.start();
    QVERIFY(messages.shown().empty());
    QCOMPARE(int(program.lpt().LptDataPort), 0x278);
    QVERIFY(!windowPort.holds());

    program.commands().read();
    QCOMPARE(messages.texts(), QStringList{"Read success!"});
    QCOMPARE(program.window().state().image, pager);
    QVERIFY(!windowPort.holds());

    // A print job holds the port: the command says so within 2 seconds.
    QVERIFY(printJob.claim(0x278).ok());
    messages.clear();
    const quint32 start = clock.nowMs();
    program.commands().verify();
    const quint32 waited = clock.nowMs() - start;
    QCOMPARE(messages.texts(),
             (QStringList{"Read error!", "/dev/parport0 is in use by another program (a print "
                                         "job or another RQ517): close it and try again."}));
    QVERIFY2(waited >= 2000 && waited < 2500, qPrintable(QString::number(waited)));
    QVERIFY(printJob.holds());

    // Once it is done, the next command works; the port is not kept from one failure on.
    printJob.release();
    messages.clear();
    program.commands().verify();
    QCOMPARE(messages.texts(), QStringList{"Verify Success!"});
    QVERIFY(!windowPort.holds());
    QVERIFY(printJob.claim(0x278).ok());
}

QTEST_MAIN(TestLptPortClaims)
#include "tst_lpt_port_claims.moc"
