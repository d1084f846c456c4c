#pragma once
// Lines and commands of the drilling bodies that no other family forms: the fibre pulse
// width, the half-duty clock, the plain laser-off lines, the motion-buffer run control and
// set-up lines of large-format drilling and the card's lap-time query.

#include <QString>

struct DrillCommand {
    // On-card head h is 1 (heads 1 and 3) or 2 (heads 2 and 4).
    static QString pulseWidth(int h, int ns); // "M21D%d" / "M22D%d"
    static QString pwmHalf(double hz);        // "SPWM %f,50"
    static QString laserOffPlain(int h);      // "M2" / "M4"
    // Motion buffer 1 or 2.
    static QString selectMotion();                           // "BSM"
    static QString motionAddressed(int n, const char* line); // "@M1<" / "@M2<" + line
    static QString motionRewind(int n);                      // "@M%d<RL"
    static QString motionHalt(int n);                        // "@M%d<RE"
    static QString motionRun(int n);                         // "@M%d<RM"
    static QString closeMotionProgram(int n);                // "close MTBUF" / "close MTBUF2"
    static QString acceleration(double line, double turn);   // "G07X%.3fY%.3f"
    static QString smoothing(double x, double y);            // "G08X%.3fY%.3f"
    static QString lookAhead();                              // "M15D1"
    // The card's time of one lap of the path: length, speed and acceleration.
    static QString lapTime(double length, double speed, double acceleration); // "SCPT %.3f,%.3f,%.3fFF5"
};
