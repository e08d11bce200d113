// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/production_view.h"

#include "ui/value_label.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

namespace rq517 {

namespace {

// Column indices of the grid; grid row 0 holds the headings, so a board row always sits one grid
// row below its index.
enum Column { WriteColumn, BoardColumn, StateColumn, BarColumn, CapcodeColumn, WrittenColumn };

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet("QLabel { font-weight: bold; }");
    return l;
}

} // namespace

// Builds, top to bottom, the cores note, the grid with only its heading row, the totals and the
// footer; the final stretch keeps all of it at the top, and widgets later put in footer() land
// between the totals and that stretch.
ProductionView::ProductionView(QWidget* parent) : QWidget(parent)
{
    setObjectName("productionView");
    auto* outer = new QVBoxLayout(this);

    auto* cores = new QLabel(this);
    cores->setObjectName("lblCores");
    cores->setWordWrap(true);
    // A printer-port lane times its bits by busy-waiting, so each needs a core to itself.
    const int n = std::max(1, QThread::idealThreadCount());
    // With n of 1 the suffix is empty ("1 printer-port lane"); with n of 4 it reads "4
    // printer-port lanes".
    cores->setText(QString("One lane per board, each written with its own key. USB boards "
                           "run side by side; printer-port lanes busy-wait their bit timing, "
                           "one core each, so this PC runs %1 printer-port lane%2 at full "
                           "speed: as many as it has cores.")
                       .arg(n)
                       .arg(n == 1 ? "" : "s"));
    outer->addWidget(cores);

    // Only the State, Progress and Capcodes columns stretch, equally, so extra width goes to them
    // while the Key, Board and Written columns keep their natural size.
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(StateColumn, 2);
    m_grid->setColumnStretch(BarColumn, 2);
    m_grid->setColumnStretch(CapcodeColumn, 2);
    m_grid->addWidget(heading("Key", this), 0, WriteColumn);
    m_grid->addWidget(heading("Board", this), 0, BoardColumn);
    m_grid->addWidget(heading("State", this), 0, StateColumn);
    m_grid->addWidget(heading("Progress", this), 0, BarColumn);
    m_grid->addWidget(heading("Capcodes", this), 0, CapcodeColumn);
    m_grid->addWidget(heading("Written", this), 0, WrittenColumn);
    outer->addLayout(m_grid);

    m_totals = new QLabel(this);
    m_totals->setObjectName("lblTotals");
    m_totals->setStyleSheet("QLabel { font-weight: bold; }");
    outer->addWidget(m_totals);

    m_footer = new QVBoxLayout;
    outer->addLayout(m_footer);
    outer->addStretch(1);
}

// The new index is the row count before the push, the grid row is one past it for the heading, and
// the shown number is 1-based. For example, the third call gives index 2, grid row 3, number "3",
// a "Write 3" button and the key 3; the tenth gives index 9, which is not below KeyedRows, so a
// plain "Write" button and no key.
int ProductionView::addRow(const QString& board)
{
    const int index = int(m_rows.size());
    const int gridRow = index + 1;
    const QString number = QString::number(index + 1);
    const bool keyed = index < KeyedRows;
    const QString who = "Board " + number + " (" + board + ")";

    Row row;
    row.write = new QPushButton(keyed ? "Write " + number : QString("Write"), this);
    row.write->setObjectName("cmdWrite_" + number);
    row.write->setAccessibleName("Write a pager on board " + number +
                                 (keyed ? ", key " + number : QString()));
    // A focused Write button becomes the default one, so Return presses it.
    row.write->setAutoDefault(true);
    connect(row.write, &QPushButton::clicked, this, [this, index] { emit writeRequested(index); });
    if (keyed) {
        // The digit writes the row's next pager wherever the focus is in the window; a
        // text field being typed into keeps its digits.
        auto* key = new QShortcut(QKeySequence(Qt::Key_1 + index), this);
        // The button is fetched by index when the key fires, since m_rows may have grown and moved
        // its elements since; a disabled button means the key does nothing.
        connect(key, &QShortcut::activated, this, [this, index] {
            if (m_rows[size_t(index)].write->isEnabled())
                emit writeRequested(index);
        });
    }

    row.board = new QLabel(board, this);
    row.board->setObjectName("lblBoard_" + number);
    row.board->setTextInteractionFlags(Qt::TextSelectableByMouse);

    row.state = new ValueLabel(who + " state:", this);
    row.state->setObjectName("lblState_" + number);
    row.state->setWordWrap(true);

    row.bar = new QProgressBar(this);
    row.bar->setObjectName("PB_" + number);
    row.bar->setAccessibleName(who + " progress");
    row.bar->setTextVisible(false);
    // A placeholder range until setRowProgress gives the lane's own maximum.
    row.bar->setRange(0, 256);
    row.bar->setValue(0);

    row.capcodes = new ValueLabel(who + " capcodes:", this);
    row.capcodes->setObjectName("lblCapcodes_" + number);

    row.written = new ValueLabel(who + " pagers written:", this);
    row.written->setObjectName("lblWritten_" + number);
    row.written->setValue("0");

    m_grid->addWidget(row.write, gridRow, WriteColumn);
    m_grid->addWidget(row.board, gridRow, BoardColumn);
    m_grid->addWidget(row.state, gridRow, StateColumn);
    m_grid->addWidget(row.bar, gridRow, BarColumn);
    m_grid->addWidget(row.capcodes, gridRow, CapcodeColumn);
    m_grid->addWidget(row.written, gridRow, WrittenColumn);
    // The row is stored before the tab order is set, because the order is taken from the previous
    // entry of m_rows.
    m_rows.push_back(row);
    // Tab walks the Write buttons in key order.
    if (index > 0)
        setTabOrder(m_rows[size_t(index) - 1].write, row.write);
    return index;
}

// Like the other row setters, the index is not checked: it must be one returned by addRow.
void ProductionView::setRowState(int row, const QString& text)
{
    m_rows[size_t(row)].state->setValue(text);
}

void ProductionView::setRowProgress(int row, const LaneProgress& progress)
{
    QProgressBar* bar = m_rows[size_t(row)].bar;
    // A maximum below 1 is raised to 1, since a bar whose minimum and maximum are both 0 shows a
    // busy indicator; the position is then clamped, so maximum 0 with position 5 becomes a full
    // bar at 1 of 1.
    bar->setMaximum(std::max(progress.maximum, 1));
    bar->setValue(std::clamp(progress.position, bar->minimum(), bar->maximum()));
    QPalette pal = bar->palette();
    // Any colour but Purple takes the application's highlight, which also undoes an earlier
    // purple.
    pal.setColor(QPalette::Highlight, progress.color == BarColor::Purple
                                          ? QColor(128, 0, 128)
                                          : QApplication::palette().color(QPalette::Highlight));
    bar->setPalette(pal);
}

void ProductionView::setRowCapcodes(int row, const QString& text)
{
    m_rows[size_t(row)].capcodes->setValue(text);
}

void ProductionView::setRowWritten(int row, int written)
{
    m_rows[size_t(row)].written->setValue(QString::number(written));
}

void ProductionView::setRowWritable(int row, bool writable)
{
    m_rows[size_t(row)].write->setEnabled(writable);
}

void ProductionView::setTotals(const QString& text)
{
    // The accessible name follows the text so a screen reader reads the current totals.
    m_totals->setText(text);
    m_totals->setAccessibleName(text);
}

} // namespace rq517
