#pragma once
// The farthest a drawing reaches from the origin, in millimetres. File import, DXF export and
// the drawing view refuse coordinates beyond it or not finite: no machine is that large, and
// such values overflow number formatting and keep paint loops from ever reaching the edge.

#include <QPointF>

#include <cmath>

namespace ov::geo {

constexpr double kDrawingLimit = 1e9;

// False for NaN too.
inline bool withinDrawing(double v) { return std::fabs(v) <= kDrawingLimit; }
inline bool withinDrawing(const QPointF& p) { return withinDrawing(p.x()) && withinDrawing(p.y()); }

} // namespace ov::geo
