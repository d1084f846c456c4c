#include "motion/galvocommand.h"

QString GalvoCommand::packetHeader(char letter, int buffer)
{
    return QString::asprintf("@%c%d<$0010|", letter, buffer);
}
QString GalvoCommand::openBuffer(int h)
{
    return h == 2 ? QStringLiteral("open gmbuf2") : QStringLiteral("open gmbuf");
}
QString GalvoCommand::closeBuffer(int h)
{
    return h == 2 ? QStringLiteral("close gmbuf2") : QStringLiteral("close gmbuf");
}
QString GalvoCommand::closeAllGalvo() { return QStringLiteral("CLOSE GMBUF"); }
QString GalvoCommand::closeAllMotion() { return QStringLiteral("CLOSE BUFFER"); }
QString GalvoCommand::addressed(int h, const QString& line) { return QString::asprintf("@G%d<", h) + line; }
QString GalvoCommand::run(int h) { return QString::asprintf("@G%d<R", h); }
QString GalvoCommand::halt(int h) { return QString::asprintf("@G%d<RE", h); }
QString GalvoCommand::home() { return QStringLiteral("G01X0Y0"); }
QString GalvoCommand::speedWhole(int speed) { return QString::asprintf("G06D%d", speed); }
QString GalvoCommand::dwell(double us) { return QString::asprintf("G04D%.3f", us); }
QString GalvoCommand::dwellWhole(int us) { return QString::asprintf("G04D%d", us); }
QString GalvoCommand::spiral(double r0, double pitch, double r1, double cx, double cy, double a, int direction)
{
    return QString::asprintf("G16X%.3fY%.3fZ%.3fI%.3fJ%.3fS%.3fD%d", r0, pitch, r1, cx, cy, a, direction);
}
QString GalvoCommand::laserOn(int h, int us) { return QString::asprintf(h == 2 ? "M3D%d" : "M1D%d", us); }
QString GalvoCommand::laserOff(int h, int us) { return QString::asprintf(h == 2 ? "M4D%d" : "M2D%d", us); }
QString GalvoCommand::redLight(int h, int on) { return QString::asprintf(h == 2 ? "FLC2 RL,%d" : "FLC RL,%d", on); }
QString GalvoCommand::modulation(int h, int on) { return QString::asprintf(h == 2 ? "FLC2 MO,%d" : "FLC MO,%d", on); }
