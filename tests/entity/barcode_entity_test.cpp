/*
 * Builds barcode entities from small painter paths and checks how the outlines and the hatch fills
 * derived from them are handed on. Each subpath becomes an outline; hatch parameters add fill
 * lines, and two contour flags decide whether toEntities() includes the outlines and on which side
 * of the fills. Fills are read after a toEntities() call. The remaining tests cover copies, layers
 * and the empty path.
 */
#include "entity/entityexplosion.h"
#include "entity/kentitybarcode.h"
#include "entity/ovzxing.h"
#include "tests/entity/entityfixtures.h"

#include <QImage>
#include <QPainter>

namespace {

// The cast is unchecked: use it on handles known to hold a barcode, which is why the copy test
// asserts the type first.
KEntityBarcode& B(const KEntityHandle& h) { return static_cast<KEntityBarcode&>(*h); }

// Three separate squares with a joint box of 4 by 7, the numbers the box checks rely on.
QPainterPath squares()
{
    QPainterPath p;
    p.addRect(0, 0, 1, 1);
    p.addRect(3, 0, 1, 1);
    p.addRect(0, 5, 2, 2);
    return p;
}

// The pen number ends up as the layer of the fill lines, which the layer test uses to tell them
// from outlines.
KHatchParam lines(double d, int pen = 0)
{
    KHatchParam p;
    p.enable = true;
    p.type = 0;
    p.distance = d;
    p.penNo = pen;
    return p;
}

} // namespace

TEST(BarcodeEntity, OutlinesPerSubpath)
{
    KEntityHandle b(new KEntityBarcode(squares()));
    EXPECT_EQ(b->type(), KEntity::BARCODE);
    ASSERT_EQ(B(b).outlines().size(), 3);
    EXPECT_EQ(B(b).outlines()[1]->boundingRect(), QRectF(3, 0, 1, 1));
    EXPECT_EQ(B(b).outlines()[2]->boundingRect(), QRectF(0, 5, 2, 2));
    // The entity as a whole counts as open although it is made of closed squares.
    EXPECT_FALSE(b->isClosed());
    EXPECT_EQ(b->boundingRect(), QRectF(0, 0, 4, 7));
    EXPECT_EQ(B(b).toEntities(), B(b).outlines());

    // Two cubics in one subpath must stay one outline; it is closed because the second ends where
    // the first began.
    QPainterPath curves(QPointF(0, 0));
    curves.cubicTo(1, 1, 2, 1, 3, 0);
    curves.cubicTo(2, -1, 1, -1, 0, 0);
    KEntityBarcode c(curves);
    ASSERT_EQ(c.outlines().size(), 1);
    EXPECT_TRUE(c.outlines()[0]->isClosed());
}

TEST(BarcodeEntity, ContourFlagsWithFills)
{
    KEntityHandle b(new KEntityBarcode(squares()));
    B(b).hatchEnableContour = false;
    B(b).hatchContourFirst = false;
    EXPECT_EQ(B(b).toEntities(), B(b).outlines()); // no fills: the outlines whatever the flags
    // Index 8 is refused with false, while 0 and 2 are accepted in these tests.
    EXPECT_FALSE(B(b).setHatchParam(8, lines(0.1)));
    ASSERT_TRUE(B(b).setHatchParam(0, lines(0.1)));
    const QList<KEntityHandle> ents = B(b).toEntities();
    ASSERT_FALSE(ents.isEmpty());
    EXPECT_EQ(ents, B(b).fills());
    B(b).hatchEnableContour = true;
    EXPECT_EQ(B(b).toEntities(), B(b).fills() + B(b).outlines());
    B(b).hatchContourFirst = true;
    EXPECT_EQ(B(b).toEntities(), B(b).outlines() + B(b).fills());
    EXPECT_EQ(explodeEntity(b), B(b).toEntities());
}

TEST(BarcodeEntity, QrCodeModulesAreFilled)
{
    QString error;
    const QPainterPath path =
        OVzxing::ins()->createPath("OVMark", "QRCode", QRectF(0, 0, 21, 21), KBarcodeOptions(), "UTF-8", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    KEntityHandle b(new KEntityBarcode(path));
    B(b).setHatchParam(0, lines(0.1));
    // The result is dropped; the call is there so that the fills exist when they are read.
    B(b).toEntities();
    const QList<KEntityHandle>& fills = B(b).fills();
    ASSERT_GT(fills.size(), 21 * 10);
    // Every fill line runs through set modules: its middle lies inside the symbol's path.
    for (const KEntityHandle& f : fills) {
        const QPointF mid = f->boundingRect().center();
        EXPECT_TRUE(path.contains(mid)) << enttest::str(mid);
    }
}

TEST(BarcodeEntity, CopiesKeepEverything)
{
    KEntityHandle b(new KEntityBarcode(squares()));
    B(b).setCodeInfo({"12345", "Code128"});
    B(b).setHatchParam(2, lines(0.2, 9));
    B(b).hatchContourFirst = false;
    b->setLayer(4);
    const QPointF centre = b->boundingRect().center();
    for (const KEntityHandle& c : {b->rotated(centre, 90), b->clone(), b->translated(1, 2), b->reversed(),
                                   b->scaled(centre, 2, 2), b->sheared(centre, 0.1, 0)}) {
        ASSERT_EQ(c->type(), KEntity::BARCODE);
        EXPECT_EQ(B(c).codeStr(), "12345");
        EXPECT_EQ(B(c).codeFormat(), "Code128");
        // The parameters stay equal even for the copy scaled by 2, so the hatch spacing of 0.2
        // does not grow with the symbol.
        EXPECT_EQ(B(c).hatchParams(), B(b).hatchParams());
        EXPECT_TRUE(B(c).hatchEnableContour);
        EXPECT_FALSE(B(c).hatchContourFirst);
        EXPECT_EQ(c->layer(), 4);
        EXPECT_EQ(B(c).outlines().value(0)->layer(), 4);
        EXPECT_FALSE(c->isPathDirty());
    }
    const KEntityHandle r = b->rotated(centre, 90);
    EXPECT_TRUE(enttest::pointNear(r->boundingRect().center(), centre, 1e-9));
    // A quarter turn swaps the sides of the 4 by 7 box, so the width becomes 7.
    EXPECT_NEAR(r->boundingRect().width(), 7, 1e-9);
    EXPECT_TRUE(enttest::pointNear(b->scaled(QPointF(0, 0), 2, 3)->boundingRect().bottomRight(), QPointF(8, 21)));
}

TEST(BarcodeEntity, LayerMovesOutlinesNotFills)
{
    KEntityHandle b(new KEntityBarcode(squares()));
    B(b).setHatchParam(0, lines(0.1, 9));
    // Fills are made before the layer changes; otherwise the test would not show that existing
    // ones keep pen 9.
    B(b).toEntities();
    b->setLayer(5);
    for (const KEntityHandle& o : B(b).outlines())
        EXPECT_EQ(o->layer(), 5);
    ASSERT_FALSE(B(b).fills().isEmpty());
    for (const KEntityHandle& f : B(b).fills())
        EXPECT_EQ(f->layer(), 9);
}

TEST(BarcodeEntity, EmptyPath)
{
    KEntityHandle b(new KEntityBarcode(QPainterPath()));
    B(b).setHatchParam(0, lines(0.1));
    EXPECT_TRUE(B(b).outlines().isEmpty());
    EXPECT_TRUE(B(b).toEntities().isEmpty());
    EXPECT_EQ(b->startPoint(), QPointF(0, 0));
    EXPECT_EQ(b->endPoint(), QPointF(0, 0));
    EXPECT_EQ(b->boundingRect(), entitiesBoundingRect({}));
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    // QImage copies share their pixels until one is written to, so painting on img leaves this
    // copy as it was.
    const QImage before = img;
    {
        QPainter painter(&img);
        b->draw(&painter);
    }
    EXPECT_EQ(img, before);
}
