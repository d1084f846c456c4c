#pragma once
// Negative (hole) flags from how closed contours nest: outermost contours positive, those
// directly inside them negative, the next level positive again (even-odd by containment).

#include "entity/kentity.h"

#include <QList>

// One clone per contour, level by level from the outside, with the negative bit set by the
// parity of its level. Containment is decided on the outlines flattened at 0.05; equal boxes
// never contain each other.
QList<KEntityHandle> classifyNegative(const QList<KEntityHandle>& contours);
