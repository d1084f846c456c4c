#pragma once
// Lines of the galvo buffers as the drilling worker sends them: the packet frame, buffer
// switches, laser gates and the galvo program lines the hole emitters queue. On-card head h
// is 1 (heads 1 and 3) or 2 (heads 2 and 4).

#include <QString>

struct GalvoCommand {
    // Packet header: "@", 'G' or 'M', the buffer digit, "<$0010|" (the digits stay 0010).
    static QString packetHeader(char letter, int buffer);
    static QString openBuffer(int h);                     // "open gmbuf" / "open gmbuf2"
    static QString closeBuffer(int h);                    // "close gmbuf" / "close gmbuf2"
    static QString closeAllGalvo();                       // "CLOSE GMBUF"
    static QString closeAllMotion();                      // "CLOSE BUFFER"
    static QString addressed(int h, const QString& line); // "@G1<" / "@G2<" + line
    static QString run(int h);                            // "@G1<R" / "@G2<R"
    static QString halt(int h);                           // "@G1<RE" / "@G2<RE"
    static QString home();                                // "G01X0Y0"
    static QString speedWhole(int speed);                 // "G06D%d"
    static QString dwell(double us);                      // "G04D%.3f"
    static QString dwellWhole(int us);                    // "G04D%d"
    // Spiral from radius r0 to r1 with the pitch, around (cx, cy), from angle a (radians).
    static QString spiral(double r0, double pitch, double r1, double cx, double cy, double a,
                          int direction);   // "G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d"
    static QString laserOn(int h, int us);  // "M1D%d" / "M3D%d"
    static QString laserOff(int h, int us); // "M2D%d" / "M4D%d"
    // Laser channel switches of on-card laser h: "FLC RL,%d" / "FLC2 RL,%d", "FLC MO,%d" / "FLC2 MO,%d".
    static QString redLight(int h, int on);
    static QString modulation(int h, int on);
};
