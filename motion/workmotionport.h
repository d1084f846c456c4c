#pragma once
// The card table and the jog controller's side of the work settings' platform moves.

// Installs it in KWorkParamSettings::ins() (start-up); its calls work from any thread.
void installWorkMotionPort();
