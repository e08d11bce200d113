// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal_output.h"

#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace rq517::cli {

TerminalProgress::TerminalProgress(std::FILE* out, bool enabled) : m_out(out), m_enabled(enabled) {}

void TerminalProgress::setMaximum(int max)
{
    // Every transfer starts by setting the maximum: its bar gets a line of its own and
    // shows once the transfer has named its phase.
    finishLine();
    m_phase.clear();
    m_max = max;
}

void TerminalProgress::setPosition(int pos)
{
    m_pos = pos;
    draw();
}

void TerminalProgress::setPhaseText(const QString& text)
{
    // A new phase (the verify after a write) starts its own line.
    if (text != m_phase)
        finishLine();
    m_phase = text;
    draw();
}

void TerminalProgress::finishLine()
{
    if (!m_lineOpen)
        return;
    std::fputc('\n', m_out);
    std::fflush(m_out);
    m_lineOpen = false;
}

void TerminalProgress::draw()
{
    if (!m_enabled || m_phase.isEmpty())
        return;
    // Asked at every redraw, so a window made narrower mid-transfer gets a bar that fits.
    winsize size{};
    const int columns =
        ::ioctl(fileno(m_out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    const QByteArray line = renderBarToFit(m_phase, m_pos, m_max, columns).toLocal8Bit();
    std::fprintf(m_out, "\r%s", line.constData());
    std::fflush(m_out);
    m_lineOpen = true;
}

QString renderBar(const QString& phase, int pos, int max, int width)
{
    const int p = std::clamp(pos, 0, std::max(max, 0));
    const int filled = max > 0 ? p * width / max : 0;
    const int percent = max > 0 ? p * 100 / max : 0;
    return phase + " [" + QString(filled, '#') + QString(width - filled, ' ') + "] " +
           QString::number(percent).rightJustified(3) + "%";
}

QString renderBarToFit(const QString& phase, int pos, int max, int columns)
{
    constexpr int FullBar = 30;
    constexpr int MinBar = 5;
    const int room = std::max(columns - 1, 0);
    // " [" + bar + "]" + " 100%"
    const int bar = std::min<int>(FullBar, room - int(phase.size()) - 8);
    if (bar >= MinBar)
        return renderBar(phase, pos, max, bar);
    const QString percent = renderBar(QString(), pos, max, 0).right(4);
    if (room < int(percent.size()))
        return QString();
    if (room < int(percent.size()) + 2)
        return percent.trimmed().right(room);
    return phase.left(room - int(percent.size()) - 1) + ' ' + percent;
}

StderrMessages::StderrMessages(std::FILE* out, AnswerPolicy policy, TerminalProgress* progress)
    : m_out(out), m_policy(policy), m_progress(progress)
{
}

MsgAnswer StderrMessages::message(const QString& text, MsgIcon, MsgButtons buttons)
{
    if (m_progress)
        m_progress->finishLine();
    QString line = text;
    MsgAnswer answer = MsgAnswer::Ok;
    if (buttons != MsgButtons::Ok) {
        const bool yes = m_policy == AnswerPolicy::Ok;
        if (buttons == MsgButtons::YesNo)
            answer = yes ? MsgAnswer::Yes : MsgAnswer::No;
        else
            answer = yes ? MsgAnswer::Ok : MsgAnswer::Cancel;
        if (!yes)
            ++m_cancelled;
        const char* shown =
            buttons == MsgButtons::YesNo ? (yes ? "Yes" : "No") : (yes ? "OK" : "Cancel");
        // The question stays as the window asks it; the answer is our own line.
        line += QStringLiteral("\nrq517-cli: answered ") + shown;
    }
    std::fprintf(m_out, "%s\n", line.toLocal8Bit().constData());
    std::fflush(m_out);
    return answer;
}

void note(const QString& text)
{
    std::fprintf(stderr, "rq517-cli: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace rq517::cli
