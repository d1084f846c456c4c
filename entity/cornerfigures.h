#pragma once
// Corner figures of a sharp polyline corner: a release loop around it or a fillet.
// Size and flattening tolerance come from the user settings the caller took; the figure is
// inserted as straight segments.

#include "entity/kcuttingsettings.h"
#include "entity/kentity.h"

// On success the handle is replaced by a new polyline carrying the old attributes.
bool applyReleaseAngle(KEntityHandle& entity, int index, const KCuttingSettings& settings);
bool applyReverseAngle(KEntityHandle& entity, int index, const KCuttingSettings& settings);
