// Lines of the galvo-mode and motor-galvo marking runs and their trace programs.
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"

QString ProgramCommand::laserOnFine(double us) { return QString::asprintf("M1D%.3f", us); }
QString ProgramCommand::laserOffFine(double us) { return QString::asprintf("M2D%.3f", us); }
QString ProgramCommand::fieldCentre() { return QStringLiteral("G01X0.00Y0.00"); }
QString ProgramCommand::gateFine(double onUs, double offUs) { return QString::asprintf("G12X%.3fY%.3f", onUs, offUs); }
QString ProgramCommand::lineAcceleration(double line, double turn)
{
    return QString::asprintf("G07X%.3fY%.3f", line, turn);
}
QString ProgramCommand::smoothing(double x, double y) { return QString::asprintf("G08X%.3fY%.3f", x, y); }
QString ProgramCommand::traceStart() { return QStringLiteral("M15D1"); }
QString ProgramCommand::selectMotionBuffer() { return QStringLiteral("BSM"); }
QString ProgramCommand::pso(double hA, double lA, double delayA, double abNum, double hB, double lB)
{
    return QString::asprintf("G26X%.3fY%.3fZ%.3fU%.3fV%.3fW%.3f", hA, lA, delayA, abNum, hB, lB);
}
QString ProgramCommand::tableSelect(int power, int frequency) { return QString::asprintf("G21T%d,%d", power, frequency); }
QString ProgramCommand::circleTraceProgram(double speed, double lineWidth)
{
    return QString::asprintf("open prog %d\n", kCircleProgram) + ProgramCommand::speed(speed) + QStringLiteral("\n")
        + QString::asprintf("G01X%.3fY0\n", lineWidth * 0.5) + QString::asprintf("G02N200000000I%.3fJ0\n", lineWidth * -0.5)
        + QStringLiteral("close");
}

QString LaserCommand::pwmHalf(double hz) { return QString::asprintf("SPWM %f,50", hz); }

QString VariableCommand::setCardParamText(int n, const QString& value)
{
    return QString::asprintf("I%d=", n) + value;
}
