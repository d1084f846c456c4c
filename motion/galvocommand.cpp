// QString::asprintf formats in the C locale whatever the user's locale (the C library's
// printf would follow the locale Qt sets at start-up).
#include "motion/galvocommand.h"

#include "motion/lasercommand.h"

namespace {
inline QString f(const char* format) { return QString::fromLatin1(format); }

// The arguments pass through C varargs, so each must match its format exactly: int for %d, double
// for %f. The format arrives as a variable here, so don't count on the compiler to catch a
// mismatch.
template <class... A>
QString text(const char* format, A... args)
{
    return QString::asprintf(format, args...);
}
} // namespace

QString GalvoCommand::move(double x, double y) { return text("G01X%fY%f", x, y); }
QString GalvoCommand::moveWhole(int x, int y) { return text("G01X%dY%d", x, y); }
QString GalvoCommand::arc(bool clockwise, double x, double y, double i, double j)
{
    // The G digit is chosen by direction, 2 for clockwise and 3 otherwise; one format then serves
    // both arcs.
    return text("G0%dX%fY%fI%fJ%f", clockwise ? 2 : 3, x, y, i, j);
}
QString GalvoCommand::dwell(int us) { return text("G04D%d", us); }
QString GalvoCommand::dwellFine(double us) { return text("G04D%.3f", us); }
QString GalvoCommand::speed(double mmPerSecond) { return text("G06D%f", mmPerSecond); }
QString GalvoCommand::laserOn(int delayUs) { return text("M1D%d", delayUs); }
QString GalvoCommand::laserOff(int delayUs) { return text("M2D%d", delayUs); }
QString GalvoCommand::zValueOn(int delay) { return text("M17D%d", delay); }
QString GalvoCommand::zValueOff() { return f("M18"); }
QString GalvoCommand::pulse(bool on) { return on ? f("M9D1") : f("M9D0"); }
QString GalvoCommand::powerLevel(int level) { return text("M6D%d", level); }
QString GalvoCommand::rasterTiming(double value) { return text("M13D%f", value); }

QString GalvoCommand::packet(const QString& payload)
{
    // The length counts its own six characters: the payload "G01X0Y0|" has 8, so the packet is
    // "$0014|G01X0Y0|". Four digits hold up to 9999, which limits the payload to 9993 characters
    // if the field is to keep its width.
    return text("$%04d|", int(payload.size()) + kFieldLength) + payload;
}
QString GalvoCommand::headPrefix(int head) { return head == 2 ? f("@G2<") : f("@G1<"); }

QString GalvoCommand::openBuffer(int head) { return head == 2 ? f("open gmbuf2") : f("open gmbuf"); }
QString GalvoCommand::closeBuffer(int head) { return head == 2 ? f("close gmbuf2") : f("close gmbuf"); }
QString GalvoCommand::selectBuffer(int head) { return head == 2 ? f("BSG2") : f("BSG1"); }
QString GalvoCommand::rewind() { return f("RL"); }
// Bare word without an address; put after headPrefix(1) it gives the same text as run(1).
QString GalvoCommand::run() { return f("R"); }
QString GalvoCommand::sourceOff(int head) { return head == 2 ? f("FLC2 MO,0") : f("FLC MO,0"); }

QString GalvoCommand::packetHeader(char letter, int buffer)
{
    // The digits are fixed and are not computed from what follows, unlike those of packet().
    return QString::asprintf("@%c%d<$0010|", letter, buffer);
}
QString GalvoCommand::closeAllGalvo() { return QStringLiteral("CLOSE GMBUF"); }
QString GalvoCommand::closeAllMotion() { return QStringLiteral("CLOSE BUFFER"); }
// The number h is written as given, whereas headPrefix turns anything but 2 into head 1. Pass 1 or
// 2 here.
QString GalvoCommand::addressed(int h, const QString& line) { return QString::asprintf("@G%d<", h) + line; }
QString GalvoCommand::run(int h) { return QString::asprintf("@G%d<R", h); }
QString GalvoCommand::halt(int h) { return QString::asprintf("@G%d<RE", h); }
QString GalvoCommand::home() { return QStringLiteral("G01X0Y0"); }
QString GalvoCommand::speedWhole(int speed) { return QString::asprintf("G06D%d", speed); }
QString GalvoCommand::spiral(double r0, double pitch, double r1, double cx, double cy, double a, int direction)
{
    return QString::asprintf("G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d", r0, pitch, r1, cx, cy, a, direction);
}
// Head 2 has its own words, M3 and M4, in place of M1 and M2; the delay is written the same way
// for both.
QString GalvoCommand::laserOn(int h, int us) { return QString::asprintf(h == 2 ? "M3D%d" : "M1D%d", us); }
QString GalvoCommand::laserOff(int h, int us) { return QString::asprintf(h == 2 ? "M4D%d" : "M2D%d", us); }
QString GalvoCommand::redLight(int h, int on) { return QString::asprintf(h == 2 ? "FLC2 RL,%d" : "FLC RL,%d", on); }
// With on = 0 this gives the same text as sourceOff for that head.
QString GalvoCommand::modulation(int h, int on) { return QString::asprintf(h == 2 ? "FLC2 MO,%d" : "FLC MO,%d", on); }
