/*
 * Compares geometry within a tolerance and gives tests a controlled entity and a known
 * environment. The comparators return an AssertionResult, so a failure names the element and both
 * values; those for containers check the count first and then go through the elements in order.
 * TestEntity makes its copies through carryAttributes, which lets tests of the base class follow
 * attributes without real geometry. Tests that change global settings derive from EnvironmentTest,
 * which resets these on both sides of each test.
 */
#pragma once
// Shared helpers of the entity and geometry tests: tolerant comparators, a minimal
// entity to drive the base class, and the layer/view environment reset.

#include "entity/kentity.h"
#include "entity/kentityenvironment.h"
#include "geometry/kcutpath.h"

#include <QPointF>

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace enttest {

// Seventeen significant digits tell any two different doubles apart, so two points that miss a
// tolerance of 1e-9 never print alike.
inline std::string str(const QPointF& p)
{
    std::ostringstream s;
    s.precision(17);
    s << "(" << p.x() << ", " << p.y() << ")";
    return s.str();
}

// The tolerance applies to each axis and not to the distance: with 0.1, an offset of (0.1, 0.1)
// may pass though it is about 0.14 long. A NaN fails, because its comparison is false.
inline ::testing::AssertionResult pointNear(const QPointF& a, const QPointF& b, double tol = 1e-9)
{
    if (std::fabs(a.x() - b.x()) <= tol && std::fabs(a.y() - b.y()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(a) << " vs " << str(b) << " tol " << tol;
}

// Any container of QPointF against an expected list.
template <class C>
::testing::AssertionResult pointsNear(const C& actual, const std::vector<QPointF>& expected, double tol = 1e-9)
{
    // Counted with iterators, so the container needs no size(). The check that follows also keeps
    // expected[i] in range in the loop.
    const size_t n = size_t(std::distance(std::begin(actual), std::end(actual)));
    if (n != expected.size())
        return ::testing::AssertionFailure() << "count " << n << " vs " << expected.size();
    size_t i = 0;
    for (const QPointF& p : actual) {
        auto r = pointNear(p, expected[i], tol);
        if (!r)
            return ::testing::AssertionFailure() << "point " << i << ": " << r.message();
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// Vertices with fields x, y, bulge.
template <class C>
::testing::AssertionResult verticesNear(const C& actual, const std::vector<std::array<double, 3>>& expected,
                                        double tol = 1e-9)
{
    const size_t n = size_t(std::distance(std::begin(actual), std::end(actual)));
    if (n != expected.size())
        return ::testing::AssertionFailure() << "count " << n << " vs " << expected.size();
    size_t i = 0;
    for (const auto& v : actual) {
        const auto& e = expected[i];
        if (std::fabs(v.x - e[0]) > tol || std::fabs(v.y - e[1]) > tol || std::fabs(v.bulge - e[2]) > tol)
            return ::testing::AssertionFailure() << "vertex " << i << ": (" << v.x << ", " << v.y << ", " << v.bulge
                                                 << ") vs (" << e[0] << ", " << e[1] << ", " << e[2] << ")";
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// An expected cut segment: five values in the order of KCutSegment::v, and the whole flag byte.
struct Seg {
    std::array<double, 5> v;
    int flags;
};

inline ::testing::AssertionResult segmentNear(const KCutSegment& s, const Seg& e, double tol = 1e-9)
{
    // Written as "not within tolerance" so that a NaN, for which every such comparison is false,
    // counts as a difference.
    for (int k = 0; k < 5; ++k)
        if (!(std::fabs(s.v[k] - e.v[size_t(k)]) <= tol))
            return ::testing::AssertionFailure() << "value " << k << ": " << s.v[k] << " vs " << e.v[size_t(k)];
    // Flags must match exactly. The cast to int prints the byte as a number and not as a
    // character.
    if (s.flagByte() != e.flags)
        return ::testing::AssertionFailure() << "flags " << int(s.flagByte()) << " vs " << e.flags;
    return ::testing::AssertionSuccess();
}

template <class C>
::testing::AssertionResult segmentsNear(const C& actual, const std::vector<Seg>& expected, double tol = 1e-9)
{
    const size_t n = size_t(std::distance(std::begin(actual), std::end(actual)));
    if (n != expected.size())
        return ::testing::AssertionFailure() << "count " << n << " vs " << expected.size();
    size_t i = 0;
    // Elements go through segmentNear, and its message is kept behind the index of the first
    // segment that differs.
    for (const KCutSegment& s : actual) {
        auto r = segmentNear(s, expected[i], tol);
        if (!r)
            return ::testing::AssertionFailure() << "segment " << i << ": " << r.message();
        ++i;
    }
    return ::testing::AssertionSuccess();
}

// The smallest concrete entity: a box, settable shape bits, transforms that copy.
class TestEntity : public KEntity {
public:
    explicit TestEntity(QRectF box = QRectF(0, 0, 1, 1), bool closed = true, bool clockwise = false)
        : m_box(box), m_closedShape(closed), m_cw(clockwise)
    {
        // The base class keeps its own box and shape bits, so both must be set here or queries on
        // the base would not match the members below.
        setBox(box.left(), box.top(), box.right(), box.bottom());
        setShapeFlags(closed, clockwise);
        ++liveCount();
    }
    ~TestEntity() override { --liveCount(); }
    // Number of TestEntity objects alive, raised by the constructor and lowered by the destructor,
    // so a test can check that handles release what they own. A static inside the function gives
    // the header one shared counter without a separate definition.
    static int& liveCount()
    {
        static int n = 0;
        return n;
    }

    // Reports an existing type, so code that chooses by type() takes this box for a point.
    int type() const override { return KEntity::POINT; }
    KEntityHandle translated(double dx, double dy) const override
    {
        return carryAttributes(KEntityHandle(new TestEntity(m_box.translated(dx, dy), m_closedShape, m_cw)));
    }
    KEntityHandle clone() const override
    {
        return carryAttributes(KEntityHandle(new TestEntity(m_box, m_closedShape, m_cw)));
    }
    KEntityHandle reversed() const override
    {
        // Only the direction bit is turned over; the box and the closed state stay.
        return carryAttributes(KEntityHandle(new TestEntity(m_box, m_closedShape, !m_cw)));
    }
    // Scaling, rotation and shearing ignore their arguments and return a plain copy. They show how
    // attributes are carried, not how geometry changes.
    KEntityHandle scaled(const QPointF&, double, double) const override { return clone(); }
    KEntityHandle rotated(const QPointF&, double) const override { return clone(); }
    KEntityHandle sheared(const QPointF&, double, double) const override { return clone(); }
    std::vector<QPointF> toPoints(double) const override { return {m_box.topLeft()}; }
    QPointF nearestPoint(const QPointF&) const override { return m_box.topLeft(); }
    QList<double> params() const override { return {m_box.left(), m_box.top()}; }

    // Test access to the kept path.
    void setStoredPath(const KCutPath& p) { m_cachedCutPath = p; }

private:
    // The constructor's arguments, kept so that a copy can be built from them.
    QRectF m_box;
    bool m_closedShape;
    bool m_cw;
};

inline KEntityHandle makeTestEntity(QRectF box = QRectF(0, 0, 1, 1), bool closed = true)
{
    return KEntityHandle(new TestEntity(box, closed));
}

// Resets the layer tables and view properties before and after each test.
class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { resetEnvironment(); }
    void TearDown() override { resetEnvironment(); }
    static void resetEnvironment()
    {
        // Takes out any environment a test installed, then resets the default one. Both steps are
        // needed, since resetting the default does not remove an installed replacement.
        KEntityEnvironment::install(nullptr);
        KEntityEnvironment::defaultInstance()->reset();
    }
    static KDefaultEntityEnvironment* env() { return KEntityEnvironment::defaultInstance(); }
};

} // namespace enttest
