#pragma once
// What the edit hub asks of the motion side, which lives above this folder and installs
// itself at start-up.

class KMachinePort {
public:
    virtual ~KMachinePort() = default;
    // Card 1's soft limits of X and Y from the device configuration's cut range, or all four
    // limits switched off; replies are not awaited.
    virtual void setSoftLimit(bool on) = 0;

    // The installed port, or nullptr when none is. Any thread.
    static KMachinePort* current();
    static void install(KMachinePort* port);
};
