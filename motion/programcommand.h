#pragma once
// Program lines of the card's galvo and motion buffers, stored programs and their program
// blocks, and the galvo correction lines. Every emitter forms these lines here.

#include <QPointF>
#include <QString>
#include <QVector>

struct ProgramCommand {
    // Moves and speeds of the stored programs.
    static QString move(double x, double y);  // "G01X%.3fY%.3f"
    static QString speed(double mmPerSecond); // "G06D%.3f"
    // Arcs from the present point to (x, y) around the present point + (i, j).
    static QString arc(bool clockwise, double x, double y, double i, double j); // "G02X%.3fY%.3fI%.3fJ%.3f" / "G03..."
    // A polyline segment with its bulge (tan of a quarter of the sweep; negative clockwise)
    // as the arc line: G02 for a negative bulge, G03 for a positive one.
    static QString bulgeArc(const QPointF& from, const QPointF& to, double bulge);
    // A pause of the galvo in microseconds.
    static QString dwell(double us); // "G04D%.3f"
    // The laser-on delay of the card's first (heads 1 and 3) or second galvo.
    static QString laserOnDelay(bool firstGalvo, int us); // "M1D%d" / "M3D%d"
    // One spiral of the card's spiral fill: outer and inner radius, spacing, centre.
    static QString spiral(double x, double y, double z, double i, double j, double s,
                          int d); // "G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d"

    // Laser 1 or 2: the power word, percent × 255 / 100 cut toward zero.
    static QString powerWord(int laser, double percent); // "M6D%d" / "M8D%d"
    // The pulse gate in microseconds, on and off time of one period.
    static QString gate(int laser, double onUs, double offUs); // "G12X%fY%f" / "G13X%fY%f"
    // The gate of a laser powered by PWM: the period 1000 / kHz split by the power percent.
    static QString pwmGate(int laser, double kHz, double powerPercent);

    // Stored programs, downloaded whole: lines ending "\n", the last one "close".
    // 701: the speed, then each corner "G01X%.3fY%.3f" with "G04D10" after it.
    static QString polygonProgram(double speed, const QVector<QPointF>& corners);
    // 802: the speed, a move to half the line width, the circling, the speed, back to 0.
    static QString circleProgram(double speed, double lineWidth);
    // The same with its own speed for the way back to the centre.
    static QString circleProgram(double speed, double lineWidth, double returnSpeed);
    static constexpr int kPolygonProgram = 701;
    static constexpr int kCircleProgram = 802;

    // Program blocks; the block number follows the card's firmware (SystemParameter).
    static QString blockDefine(int block);            // "PLB DEF %d,10000"
    static QString blockLoad(int block, int program); // "PLB LOAD %d,%d"
    static QString blockStart(int block);             // "PLB START %d,1,10"
    static QString blockStop(int block);              // "PLB STOP %d,1"

    // Galvo correction parameters of the card's galvo 1 or 2, or of the card (galvo 0):
    // "SGCP  SWT%d RVX%d RVY%d BSX%f BSY%f LF%f KNX%f KPX%f DNX%f DPX%f TNX%f TPX%f
    //  KNY%f KPY%f DNY%f DPY%f TNY%f TPY%f", "SGCP 1 SWT..." / "SGCP 2 SWT...".
    struct Correction {
        int swt = 0;
        int rvx = 0;
        int rvy = 0;
        double bsx = 0, bsy = 0, lf = 0;
        double knx = 0, kpx = 0, dnx = 0, dpx = 0, tnx = 0, tpx = 0;
        double kny = 0, kpy = 0, dny = 0, dpy = 0, tny = 0, tpy = 0;
    };
    static QString correction(int galvo, const Correction& c);
    // First line of a correction table file of galvo 1 or 2.
    static QString correctionTableHeader(int galvo, int a, int b, int c, int d, int e,
                                         int f); // "T:D2,%d,%d,%d,%d,%d,%d,%d"
    // Lines of the per-head cutting of the line: the laser delays with decimals, the on-card
    // laser's pulse-width word and switch-off, the gate with three decimals, the motion
    // buffer's accelerations and corner smoothing, the pulse start, and the wobble program.
    static QString laserOnDelayFine(int h, double us);         // "M1D%.3f" / "M3D%.3f"
    static QString laserOffDelayFine(int h, double us);        // "M2D%.3f" / "M4D%.3f"
    static QString pulseWidthWord(int h, int width);           // "M21D%d" / "M22D%d"
    static QString laserStop(int h);                           // "M2" / "M4"
    static QString gateFine(int h, double onUs, double offUs); // "G12X%.3fY%.3f" / "G13X%.3fY%.3f"
    static QString accelerations(double line, double turn);    // "G07X%.3fY%.3f"
    static QString smoothing(double x, double y);              // "G08X%.3fY%.3f"
    static QString pulseStart();                               // "M15D1"
    // 802: the speed, a move out to the radius and the endless circling back around the centre.
    static QString wobbleProgram(double speed, double radius);

    // Lines of the marking runs' galvo and motion queues.
    static QString fieldCentre();        // "G01X0.00Y0.00"
    static QString selectMotionBuffer(); // "BSM"
    static QString selectGalvoBuffer();  // "BSG"
    static QString pso(double hA, double lA, double delayA, double abNum, double hB,
                       double lB);                        // "G26X%.3fY%.3fZ%.3fU%.3fV%.3fW%.3f"
    static QString tableSelect(int power, int frequency); // "G21T%d,%d"
};
