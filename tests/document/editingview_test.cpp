// The editing view over the store: handle hit tests, drag previews, what it paints, the
// clipboard through the hub's history, and the camera image view.
#include "document/keditingview.h"
#include "document/kimageview.h"
#include "entity/kentitypolyline.h"
#include "hubfixture.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace doctest;

namespace {

// Boxes of flattened shapes carry rounding of about 1e-10.
bool sameBox(const QRectF& a, const QRectF& b)
{
    // Edges are compared, not widths and heights, so the flat box of a horizontal or vertical line
    // needs no special case. The tolerance of 1e-6 lies far above the rounding and far below the
    // shifts of whole units that the tests look for.
    return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6
        && std::abs(a.right() - b.right()) < 1e-6 && std::abs(a.bottom() - b.bottom()) < 1e-6;
}

const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kMagenta(255, 0, 255);

// The view under test is reached through ins(), so its previews, split chains, mark source and
// repeat slots outlive a single test. The fixture resets them on both sides, and the helpers below
// place selected entities and render the view into an image whose pixels can be counted.
class EditingViewTest : public HubTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the resets below act on a store and hub that are already
        // set up.
        HubTest::SetUp();
        ev()->clearView();
        ev()->clearSplitEnts();
        ev()->setMarkPointSource({});
        ev()->setCurSelectContains(QString());
        ev()->storeRepeatCommand({QString(), QString()});
        ev()->setRepeatCommandType({QString(), QString()});
        // Copying depends on this count and not on the entities' flags, so a value left by an
        // earlier test would change what the clipboard tests see.
        view()->setSelectedCount(0);
    }
    void TearDown() override
    {
        // The view lets go of its entities and of the mark callback before the base fixture takes
        // its own state down.
        ev()->clearView();
        ev()->clearSplitEnts();
        ev()->setMarkPointSource({});
        HubTest::TearDown();
    }
    static KEditingView* ev() { return KEditingView::ins(); }
    static KEntityHandle selected(const KEntityHandle& e)
    {
        // The flag is set before the entity enters the store, so it is already selected when it
        // arrives there.
        e->setFlag(KEntity::Selected, true);
        return added(e);
    }
    // 200 x 200 pixels, world origin at the bottom-left corner: screen = (x, 200 - y).
    static QImage paint()
    {
        // Factor 1 makes one world unit one pixel, and the offset of 200 moves the world origin to
        // the bottom edge. World point (11, 11), for example, lands on pixel (11, 189).
        view()->setFactor(1);
        view()->setOffset(QPointF(0, 200));
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(kBlack);
        QPainter p(&img);
        ev()->paint(&p);
        return img;
    }
    static int count(const QImage& img, const QColor& c, QRect r = QRect())
    {
        // A default QRect is null and stands for the whole image. Any other rectangle has to lie
        // inside the image, because pixelColor is asked for each of its pixels.
        if (r.isNull())
            r = img.rect();
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=
        // in both loops. QRect(9, 187, 5, 5) covers columns 9 to 13 and rows 187 to 191.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    }
};

TEST_F(EditingViewTest, HandlesAreHitInTheirOrderAroundTheSelectedBox)
{
    selected(box(0, 0, 100, 50));
    // factor 1: handles of 10 px, 7 px away from the box.
    const struct {
        // The points are handle centres, apart from the last one. With a gap of 7 and a size of
        // 10, the left handles span x from -17 to -7, centre -12, and the right ones 107 to 117,
        // centre 112. World y grows upwards, so the bottom handles sit at -12 and the top ones at
        // 50 + 12 = 62.
        QPointF p;
        const char* handle;
    } cases[] = {
        {{50, 25}, "center"}, {{-12, -12}, "leftBottom"}, {{112, -12}, "rightBottom"}, {{50, -12}, "cBottom"},
        {{-12, 25}, "cLeft"}, {{112, 25}, "cRight"},      {{-12, 62}, "leftTop"},      {{112, 62}, "rightTop"},
        {{50, 62}, "cTop"},   {{-17, -17}, "leftBottom"}, // the square's own corner
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ev()->drawContains(c.p)) << c.handle;
        EXPECT_EQ(ev()->curSelectContains(), QLatin1String(c.handle));
    }
    // A miss leaves the last answer.
    EXPECT_FALSE(ev()->drawContains(QPointF(30, 25)));
    // One unit beyond the corner at -17 that still counted as a hit above.
    EXPECT_FALSE(ev()->drawContains(QPointF(-18, -12)));
    // "leftBottom" comes from the last row of the table; neither miss has replaced or emptied it.
    EXPECT_EQ(ev()->curSelectContains(), QStringLiteral("leftBottom"));

    // The handles keep their pixel size when zoomed: at factor 2 the gap is 3.5 world units.
    view()->setFactor(2);
    // At factor 2 the 10 px handle is 5 units wide and spans -8.5 to -3.5, so -4 is inside. The
    // point (-12, -12), a hit at factor 1, now lies outside.
    EXPECT_TRUE(ev()->drawContains(QPointF(-4, -4)));
    EXPECT_EQ(ev()->curSelectContains(), QStringLiteral("leftBottom"));
    EXPECT_FALSE(ev()->drawContains(QPointF(-12, -12)));
}

TEST_F(EditingViewTest, WithoutASelectionTheEmptyBoxAtTheOriginIsTestedCentreFirst)
{
    added(box(500, 500, 10, 10)); // not selected
    // With an empty box at the origin, the centre handle reaches 5 units each way and the corner
    // handles begin 7 units out. So (0, 0) can only be the centre, and (-12, 12) is the middle of
    // the upper left handle.
    EXPECT_TRUE(ev()->drawContains(QPointF(0, 0)));
    EXPECT_EQ(ev()->curSelectContains(), QStringLiteral("center"));
    EXPECT_TRUE(ev()->drawContains(QPointF(-12, 12)));
    EXPECT_EQ(ev()->curSelectContains(), QStringLiteral("leftTop"));
    // This is the middle of the box that was added. It would be a "center" hit if unselected
    // entities counted towards the tested box.
    EXPECT_FALSE(ev()->drawContains(QPointF(505, 505)));
    EXPECT_EQ(ev()->curSelectContains(), QStringLiteral("leftTop"));
}

TEST_F(EditingViewTest, PreviewsHoldTheTransformedSelectionInOrderAndLeaveTheStore)
{
    // The last argument is the order index, here 2. The group is stored later but gets index 1
    // below, so its two lines must lead the preview: the order follows the index, not the time of
    // adding.
    const KEntityHandle second = selected(line(0, 0, 10, 0, 1, 2));
    const KEntityHandle first = selected(KEntityHandle(new KEntityGroup({line(0, 0, 0, 5), line(1, 1, 2, 2)})));
    first->setOrderIndex(1);
    added(line(50, 50, 60, 60, 1, 3)); // not selected
    const QList<KEntityHandle> before = doc()->entities();

    ev()->translatePaint(QPointF(5, 1));
    const QList<KEntityHandle>& p = ev()->previewEntities();
    ASSERT_EQ(p.size(), 3) << "the group is exploded";
    // The group's first line, from (0, 0) to (0, 5), moved by (5, 1). The line with order index 2
    // comes last, as p[2].
    EXPECT_TRUE(sameBox(p[0]->boundingRect(), QRectF(5, 1, 0, 5)));
    EXPECT_TRUE(sameBox(p[1]->boundingRect(), QRectF(6, 2, 1, 1)));
    EXPECT_TRUE(sameBox(p[2]->boundingRect(), QRectF(5, 1, 10, 0)));
    for (const KEntityHandle& e : p)
        EXPECT_FALSE(e->isSelected());
    // The list comparison shows that the store still holds the same handles, and the box below
    // that their geometry has not moved, so the preview works on copies. The zero history count
    // shows that dragging creates no undo step.
    EXPECT_EQ(doc()->entities(), before);
    EXPECT_TRUE(sameBox(second->boundingRect(), QRectF(0, 0, 10, 0)));
    EXPECT_EQ(hub()->count(), 0);

    // Each preview replaces the last one.
    ev()->scaledPaint(QPointF(0, 0), 2, 2);
    ASSERT_EQ(ev()->previewEntities().size(), 3);
    // The width doubles from 10 to 20 and the left end stays at 0. Had the scaling started from
    // the translated preview, the box would begin at (10, 2).
    EXPECT_TRUE(sameBox(ev()->previewEntities()[2]->boundingRect(), QRectF(0, 0, 20, 0)));
    ev()->rotatedPaint(QPointF(0, 0), 90);
    // A quarter turn about the origin takes the end (10, 0) to (0, 10). The shear below also lifts
    // that end to height 10, as y gains 1 times x.
    EXPECT_NEAR(ev()->previewEntities()[2]->maxY(), 10, 1e-9);
    ev()->shearedPaint(QPointF(0, 0), 0, 1);
    EXPECT_NEAR(ev()->previewEntities()[2]->maxY(), 10, 1e-9);
    ev()->clearView();
    EXPECT_TRUE(ev()->previewEntities().isEmpty());
}

TEST_F(EditingViewTest, PaintShowsSmallPreviewsAsPointsSplitChainsDashedAndMarkNumbers)
{
    // A preview entity of 2 px becomes one point at its box centre; a larger one is drawn.
    selected(line(10, 10, 12, 12));
    selected(line(50, 100, 150, 100));
    // A zero translation fills the preview without moving anything, so the expected pixels follow
    // directly from the coordinates above.
    ev()->translatePaint(QPointF(0, 0));
    QImage img = paint();
    const QColor green(0, 255, 0);
    EXPECT_EQ(img.pixelColor(11, 189), green);
    // Exactly one green pixel in the 5 x 5 area around it proves that the small line was reduced
    // to a point and not drawn.
    EXPECT_EQ(count(img, green, QRect(9, 187, 5, 5)), 1);
    // World y 100 is row 100. The strip is three rows high and the limit stays below the line's
    // 100 px, which leaves room for how the pen is rasterised at the ends.
    EXPECT_GT(count(img, green, QRect(50, 99, 101, 3)), 90);
    ev()->clearView();

    // Split polylines: blue dashes along the chain; other kinds are skipped.
    KEntityHandle poly(new KEntityPolyline({{20, 20, 0}, {180, 20, 0}, {180, 60, 0}}));
    ev()->setSplitEnts({poly, line(0, 150, 200, 150)});
    // The plain line passed along with the polyline has been dropped. Its row would be 200 - 150 =
    // 50, the strip found free of blue further down.
    ASSERT_EQ(ev()->splitEntities().size(), 1);
    img = paint();
    // World y 20 is row 180. A solid chain would colour about 160 pixels along this leg, so a
    // count between 40 and 150 means that there are gaps.
    const int along = count(img, kBlue, QRect(20, 179, 161, 3));
    EXPECT_GT(along, 40);
    EXPECT_LT(along, 150) << "dashed";
    // The second leg runs up from (180, 20) to (180, 60), which is column 180 and rows 140 to 180.
    // Blue here shows that the dashes go on past the corner.
    EXPECT_GT(count(img, kBlue, QRect(179, 140, 3, 41)), 5);
    EXPECT_EQ(count(img, kBlue, QRect(0, 49, 200, 3)), 0);
    ev()->clearSplitEnts();
    EXPECT_EQ(count(paint(), kBlue), 0);

    // Mark numbers in red, their baseline starting at the mark.
    ev()->setMarkPointSource([] { return QList<QPointF>{{30, 100}, {120, 40}}; });
    img = paint();
    // The mark (30, 100) maps to row 100 and the mark (120, 40) to row 160. Text stands on its
    // baseline, so each searched area ends at the mark's row and reaches 15 rows above it.
    EXPECT_GT(count(img, kRed, QRect(30, 85, 12, 16)), 0);
    EXPECT_GT(count(img, kRed, QRect(120, 145, 12, 16)), 0);
    EXPECT_EQ(count(img, kRed, QRect(0, 0, 200, 80)), 0);
}

TEST_F(EditingViewTest, CopyCutAndPasteGoThroughTheHistory)
{
    Messages log;
    const KEntityHandle a = selected(line(0, 0, 10, 0, 1, 1));
    const KEntityHandle b = selected(line(0, 5, 10, 5, 1, 2));

    // The count of the last paint is still 0: nothing is copied.
    ev()->copyEntity();
    // Both lines carry the selected flag, yet the refused copy leaves nothing to paste, and the
    // paste adds neither an entity nor a history step.
    ev()->pasteEntity(2, 2);
    EXPECT_EQ(doc()->count(), 2);
    EXPECT_EQ(hub()->count(), 0);

    // No paint runs in this test, so the count is set by hand to match the two selected lines.
    view()->setSelectedCount(2);
    ev()->copyEntity();
    EXPECT_EQ(ev()->clipboard(), (QList<KEntityHandle>{a, b}));
    EXPECT_TRUE(log.infos().contains(QStringLiteral("复制")));

    // Pasting twice gives two copies at the same place, each one edit without a text.
    ev()->pasteEntity(2, 2);
    ev()->pasteEntity(2, 2);
    EXPECT_EQ(hub()->count(), 2);
    EXPECT_EQ(hub()->text(0), QString());
    // Two originals plus two pastes of two entities each.
    EXPECT_EQ(doc()->count(), 6);
    int moved = 0;
    for (const KEntityHandle& e : doc()->entities()) {
        // Only copies of the first line can match, because those of the second lie at y = 7. Two
        // matches also show that the offset is not added up: a second paste shifted further would
        // lie at (4, 4).
        if (sameBox(e->boundingRect(), QRectF(2, 2, 10, 0))) {
            ++moved;
            EXPECT_TRUE(e->isSelected()) << "flags are kept";
        }
    }
    EXPECT_EQ(moved, 2);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("粘贴")));
}

TEST_F(EditingViewTest, CutThenPasteUndoesStepByStep)
{
    Messages log;
    const KEntityHandle a = selected(line(0, 0, 10, 0, 1, 1));
    added(line(50, 50, 60, 50, 1, 2));
    // The count matches the one selected line; the other line is there to show that cutting leaves
    // unselected entities alone.
    view()->setSelectedCount(1);
    ev()->cutEntity();
    EXPECT_EQ(hub()->count(), 1);
    EXPECT_EQ(doc()->entities().size(), 1);
    EXPECT_TRUE(log.infos().contains(QStringLiteral("剪切")));

    // The cut line has left the store, but the clipboard still supplies it for pasting.
    ev()->pasteEntity(2, 2);
    ASSERT_EQ(doc()->count(), 2);
    bool found = false;
    for (const KEntityHandle& e : doc()->entities())
        found |= sameBox(e->boundingRect(), QRectF(2, 2, 10, 0));
    EXPECT_TRUE(found);

    // Cut and paste are separate history steps, so the first undo takes back only the paste, and
    // the second is needed to restore the cut line.
    hub()->undo();
    EXPECT_EQ(doc()->count(), 1) << "the paste is gone, the cut stays";
    hub()->undo();
    EXPECT_EQ(doc()->count(), 2);
    // The lookup is by handle, so undo must bring back the very entity that was cut and not an
    // equal copy.
    EXPECT_TRUE(doc()->entities().contains(a)) << "the cut entity is back in place";
    EXPECT_TRUE(sameBox(a->boundingRect(), QRectF(0, 0, 10, 0)));
}

TEST_F(EditingViewTest, RepeatCommandKeepsTheTwoNewestOperationsOnce)
{
    hub()->setCurrentOperation(QStringLiteral("drawLine"));
    ev()->setRepeatCommand(QStringLiteral("t1"));
    // The operation is still "drawLine", so this call neither fills the second slot nor replaces
    // the type "t1" with "t1b".
    ev()->setRepeatCommand(QStringLiteral("t1b"));
    EXPECT_EQ(ev()->repeatCommand(), (QStringList{QStringLiteral("drawLine"), QString()}));
    EXPECT_EQ(ev()->repeatCommandType(), (QStringList{QStringLiteral("t1"), QString()}));
    hub()->setCurrentOperation(QStringLiteral("drawCircle"));
    ev()->setRepeatCommand(QStringLiteral("t2"));
    // The new operation takes the front and pushes the earlier one back. The types move along in
    // the same way, so equal positions in both lists belong together.
    EXPECT_EQ(ev()->repeatCommand(), (QStringList{QStringLiteral("drawCircle"), QStringLiteral("drawLine")}));
    EXPECT_EQ(ev()->repeatCommandType(), (QStringList{QStringLiteral("t2"), QStringLiteral("t1")}));
    // The hub is shared as well, so the operation set here is put back to "select".
    hub()->setCurrentOperation(QStringLiteral("select"));
}

TEST(ImageView, KeepsAnImageOnlyWhenItsRectangleMeetsTheItem)
{
    KImageView v;
    v.setWidth(100);
    v.setHeight(100);
    QImage green(20, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    // The rectangle lies inside the 100 x 100 item, so the image is kept. Its centre, (10 + 40 /
    // 2, 10 + 20 / 2) = (30, 20), is where the cross is expected below.
    v.drawImage(QRectF(10, 10, 40, 20), green);
    EXPECT_EQ(v.image(), green);

    QImage out(100, 100, QImage::Format_RGB32);
    out.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&out);
        v.paint(&p);
    }
    EXPECT_EQ(out.pixelColor(12, 12), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(55, 12), QColor(Qt::black));
    // Magenta cross of ± 10 px at the centre (30, 20).
    EXPECT_EQ(out.pixelColor(20, 20), kMagenta);
    EXPECT_EQ(out.pixelColor(40, 20), kMagenta);
    EXPECT_EQ(out.pixelColor(30, 10), kMagenta);
    EXPECT_EQ(out.pixelColor(30, 30), kMagenta);
    EXPECT_NE(out.pixelColor(42, 20), kMagenta);

    // Outside: the rectangle moves, the image stays, nothing is painted.
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The rectangle starts at 200, beyond the item's 100 x 100 area, so the two do not meet.
    v.drawImage(QRectF(200, 200, 40, 20), red);
    EXPECT_EQ(v.image(), green);
    EXPECT_EQ(v.imageRect(), QRectF(200, 200, 40, 20));
    out.fill(Qt::black);
    {
        QPainter p(&out);
        v.paint(&p);
    }
    // The whole picture is compared, so neither the retained green image nor the cross of the new
    // rectangle may leave a pixel.
    EXPECT_EQ(out, [] {
        QImage black(100, 100, QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }());
}

} // namespace
