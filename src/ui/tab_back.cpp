// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tab_back.h"

#include <QMouseEvent>
#include <QPainter>

namespace rq517 {

// The tile is a 24-pixel square with a lighter diagonal pattern on a darker fill.
static QPixmap makeTile()
{
    // A quiet woven pattern in the window's teal.
    QPixmap tile(24, 24);
    tile.fill(QColor(0, 96, 104));
    QPainter p(&tile);
    p.setPen(QColor(0, 112, 120));
    for (int i = 0; i < 24; i += 4) {
        p.drawLine(i, 0, 0, i);
        p.drawLine(23, i, i, 23);
    }
    return tile;
}

TabBack::TabBack(QWidget* parent) : QWidget(parent), m_tile(makeTile())
{
    setObjectName("picTabBack");
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAccessibleName("Settings");
}

void TabBack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = m_tile.width();
    const int h = m_tile.height();
    // The bound is inclusive, so a partial tile covers the edge: a width of 50 draws tiles at 0,
    // 24 and 48.
    for (int i = 0; i <= width() / w; ++i)
        for (int j = 0; j <= height() / h; ++j)
            p.drawPixmap(i * w, j * h, m_tile);
}

void TabBack::mouseMoveEvent(QMouseEvent* event)
{
    // The background takes the focus only when the pointer is over an uncovered part, not over a
    // child control.
    if (!childAt(event->position().toPoint()))
        setFocus(Qt::MouseFocusReason);
    QWidget::mouseMoveEvent(event);
}

void TabBack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The resize handler is optional.
    if (m_onResize)
        m_onResize(size());
}

} // namespace rq517
