#pragma once
// Card-level commands of the card command language. Every card command text of the program
// is formed by one of the builders (CardCommand, MotorCommand, VariableCommand, IoCommand,
// LaserCommand),
// with C-locale number formatting whatever the user's locale.

#include <QList>
#include <QPointF>
#include <QString>

struct CardCommand {
    static QString activate();          // "a": enables every motor
    static QString save();              // "save"
    static QString version();           // "ver"
    static QString versionLong();       // "version"
    static QString debugClear();        // "dbg clear"
    static QString reset();             // "reset"
    static QString motionBufferCount(); // "PR"
    // Motion buffers 1 and 2: "open buffer" / "open buffer2" and the close twins.
    static QString openBuffer(int buffer);
    static QString closeBuffer(int buffer);
    // Galvo buffers 1 and 2: "close gmbuf" / "close gmbuf2".
    static QString closeGalvoBuffer(int buffer);
    static QString galvoBufferState(int buffer);  // "@G%d<PR"
    static QString motionBufferState(int buffer); // "@M%d<PR"
    static QString coordinateSystem(int n);       // "&%d"
    // Packets of lines into galvo or motion buffer 1 or 2: the prefix before "$" + lines.
    static QString galvoPacket(int buffer);  // "@G%d<"
    static QString motionPacket(int buffer); // "@M%d<"
    // Aborting a galvo buffer's output: stop it, reset it, clear it.
    static QString galvoStop(int buffer);  // "BSG%d"
    static QString galvoReset(int buffer); // "@G%d<RE"
    static QString galvoClear(int buffer); // "@G%d<CL"

    // Run control of the marking side.
    static QString closeMotionProgram(); // "close MTBUF"
    static QString pauseMotion();        // "RE"
    static QString resumeMotion();       // "R"
    // Speed tables of a layer: entries (speed mm/s, frequency Hz or power %).
    static QString frequencyTable(int layer, const QList<QPointF>& entries); // "G20T%dFVARN%d" "D%dV%.2lfF%.2lf"…
    static QString powerTable(int layer, double frequencyHz,
                              const QList<QPointF>& entries); // "G20T%dF%.2lfN%d" "D%dV%.2lfP%.2lf"…
    // Motion buffer 1 or 2 of the line's head 1: rewind, halt (also with the blank the card is
    // sent before a Z step) and run.
    static QString motionRewind(int buffer);     // "@M%d<RL"
    static QString motionHalt(int buffer);       // "@M%d<RE"
    static QString motionHaltSpaced(int buffer); // "@M%d<RE "
    static QString motionRun(int buffer);        // "@M%d<RM%d"
};
