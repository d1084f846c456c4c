#pragma once
// The card table's side of the drawing's laser-head position.

// Installs the provider the edit hub asks when it docks the drawing under the head (start-up).
void installLaserHeadPort();
