// Program lines, stored programs, program blocks, laser, PWM and correction commands: the
// texts the card receives, in any locale.
#include "motion/iocommand.h"
#include "motion/lasercommand.h"
#include "motion/programcommand.h"
#include "settings/systemparameter.h"

#include <QLocale>
#include <QtMath>

#include <clocale>
#include <gtest/gtest.h>

namespace {

using P = ProgramCommand;

// Builds a closed hexagon of radius 0.5 around the origin as seven points. k % 6 makes the last
// point exactly the first; at a full turn the sine would be a tiny negative number that could
// print as -0.000 instead of 0.000.
QString hexagonProgram()
{
    QVector<QPointF> corners;
    for (int k = 0; k <= 6; ++k)
        corners << QPointF(0.5 * std::cos(k % 6 * M_PI / 3), 0.5 * std::sin(k % 6 * M_PI / 3));
    return P::polygonProgram(100, corners);
}

// Shared by both tests, so the expected texts are the same literals whatever locale is set when it
// runs.
void expectTexts()
{
    P::Correction c;
    c.swt = 1;
    c.rvy = 1;
    c.bsx = 100;
    c.bsy = 99.5;
    c.lf = 0.25;
    c.knx = -1.5;
    c.tpy = 2;
    // Fields not set above are expected as zeros. The three switches print as whole numbers, the
    // other values with six decimals.
    const QString coefficients = QStringLiteral(
        "SWT1 RVX0 RVY1 BSX100.000000 BSY99.500000 LF0.250000 KNX-1.500000 KPX0.000000 DNX0.000000 DPX0.000000 "
        "TNX0.000000 TPX0.000000 KNY0.000000 KPY0.000000 DNY0.000000 DPY0.000000 TNY0.000000 TPY2.000000");
    // These two neighbouring dates lie on either side of the change in block number: the first
    // gives 2, the second 3.
    const int oldBlock = SystemParameter::cardProgramNumber(20230919);
    const int newBlock = SystemParameter::cardProgramNumber(20230920);
    const std::pair<QString, QString> cases[] = {
        {P::powerWord(1, 100), "M6D255"},
        {P::powerWord(1, 50), "M6D127"},
        {P::powerWord(2, 10), "M8D25"},
        {P::pwmGate(1, 20, 30), "G12X15.000000Y35.000000"},
        {P::gate(2, 1.5, 2), "G13X1.500000Y2.000000"},
        {P::arc(true, 2, 0, 1, 0), "G02X2.000Y0.000I1.000J0.000"},
        {P::arc(false, -1.23456, 0.5, 0, -2), "G03X-1.235Y0.500I0.000J-2.000"},
        // Bulges: clockwise and counter-clockwise half circles, a quarter around the origin.
        {P::bulgeArc({0, 0}, {2, 0}, -1), "G02X2.000Y0.000I1.000J0.000"},
        {P::bulgeArc({0, 0}, {2, 0}, 1), "G03X2.000Y0.000I1.000J0.000"},
        {P::bulgeArc({1, 0}, {0, 1}, std::tan(M_PI / 8)), "G03X0.000Y1.000I-1.000J0.000"},
        {P::bulgeArc({0, 1}, {1, 0}, -std::tan(M_PI / 8)), "G02X1.000Y0.000I0.000J-1.000"},
        {P::move(1.5, -2.25), "G01X1.500Y-2.250"},
        {P::speed(1234.5678), "G06D1234.568"},
        {P::polygonProgram(100, {}), "open prog 701\nG06D100.000\nclose"},
        {hexagonProgram(),
         "open prog 701\nG06D100.000\n"
         "G01X0.500Y0.000\nG04D10\nG01X0.250Y0.433\nG04D10\nG01X-0.250Y0.433\nG04D10\n"
         "G01X-0.500Y0.000\nG04D10\nG01X-0.250Y-0.433\nG04D10\nG01X0.250Y-0.433\nG04D10\n"
         "G01X0.500Y0.000\nG04D10\nclose"},
        {P::circleProgram(50, 2),
         "open prog 802\nG06D50.000\nG01X1.000Y0\nG02N200000000I-1.000J0\nG06D50.000\n"
         "G01X0.00Y0.00\nclose"},
        {P::blockDefine(oldBlock), "PLB DEF 2,10000"},
        {P::blockLoad(oldBlock, P::kPolygonProgram), "PLB LOAD 2,701"},
        {P::blockLoad(newBlock, P::kCircleProgram), "PLB LOAD 3,802"},
        {P::blockStart(newBlock), "PLB START 3,1,10"},
        {P::blockStop(newBlock), "PLB STOP 3,1"},
        {LaserCommand::pwm(20000, 30.5), "SPWM 20000.000000,30.500000"},
        {LaserCommand::pwmCompact(20, 50), "SPWM20.00,50.00"},
        {LaserCommand::pwmOpen(), "SPWM OPEN"},
        {LaserCommand::pwmMode(), "SPWM MODE"},
        {LaserCommand::fibrePower(50), "FLC PW,127"},
        {IoCommand::lightDuty(1, 12.5), "EPWM 5000,12.500000"},
        {IoCommand::lightDuty(2, 0), "EPWM2 5000,0.000000"},
        {P::correction(0, c), "SGCP  " + coefficients},
        {P::correction(1, c), "SGCP 1 " + coefficients},
        {P::correction(2, c), "SGCP 2 " + coefficients},
        {P::correctionTableHeader(2, 3, 4, 5, 6, 7, -8), "T:D2,2,3,4,5,6,7,-8"},
    };
    for (const auto& x : cases)
        EXPECT_EQ(x.first, x.second);
}

} // namespace

TEST(ProgramCommandTexts, LinesProgramsBlocksLaserAndCorrection) { expectTexts(); }

TEST(ProgramCommandTexts, TheSameTextsUnderACommaDecimalLocale)
{
    // A default-constructed QLocale takes the current default, so it must be made before
    // setDefault.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied into a string because the returned pointer may be overwritten by the next setlocale
    // call.
    const std::string c = std::setlocale(LC_NUMERIC, nullptr);
    // On failure setlocale returns null and leaves the C locale as it was, so the texts are still
    // checked under the German Qt locale.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    expectTexts();
    // Both locales are process-wide and would otherwise carry over into later tests.
    std::setlocale(LC_NUMERIC, c.c_str());
    QLocale::setDefault(before);
    if (!german)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed: only the Qt locale was German";
}
