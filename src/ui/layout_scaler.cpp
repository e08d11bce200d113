// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/layout_scaler.h"

#include "ui/twips.h"

#include <QWidget>
#include <algorithm>

namespace rq517 {

DesignGeometry LayoutScaler::scaled(const DesignGeometry& d, double rx, double ry, bool keepHeight)
{
    DesignGeometry out;
    out.left = d.left * rx;
    out.top = d.top * ry;
    out.width = d.width * rx;
    out.height = keepHeight ? d.height : d.height * ry;
    out.fontSize = d.fontSize * std::min(rx, ry);
    return out;
}

static bool isControl(const QWidget* w)
{
    // Qt's own helper widgets (a combo box's popup, a scroll area's viewport) are not
    // controls of the design.
    return !w->isWindow() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_");
}

void LayoutScaler::capture(QWidget* root)
{
    m_root = root;
    m_entries.clear();
    m_loadScaleWidth = pixelsToTwips(root->width());
    m_loadScaleHeight = pixelsToTwips(root->height());
    captureBelow(root);
}

void LayoutScaler::captureBelow(QWidget* parent)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || !isControl(w))
            continue;
        Entry e;
        e.control = w;
        const QRect g = w->geometry();
        e.design.left = pixelsToTwips(g.x());
        e.design.top = pixelsToTwips(g.y());
        e.design.width = pixelsToTwips(g.width());
        e.design.height = pixelsToTwips(g.height());
        e.font = w->font();
        e.design.fontSize = e.font.pointSizeF() > 0 ? e.font.pointSizeF() : 0;
        e.keepHeight = keepsHeight(w->objectName());
        m_entries.push_back(e);
        captureBelow(w);
    }
}

const DesignGeometry* LayoutScaler::design(const QWidget* control) const
{
    for (const auto& e : m_entries)
        if (e.control == control)
            return &e.design;
    return nullptr;
}

void LayoutScaler::apply(QSize client)
{
    if (client.isEmpty() || m_loadScaleWidth <= 0 || m_loadScaleHeight <= 0)
        return;
    const double rx = double(pixelsToTwips(client.width())) / m_loadScaleWidth;
    const double ry = double(pixelsToTwips(client.height())) / m_loadScaleHeight;

    // Repaint once at the end rather than after every control. Hiding each control while it
    // moves would also do that, but would take the focus away from a field being edited and
    // so commit it.
    const bool updates = m_root && m_root->updatesEnabled();
    if (m_root)
        m_root->setUpdatesEnabled(false);
    for (const auto& e : m_entries) {
        if (!e.control)
            continue;
        const DesignGeometry s = scaled(e.design, rx, ry, e.keepHeight);
        if (s.fontSize > 0) {
            QFont f = e.font;
            f.setPointSizeF(s.fontSize);
            e.control->setFont(f);
        }
        const int left = twipsToPixels(s.left);
        const int top = twipsToPixels(s.top);
        const int width = twipsToPixels(s.width);
        int height = twipsToPixels(s.height);
        // A combo box's height belongs to its font, not to the window: it keeps its designed
        // height unless a larger font no longer fits in it.
        if (e.keepHeight)
            height = std::max(height, e.control->sizeHint().height());
        e.control->setGeometry(left, top, width, height);
    }
    if (m_root)
        m_root->setUpdatesEnabled(updates);
}

} // namespace rq517
