#pragma once
// The motion side of the edit hub's machine commands.

// Installs it as KMachinePort::current() (start-up); card lines go to card 1 through the
// single-card manager.
void installMachinePort();
