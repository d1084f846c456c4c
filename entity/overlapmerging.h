#pragma once
// Clean-up tests of the editor on the entities' defining numbers: a line is x1, y1, x2, y2;
// an arc or circle is cx, cy, radius, start angle, end angle (a circle ends at start +- 2 pi).
// The first list is the output; the second is never changed. Tolerances below 1e-6 act as 1e-6.

#include <QList>

// True when the two lines (or arcs) overlap; `a` is then widened to cover both.
bool mergeOverlapping(QList<double>& a, const QList<double>& b, double tolerance);

// True when at least one of two crossing lines was cut at the crossing; `a` then holds the
// pieces of both lines, four numbers each (a's first, then b's).
bool splitLinesAtIntersection(QList<double>& a, const QList<double>& b, double tolerance);
