// Builders of the lines the line's per-head cutting sends (declared with their families).
#include "motion/cardcommand.h"
#include "motion/galvocommand.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"

// Delays here keep three decimals, so 2.5 on head 1 gives "M1D2.500"; the int versions in
// GalvoCommand cannot carry the fraction.
QString ProgramCommand::laserOnDelayFine(int h, double us)
{
    return QString::asprintf(h == 2 ? "M3D%.3f" : "M1D%.3f", us);
}
QString ProgramCommand::laserOffDelayFine(int h, double us)
{
    return QString::asprintf(h == 2 ? "M4D%.3f" : "M2D%.3f", us);
}
QString ProgramCommand::pulseWidthWord(int h, int width)
{
    return QString::asprintf(h == 2 ? "M22D%d" : "M21D%d", width);
}
QString ProgramCommand::laserStop(int h) { return h == 2 ? QStringLiteral("M4") : QStringLiteral("M2"); }
QString ProgramCommand::gateFine(int h, double onUs, double offUs)
{
    // Head 2 takes G13 and any other value G12; the on time goes to X and the off time to Y.
    return QString::asprintf(h == 2 ? "G13X%.3fY%.3f" : "G12X%.3fY%.3f", onUs, offUs);
}
QString ProgramCommand::accelerations(double line, double turn)
{
    return QString::asprintf("G07X%.3fY%.3f", line, turn);
}
QString ProgramCommand::smoothing(double x, double y) { return QString::asprintf("G08X%.3fY%.3f", x, y); }
QString ProgramCommand::pulseStart() { return QStringLiteral("M15D1"); }
QString ProgramCommand::wobbleProgram(double mmPerSecond, double radius)
{
    // Uses the same program number as circleProgram, so both texts open the same program. A radius
    // of 0.1 gives X0.100 and I-0.100; unlike circleProgram, it closes without a return move.
    return QString::asprintf("open prog %d\n", kCircleProgram) + speed(mmPerSecond) + QStringLiteral("\n")
        + QString::asprintf("G01X%.3fY0\n", radius) + QString::asprintf("G02N200000000I%.3fJ0\n", -radius)
        + QStringLiteral("close");
}

QString GalvoCommand::runBuffer(int h) { return h == 2 ? QStringLiteral("@G2<RG2") : QStringLiteral("@G1<RG1"); }

QString CardCommand::motionRewind(int buffer) { return QString::asprintf("@M%d<RL", buffer); }
QString CardCommand::motionHalt(int buffer) { return QString::asprintf("@M%d<RE", buffer); }
// Same as motionHalt except for the trailing blank, which is part of the text.
QString CardCommand::motionHaltSpaced(int buffer) { return QString::asprintf("@M%d<RE ", buffer); }
// The buffer number appears twice: buffer 2 gives "@M2<RM2", while DrillCommand::motionRun leaves
// out the last digit.
QString CardCommand::motionRun(int buffer) { return QString::asprintf("@M%d<RM%d", buffer, buffer); }

QString LaserCommand::pwmHalfDuty(double hz) { return QString::asprintf("SPWM %f,50", hz); }

QString VariableCommand::setMotorParamText(int motor, int param, const QString& value)
{
    // The parameter is padded to two digits so that it stays apart from the motor number: motor 1,
    // parameter 5 gives "I105=". The value is appended unchanged, so its number format is up to
    // the caller.
    return QString::asprintf("I%d%02d=", motor, param) + value;
}
