/*
 * Formats the drilling commands as text; nothing is sent from here. Most builders depend on their
 * arguments alone, and a head or buffer number other than 2 is treated as 1. The circle program at
 * the end joins several lines into one text.
 */
#include "motion/drillcommand.h"

#include "motion/programcommand.h"

QString DrillCommand::pulseWidth(int h, int ns) { return QString::asprintf(h == 2 ? "M22D%d" : "M21D%d", ns); }
QString DrillCommand::pwmHalf(double hz) { return QString::asprintf("SPWM %f,50", hz); }
QString DrillCommand::laserOffPlain(int h) { return QString::fromLatin1(h == 2 ? "M4" : "M2"); }
QString DrillCommand::selectMotion() { return QStringLiteral("BSM"); }
QString DrillCommand::motionAddressed(int n, const char* line)
{
    // The line is appended after formatting, so a percent sign in it is not read as a format.
    return QString::asprintf("@M%d<", n == 2 ? 2 : 1) + QString::fromLatin1(line);
}
QString DrillCommand::motionRewind(int n) { return motionAddressed(n, "RL"); }
QString DrillCommand::motionHalt(int n) { return motionAddressed(n, "RE"); }
QString DrillCommand::motionRun(int n) { return motionAddressed(n, "RM"); }
QString DrillCommand::closeMotionProgram(int n) { return QString::fromLatin1(n == 2 ? "close MTBUF2" : "close MTBUF"); }
QString DrillCommand::acceleration(double line, double turn) { return QString::asprintf("G07X%.3fY%.3f", line, turn); }
QString DrillCommand::smoothing(double x, double y) { return QString::asprintf("G08X%.3fY%.3f", x, y); }
QString DrillCommand::lookAhead() { return QStringLiteral("M15D1"); }
QString DrillCommand::lapTime(double length, double speed, double acceleration)
{
    return QString::asprintf("SCPT %.3f,%.3f,%.3fFF5", length, speed, acceleration);
}

QString ProgramCommand::circleProgram(double speed, double lineWidth, double returnSpeed)
{
    // Half the width is used with opposite signs: a lineWidth of 0.2 gives G01X0.100Y0 and then
    // I-0.100. Each speed line precedes the moves it governs, and the closing move returns to 0,0.
    return QString::asprintf("open prog %d\n", kCircleProgram) + ProgramCommand::speed(speed) + QStringLiteral("\n")
        + QString::asprintf("G01X%.3fY0\n", lineWidth * 0.5)
        + QString::asprintf("G02N200000000I%.3fJ0\n", lineWidth * -0.5) + ProgramCommand::speed(returnSpeed)
        + QStringLiteral("\nG01X0.00Y0.00\nclose");
}
