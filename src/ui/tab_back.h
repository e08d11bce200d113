// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace rq517 {

// picTabBack: the background that fills the main window and carries every other control.
// Taking the focus here is how the window makes a field being edited check and store its
// entry, so it accepts the focus and takes it when the mouse moves over an uncovered part.
class TabBack : public QWidget {
public:
    explicit TabBack(QWidget* parent = nullptr);

    void setResizeHandler(std::function<void(QSize)> handler) { m_onResize = std::move(handler); }
    const QPixmap& tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_tile;
    std::function<void(QSize)> m_onResize;
};

} // namespace rq517
