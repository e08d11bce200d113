// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace rq517 {

// A control's place, size (twips, relative to its container) and font size as designed.
struct DesignGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double fontSize = 0; // 0: the control has no font of its own to scale
};

// Proportional layout: every control keeps its designed share of the client area. The
// design is captured once, before the window is first shown, and each resize scales from
// it, so any number of resizes leaves no rounding drift behind.
class LayoutScaler {
public:
    // A combo box keeps its own height; only its place and width scale (apply() lets it grow
    // to the height its scaled font needs).
    static bool keepsHeight(const QString& objectName) { return objectName.startsWith("cbo"); }

    // Scales one control for a client area rx times as wide and ry times as high as at load.
    static DesignGeometry scaled(const DesignGeometry& design, double rx, double ry,
                                 bool keepHeight);

    // Records the client size of root and the design of every named control below it.
    void capture(QWidget* root);
    // Lays every captured control out for a client area of this size (pixels). An empty
    // area (a minimised window) is skipped; the next real size restores the layout.
    void apply(QSize clientPixels);

    int loadScaleWidth() const { return m_loadScaleWidth; }
    int loadScaleHeight() const { return m_loadScaleHeight; }
    int controlCount() const { return int(m_entries.size()); }
    // The captured design of a control, or nullptr when it was not captured.
    const DesignGeometry* design(const QWidget* control) const;

private:
    struct Entry {
        QPointer<QWidget> control;
        DesignGeometry design;
        QFont font;
        bool keepHeight;
    };
    void captureBelow(QWidget* parent);

    QPointer<QWidget> m_root;
    int m_loadScaleWidth = 0;  // twips
    int m_loadScaleHeight = 0; // twips
    std::vector<Entry> m_entries;
};

} // namespace rq517
