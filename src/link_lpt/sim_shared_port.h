// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "link_lpt/port_io.h"

#include <QString>

namespace rq517 {

// One simulated printer port that several programs share, as ppdev shares a real one:
// each program opens its own SimPortHandle; a claim waits (on the program's clock) while
// another handle holds the port and gives up after PortClaimTimeoutMs. Registers reach
// the port only through the handle that holds it.
class SimSharedPort {
public:
    explicit SimSharedPort(PortIO& port, QString device = QStringLiteral("/dev/parport0"))
        : m_port(port), m_device(std::move(device))
    {
    }
    PortIO& port() { return m_port; }
    const QString& device() const { return m_device; }
    const void* holder() const { return m_holder; }

private:
    friend class SimPortHandle;
    PortIO& m_port;
    QString m_device;
    const void* m_holder = nullptr;
};

class SimPortHandle : public PortIO {
public:
    SimPortHandle(SimSharedPort& shared, Clock& clock) : m_shared(shared), m_clock(clock) {}
    ~SimPortHandle() override { release(); }

    quint8 Inp32(quint16 address) override;
    void Out32(quint16 address, quint8 value) override;
    PortAccess claim(quint16 base) override;
    void release() override;
    QList<quint16> otherBases() override { return m_shared.port().otherBases(); }

    bool holds() const { return m_shared.m_holder == this; }
    int claims() const { return m_claims; }

private:
    SimSharedPort& m_shared;
    Clock& m_clock;
    int m_claims = 0;
};

// A lane's printer port in a test: every call goes through to a port the test keeps and
// reaches from the lane's thread.
class PortView : public PortIO {
public:
    explicit PortView(PortIO& port) : m_port(port) {}
    quint8 Inp32(quint16 address) override { return m_port.Inp32(address); }
    void Out32(quint16 address, quint8 value) override { m_port.Out32(address, value); }
    PortAccess claim(quint16 base) override { return m_port.claim(base); }
    void release() override { m_port.release(); }
    PortAccess portFault() const override { return m_port.portFault(); }
    QList<quint16> otherBases() override { return m_port.otherBases(); }

private:
    PortIO& m_port;
};

} // namespace rq517
