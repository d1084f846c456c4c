#pragma once
// Galvo lines of the marking batcher and the galvo packet frame in which they travel, and
// the commands that open, select, run and close the galvo buffers. Numbers with "%f" are
// written with six decimals in the C locale.

#include <QString>

struct GalvoCommand {
    static QString move(double x, double y);                                    // "G01X%fY%f"
    static QString moveWhole(int x, int y);                                     // "G01X%dY%d"
    static QString arc(bool clockwise, double x, double y, double i, double j); // "G02X%fY%fI%fJ%f" / "G03..."
    static QString dwell(int us);                                               // "G04D%d"
    static QString dwellFine(double us);                                        // "G04D%.3f"
    static QString speed(double mmPerSecond);                                   // "G06D%f"
    static QString laserOn(int delayUs);                                        // "M1D%d"
    static QString laserOff(int delayUs);                                       // "M2D%d"
    // Laser switching of head 1 or 2.
    static QString pulse(bool on);             // "M9D1" / "M9D0"
    static QString powerLevel(int level);      // "M6D%d"
    static QString rasterTiming(double value); // "M13D%f"
    // The Z value of the loop run switched on with its delay, and off.
    static QString zValueOn(int delay); // "M17D%d"
    static QString zValueOff();         // "M18"

    // The frame: "$%04d|" (the packet length: this field and the payload) and the payload,
    // whose lines each end with "|". The head prefix addresses head 1 or 2 of a card.
    static constexpr int kFieldLength = 6;
    static QString packet(const QString& payload);
    static QString headPrefix(int head); // "@G1<" / "@G2<"

    // Buffers of head 1 or 2.
    static QString openBuffer(int head);   // "open gmbuf" / "open gmbuf2"
    static QString closeBuffer(int head);  // "close gmbuf" / "close gmbuf2"
    static QString selectBuffer(int head); // "BSG1" / "BSG2"
    static QString rewind();               // "RL"
    static QString run();                  // "R"
    static QString sourceOff(int head);    // "FLC MO,0" / "FLC2 MO,0"

    // The drilling worker's lines. On-card head h is 1 (heads 1 and 3) or 2 (heads 2 and 4).
    // Packet header: "@", 'G' or 'M', the buffer digit, "<$0010|" (the digits stay 0010).
    static QString packetHeader(char letter, int buffer);
    static QString closeAllGalvo();                       // "CLOSE GMBUF"
    static QString closeAllMotion();                      // "CLOSE BUFFER"
    static QString addressed(int h, const QString& line); // "@G1<" / "@G2<" + line
    static QString run(int h);                            // "@G1<R" / "@G2<R"
    static QString halt(int h);                           // "@G1<RE" / "@G2<RE"
    static QString home();                                // "G01X0Y0"
    static QString speedWhole(int speed);                 // "G06D%d"
    // Spiral from radius r0 to r1 with the pitch, around (cx, cy), from angle a (radians).
    static QString spiral(double r0, double pitch, double r1, double cx, double cy, double a,
                          int direction);   // "G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d"
    static QString laserOn(int h, int us);  // "M1D%d" / "M3D%d"
    static QString laserOff(int h, int us); // "M2D%d" / "M4D%d"
    // Laser channel switches of on-card laser h: "FLC RL,%d" / "FLC2 RL,%d", "FLC MO,%d" / "FLC2 MO,%d".
    static QString redLight(int h, int on);
    static QString modulation(int h, int on);
    // Run command of galvo buffer h: "@G1<RG1" / "@G2<RG2".
    static QString runBuffer(int h);
    // Calibration and focus test words of head h (1 first, 2 second of its card).
    static QString pulseWidth(int h, int ns);     // "FLC QW,%d" / "FLC2 QW,%d"
    static QString powerWordOf(int h, int word);  // "FLC PW,%d" / "FLC2 PW,%d"
    static QString laserOnPlain();                // "M1"
    static QString dwellSix(double us);           // "G04D%f"
    static QString clear();                       // "CL"
    static QString runHead(int h);                // "RG1" / "RG2"
    static QString zValueDelayFine(double delay); // "M17D%f"
    static QString dynamicZ(bool on);             // "M16D1" / "M16D0"
    // A first-head line as the second head of the card writes it (M1D→M3D, M2D→M4D,
    // G12→G13, M6D→M8D); other lines unchanged.
    static QString forSecondHead(const QString& line);
};
