/*
 * Turns the text replies of the card into integers, reals and small structs. The readers trim
 * blanks first, report success through an optional flag and give 0 when the text fails, so a
 * caller that must tell a true 0 from a bad reply has to look at that flag. The two struct readers
 * split the reply and pass its fields to the same number readers.
 */
#include "motion/cardreply.h"

#include <QStringList>
#include <QVector>

#include <cmath>
#include <limits>

namespace {
void setOk(bool* ok, bool v)
{
    if (ok)
        *ok = v;
}
} // namespace

int CardReply::flag(const QString& reply, bool* ok)
{
    const QString t = reply.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    const int digits = i;
    // isDigit also accepts digits of other scripts, hence the ASCII test. "1M" gives 1, while a
    // lone sign has no digit after it and fails below.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    bool good = i > digits;
    const qlonglong v = good ? t.leftRef(i).toLongLong(&good) : 0;
    good = good && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    setOk(ok, good);
    return good ? int(v) : 0;
}

int CardReply::integer(const QString& reply, bool* ok)
{
    bool good = false;
    const qlonglong v = reply.trimmed().toLongLong(&good, 10);
    // A 32-bit word may come back unsigned.
    good = good && v >= std::numeric_limits<int>::min() && v <= qlonglong(std::numeric_limits<quint32>::max());
    setOk(ok, good);
    // Going through quint32 keeps the bit pattern: "4294967295" comes back as -1 and "-1" stays
    // -1.
    return good ? int(quint32(v)) : 0;
}

double CardReply::real(const QString& reply, bool* ok)
{
    bool good = false;
    const double v = reply.trimmed().toDouble(&good); // QString::toDouble reads the C locale
    good = good && std::isfinite(v);
    setOk(ok, good);
    return good ? v : 0.0;
}

CardReply::BufferState CardReply::bufferState(const QString& reply)
{
    BufferState s;
    s.count = integer(reply.section(QLatin1Char(','), 0, 0), &s.countValid);
    s.busy = reply.contains(QLatin1Char('B'));
    return s;
}

CardReply::MotorInfo CardReply::motorInfo(const QString& reply)
{
    MotorInfo m;
    const char* const keys[] = {"MSTS:", "PCMD:", "PACT:", "VCMD:", "VACT:"};
    const QStringList parts = reply.simplified().split(QLatin1Char(' '));
    if (parts.size() != 5)
        return m;
    double values[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        if (!parts[i].startsWith(QLatin1String(keys[i])))
            return m;
        bool ok = false;
        values[i] = real(parts[i].mid(5), &ok);
        if (!ok)
            return m;
    }
    // The first three fields become int, so a fraction or a value beyond int's range rejects the
    // whole reply before the cast. Nothing is stored in m until all checks pass.
    for (int i = 0; i < 3; ++i)
        if (values[i] != std::trunc(values[i]) || std::fabs(values[i]) > std::numeric_limits<int>::max())
            return m;
    m.status = int(values[0]);
    m.commanded = int(values[1]);
    m.actual = int(values[2]);
    m.commandedVelocity = values[3];
    m.actualVelocity = values[4];
    m.valid = true;
    return m;
}
