// Lines of the galvo-mode and motor-galvo marking runs and their trace programs.
#include "motion/galvocommand.h"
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
QString ProgramCommand::tableSelect(int power, int frequency)
{
    return QString::asprintf("G21T%d,%d", power, frequency);
}
QString ProgramCommand::circleTraceProgram(double speed, double lineWidth)
{
    return QString::asprintf("open prog %d\n", kCircleProgram) + ProgramCommand::speed(speed) + QStringLiteral("\n")
        + QString::asprintf("G01X%.3fY0\n", lineWidth * 0.5)
        + QString::asprintf("G02N200000000I%.3fJ0\n", lineWidth * -0.5) + QStringLiteral("close");
}

QString LaserCommand::pwmHalf(double hz) { return QString::asprintf("SPWM %f,50", hz); }

QString VariableCommand::setCardParamText(int n, const QString& value) { return QString::asprintf("I%d=", n) + value; }

QString GalvoCommand::emission(int h, int on) { return QString::asprintf(h == 2 ? "FLC2 PA,%d" : "FLC PA,%d", on); }
QString GalvoCommand::pulseWidth(int h, int ns) { return QString::asprintf(h == 2 ? "FLC2 QW,%d" : "FLC QW,%d", ns); }
QString GalvoCommand::powerWordOf(int h, int word)
{
    return QString::asprintf(h == 2 ? "FLC2 PW,%d" : "FLC PW,%d", word);
}
QString GalvoCommand::laserOffPlain(int h) { return h == 2 ? QStringLiteral("M4") : QStringLiteral("M2"); }
QString GalvoCommand::laserOnPlain() { return QStringLiteral("M1"); }
QString GalvoCommand::dwellSix(double us) { return QString::asprintf("G04D%f", us); }
QString GalvoCommand::clear() { return QStringLiteral("CL"); }
QString GalvoCommand::runHead(int h) { return QString::asprintf("RG%d", h == 2 ? 2 : 1); }
QString GalvoCommand::zValueDelay(int delay) { return QString::asprintf("M17D%d", delay); }
QString GalvoCommand::zValueDelayFine(double delay) { return QString::asprintf("M17D%f", delay); }
QString GalvoCommand::zValueEnd() { return QStringLiteral("M18"); }
QString GalvoCommand::dynamicZ(bool on) { return on ? QStringLiteral("M16D1") : QStringLiteral("M16D0"); }
QString GalvoCommand::pulseTime(int us) { return QString::asprintf("M21D%d", us); }
QString GalvoCommand::rasterTimingOf(double v) { return QString::asprintf("M13D%f", v); }
QString GalvoCommand::forSecondHead(const QString& line)
{
    static const struct {
        const char* first;
        const char* second;
    } words[] = {{"M1D", "M3D"}, {"M2D", "M4D"}, {"G12", "G13"}, {"M6D", "M8D"}};
    for (const auto& w : words)
        if (line.startsWith(QLatin1String(w.first)))
            return QLatin1String(w.second) + line.mid(3);
    return line;
}
