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
    // Status of the fibre laser on output 1 or 2.
    static QString fibreStatus(int laser); // "FLC ?A" / "FLC2 ?A"
    // A power percent as the card's power word 0-255: percent × 255 / 100 cut toward zero.
    static int powerWord(double percent);

    // The fibre source of a head (1 "FLC", 2 "FLC2").
    static QString fibreMode(int laser, bool on);     // "FLC MO,%d"
    static QString fibreRedLight(int laser, bool on); // "FLC RL,%d"
    static QString fibrePowerWord(int word);          // "FLC PW,%d"
    static QString fibrePulseWidth(int ns);           // "FLC QW,%d"
    static QString fibreEmission(bool on);            // "FLC PA,%d"
    static QString pwmWhole(int hz, int duty);        // "SPWM %d,%d"
    static QString pwmWholeHz(int hz, double duty);   // "SPWM %d,%.3f"
    static QString fibreEmission(int head, bool on);  // "FLC PA,1" / "FLC2 PA,0" …
    static QString pwmHalf(double hz);                // "SPWM %f,50": the fibre source's modulation
};
