#pragma once
// Groups boundary entities into islands for the hatch and the marking order: each island is
// an outer contour (counter-clockwise) followed by its holes (clockwise, largest first).

#include "entity/kentity.h"

#include <QHash>
#include <QList>
#include <QPointF>

#include <vector>

using KIsland = QList<KEntityHandle>;

// Fills `islands` (cleared first). Containment is decided on the contours flattened at
// `tolerance`. A contour inside an odd number of others is a hole of the smallest of them;
// inside an even number (none included) it starts a new island. Islands come out ordered
// from the lower left.
// `flat`, when given, holds contours already flattened at `tolerance` (by entity); those are
// not flattened again.
void nestClosedContours(const QList<KEntityHandle>& contours, QList<KIsland>& islands, double tolerance,
                        const QHash<const KEntity*, std::vector<QPointF>>* flat = nullptr);

// Reverses the outer when it runs clockwise and each hole that runs counter-clockwise;
// contours already right stay the same handles.
void orientIsland(KIsland& island);
