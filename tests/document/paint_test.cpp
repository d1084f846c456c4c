// Painting into an image: counts, renumbering, what is drawn where, and the overlays.
#include "docfixture.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace doctest;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 255, 0); // layer 1
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

class PaintTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Out of sight. Set first: the view refits itself to a changed range.
        KDeviceConfig* d = KDeviceConfig::ins();
        d->setCutRangeLeft(-1000);
        d->setCutRangeRight(-900);
        d->setCutRangeBottom(-1000);
        d->setCutRangeTop(-900);
        // 200 x 200 pixels, world origin at the bottom-left corner: screen = (x, 200 - y).
        view()->setWidth(200);
        view()->setHeight(200);
        view()->setFactor(1);
        view()->setOffset(QPointF(0, 200));
        view()->setStartPointVisible(false);
    }
    QImage paint()
    {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(kBlack);
        QPainter p(&img);
        view()->paint(&p);
        return img;
    }
    // Any pixel of the colour in the rectangle (screen pixels, inclusive).
    static bool any(const QImage& img, int x0, int y0, int x1, int y1, const QColor& c)
    {
        for (int y = std::max(y0, 0); y <= std::min(y1, img.height() - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, img.width() - 1); ++x)
                if (img.pixelColor(x, y) == c)
                    return true;
        return false;
    }
    static bool near(const QImage& img, int x, int y, const QColor& c)
    {
        return any(img, x - 1, y - 1, x + 1, y + 1, c);
    }
};

QList<int> orders(const QList<KEntityHandle>& list)
{
    QList<int> out;
    for (const KEntityHandle& e : list)
        out << e->orderIndex();
    return out;
}

} // namespace

TEST_F(PaintTest, RefreshesCountsAndShowsTheOrderNumbersWithoutWritingThem)
{
    const KEntityHandle a = line(10, 10, 50, 10, 1, 7), b = line(10, 50, 50, 50, 1, 1), c = line(10, 90, 50, 90, 0, 3);
    KEntityHandle g(new KEntityGroup({line(100, 100, 120, 100), line(100, 110, 120, 110)}));
    g->setLayer(2);
    g->setOrderIndex(9);
    b->setFlag(KEntity::Selected, true);
    for (const KEntityHandle& e : {a, b, c, g})
        doc()->addEntity(e);
    paint();
    EXPECT_EQ(view()->entitiesCount(), 4);
    EXPECT_EQ(view()->selectedCount(), 1);
    EXPECT_EQ(view()->flattenCount(), 4);
    EXPECT_EQ(a->orderIndex(), 7); // no renumbering without order numbers

    view()->setOrderVisible(true);
    paint();
    // Shown as 1..n in order-index order; the store keeps its numbers.
    EXPECT_EQ(orders({b, c, a, g}), QList<int>({1, 3, 7, 9}));
    const QHash<const KEntity*, int> shown = doc()->orderNumbers();
    EXPECT_EQ(shown.value(b.data()), 1);
    EXPECT_EQ(shown.value(c.data()), 2);
    EXPECT_EQ(shown.value(a.data()), 3);
    EXPECT_EQ(shown.value(g.data()), 4);
}

TEST_F(PaintTest, PaintingOnTheRenderThreadWritesNothing)
{
    // A threaded scene graph calls paint on its render thread while the GUI thread waits.
    const KEntityHandle a = line(10, 10, 50, 10, 1, 1), b = line(10, 50, 50, 50, 1, 3), c = line(10, 90, 50, 90, 1, 7);
    for (const KEntityHandle& e : {c, a, b})
        doc()->addEntity(e);
    view()->setOrderVisible(true);
    view()->setJumplineVisible(true);
    std::thread render([this] { paint(); });
    render.join();
    EXPECT_EQ(orders({a, b, c}), QList<int>({1, 3, 7}));
    const QHash<const KEntity*, int> shown = doc()->orderNumbers();
    EXPECT_EQ(QList<int>({shown.value(a.data()), shown.value(b.data()), shown.value(c.data())}), QList<int>({1, 2, 3}));
}

TEST_F(PaintTest, GroupPartsShowTheGroupsSelectionSetWhereItChanges)
{
    const KEntityHandle left = line(20, 100, 60, 100), right = line(120, 100, 160, 100); // screen row 100
    KEntityHandle g(new KEntityGroup({left, right}));
    g->setLayer(1);
    g->setFlag(KEntity::Selected, true);
    const auto partsSelected = [&] {
        return QList<bool>({bool(left->flags() & KEntity::Selected), bool(right->flags() & KEntity::Selected)});
    };
    doc()->addEntity(g);
    EXPECT_EQ(partsSelected(), QList<bool>({true, true}));
    QImage img = paint();
    EXPECT_TRUE(near(img, 40, 100, QColor(Qt::magenta)));
    EXPECT_TRUE(near(img, 140, 100, QColor(Qt::magenta)));

    doc()->setEntityFlag(g, KEntity::Selected, false);
    EXPECT_EQ(partsSelected(), QList<bool>({false, false}));
    // Painting leaves every flag as it was, even a part flagged against its group.
    left->setFlag(KEntity::Selected, true);
    img = paint();
    EXPECT_EQ(partsSelected(), QList<bool>({true, false}));
    EXPECT_FALSE(g->flags() & KEntity::Selected);
    EXPECT_TRUE(near(img, 140, 100, kGreen));

    doc()->setEntityFlag(g, KEntity::Selected, true);
    KDrawingDocument::setLayerFrozen(1, true); // a frozen layer's group is not selected
    EXPECT_EQ(partsSelected(), QList<bool>({false, false}));
    KDrawingDocument::setLayerFrozen(1, false);
    EXPECT_EQ(partsSelected(), QList<bool>({true, true}));

    // A click on a part toggles the group and with it both parts.
    doc()->select(QPointF(40, 100), QPointF(40, 100));
    EXPECT_FALSE(g->isSelected());
    EXPECT_EQ(partsSelected(), QList<bool>({false, false}));
}

TEST_F(PaintTest, DrawsVisibleLayersAndNumbersHiddenOnes)
{
    const KEntityHandle shown = line(20, 100, 100, 100, 1, 1); // screen row 100
    const KEntityHandle hidden = line(20, 50, 100, 50, 5, 2);  // screen row 150
    doc()->addEntity(shown);
    doc()->addEntity(hidden);
    KDrawingDocument::setLayerVisible(5, false);
    view()->setStartPointVisible(true);
    view()->setOrderVisible(true);
    const QImage img = paint();
    EXPECT_TRUE(near(img, 60, 100, kGreen));
    EXPECT_FALSE(any(img, 30, 140, 199, 160, KDrawingDocument::layerColor()[5]));
    // Start point: white dot of radius 3 at the shown line's start, none on the hidden one.
    EXPECT_TRUE(near(img, 20, 100, kWhite));
    EXPECT_FALSE(any(img, 17, 147, 23, 153, kWhite));
    // Order number: white text right of each start point, hidden layer included.
    EXPECT_TRUE(any(img, 25, 150, 45, 170, kWhite));
}

TEST_F(PaintTest, JumpLinesOnlyBetweenConsecutiveNumbers)
{
    const KEntityHandle first = line(10, 100, 40, 100, 1, 2);  // ends at screen (40, 100)
    const KEntityHandle last = line(150, 100, 190, 100, 1, 4); // starts at screen (150, 100)
    const KEntityHandle away = line(900, 900, 950, 900, 1, 3); // outside the view
    for (const KEntityHandle& e : {first, last, away})
        doc()->addEntity(e);
    view()->setJumplineVisible(true);
    EXPECT_FALSE(any(paint(), 50, 95, 140, 105, kYellow));

    doc()->removeEntity(away);
    EXPECT_TRUE(any(paint(), 50, 99, 140, 101, kYellow));
}

TEST_F(PaintTest, DragPreviewNeedsMoreThanAThousandth)
{
    const KEntityHandle e = line(20, 100, 60, 100, 1, 1);
    e->setFlag(KEntity::Selected, true);
    doc()->addEntity(e);
    view()->setDragX(0.0005);
    view()->setDragY(0.0005);
    const QImage still = paint();
    EXPECT_FALSE(any(still, 0, 0, 199, 199, kGreen)); // only the selected colour

    view()->setDragX(0);
    view()->setDragY(-50); // preview 50 units lower: screen row 150, unselected colour
    EXPECT_TRUE(near(paint(), 40, 150, kGreen));
}

TEST_F(PaintTest, AboveOneHundredThousandOnlySampledPoints)
{
    for (int i = 0; i < 100001; ++i)
        doc()->addEntity(line(20, 100, 120, 100, 1, i + 1));
    view()->setStartPointVisible(true);
    const QImage img = paint();
    EXPECT_EQ(img.pixelColor(20, 100), kGreen); // the box's lower-left corner
    EXPECT_FALSE(any(img, 30, 97, 120, 103, kGreen));
    EXPECT_FALSE(any(img, 0, 0, 199, 199, kWhite)); // no start points
}

TEST_F(PaintTest, Overlays)
{
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(20);
    d->setCutRangeRight(180);
    d->setCutRangeBottom(20);
    d->setCutRangeTop(180);
    view()->setFactor(1); // back from the fit to the new range
    view()->setOffset(QPointF(0, 200));
    const QColor blue(0, 0, 255);
    view()->setCutRangeColor(blue);
    KUserSetting* u = KUserSetting::ins();
    u->setCurrentRelativeZero(QPointF(60, 60)); // screen (60, 140)
    QList<double> tx = u->tagPointX(), ty = u->tagPointY();
    tx[2] = 140;
    ty[2] = 60; // screen (140, 140)
    u->setTagPointX(tx);
    u->setTagPointY(ty);
    u->setTagType(2);
    const KEntityHandle m1 = point(100, 160, 0, 5), m2 = point(100, 100, 0, 9); // marker 1 at screen (100, 40)
    m1->setFlag(KEntity::Marker, true);
    m2->setFlag(KEntity::Marker, true);
    doc()->addEntity(m2);
    doc()->addEntity(m1);

    QImage img = paint();
    EXPECT_TRUE(near(img, 100, 20, blue));
    EXPECT_TRUE(near(img, 20, 100, blue));
    EXPECT_TRUE(near(img, 78, 140, kRed));          // cross arm, 18 px right
    EXPECT_TRUE(near(img, 60, 122, kRed));          // 18 px up
    EXPECT_FALSE(any(img, 83, 137, 90, 143, kRed)); // ends at 20 px
    EXPECT_EQ(img.pixelColor(140, 140), kRed);      // tag dot
    EXPECT_TRUE(any(img, 101, 41, 115, 58, kRed));  // marker number text
    EXPECT_TRUE(any(img, 101, 101, 115, 118, kRed));

    u->setTagType(20); // outside the lists: no dot
    img = paint();
    EXPECT_NE(img.pixelColor(140, 140), kRed);
}

TEST_F(PaintTest, ThePictureFollowsEveryChangeBetweenFrames)
{
    const KEntityHandle e = line(20, 100, 100, 100, 1, 1); // screen row 100
    doc()->addEntity(e);
    const QColor magenta(Qt::magenta), darkYellow(Qt::darkYellow);
    struct Step {
        const char* what;
        std::function<void()> change;
        QPoint at;
        QColor expected;
        int selected;
    };
    const std::vector<Step> steps = {
        {"selected through the store",
         [&] { doc()->setEntityFlag(e, KEntity::Selected, true); },
         {60, 100},
         magenta,
         1},
        {"changed in place, then a repaint asked for",
         [&] {
             e->setFlag(KEntity::Selected, false);
             e->setFlag(KEntity::Cut, true);
             emit view()->notifyUpdate();
         },
         {60, 100},
         darkYellow,
         0},
        {"panned", [&] { view()->setOffset(QPointF(0, 190)); }, {60, 90}, darkYellow, 0},
        {"layer hidden", [&] { KDrawingDocument::setLayerVisible(1, false); }, {60, 90}, kBlack, 0},
        {"layer shown", [&] { KDrawingDocument::setLayerVisible(1, true); }, {60, 90}, darkYellow, 0},
        {"removed", [&] { doc()->removeEntity(e); }, {60, 90}, kBlack, 0},
    };
    QImage before = paint();
    EXPECT_EQ(before.pixelColor(60, 100), kGreen);
    EXPECT_EQ(paint(), before); // nothing changed, the same picture
    for (const Step& s : steps) {
        s.change();
        const QImage img = paint();
        EXPECT_EQ(img.pixelColor(s.at), s.expected) << s.what;
        EXPECT_EQ(view()->selectedCount(), s.selected) << s.what;
    }
}

namespace {

// Pixels that differ, and where the first one is.
std::string difference(const QImage& a, const QImage& b)
{
    int n = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0)
                first = QPoint(x, y);
    return n == 0 ? std::string()
                  : QStringLiteral("%1 pixels, first at (%2, %3)").arg(n).arg(first.x()).arg(first.y()).toStdString();
}

// Lit pixels of one picture where the other is dark and has their colour on no neighbour
// (where two lines cross, either may be on top). Qt's
// raster engine cuts a line where it leaves the image, and the cut end steers the line's
// pixels: pictures of a line that crosses the edge, painted at offsets whole pixels apart,
// differ by such one-pixel steps along it, fresh pictures too.
std::string displaced(const QImage& a, const QImage& b)
{
    const auto has = [](const QImage& img, int x, int y, QRgb c) {
        for (int v = std::max(y - 1, 0); v <= std::min(y + 1, img.height() - 1); ++v)
            for (int u = std::max(x - 1, 0); u <= std::min(x + 1, img.width() - 1); ++u)
                if (img.pixel(u, v) == c)
                    return true;
        return false;
    };
    const auto lit = [](const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xffffff) != 0; };
    int n = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)
                && (lit(a, x, y) ? !lit(b, x, y) && !has(b, x, y, a.pixel(x, y)) : !has(a, x, y, b.pixel(x, y)))
                && n++ == 0)
                first = QPoint(x, y);
    return n == 0 ? std::string()
                  : QStringLiteral("%1 pixels, first at (%2, %3)").arg(n).arg(first.x()).arg(first.y()).toStdString();
}

template <class T, class... A>
KEntityHandle made(int layer, A... args)
{
    KEntityHandle e(new T(args...));
    e->setLayer(layer);
    return e;
}

} // namespace

// Pans by whole pixels and by fractions, with the order numbers on for some; after each, the
// picture against the one painted afresh at the same place.
namespace {

void expectPansPaintAfresh(const std::function<QImage()>& paint,
                           const std::function<std::string(const QImage&, const QImage&)>& differ)
{
    struct Step {
        QPointF by;
        bool orderNumbers;
    };
    // Whole pixels move the picture; fractions, and steps past the whole width, paint it anew.
    const std::vector<Step> steps = {{{3, 0}, false},   {{0, -4}, false},  {{-7, 5}, false}, {{0.5, 0.25}, false},
                                     {{2, -1}, false},  {{-40, 0}, false}, {{-60, 0}, true}, {{1, 1}, true},
                                     {{37, -23}, true}, {{250, 0}, false}, {{-1, 0}, false}, {{0, 0}, false},
                                     {{65, 0}, true},   {{0, 70}, false}};
    KDrawingView* view = KDrawingView::ins();
    view->setStartPointVisible(true);
    paint();
    for (const Step& s : steps) {
        view->setOrderVisible(s.orderNumbers);
        view->move(s.by);
        const QImage moved = paint();
        emit view->notifyUpdate(); // asks for the whole picture
        EXPECT_EQ(differ(moved, paint()), "") << s.by.x() << ", " << s.by.y();
    }
}

} // namespace

// Entities that cross the edges of the strips painted anew, marks that reach over them (start
// dots, order numbers, one-pixel marks of tiny entities), entities coming into the view and
// leaving it, one drawn over another. Lines along the axes are cut at the image's edge
// without a step: the pictures are the same to the pixel.
TEST_F(PaintTest, APannedPictureIsTheOnePaintedAfresh)
{
    view()->setArrowVisible(false);
    int order = 0;
    const auto add = [&](const KEntityHandle& e) {
        e->setOrderIndex(++order);
        doc()->addEntity(e);
    };
    add(made<KEntityLine>(3, -50, 150, 250, 150)); // under the short ones drawn on it later
    for (int x : {40, 90, 140})
        add(made<KEntityLine>(5, x, 150, x + 20, 150));
    for (int i = 0; i < 8; ++i) { // across the view and beyond it, both ways
        add(made<KEntityLine>(1 + i % 7, -30 + 7.5 * i, 10 + 23.3 * i, 240 - 3.5 * i, 10 + 23.3 * i));
        add(made<KEntityLine>(2 + i % 5, 5 + 24.7 * i, 230 - 6.5 * i, 5 + 24.7 * i, -20 + 2.5 * i));
    }
    for (int i = 0; i < 30; ++i) // under 5 px: one-pixel marks, some on the same pixel
        add(made<KEntityLine>(1 + i % 6, 3.3 + 6.6 * (i % 15), 190.6 - (i / 15) * 80.25, 5.2 + 6.6 * (i % 15),
                              191.1 - (i / 15) * 80.25));
    add(made<KEntityLine>(6, 3.3, 190.6, 5.2, 191.1));
    add(made<KEntityLine>(2, 201.5, 20, 260, 20)); // just outside: its start dot reaches in
    add(made<KEntityLine>(3, 300, 30, 330, 30));   // comes into the view
    add(made<KEntityPoint>(2, 199.5, 70.2));
    add(made<KEntityPoint>(4, -1.5, 120.5));
    KEntityHandle g(new KEntityGroup({made<KEntityLine>(1, 40, 40, 80, 40), made<KEntityLine>(3, 80, 40, 80, 170)}));
    g->setLayer(1);
    add(g);
    const KEntityHandle selected = made<KEntityLine>(1, 20, 112, 180, 112);
    selected->setFlag(KEntity::Selected, true);
    add(selected);
    expectPansPaintAfresh([this] { return paint(); }, &difference);
}

// Slanted lines, circles, arcs and arrow heads that cross an edge are steered by where the
// image cuts them, fresh pictures as well: the pixels may differ by a step of one.
TEST_F(PaintTest, APannedPictureOfSlantedLinesIsTheOnePaintedAfreshButForSteps)
{
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 12;
        doc()->addEntity(made<KEntityLine>(1 + i % 7, 100 - 130 * std::cos(a), 100 - 130 * std::sin(a),
                                           100 + 130 * std::cos(a), 100 + 130 * std::sin(a)));
    }
    for (int i = 0; i < 9; ++i)
        doc()->addEntity(
            made<KEntityCircle>(1 + i % 3, -10 + 27.3 * i, 3 + 23.1 * i, i % 2 ? 2.1 : 13.7, 0.0, i % 3 == 0));
    doc()->addEntity(made<KEntityArc>(4, 150.5, 40.5, 30.0, 0.3, 2.9));
    doc()->addEntity(made<KEntityLine>(2, 203, 20, 260, 20)); // just outside: its arrow head reaches in
    doc()->addEntity(made<KEntityLine>(3, 300, 30, 330, 60));
    expectPansPaintAfresh([this] { return paint(); }, &displaced);
}

// Only what is told changes the picture (edits ask for a repaint): a pan by whole pixels moves
// the picture it has, a pan by a fraction paints it anew.
TEST_F(PaintTest, AWholePixelPanMovesThePictureItHas)
{
    const KEntityHandle e = made<KEntityLine>(1, 20, 100, 180, 100); // screen row 100
    doc()->addEntity(e);
    EXPECT_EQ(paint().pixelColor(100, 100), kGreen);
    e->setLayer(2); // in place, untold
    view()->move(QPointF(0, 3));
    EXPECT_EQ(paint().pixelColor(100, 103), kGreen);
    view()->move(QPointF(0, 0.5));
    EXPECT_TRUE(near(paint(), 100, 104, KDrawingDocument::layerColor()[2]));
}

// Above 100000 entities in the view the picture is sampled. A pan that brings one more into the
// view samples it, one that takes it out again draws in detail, and a pan with the same
// entities in the view keeps the sample.
TEST_F(PaintTest, PansAcrossTheSampledLimitPaintWhatAFreshPictureShows)
{
    QList<KEntityHandle> many;
    for (int i = 0; i < 100000; ++i) // one-pixel marks at their top corner, sampled at the bottom one
        many << made<KEntityLine>(1 + i % 3, 10.5 + 0.36 * (i % 480), 10.5 + 0.5 * (i / 480), 10.8 + 0.36 * (i % 480),
                                  12.1 + 0.5 * (i / 480));
    many << made<KEntityLine>(4, 200.5, 50.5, 201, 52);
    doc()->replaceEntities(many);
    const std::vector<QPointF> steps = {{-2, 0}, {0, 1}, {0, -3}, {2, 2}, {0, 1}};
    paint();
    for (const QPointF& by : steps) {
        view()->move(by);
        const QImage moved = paint();
        emit view()->notifyUpdate();
        EXPECT_EQ(difference(moved, paint()), "") << by.x() << ", " << by.y();
    }
}

// Just under the detail limit, diagonal whole-pixel pans that bring an entity into the corner
// both bare strips share: it counts once, so the first pan keeps the picture (an untold change
// stays unseen) and paints the corner, and the second, which passes the limit, paints afresh.
TEST_F(PaintTest, DiagonalPansCountTheCornerOnce)
{
    QList<KEntityHandle> many;
    for (int i = 0; i < 99998; ++i) // one-pixel marks, away from every edge the pans uncover
        many << made<KEntityLine>(1 + i % 3, 10.5 + 0.36 * (i % 400), 60.5 + 0.5 * (i / 400), 10.8 + 0.36 * (i % 400),
                                  60.9 + 0.5 * (i / 400));
    const KEntityHandle marker = made<KEntityLine>(4, 100.5, 50.5, 140.5, 50.5);
    many << marker;
    many << made<KEntityLine>(5, -10.5, 210.5, -9.5, 209.5)   // the first pan's corner
         << made<KEntityLine>(5, -30.5, 230.5, -29.5, 229.5); // the second's
    doc()->replaceEntities(many);
    paint();

    marker->setLayer(6); // in place, untold
    view()->move(QPointF(20, 20));
    const QImage kept = paint();
    EXPECT_TRUE(near(kept, 130, 170, KDrawingDocument::layerColor()[4])) << "the picture was painted afresh";
    marker->setLayer(4);
    emit view()->notifyUpdate();
    EXPECT_EQ(difference(kept, paint()), "");

    view()->move(QPointF(20, 20)); // one past the limit: sampled
    const QImage moved = paint();
    emit view()->notifyUpdate();
    EXPECT_EQ(difference(moved, paint()), "");
}
