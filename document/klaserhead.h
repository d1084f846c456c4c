#pragma once
// Where the laser head stands, in drawing coordinates: the point the canvas marks with its
// cross. The card table lives above this folder and installs the provider at start-up.

#include <QPointF>

#include <functional>

namespace ov {

// Writes the position and returns true, or returns false when it is not known (no axis
// mapped, a card not connected).
using LaserHeadProvider = std::function<bool(QPointF*)>;

void setLaserHeadProvider(LaserHeadProvider provider);
bool hasLaserHeadProvider();
// False when no provider is installed or it does not know the position.
bool laserHeadPosition(QPointF* position);

} // namespace ov
