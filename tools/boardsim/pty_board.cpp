// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_board.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace rq517::boardsim {

namespace {

constexpr qint64 ByteUs = 10'000'000 / 9600; // 10 bits at 9,600 bit/s

qint64 nowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

} // namespace

PtyBoard::PtyBoard(BoardModel& model, bool fast, int latencyMs)
    : m_model(model), m_fast(fast), m_latencyUs(qint64(latencyMs) * 1000)
{
}

PtyBoard::~PtyBoard()
{
    hangUp();
}

bool PtyBoard::open(std::string& error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = "cannot create a pseudo-terminal";
        return false;
    }
    const char* name = ptsname(m_master);
    if (!name) {
        error = "pseudo-terminal has no name";
        return false;
    }
    m_slavePath = name;
    // Holding the slave open keeps the master from seeing a hang-up each time the
    // program closes its port, and lets us make the line raw before anyone opens it:
    // an echoing line would send our replies back to us.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        error = "cannot open " + m_slavePath;
        return false;
    }
    termios t{};
    if (tcgetattr(m_slave, &t) != 0) {
        error = "cannot read the line settings of " + m_slavePath;
        return false;
    }
    cfmakeraw(&t);
    if (tcsetattr(m_slave, TCSANOW, &t) != 0) {
        error = "cannot make " + m_slavePath + " raw";
        return false;
    }
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = "cannot make the pseudo-terminal non-blocking";
        return false;
    }
    return true;
}

void PtyBoard::hangUp()
{
    // Closing the master is what the program sees of an unplugged board.
    if (m_master >= 0 && ::close(m_master) != 0)
        m_closeFailed = true;
    if (m_slave >= 0 && ::close(m_slave) != 0)
        m_closeFailed = true;
    m_master = m_slave = -1;
    m_hungUp = true;
}

void PtyBoard::step()
{
    qint64 now = nowUs();
    int timeoutMs = 200; // bounds the wait so a stop request is seen promptly
    if (!m_out.empty()) {
        const qint64 wait = m_out.front().dueUs - now;
        timeoutMs = wait <= 0 ? 0 : int((wait + 999) / 1000);
    }
    pollfd p{m_master, POLLIN, 0};
    const int rc = poll(&p, 1, timeoutMs);
    now = nowUs();
    if (rc > 0 && (p.revents & POLLIN))
        receive(now);
    sendDue(now);
    if (m_model.hungUp() && m_out.empty())
        hangUp();
}

void PtyBoard::receive(qint64 now)
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            return;
        // The request's bytes take their wire time to arrive; the reply starts after
        // the last one, the board's latency and whatever is still being sent.
        const qint64 arrived = m_fast ? now : std::max(now, m_rxFreeUs) + n * ByteUs;
        m_rxFreeUs = arrived;
        const QByteArray reply = m_model.receive(QByteArray(buf, int(n)));
        qint64 due = m_fast ? now : arrived + m_latencyUs;
        if (!m_out.empty() && !m_fast)
            due = std::max(due, m_out.back().dueUs + ByteUs);
        for (char c : reply) {
            m_out.push_back({due, c});
            if (!m_fast)
                due += ByteUs;
        }
    }
}

void PtyBoard::sendDue(qint64 now)
{
    char buf[512];
    size_t n = 0;
    for (auto it = m_out.begin(); it != m_out.end() && it->dueUs <= now && n < sizeof buf; ++it)
        buf[n++] = it->byte;
    if (n == 0)
        return;
    const ssize_t w = ::write(m_master, buf, n);
    if (w > 0)
        m_out.erase(m_out.begin(), m_out.begin() + w);
}

} // namespace rq517::boardsim
