// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/message_service.h"
#include "common/progress.h"

#include <QString>
#include <cstdio>

namespace rq517::cli {

// How the questions of the interlocks are answered when nobody is there to click.
enum class AnswerPolicy { Ok, Cancel };

// A progress bar on one terminal line, redrawn in place. Silent when the stream is not a
// terminal, so that logs and pipes get only the messages.
class TerminalProgress : public ProgressSink {
public:
    explicit TerminalProgress(std::FILE* out, bool enabled);

    void setMaximum(int max) override;
    void setPosition(int pos) override;
    void setBarColor(BarColor) override {}
    void setPhaseText(const QString& text) override;

    // Ends a bar line that is being drawn, so the next text starts on a line of its own.
    void finishLine();
    bool enabled() const { return m_enabled; }

private:
    void draw();

    std::FILE* m_out;
    bool m_enabled;
    bool m_lineOpen = false;
    int m_max = 0;
    int m_pos = 0;
    QString m_phase;
};

// "Reading Now....... [#########           ]  45%": a position past the maximum shows a
// full bar, as the progress window does.
QString renderBar(const QString& phase, int pos, int max, int width = 30);
// The bar line for a terminal of the given width: never reaching the last column (where
// a terminal wraps), the bar narrowed, then dropped, then the phase cut, as room runs out.
QString renderBarToFit(const QString& phase, int pos, int max, int columns);

// The message boxes as lines on standard error, in the window's own words. Questions are
// answered by the policy and the answer is printed after the question.
class StderrMessages : public MessageService {
public:
    StderrMessages(std::FILE* out, AnswerPolicy policy, TerminalProgress* progress = nullptr);

    MsgAnswer message(const QString& text, MsgIcon icon, MsgButtons buttons) override;
    // No dialogs on the command line: every path comes from the arguments.
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }

    int questionsCancelled() const { return m_cancelled; }

private:
    std::FILE* m_out;
    AnswerPolicy m_policy;
    TerminalProgress* m_progress;
    int m_cancelled = 0;
};

// One line on standard error, for the command line's own notes (not the window's texts).
void note(const QString& text);

} // namespace rq517::cli
