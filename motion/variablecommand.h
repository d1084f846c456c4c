#pragma once
// Card variables: I (motor parameters and card parameters), P and M.

#include <QString>

struct VariableCommand {
    // Motor parameter nn of motor m: "I%d%02d".
    static QString motorParam(int motor, int param);
    static QString setMotorParam(int motor, int param, int value);          // "I%d%02d=%d"
    static QString setMotorParamSpaced(int motor, int param, int value);    // "I%d%02d = %d"
    static QString setMotorParam3(int motor, int param, double value);      // "I%d%02d=%.3f"
    static QString setMotorParamLf(int motor, int param, double value);     // "I%d%02d=%lf"
    static QString setMotorParamLower(int motor, int param, double value);  // "i%d%02d=%f"
    static QString setMotorParamLower9(int motor, int param, double value); // "i%d%02d=%.9f"
    static QString setMotorParamLowerInt(int motor, int param, int value);  // "i%d%02d=%d"
    // Named parameters.
    static QString speed(int motor, double unitsPerSecond);          // "I%d24=%.3f"
    static QString speedInt(int motor, int value);                   // "I%d24=%d"
    static QString jogSpeed(int motor, double value);                // "i%d24=%f"
    static QString jogSpeed3(int motor, double value);               // "i%d24=%.3f"
    static QString speedChangeTime(int motor, int param, double ms); // "I%d21=%.3f" / "I%d22=%.3f"
    static QString homingSpeed(int motor, double value);             // "I%d25=%.3f"
    static QString softLimitPositive(int motor, double pulses);      // "I%d13=%lf"
    static QString softLimitNegative(int motor, double pulses);      // "I%d14=%lf"
    // Card parameters without a motor: "I%d" / "I%d=%d" ("I10", "I14=3").
    static QString cardParam(int n);
    static QString setCardParam(int n, int value);

    // P variables; the saved zero of axis a is P<a>10, the second one P<a>20.
    static QString pVar(int n);                       // "P%d"
    static QString setPVar(int n, double value);      // "P%d=%.4f"
    static QString setPVarLower(int n, double value); // "p%d=%.3f"
    static int savedZero(int axis) { return axis * 100 + 10; }
    static int secondZero(int axis) { return axis * 100 + 20; }

    // M variables: motor flags "M%d%02d" (02 negative limit, 03 homed, 05 in position,
    // 07 move done) and plain ones ("M40=%d").
    static QString motorFlag(int motor, int flag);
    static QString mVar(int n); // "M%d"
    // Any variable by its letter and number ("M105", "P110").
    static QString variable(char letter, int n); // "%c%d"
    static QString setMVar(int n, int value);    // "M%d=%d"

    enum Flag { NegativeLimit = 2, Homed = 3, InPosition = 5, MoveDone = 7 };
    // A motor parameter set back to a text the card gave for it.
    static QString setMotorParamText(int motor, int param, const QString& value); // "I%d%02d=%s"
    // A card parameter set to a value as read back from the card: "I%d=" + text.
    static QString setCardParamText(int n, const QString& value);
};
