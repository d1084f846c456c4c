// The texts of the card command language. QString::asprintf formats numbers in the C
// locale, so a user locale with a decimal comma never reaches a card.
#include "motion/cardcommand.h"

#include "motion/iocommand.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/programcommand.h"
#include "motion/variablecommand.h"

namespace {
// Passes the text through unformatted, so a percent sign in it would reach the card as it stands.
// Texts with numbers go through asprintf instead.
inline QString f(const char* format) { return QString::fromLatin1(format); }
} // namespace

// ---- card level ----
QString CardCommand::activate() { return f("a"); }
QString CardCommand::save() { return f("save"); }
QString CardCommand::version() { return f("ver"); }
QString CardCommand::versionLong() { return f("version"); }
QString CardCommand::debugClear() { return f("dbg clear"); }
QString CardCommand::reset() { return f("reset"); }
QString CardCommand::motionBufferCount() { return f("PR"); }
// Only 2 selects the second buffer. Other values, 0 included, give the first buffer's text, which
// carries no number. The two close builders below choose the same way.
QString CardCommand::openBuffer(int buffer) { return buffer == 2 ? f("open buffer2") : f("open buffer"); }
QString CardCommand::closeBuffer(int buffer) { return buffer == 2 ? f("close buffer2") : f("close buffer"); }
QString CardCommand::closeGalvoBuffer(int buffer) { return buffer == 2 ? f("close gmbuf2") : f("close gmbuf"); }
// Here the buffer number is written as given, 1 included, with no range check: galvoBufferState(1)
// gives @G1<PR.
QString CardCommand::galvoBufferState(int buffer) { return QString::asprintf("@G%d<PR", buffer); }
QString CardCommand::motionBufferState(int buffer) { return QString::asprintf("@M%d<PR", buffer); }
QString CardCommand::coordinateSystem(int n) { return QString::asprintf("&%d", n); }
QString CardCommand::galvoPacket(int buffer) { return QString::asprintf("@G%d<", buffer); }
QString CardCommand::motionPacket(int buffer) { return QString::asprintf("@M%d<", buffer); }
QString CardCommand::galvoStop(int buffer) { return QString::asprintf("BSG%d", buffer); }
QString CardCommand::galvoReset(int buffer) { return QString::asprintf("@G%d<RE", buffer); }
QString CardCommand::galvoClear(int buffer) { return QString::asprintf("@G%d<CL", buffer); }

// ---- motors ----
QString MotorCommand::moveTo(int motor, int pulses) { return QString::asprintf("#%dj=%d", motor, pulses); }
QString MotorCommand::moveBy(int motor, int pulses) { return QString::asprintf("#%dj:%d", motor, pulses); }
QString MotorCommand::move(int motor, Move mode, int pulses)
{
    // The enumerator's value is itself the character sent after j, so a new Move value has to be
    // defined as that character.
    return QString::asprintf("#%dj%c%d", motor, char(mode), pulses);
}
QString MotorCommand::move(int motor, Move mode, int pulses, double speed)
{
    // The speed follows the pulses behind an A, with three decimals: 1500 pulses at 20 end in
    // 1500A20.000.
    return QString::asprintf("#%dj%c%dA%.3f", motor, char(mode), pulses, speed);
}
QString MotorCommand::moveReal(int motor, Move mode, double pulses)
{
    // Unlike move(), this does not send the mode's own character: whatever is not Absolute goes
    // out with the colon of moveBy(). Motor 2, Absolute, 100.5 gives #2j=100.5000.
    return mode == Absolute ? QString::asprintf("#%dj=%.4f", motor, pulses)
                            : QString::asprintf("#%dj:%.4f", motor, pulses);
}
QString MotorCommand::moveToFixed(int motor, double pulses) { return QString::asprintf("#%dJ=%.3f", motor, pulses); }
QString MotorCommand::moveToUpper(int motor, int pulses) { return QString::asprintf("#%dJ=%d", motor, pulses); }
QString MotorCommand::jog(int motor, bool positive)
{
    return positive ? QString::asprintf("#%dj+", motor) : QString::asprintf("#%dj-", motor);
}
// Gives the same text as jog(), so a change to the form of a jog has to be made in both.
QString MotorCommand::jogCode(int motor, bool positive)
{
    return QString::asprintf("#%dj%c", motor, positive ? '+' : '-');
}
QString MotorCommand::stop(int motor, Case c)
{
    return c == Upper ? QString::asprintf("#%dJ/", motor) : QString::asprintf("#%dj/", motor);
}
QString MotorCommand::stopJS(int motor) { return QStringLiteral("#%1JS").arg(motor); }
QString MotorCommand::kill(int motor, Case c)
{
    return c == Upper ? QString::asprintf("#%dK", motor) : QString::asprintf("#%dk", motor);
}
QString MotorCommand::home(int motor) { return QString::asprintf("#%dHM", motor); }
QString MotorCommand::zeroHere(int motor, Case c)
{
    return c == Upper ? QStringLiteral("#%1HMZ").arg(motor) : QString::asprintf("#%dhmz", motor);
}
QString MotorCommand::position(int motor) { return QString::asprintf("#%dP", motor); }
QString MotorCommand::motorInfo(int motor) { return QString::asprintf("#%dMI", motor); }
QString MotorCommand::jogSpeed(int motor, int speed) { return QString::asprintf("#%dF=%d", motor, speed); }
QString MotorCommand::analogOut(int motor, double value) { return QString::asprintf("#%dD%.4f", motor, value); }
// Lower-case d and six decimals, where analogOut() sends an upper-case D and four: 2.5 on motor 1
// is #1d2.500000 here and #1D2.5000 there.
QString MotorCommand::analogOutLower(int motor, double value) { return QString::asprintf("#%dd%lf", motor, value); }
QString MotorCommand::analogOff(int motor) { return QString::asprintf("#%dd0", motor); }
QString MotorCommand::axisQuery(int motor) { return QString::asprintf("#%d->", motor); }
QString MotorCommand::axisDefine(int motor, int scale, const char* letter)
{
    // The letter is a C string placed right after the scale; an empty one leaves the text ending
    // in the number. Motor 1, scale 1000 and "X" give #1->1000X.
    return QString::asprintf("#%d->%d%s", motor, scale, letter);
}
// Each arg() fills the lowest place marker left, so motor must come before scale. Plain markers
// format in the C locale, as asprintf does.
QString MotorCommand::axisDefineJ(int motor, int scale) { return QStringLiteral("#%1->%2J").arg(motor).arg(scale); }
QString MotorCommand::axisScale(int motor, double scale) { return QString::asprintf("#%d->%.3f", motor, scale); }
// The scale comes before the motor, unlike in the other builders here, and swapped ints would
// still compile. zBinding(500, 3) gives CSD1Z500#3.
QString MotorCommand::zBinding(int scale, int motor) { return QString::asprintf("CSD1Z%d#%d", scale, motor); }

// ---- variables ----
QString VariableCommand::motorParam(int motor, int param) { return QString::asprintf("I%d%02d", motor, param); }
QString VariableCommand::setMotorParam(int motor, int param, int value)
{
    return QString::asprintf("I%d%02d=%d", motor, param, value);
}
QString VariableCommand::setMotorParamSpaced(int motor, int param, int value)
{
    return QString::asprintf("I%d%02d = %d", motor, param, value);
}
// Three decimals are kept, so a magnitude below 0.0005 is sent as zero. The Lf and Lower forms
// keep six.
QString VariableCommand::setMotorParam3(int motor, int param, double value)
{
    return QString::asprintf("I%d%02d=%.3f", motor, param, value);
}
QString VariableCommand::setMotorParamLf(int motor, int param, double value)
{
    return QString::asprintf("I%d%02d=%lf", motor, param, value);
}
QString VariableCommand::setMotorParamLower(int motor, int param, double value)
{
    return QString::asprintf("i%d%02d=%f", motor, param, value);
}
// Nine decimals for values that the six of setMotorParamLower() would lose: 0.0000001 goes out as
// 0.000000100 instead of 0.000000.
QString VariableCommand::setMotorParamLower9(int motor, int param, double value)
{
    return QString::asprintf("i%d%02d=%.9f", motor, param, value);
}
QString VariableCommand::setMotorParamLowerInt(int motor, int param, int value)
{
    return QString::asprintf("i%d%02d=%d", motor, param, value);
}
// Parameter 24 holds the speed in this and the next three builders, which differ in letter case
// and decimals. speed(1, 250) gives I124=250.000.
QString VariableCommand::speed(int motor, double unitsPerSecond) { return setMotorParam3(motor, 24, unitsPerSecond); }
QString VariableCommand::speedInt(int motor, int value) { return setMotorParam(motor, 24, value); }
QString VariableCommand::jogSpeed(int motor, double value) { return setMotorParamLower(motor, 24, value); }
// The 24 is part of the format here, so changing the parameter number means changing this text as
// well as the calls above.
QString VariableCommand::jogSpeed3(int motor, double value) { return QString::asprintf("i%d24=%.3f", motor, value); }
QString VariableCommand::variable(char letter, int n) { return QString::asprintf("%c%d", letter, n); }
QString VariableCommand::speedChangeTime(int motor, int param, double ms) { return setMotorParam3(motor, param, ms); }
QString VariableCommand::homingSpeed(int motor, double value) { return setMotorParam3(motor, 25, value); }
QString VariableCommand::softLimitPositive(int motor, double pulses) { return setMotorParamLf(motor, 13, pulses); }
// The value is sent with the sign it came with; a limit below zero must already be negative.
QString VariableCommand::softLimitNegative(int motor, double pulses) { return setMotorParamLf(motor, 14, pulses); }
// The number is not padded and shares its names with the motor parameters: cardParam(124) gives
// I124, the same text as motorParam(1, 24).
QString VariableCommand::cardParam(int n) { return QString::asprintf("I%d", n); }
QString VariableCommand::setCardParam(int n, int value) { return QString::asprintf("I%d=%d", n, value); }
QString VariableCommand::pVar(int n) { return QString::asprintf("P%d", n); }
QString VariableCommand::setPVar(int n, double value) { return QString::asprintf("P%d=%.4f", n, value); }
QString VariableCommand::setPVarLower(int n, double value) { return QString::asprintf("p%d=%.3f", n, value); }
// Padded like motorParam(), while mVar() is not, so motorFlag(1, 40) and mVar(140) both name M140.
QString VariableCommand::motorFlag(int motor, int flag) { return QString::asprintf("M%d%02d", motor, flag); }
QString VariableCommand::mVar(int n) { return QString::asprintf("M%d", n); }
QString VariableCommand::setMVar(int n, int value) { return QString::asprintf("M%d=%d", n, value); }

// ---- IO words ----
QString IoCommand::gpin(int n) { return QString::asprintf("*GPRIN%d", n); }
QString IoCommand::gpout(int n) { return QString::asprintf("*GPOUT%d", n); }
// The value is the first argument but the last number in the text: setGpout(5, 1) gives *GPOUT1=5.
// The other two output setters take their arguments in the same order.
QString IoCommand::setGpout(int value, int n) { return QString::asprintf("*GPOUT%d=%d", n, value); }
QString IoCommand::l32exin(int n) { return QString::asprintf("*L32EXRIN%d", n); }
QString IoCommand::l32exout(int n) { return QString::asprintf("*L32EXOUT%d", n); }
QString IoCommand::setL32exout(int value, int n) { return QString::asprintf("*L32EXOUT%d=%d", n, value); }
QString IoCommand::h24exin(int n) { return QString::asprintf("*H24EXRIN%d", n); }
QString IoCommand::h24exout(int n) { return QString::asprintf("*H24EXOUT%d", n); }
QString IoCommand::setH24exout(int value, int n) { return QString::asprintf("*H24EXOUT%d=%d", n, value); }
QString IoCommand::lightOpen() { return f("EPWM OPEN"); }
QString IoCommand::light(int output, int period, int duty)
{
    return output == 2 ? QString::asprintf("EPWM2 %d,%d", period, duty) : QString::asprintf("EPWM %d,%d", period, duty);
}
// The period is fixed at 5000 here, whereas light() takes it from the caller. lightDuty(1, 50)
// gives EPWM 5000,50.000000.
QString IoCommand::lightDuty(int output, double duty)
{
    return output == 2 ? QString::asprintf("EPWM2 5000,%f", duty) : QString::asprintf("EPWM 5000,%f", duty);
}

// ---- laser ----
QString LaserCommand::pwmClose(int laser) { return laser == 2 ? f("SPWM2 CLOSE") : f("SPWM CLOSE"); }
QString LaserCommand::pwmOpen() { return f("SPWM OPEN"); }
QString LaserCommand::pwmMode() { return f("SPWM MODE"); }
QString LaserCommand::pwm(double hz, double duty) { return QString::asprintf("SPWM %f,%f", hz, duty); }
// No space after SPWM and two decimals, where pwm() has a space and six: 50 and 25 give
// SPWM50.00,25.00.
QString LaserCommand::pwmCompact(double freq, double duty) { return QString::asprintf("SPWM%.2lf,%.2lf", freq, duty); }
QString LaserCommand::fibrePower(double percent) { return QString::asprintf("FLC PW,%d", powerWord(percent)); }
QString LaserCommand::fibreStatus(int laser)
{
    return laser == 2 ? QStringLiteral("FLC2 ?A") : QStringLiteral("FLC ?A");
}
// Scales 0 to 100 percent to 0 to 255 and cuts off the fraction: 50 gives 127.5 and so 127, 100
// gives 255. Nothing is clamped, so 120 would give 306; callers keep the percentage in range.
int LaserCommand::powerWord(double percent) { return int(percent * 255 / 100); }
QString LaserCommand::fibreEmission(int head, bool on)
{
    return QString::asprintf(head == 2 ? "FLC2 PA,%d" : "FLC PA,%d", on ? 1 : 0);
}

QString LaserCommand::fibreMode(int laser, bool on)
{
    return QString::asprintf(laser == 2 ? "FLC2 MO,%d" : "FLC MO,%d", on ? 1 : 0);
}
QString LaserCommand::fibreRedLight(int laser, bool on)
{
    return QString::asprintf(laser == 2 ? "FLC2 RL,%d" : "FLC RL,%d", on ? 1 : 0);
}
// Takes a word already scaled to 0 to 255. A percentage belongs in fibrePower(): 50 sent here
// stays 50, there it becomes 127.
QString LaserCommand::fibrePowerWord(int word) { return QString::asprintf("FLC PW,%d", word); }
QString LaserCommand::fibrePulseWidth(int ns) { return QString::asprintf("FLC QW,%d", ns); }
// The same text as fibreEmission(1, on).
QString LaserCommand::fibreEmission(bool on) { return QString::asprintf("FLC PA,%d", on ? 1 : 0); }
QString LaserCommand::pwmWhole(int hz, int duty) { return QString::asprintf("SPWM %d,%d", hz, duty); }
QString LaserCommand::pwmWholeHz(int hz, double duty) { return QString::asprintf("SPWM %d,%.3f", hz, duty); }

// ---- marking run control ----
QString CardCommand::closeMotionProgram() { return f("close MTBUF"); }
QString CardCommand::pauseMotion() { return f("RE"); }
QString CardCommand::resumeMotion() { return f("R"); }

// One unbroken text: a head with the entry count, then each entry with its index from 0, x as
// speed and y as frequency. Layer 1 with (100, 20000) and (200, 40000) gives
// G20T1FVARN2D0V100.00F20000.00D1V200.00F40000.00.
QString CardCommand::frequencyTable(int layer, const QList<QPointF>& entries)
{
    // The count must equal the entries appended below; an empty list gives N0 and nothing after
    // it. The cast is needed because %d reads an int and size() can be wider.
    QString out = QString::asprintf("G20T%dFVARN%d", layer, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        out += QString::asprintf("D%dV%.2lfF%.2lf", i, entries.at(i).x(), entries.at(i).y());
    return out;
}

// Built like frequencyTable(), but with one frequency in the head and y sent as a percentage, not
// scaled by powerWord(). Layer 1 at 20000 with (100, 50) gives G20T1F20000.00N1D0V100.00P50.00.
QString CardCommand::powerTable(int layer, double frequencyHz, const QList<QPointF>& entries)
{
    QString out = QString::asprintf("G20T%dF%.2lfN%d", layer, frequencyHz, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        out += QString::asprintf("D%dV%.2lfP%.2lf", i, entries.at(i).x(), entries.at(i).y());
    return out;
}

// ---- program lines ----
QString ProgramCommand::move(double x, double y) { return QString::asprintf("G01X%.3fY%.3f", x, y); }
QString ProgramCommand::speed(double mmPerSecond) { return QString::asprintf("G06D%.3f", mmPerSecond); }
// Clockwise is G02, the other direction G03. x and y are the end point; i and j lead from the
// start point to the centre, as bulgeArc() passes them.
QString ProgramCommand::arc(bool clockwise, double x, double y, double i, double j)
{
    return QString::asprintf("G0%dX%.3fY%.3fI%.3fJ%.3f", clockwise ? 2 : 3, x, y, i, j);
}
// The bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise. From
// (0, 0) to (10, 0) with 0.5, k is 0.75 / 2 = 0.375 and the centre (5, 3.75), giving
// G03X10.000Y0.000I5.000J3.750. With -0.5 the centre is (5, -3.75) and the arc G02.
QString ProgramCommand::bulgeArc(const QPointF& from, const QPointF& to, double bulge)
{
    // The centre lies on the chord's perpendicular through its middle, at (1 - b²) / (4b)
    // chord lengths to the left of the chord's direction.
    const QPointF chord = to - from;
    const QPointF left(-chord.y(), chord.x());
    // Bulge 0 skips the division and puts the centre on the middle of the chord, as bulge 1 does.
    const double k = bulge == 0 ? 0 : (1 - bulge * bulge) / (4 * bulge);
    const QPointF centre = (from + to) / 2 + left * k;
    return arc(bulge < 0, to.x(), to.y(), centre.x() - from.x(), centre.y() - from.y());
}
QString ProgramCommand::dwell(double us) { return QString::asprintf("G04D%.3f", us); }
QString ProgramCommand::laserOnDelay(bool firstGalvo, int us)
{
    return QString::asprintf(firstGalvo ? "M1D%d" : "M3D%d", us);
}
QString ProgramCommand::spiral(double x, double y, double z, double i, double j, double s, int d)
{
    return QString::asprintf("G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d", x, y, z, i, j, s, d);
}
QString ProgramCommand::powerWord(int laser, double percent)
{
    // The class name is needed: unqualified, powerWord would name this method and not the scaling.
    // Laser 2 at 50 percent gives M8D127.
    return QString::asprintf(laser == 2 ? "M8D%d" : "M6D%d", LaserCommand::powerWord(percent));
}
QString ProgramCommand::gate(int laser, double onUs, double offUs)
{
    return QString::asprintf(laser == 2 ? "G13X%fY%f" : "G12X%fY%f", onUs, offUs);
}
// Turns a frequency and a duty into the on and off times of gate(), in microseconds. 20 kHz at 25
// percent has a period of 50, so 12.5 on and 37.5 off: G12X12.500000Y37.500000 for laser 1. kHz
// must not be 0, and a percentage above 100 would make the off time negative.
QString ProgramCommand::pwmGate(int laser, double kHz, double powerPercent)
{
    const double period = 1000.0 / kHz;
    const double on = period * powerPercent / 100.0;
    return gate(laser, on, period - on);
}
// The corners are visited in the order given, each followed by a dwell of 10. No move back to the
// first is added, so a closed outline has to repeat it at the end.
QString ProgramCommand::polygonProgram(double speed, const QVector<QPointF>& corners)
{
    // The parameter hides the method of the same name, hence the qualified call.
    QString t = QString::asprintf("open prog %d\n", kPolygonProgram) + ProgramCommand::speed(speed) + f("\n");
    for (const QPointF& p : corners)
        t += move(p.x(), p.y()) + f("\nG04D10\n");
    return t + f("close");
}
// The circle's diameter is lineWidth. For 0.2 the program moves to X0.100 and turns clockwise
// about a centre at I-0.100, which is X 0, then goes back to the origin. The speed line is sent
// before the circle and again before the return.
QString ProgramCommand::circleProgram(double speed, double lineWidth)
{
    const QString v = ProgramCommand::speed(speed) + f("\n");
    return QString::asprintf("open prog %d\n", kCircleProgram) + v + QString::asprintf("G01X%.3fY0\n", lineWidth * 0.5)
        + QString::asprintf("G02N200000000I%.3fJ0\n", lineWidth * -0.5) + v + f("G01X0.00Y0.00\nclose");
}
QString ProgramCommand::blockDefine(int block) { return QString::asprintf("PLB DEF %d,10000", block); }
QString ProgramCommand::blockLoad(int block, int program)
{
    return QString::asprintf("PLB LOAD %d,%d", block, program);
}
QString ProgramCommand::blockStart(int block) { return QString::asprintf("PLB START %d,1,10", block); }
QString ProgramCommand::blockStop(int block) { return QString::asprintf("PLB STOP %d,1", block); }
QString ProgramCommand::correction(int galvo, const Correction& c)
{
    // A galvo other than 1 or 2 gets no number, only the two spaces after SGCP.
    const QString head = galvo == 1 || galvo == 2 ? QString::asprintf("SGCP %d ", galvo) : f("SGCP  ");
    // asprintf matches values by position and type, so the arguments must follow the order of the
    // words: three integers, then fifteen floating-point values.
    return head
        + QString::asprintf("SWT%d RVX%d RVY%d BSX%f BSY%f LF%f KNX%f KPX%f DNX%f DPX%f TNX%f TPX%f KNY%f KPY%f DNY%f "
                            "DPY%f TNY%f TPY%f",
                            c.swt, c.rvx, c.rvy, c.bsx, c.bsy, c.lf, c.knx, c.kpx, c.dnx, c.dpx, c.tnx, c.tpx, c.kny,
                            c.kpy, c.dny, c.dpy, c.tny, c.tpy);
}
QString ProgramCommand::correctionTableHeader(int galvo, int a, int b, int c, int d, int e, int g)
{
    return QString::asprintf("T:D2,%d,%d,%d,%d,%d,%d,%d", galvo, a, b, c, d, e, g);
}
