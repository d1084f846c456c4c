#pragma once
// Corner figures of a sharp polyline corner: a release loop around it or a fillet.
// Sizes come from the user settings; the figure is inserted as straight segments.

#include "entity/kentity.h"

// On success the handle is replaced by a new polyline carrying the old attributes.
bool applyReleaseAngle(KEntityHandle& entity, int index);
bool applyReverseAngle(KEntityHandle& entity, int index);
