#pragma once
// Wires the work settings' platform moves to the card table and the jog controller.

// Installs the port in KWorkParamSettings::ins() (start-up); its calls work from any thread.
void installWorkMotionPort();
