/*
 * Builds text entities from a small set of arguments and checks what they yield: glyph contours,
 * bounding boxes, JSON properties, hatch fills and the list of entities to mark. A test starts
 * from the defaults in TextArgs, changes the fields it is about and passes them to make.
 * Transforms hand back a new handle, so source and result can be compared side by side. The
 * expected contour counts and heights belong to the font in kFont, so they hold only where that
 * font is installed.
 */
#include "entity/kentityhatch.h"
#include "entity/kentitytext.h"
#include "tests/entity/entityfixtures.h"

#include <QJsonObject>

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
const QString kFont = QStringLiteral("DejaVu Sans");

// The defaults give upright, unmirrored text anchored at the origin. The angle is in radians,
// unlike the argument of rotated, which is in degrees.
struct TextArgs {
    QString text = QStringLiteral("AB");
    int alignment = 0;
    double x = 0, y = 0, height = 10, widthScale = 1, space = 0, angle = 0;
    bool backward = false, upsideDown = false;
};

KEntityHandle make(const TextArgs& a)
{
    return KEntityHandle(new KEntityText(a.text, kFont, a.alignment, a.x, a.y, a.height, a.widthScale, a.space, a.angle,
                                         a.backward, a.upsideDown));
}

// The cast is unchecked, so the handle must hold a KEntityText. That covers the results of
// rotated, scaled and sheared as well as those of make.
KEntityText& T(const KEntityHandle& h) { return static_cast<KEntityText&>(*h); }

QRectF boxOf(const QList<KEntityHandle>& list) { return entitiesBoundingRect(list); }

::testing::AssertionResult rectNear(const QRectF& a, const QRectF& b, double tol)
{
    // Two opposite corners fix both position and size. The first failing result is returned as it
    // is, so its own message reaches the test output.
    for (auto r :
         {enttest::pointNear(a.topLeft(), b.topLeft(), tol), enttest::pointNear(a.bottomRight(), b.bottomRight(), tol)})
        if (!r)
            return r;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TextEntity, CharHeightRaisedNearZero)
{
    struct Case {
        double in, out;
    };
    // The limit lies at a magnitude of 0.5: 0, 0.3 and -0.2 gain 1 and become 1, 1.3 and 0.8,
    // while 0.5 and -0.5 on the limit stay as they are.
    for (const Case& c : {Case{0, 1}, Case{0.3, 1.3}, Case{-0.5, -0.5}, Case{0.5, 0.5}, Case{-0.2, 0.8}}) {
        SCOPED_TRACE(c.in);
        TextArgs a;
        a.height = c.in;
        KEntityHandle t = make(a);
        EXPECT_DOUBLE_EQ(T(t).charHeight(), c.out);
        EXPECT_DOUBLE_EQ(t->properties().value("charHeight").toDouble(), c.out);
    }
}

TEST(TextEntity, HeightIsPinnedToNinetySixDpi)
{
    TextArgs a;
    a.text = "H";
    a.height = 72;
    KEntityHandle t = make(a);
    ASSERT_FALSE(T(t).glyphs().isEmpty());
    // At 96 dpi a height of 72 points makes an em of 96 units. The capital H takes 1493 of the
    // font's 2048 units per em, so about 69.98 is expected on any screen.
    EXPECT_NEAR(t->boundingRect().height(), 1493.0 / 2048 * 96, 0.2);
    EXPECT_EQ(t->type(), KEntity::TEXT);
    EXPECT_TRUE(t->isClosed());
    EXPECT_FALSE(t->isClockwise());
}

TEST(TextEntity, SpaceAdvancesByCharSpaceAlone)
{
    TextArgs a;
    a.text = "A";
    a.space = 1.5;
    const double widthA = make(a)->boundingRect().width();
    a.text = "A B";
    KEntityHandle t = make(a);
    const QList<KEntityHandle> g = T(t).glyphs();
    ASSERT_EQ(g.size(), 2 + 3); // A has two contours, B three
    // The blank has no contours and adds no width of its own. B therefore starts after the width
    // of A plus one space of 1.5 for A and one for the blank, that is widthA + 3.
    EXPECT_NEAR(boxOf(g.mid(2)).left(), widthA + 2 * 1.5, 1e-6);
    EXPECT_NEAR(boxOf(g.mid(0, 2)).left(), 0, 1e-9);
}

TEST(TextEntity, Alignment)
{
    TextArgs a;
    a.x = 10;
    a.y = 20;
    // Code 4 puts the centre of the box on the anchor and code 8 its bottom right corner.
    a.alignment = 4;
    const QRectF centred = make(a)->boundingRect();
    EXPECT_TRUE(enttest::pointNear(centred.center(), QPointF(10, 20), 1e-9));
    a.alignment = 8;
    EXPECT_TRUE(enttest::pointNear(make(a)->boundingRect().bottomRight(), QPointF(10, 20), 1e-9));
    // Codes outside the known range, here 9 and -1, behave like 0 and put the top left corner on
    // the anchor.
    for (int code : {0, 9, -1}) {
        a.alignment = code;
        EXPECT_TRUE(enttest::pointNear(make(a)->boundingRect().topLeft(), QPointF(10, 20), 1e-9)) << code;
    }
}

TEST(TextEntity, MirrorsAndRotation)
{
    TextArgs a;
    a.x = 3;
    a.y = 4;
    a.backward = true;
    // Mirroring in both axes about the anchor sends (x, y) to (6 - x, 8 - y), which is the same as
    // half a turn. The contours are compared point by point, so their order and starting points
    // must agree too.
    a.upsideDown = true;
    KEntityHandle both = make(a);
    a.backward = a.upsideDown = false;
    a.angle = kPi;
    KEntityHandle turned = make(a);
    ASSERT_EQ(T(both).glyphs().size(), T(turned).glyphs().size());
    for (int i = 0; i < T(both).glyphs().size(); ++i)
        EXPECT_TRUE(
            enttest::pointsNear(T(both).glyphs()[i]->toPoints(0.01), T(turned).glyphs()[i]->toPoints(0.01), 1e-6))
            << i;
    EXPECT_TRUE(rectNear(both->boundingRect(), turned->boundingRect(), 1e-6));

    a.angle = 0;
    a.backward = true;
    KEntityHandle back = make(a);
    // Backward text is mirrored about its anchor, so it runs to the left of x = 3.
    EXPECT_LE(back->maxX(), 3 + 1e-9);
    KEntityHandle r = back->rotated(QPointF(50, 0), 90);
    EXPECT_TRUE(T(r).backward());
    EXPECT_NEAR(T(r).rotateAngle(), kPi / 2, 1e-12);
    // Seen from the centre (50, 0) the anchor (3, 4) is (-47, 4). A quarter turn makes that (-4,
    // -47), and adding the centre back gives (46, -47).
    EXPECT_TRUE(enttest::pointNear(QPointF(T(r).x(), T(r).y()), QPointF(46, -47), 1e-9));
}

TEST(TextEntity, ScaledMirrorFlagsAndAngle)
{
    struct Case {
        const char* name;
        double angle, sx, sy;
        double newAngle;
        bool backward, upsideDown;
    };
    // On the axes the angle is kept and the flags alone carry the mirroring; a half turn at 0 sets
    // both. At other angles one mirroring gives a new angle plus upsideDown: mirroring x at 0.3
    // turns the reading direction to pi - 0.3, and mirroring y gives 2 pi - 0.3 rather than a
    // negative angle. Two mirrorings at 0.3 are a plain half turn without flags.
    const Case cases[] = {
        {"mirror x at 0", 0, -1, 1, 0, true, false},
        {"mirror y at 0", 0, 1, -1, 0, false, true},
        {"mirror x at pi/2", kPi / 2, -1, 1, kPi / 2, false, true},
        {"mirror y at pi/2", kPi / 2, 1, -1, kPi / 2, true, false},
        {"mirror x at 3pi/2", 3 * kPi / 2, -1, 1, 3 * kPi / 2, false, true},
        {"mirror x at 0.3", 0.3, -1, 1, kPi - 0.3, false, true},
        {"mirror y at 0.3", 0.3, 1, -1, 2 * kPi - 0.3, false, true},
        {"half turn at 0.3", 0.3, -1, -1, 0.3 + kPi, false, false},
        {"half turn at 0", 0, -1, -1, 0, true, true},
        {"plain at 0.3", 0.3, 2, 2, 0.3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextArgs a;
        a.angle = c.angle;
        KEntityHandle s = make(a)->scaled(QPointF(1, 1), c.sx, c.sy);
        EXPECT_NEAR(T(s).rotateAngle(), c.newAngle, 1e-9);
        EXPECT_EQ(T(s).backward(), c.backward);
        EXPECT_EQ(T(s).upsideDown(), c.upsideDown);
        // The anchor is the origin and the centre is (1, 1), so x becomes 1 + (0 - 1) * sx = 1 -
        // sx. A factor of -1 thus moves it to 2.
        EXPECT_TRUE(enttest::pointNear(QPointF(T(s).x(), T(s).y()), QPointF(1 - c.sx, 1 - c.sy), 1e-9));
    }
}

TEST(TextEntity, ScaledSizesFollowTheTextAxes)
{
    struct Case {
        double angle;
        double height, widthScale, space;
    };
    // At a quarter turn the text's height runs along x.
    for (const Case& c : {Case{0, 30, 2, 2}, Case{kPi, 30, 2, 2}, Case{0.3, 30, 2, 2}, Case{kPi / 2, 20, 3, 3}}) {
        SCOPED_TRACE(c.angle);
        TextArgs a;
        a.angle = c.angle;
        a.space = 1;
        // The factors are 2 along x and 3 along y. Unturned text gets height 10 * 3 = 30 with
        // width scale and space 2; a quarter turn swaps the factors, giving height 20 and 3 for
        // the other two. The slanted angle 0.3 uses the factors of unturned text.
        KEntityHandle s = make(a)->scaled(QPointF(0, 0), 2, 3);
        EXPECT_DOUBLE_EQ(T(s).charHeight(), c.height);
        EXPECT_DOUBLE_EQ(T(s).charWidthScale(), c.widthScale);
        EXPECT_DOUBLE_EQ(T(s).charSpace(), c.space);
    }
    // At a quarter turn, x runs across the letters: doubling x doubles their height.
    TextArgs a;
    a.angle = kPi / 2;
    KEntityHandle t = make(a);
    KEntityHandle s = t->scaled(QPointF(0, 0), 2, 1);
    EXPECT_NEAR(s->boundingRect().width(), 2 * t->boundingRect().width(), 0.05);
}

TEST(TextEntity, CopiesAndSheared)
{
    TextArgs a;
    a.text = "O";
    KEntityHandle t = make(a);
    KHatchParam p;
    p.enable = true;
    p.type = 1;
    p.distance = 0.5;
    T(t).setHatchParam(0, p);
    // An index past the last hatch slot is refused through the return value.
    EXPECT_FALSE(T(t).setHatchParam(8, p));
    t->setLayer(7);
    // Text takes no shear: the result is a copy with the same properties and box, and with the
    // layer and hatch of its source.
    KEntityHandle sh = t->sheared(QPointF(0, 0), 0.5, 0.5);
    EXPECT_EQ(sh->properties(), t->properties());
    EXPECT_TRUE(rectNear(sh->boundingRect(), t->boundingRect(), 1e-9));
    EXPECT_EQ(sh->layer(), 7);
    EXPECT_EQ(T(sh).glyphs()[0]->layer(), 7);
    // The copy arrives with its path already built, fills included.
    EXPECT_FALSE(sh->isPathDirty());
    EXPECT_FALSE(T(sh).fills().isEmpty());
    EXPECT_TRUE(t->isPathDirty()); // the source is left as it was
    EXPECT_TRUE(T(t).fills().isEmpty());

    KEntityHandle moved = t->translated(5, 6);
    EXPECT_TRUE(rectNear(moved->boundingRect(), t->boundingRect().translated(5, 6), 1e-9));
}

TEST(TextEntity, MarkingEntities)
{
    TextArgs a;
    a.text = "O";
    KEntityHandle t = make(a);
    QList<KEntityHandle> ents = T(t).toEntities();
    ASSERT_EQ(ents.size(), 2);
    // The inner contour of the O comes first and runs clockwise; the outer one follows,
    // counter-clockwise, and encloses it.
    EXPECT_TRUE(ents[0]->isClockwise());
    EXPECT_FALSE(ents[1]->isClockwise());
    EXPECT_TRUE(ents[1]->boundingRect().contains(ents[0]->boundingRect()));

    KHatchParam p;
    p.enable = true;
    p.type = 1;
    p.distance = 0.5;
    T(t).setHatchParam(0, p);
    // With this off the fills go ahead of the two contours. Switching the contours off below
    // leaves the fills alone.
    T(t).hatchContourFirst = false;
    ents = T(t).toEntities();
    const QList<KEntityHandle> fills = T(t).fills();
    ASSERT_FALSE(fills.isEmpty());
    ASSERT_EQ(ents.size(), fills.size() + 2);
    EXPECT_EQ(ents.mid(0, fills.size()), fills);
    T(t).hatchEnableContour = false;
    EXPECT_EQ(T(t).toEntities(), fills);
    // The fills lie between the two contours.
    const QRectF box = t->boundingRect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    for (const KEntityHandle& f : fills) {
        EXPECT_TRUE(box.contains(QPointF(f->minX(), f->minY())));
        EXPECT_TRUE(box.contains(QPointF(f->maxX(), f->maxY())));
    }
}

TEST(TextEntity, SetPropertiesChangesOnlyWhatItHolds)
{
    TextArgs a;
    a.x = 2;
    a.space = 0.5;
    a.angle = 0.2;
    KEntityHandle t = make(a);
    // Builds the path first, so that the dirty flag checked at the end comes from setProperties.
    T(t).toEntities();
    const QJsonObject before = t->properties();
    const double width = t->boundingRect().width();
    T(t).setProperties(QJsonObject{{"text", "ABAB"}});
    QJsonObject expected = before;
    expected.insert("text", "ABAB");
    EXPECT_EQ(t->properties(), expected);
    EXPECT_GT(t->boundingRect().width(), 1.5 * width);
    // A has two contours and B three, so two pairs make ten.
    EXPECT_EQ(T(t).glyphs().size(), 10);
    EXPECT_TRUE(t->isPathDirty());
}

TEST(TextEntity, EmptyText)
{
    TextArgs a;
    a.text = "";
    KEntityHandle t = make(a);
    KHatchParam p;
    p.enable = true;
    T(t).setHatchParam(0, p);
    EXPECT_TRUE(t->isClosed());
    EXPECT_TRUE(T(t).glyphs().isEmpty());
    EXPECT_TRUE(T(t).toEntities().isEmpty());
    // Even with no glyphs and a hatch enabled, toEntities leaves the path marked as built.
    EXPECT_FALSE(t->isPathDirty());
    EXPECT_EQ(t->boundingRect(), entitiesBoundingRect({}));
    a.text = " ";
    EXPECT_TRUE(T(make(a)).glyphs().isEmpty());
}

TEST(TextEntity, CharactersOutsideTheBasicPlane)
{
    TextArgs a;
    a.text = QString::fromUcs4(U"\U0001D538");
    // The contour count is measured rather than written down, because the glyph depends on the
    // fonts at hand.
    const int doubleStruck = T(make(a)).glyphs().size();
    ASSERT_GT(doubleStruck, 0);
    a.text = QString::fromUcs4(U"A\U0001D538B");
    KEntityHandle t = make(a);
    // The character takes two UTF-16 units. Handling the halves one by one would break this sum.
    EXPECT_EQ(T(t).glyphs().size(), 2 + doubleStruck + 3);
    a.text = "AB";
    EXPECT_GT(t->boundingRect().width(), make(a)->boundingRect().width() + 3);
}
