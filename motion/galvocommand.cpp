// QString::asprintf formats in the C locale whatever the user's locale (the C library's
// printf would follow the locale Qt sets at start-up).
#include "motion/galvocommand.h"

#include "motion/lasercommand.h"

namespace {
inline QString f(const char* format) { return QString::fromLatin1(format); }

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
    return text("G0%dX%fY%fI%fJ%f", clockwise ? 2 : 3, x, y, i, j);
}
QString GalvoCommand::dwell(int us) { return text("G04D%d", us); }
QString GalvoCommand::dwellFine(double us) { return text("G04D%.3f", us); }
QString GalvoCommand::speed(double mmPerSecond) { return text("G06D%f", mmPerSecond); }
QString GalvoCommand::speedWhole(int mmPerSecond) { return text("G06D%d", mmPerSecond); }
QString GalvoCommand::laserOn(int delayUs) { return text("M1D%d", delayUs); }
QString GalvoCommand::laserOff(int delayUs) { return text("M2D%d", delayUs); }
QString GalvoCommand::headLaserOn(int head, int delayUs) { return text(head == 2 ? "M3D%d" : "M1D%d", delayUs); }
QString GalvoCommand::headLaserOff(int head, int delayUs) { return text(head == 2 ? "M4D%d" : "M2D%d", delayUs); }
QString GalvoCommand::pulse(bool on) { return on ? f("M9D1") : f("M9D0"); }
QString GalvoCommand::powerLevel(int level) { return text("M6D%d", level); }
QString GalvoCommand::rasterTiming(double value) { return text("M13D%f", value); }

QString GalvoCommand::packet(const QString& payload)
{
    return text("$%04d|", int(payload.size()) + kFieldLength) + payload;
}
QString GalvoCommand::headPrefix(int head) { return head == 2 ? f("@G2<") : f("@G1<"); }

QString GalvoCommand::openBuffer(int head) { return head == 2 ? f("open gmbuf2") : f("open gmbuf"); }
QString GalvoCommand::closeBuffer(int head) { return head == 2 ? f("close gmbuf2") : f("close gmbuf"); }
QString GalvoCommand::selectBuffer(int head) { return head == 2 ? f("BSG2") : f("BSG1"); }
QString GalvoCommand::rewind() { return f("RL"); }
QString GalvoCommand::run() { return f("R"); }
QString GalvoCommand::sourceOff(int head) { return LaserCommand::fibreSource(head, false); }
