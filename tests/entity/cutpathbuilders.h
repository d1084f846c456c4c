#pragma once
// Small builders for decoration tests: point paths, squares, polyline entities and a
// message catcher for the compensation log line.

#include "entity/kentitypolyline.h"
#include "geometry/kcutpath.h"

#include <QMessageLogContext>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace decotest {

constexpr quint8 A = KCutSegment::Arc;
constexpr quint8 OFF = KCutSegment::LaserOff;
constexpr quint8 LEAD = KCutSegment::Lead;
constexpr quint8 RING = KCutSegment::RingLoop;
constexpr quint8 COMP = KCutSegment::Compensated;
constexpr quint8 INV = KCutSegment::InvalidLead;

inline KCutPath linePath(std::initializer_list<QPointF> pts, bool closed, bool clockwise = false, bool negative = false)
{
    KCutPath p(clockwise, closed, negative);
    const std::vector<QPointF> v(pts);
    for (size_t i = 1; i < v.size(); ++i)
        p.segments.push_back(KCutSegment::line(v[i - 1].x(), v[i - 1].y(), v[i].x(), v[i].y()));
    return p;
}

// The closed counter-clockwise square of side `a` from the origin.
inline KCutPath square(double a = 10, bool negative = false)
{
    return linePath({{0, 0}, {a, 0}, {a, a}, {0, a}, {0, 0}}, true, false, negative);
}

inline KEntityHandle polylineEntity(std::initializer_list<QPointF> pts)
{
    QList<KPolylineVertex> v;
    for (const QPointF& p : pts)
        v << KPolylineVertex{p.x(), p.y(), 0};
    return KEntityHandle(new KEntityPolyline(v));
}

inline KEntityHandle squareEntity(double a = 10) { return polylineEntity({{0, 0}, {a, 0}, {a, a}, {0, a}, {0, 0}}); }

// Collects messages while alive; the previous handler comes back afterwards.
class MessageCatcher {
public:
    MessageCatcher()
    {
        lines().clear();
        types().clear();
        m_previous = qInstallMessageHandler(&MessageCatcher::handler);
    }
    ~MessageCatcher() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static QList<QtMsgType>& types()
    {
        static QList<QtMsgType> t;
        return t;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        lines() << msg;
        types() << type;
    }
    QtMessageHandler m_previous;
};

} // namespace decotest
