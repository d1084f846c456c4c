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
    static QString galvoBufferState(int buffer);  // "@G%d<PR"
    static QString motionBufferState(int buffer); // "@M%d<PR"
    static QString coordinateSystem(int n);       // "&%d"

    // Run control of the marking side.
    static QString closeGalvoBuffer(int head); // "close gmbuf" / "close gmbuf2"
    static QString closeMotionProgram();       // "close MTBUF"
    static QString pauseMotion();              // "RE"
    static QString resumeMotion();             // "R"
    // Speed tables of a layer: entries (speed mm/s, frequency Hz or power %).
    static QString frequencyTable(int layer, const QList<QPointF>& entries); // "G20T%dFVARN%d" "D%dV%.2lfF%.2lf"…
    static QString powerTable(int layer, double frequencyHz,
                              const QList<QPointF>& entries); // "G20T%dF%.2lfN%d" "D%dV%.2lfP%.2lf"…
};
