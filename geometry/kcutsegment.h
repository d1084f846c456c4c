#pragma once
// One straight or circular piece of a cutting path, with its flag byte.

#include <QPointF>
#include <QtGlobal>

#include <limits>

class KCutSegment {
public:
    enum Flag : quint8 {
        Arc = 0x01,
        LaserOff = 0x02,
        Lead = 0x08,
        RingLoop = 0x10,
        Compensated = 0x20,
        InvalidLead = 0x40,
    };
    // The seven flag bits; 0x04 is unused and bit 7 is nobody's.
    static constexpr quint8 kFlagMask = 0x7B;

    KCutSegment() = default;
    // A line with its length computed from the ends.
    static KCutSegment line(double x1, double y1, double x2, double y2, quint8 flags = 0);
    // A line carrying a stored length.
    static KCutSegment line(double x1, double y1, double x2, double y2, double length, quint8 flags);
    static KCutSegment arc(double cx, double cy, double radius, double startAngle, double sweep, quint8 flags = 0);

    static constexpr double kNoJoint = std::numeric_limits<double>::quiet_NaN();

    // The five values: line (x1, y1, x2, y2, length), arc (cx, cy, radius, start, sweep).
    double v[5] = {0, 0, 0, 0, 0};

    // Key of the micro-joint that made this laser-off run (or its restart lead), so the
    // restart finds its own joint after splits and rotation; NaN for none.
    double jointKey = kNoJoint;

    quint8 flagByte() const { return m_flags; }
    // Sets the seven flags; bit 7 keeps its value and 0x04 stays clear.
    void setFlags(quint8 flags) { m_flags = quint8((m_flags & 0x80) | (flags & kFlagMask)); }
    bool testFlag(Flag f) const { return (m_flags & f) != 0; }
    void setFlag(Flag f, bool on = true) { setFlags(on ? (m_flags | f) : (m_flags & ~f)); }
    // Sets the whole byte as stored (copies, files); only 0x04 is cleared.
    void setFlagByte(quint8 b) { m_flags = quint8(b & ~0x04); }

    bool isArc() const { return testFlag(Arc); }
    bool isLaserOff() const { return testFlag(LaserOff); }
    bool isLead() const { return testFlag(Lead); }
    bool isRingLoop() const { return testFlag(RingLoop); }
    bool isCompensated() const { return testFlag(Compensated); }
    bool isInvalidLead() const { return testFlag(InvalidLead); }

    double cx() const { return v[0]; }
    double cy() const { return v[1]; }
    double radius() const { return v[2]; }
    double startAngle() const { return v[3]; }
    double sweep() const { return v[4]; }
    double storedLength() const { return v[4]; }

    QPointF startPoint() const;
    QPointF endPoint() const;
    double length() const;
    // Point at distance d from the start (not limited to the segment).
    QPointF pointAt(double d) const;
    // Returns the first d and keeps the rest here; 0 < d < length.
    KCutSegment splitAt(double d);
    // Keeps the first d; d >= length keeps all (true), d <= 0 keeps 0.001 (false).
    bool keepFront(double d);
    // Drops the first d; d <= 0 keeps all (true), d >= length keeps the last 0.001 (false).
    bool dropFront(double d);
    // The same piece travelled the other way, flags kept.
    KCutSegment reversed() const;

private:
    friend class KCutPath;
    // Exact trims without the 0.001 floor of keepFront and dropFront.
    void cutFront(double d);
    void cutBack(double keep);
    quint8 m_flags = 0;
};
