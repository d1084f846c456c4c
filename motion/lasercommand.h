#pragma once
// The card's laser PWM outputs (laser 1 and laser 2).

#include <QString>

struct LaserCommand {
    static QString pwmClose(int laser = 1); // "SPWM CLOSE" / "SPWM2 CLOSE": output off
    static QString pwmOpen();               // "SPWM OPEN"
    static QString pwmMode();               // "SPWM MODE"
    // Frequency in Hz and duty in percent.
    static QString pwm(double hz, double duty); // "SPWM %f,%f"
    // The laser device's frequency and duty.
    static QString pwmCompact(double freq, double duty); // "SPWM%.2lf,%.2lf"
    // The fibre laser's power word.
    static QString fibrePower(double percent); // "FLC PW,%d"
    // A power percent as the card's power word 0-255: percent × 255 / 100 cut toward zero.
    static int powerWord(double percent);
    // The fibre source of head 1 ("FLC") or head 2 ("FLC2").
    static QString fibrePulseWidth(int width);       // "FLC QW,%d"
    static QString fibreSource(int head, bool on);   // "FLC MO,1" / "FLC2 MO,0" …
    static QString fibreEmission(int head, bool on); // "FLC PA,1" / "FLC2 PA,0" …
    static QString pointer(int head, bool on);       // "FLC RL,1" / "FLC2 RL,0" …
};
