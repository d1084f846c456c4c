#pragma once
// Commands addressed to one motor of a card ("#" and the motor number).

#include <QString>

struct MotorCommand {
    enum Move : char { Absolute = '=', Relative = ':' };
    enum Case { Lower, Upper };

    static QString moveTo(int motor, int pulses);                        // "#%dj=%d"
    static QString moveBy(int motor, int pulses);                        // "#%dj:%d"
    static QString move(int motor, Move mode, int pulses);               // "#%dj%c%d"
    static QString move(int motor, Move mode, int pulses, double speed); // "#%dj%c%dA%.3f"
    static QString moveReal(int motor, Move mode, double pulses);        // "#%dj=%.4f", "#%dj:%.4f"
    static QString moveToFixed(int motor, double pulses);                // "#%dJ=%.3f"
    static QString moveToUpper(int motor, int pulses);                   // "#%dJ=%d"
    static QString jog(int motor, bool positive);                        // "#%dj+" / "#%dj-"
    static QString jogCode(int motor, bool positive);                    // "#%dj%c"
    static QString stop(int motor, Case c = Lower);                      // "#%dj/" / "#%dJ/"
    static QString stopJS(int motor);                                    // "#%1JS"
    static QString kill(int motor, Case c = Upper);                      // "#%dK" / "#%dk"
    static QString home(int motor);                                      // "#%dHM"
    static QString zeroHere(int motor, Case c = Upper);                  // "#%1HMZ" / "#%dhmz"
    static QString position(int motor);                                  // "#%dP"
    static QString motorInfo(int motor);                                 // "#%dMI"
    static QString jogSpeed(int motor, int speed);                       // "#%dF=%d"
    static QString analogOut(int motor, double value);                   // "#%dD%.4f"
    static QString analogOutLower(int motor, double value);              // "#%dd%lf"
    static QString analogOff(int motor);                                 // "#%dd0"
    static QString axisQuery(int motor);                                 // "#%d->"
    // Binds the motor to a coordinate letter ("X", "Y", "Z", "J", "W", "X2", "Y2").
    static QString axisDefine(int motor, int scale, const char* letter); // "#%d->%d%s"
    static QString axisDefineJ(int motor, int scale);                    // "#%1->%2J"
    static QString axisScale(int motor, double scale);                   // "#%d->%.3f"
    // Z-axis binding of coordinate system 1: pulses per unit and the motor, 0 to release.
    static QString zBinding(int scale, int motor); // "CSD1Z%d#%d"
};
