#pragma once
// The card's IO words (n = port, 1 in every use of the program).

#include <QString>

struct IoCommand {
    static QString gpin(int n = 1);                   // "*GPRIN%d"
    static QString gpout(int n = 1);                  // "*GPOUT%d"
    static QString setGpout(int value, int n = 1);    // "*GPOUT%d=%d"
    static QString l32exin(int n = 1);                // "*L32EXRIN%d"
    static QString l32exout(int n = 1);               // "*L32EXOUT%d"
    static QString setL32exout(int value, int n = 1); // "*L32EXOUT%d=%d"
    static QString h24exin(int n = 1);                // "*H24EXRIN%d"
    static QString h24exout(int n = 1);               // "*H24EXOUT%d"
    static QString setH24exout(int value, int n = 1); // "*H24EXOUT%d=%d"
    // Light outputs of the galvo heads (PWM): "EPWM OPEN", then the duty of output 1 or 2.
    static QString lightOpen();                             // "EPWM OPEN"
    static QString light(int output, int period, int duty); // "EPWM %d,%d" or "EPWM2 %d,%d"
    // The light's duty in percent at 5000 Hz.
    static QString lightDuty(int output, double duty); // "EPWM 5000,%f" or "EPWM2 5000,%f"
};
