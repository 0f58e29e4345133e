// Small pieces the analysis windows build alike: a button named after its
// control constant, and a straight segment drawn on a graph.
#pragma once

#include <QPushButton>

#include "core/analysis/tafel_analysis.h"
#include "gui/widgets/plot_view.h"

namespace quellon::gui {

inline QPushButton* namedButton(const char* name, const QString& label) {
    auto* b = new QPushButton(label);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A line of two points that snapping cursors pass over; returns its curve id.
inline int addSegment(PlotView& graph, const Segment& s, const QColor& colour, int width,
                      bool dashDot, const QString& legend) {
    CurveStyle style;
    style.color = colour;
    style.line = true;
    style.marker = Marker::None;
    style.lineWidth = width;
    style.dashDot = dashDot;
    style.snapTarget = false;
    const double x[] = {s.x1, s.x2}, y[] = {s.y1, s.y2};
    return graph.addCurve(std::span<const double>(x), std::span<const double>(y), GraphAxis::Y1,
                          style, legend);
}

}  // namespace quellon::gui
