#pragma once
// The card's laser PWM outputs (laser 1 and laser 2).

#include <QString>

struct LaserCommand {
    static QString pwmClose(int laser = 1); // "SPWM CLOSE" / "SPWM2 CLOSE": output off
};
