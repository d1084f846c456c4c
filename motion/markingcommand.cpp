// Lines of the galvo-mode and motor-galvo marking runs and their trace programs.
#include "motion/galvocommand.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"

QString ProgramCommand::fieldCentre() { return QStringLiteral("G01X0.00Y0.00"); }
QString ProgramCommand::selectMotionBuffer() { return QStringLiteral("BSM"); }
QString ProgramCommand::selectGalvoBuffer() { return QStringLiteral("BSG"); }
// The arguments fill the letters X, Y, Z, U, V, W in order, each rounded to three decimals.
QString ProgramCommand::pso(double hA, double lA, double delayA, double abNum, double hB, double lB)
{
    return QString::asprintf("G26X%.3fY%.3fZ%.3fU%.3fV%.3fW%.3f", hA, lA, delayA, abNum, hB, lB);
}
QString ProgramCommand::tableSelect(int power, int frequency)
{
    return QString::asprintf("G21T%d,%d", power, frequency);
}

// The value is appended as it stands, so the caller decides its format and digits.
QString VariableCommand::setCardParamText(int n, const QString& value) { return QString::asprintf("I%d=", n) + value; }

// Any h other than 2 gives the line without a head number.
QString GalvoCommand::pulseWidth(int h, int ns) { return QString::asprintf(h == 2 ? "FLC2 QW,%d" : "FLC QW,%d", ns); }
QString GalvoCommand::powerWordOf(int h, int word)
{
    return QString::asprintf(h == 2 ? "FLC2 PW,%d" : "FLC PW,%d", word);
}
QString GalvoCommand::laserOnPlain() { return QStringLiteral("M1"); }
// %f writes six decimals: 10 becomes G04D10.000000.
QString GalvoCommand::dwellSix(double us) { return QString::asprintf("G04D%f", us); }
QString GalvoCommand::clear() { return QStringLiteral("CL"); }
QString GalvoCommand::runHead(int h) { return QString::asprintf("RG%d", h == 2 ? 2 : 1); }
QString GalvoCommand::zValueDelayFine(double delay) { return QString::asprintf("M17D%f", delay); }
QString GalvoCommand::dynamicZ(bool on) { return on ? QStringLiteral("M16D1") : QStringLiteral("M16D0"); }
// Rewrites a finished line by swapping its three-character prefix: "G12X5" becomes "G13X5".
QString GalvoCommand::forSecondHead(const QString& line)
{
    // Each first word must be three characters long, because mid(3) cuts exactly that much. The D
    // in "M1D" keeps a plain "M1" and "M16D1" from matching.
    static const struct {
        const char* first;
        const char* second;
    } words[] = {{"M1D", "M3D"}, {"M2D", "M4D"}, {"G12", "G13"}, {"M6D", "M8D"}};
    for (const auto& w : words)
        if (line.startsWith(QLatin1String(w.first)))
            return QLatin1String(w.second) + line.mid(3);
    // Lines without a listed prefix pass through unchanged.
    return line;
}
