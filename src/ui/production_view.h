// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/lane.h"

#include <QWidget>
#include <vector>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace rq517 {

class ValueLabel;

// The series station with several boards: one row per board with its state, bar, the
// capcodes of the pager on it, the pagers it wrote and a Write button that keys 1 to 9
// press, then the totals. It only shows what it is told; the station drives the run.
class ProductionView : public QWidget {
    Q_OBJECT
public:
    // Keys 1 to 9 press the Write buttons of the first nine rows.
    static constexpr int KeyedRows = 9;

    explicit ProductionView(QWidget* parent = nullptr);

    // A row for a board; returns its index (rows are never taken away: an ended row keeps
    // saying why it ended).
    int addRow(const QString& board);
    int rowCount() const { return int(m_rows.size()); }

    // "waiting for a pager", "failed: Write error!", ...
    void setRowState(int row, const QString& text);
    void setRowProgress(int row, const LaneProgress& progress);
    void setRowCapcodes(int row, const QString& text);
    void setRowWritten(int row, int written);
    void setRowWritable(int row, bool writable);
    void setTotals(const QString& text);

    // The station's own widgets (network field, ledger line, Exit) go below the rows.
    QVBoxLayout* footer() const { return m_footer; }

signals:
    void writeRequested(int row);

private:
    struct Row {
        QPushButton* write;
        QLabel* board;
        ValueLabel* state;
        QProgressBar* bar;
        ValueLabel* capcodes;
        ValueLabel* written;
    };

    QGridLayout* m_grid;
    QLabel* m_totals;
    QVBoxLayout* m_footer;
    std::vector<Row> m_rows;
};

} // namespace rq517
