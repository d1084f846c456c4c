/*
 * Checks image entities from file to screen: size and box, transforms, refusal of unusable files,
 * and the bitmap made for output. A test writes small bitmaps with a red top and a blue bottom
 * half into a temporary directory, fills a parameter record with a path, centre, size and angle,
 * and builds an entity from it. Boxes and stored parameters are then compared with values worked
 * out by hand in millimetres. Pixel colours in the two halves show which way up or round a bitmap
 * ended. The directory goes away with its helper object, so a file has to be read while that
 * object lives.
 */
#include "common/testsupport.h"
#include "entity/kentityimage.h"
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

using enttest::pointNear;

namespace {

// Bitmap files written per test into a temporary directory.
class ImageFiles {
public:
    // width x height pixels at dpi; the top half red, the bottom half blue.
    QString write(const QString& name, int width, int height, double dpi)
    {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // The integer division leaves the middle row of an odd height blue: of 3 rows only row 0
        // is red.
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width; ++x)
                img.setPixel(x, y, qRgb(255, 0, 0));
        // Bitmaps store whole dots per metre, so 300 dpi becomes 11811 and 300 pixels taken at
        // that figure measure 25.40005 mm. The size test expects 25.4 within 1e-9, so a reader has
        // to get back to the whole dpi value. At 25.4 dpi the figure is exactly 1000, which makes
        // one pixel one millimetre.
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        const QString path = m_dir.filePath(name);
        // An ASSERT would not compile here, since it returns without a value; a failed save is
        // recorded and the test carries on.
        EXPECT_TRUE(img.save(path)) << path.toStdString();
        return path;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    // Removes the directory and its files when the helper is destroyed.
    QTemporaryDir m_dir;
};

// cx and cy are the centre, and the angle is in radians. A width or height of zero or less asks
// for that side to be taken from the file.
KImageParam param(const QString& path, double cx, double cy, double w, double h, double angle = 0)
{
    KImageParam p;
    p.path = path;
    p.cx = cx;
    p.cy = cy;
    p.width = w;
    p.height = h;
    p.angle = angle;
    return p;
}

::testing::AssertionResult boxNear(const KEntityHandle& e, double x0, double y0, double x1, double y1)
{
    const double tol = 1e-9;
    if (std::fabs(e->minX() - x0) <= tol && std::fabs(e->minY() - y0) <= tol && std::fabs(e->maxX() - x1) <= tol
        && std::fabs(e->maxY() - y1) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box (" << e->minX() << ", " << e->minY() << ", " << e->maxX() << ", "
                                         << e->maxY() << ")";
}

// Gives null for another kind of entity, and the callers dereference the result directly, so pass
// only handles that hold images.
const KEntityImage* img(const KEntityHandle& h) { return dynamic_cast<const KEntityImage*>(h.data()); }

} // namespace

TEST(ImageEntity, SizeFromTheFile)
{
    ImageFiles files;
    for (const char* name : {"a.png", "a.bmp"}) {
        SCOPED_TRACE(name);
        // 300 pixels at 300 dpi are one inch, 25.4 mm, and 150 are 12.7 mm; centred on the origin
        // the box reaches half of that to either side.
        const KEntityHandle e(new KEntityImage(param(files.write(name, 300, 150, 300), 0, 0, 0, 0)));
        EXPECT_EQ(e->type(), KEntity::IMAGE);
        EXPECT_FALSE(e->isClosed());
        EXPECT_NEAR(img(e)->param().width, 25.4, 1e-9);
        EXPECT_NEAR(img(e)->param().height, 12.7, 1e-9);
        EXPECT_TRUE(boxNear(e, -12.7, -6.35, 12.7, 6.35));
        EXPECT_TRUE(img(e)->object().isEmpty());
    }
    // Only the missing side is taken from the file.
    const KEntityHandle e(new KEntityImage(param(files.write("b.png", 300, 150, 300), 0, 0, 50, -1)));
    EXPECT_NEAR(img(e)->param().width, 50, 1e-9);
    // The given width of 50 does not scale the height along with it: the result is 50 x 12.7, not
    // 50 x 25.
    EXPECT_NEAR(img(e)->param().height, 12.7, 1e-9);
}

TEST(ImageEntity, AngleAndBox)
{
    ImageFiles files;
    const QString f = files.write("a.png", 20, 10, 25.4);
    struct Case {
        double angle, stored;
    };
    // Whole turns are dropped but the sign stays: 3 pi becomes pi and 5 pi / 2 becomes pi / 2,
    // while -pi / 2 is not lifted to 3 pi / 2.
    for (const Case& c : {Case{3 * M_PI, M_PI}, Case{-M_PI / 2, -M_PI / 2}, Case{5 * M_PI / 2, M_PI / 2}}) {
        const KEntityImage e(param(f, 0, 0, 20, 10, c.angle));
        EXPECT_NEAR(e.param().angle, c.stored, 1e-12);
    }
    const KEntityHandle turned(new KEntityImage(param(f, 0, 0, 20, 10, M_PI / 2)));
    // A quarter turn swaps the sides, so the 20 x 10 image fills a box 10 wide and 20 high.
    EXPECT_TRUE(boxNear(turned, -5, -10, 5, 10));
    // The outline repeats its first corner at the end, although isClosed() is false for an image.
    EXPECT_TRUE(enttest::pointsNear(turned->toPoints(0.1), {{-5, -10}, {-5, 10}, {5, 10}, {5, -10}, {-5, -10}}));
    EXPECT_TRUE(pointNear(turned->nearestPoint(QPointF(5, 10)), QPointF(5, 10))); // edge counts
    // A point just 0.1 outside gets no answer at all instead of the closest point on the edge.
    EXPECT_TRUE(isNoPoint(turned->nearestPoint(QPointF(5.1, 0))));
    EXPECT_EQ(turned->startPoint(), turned->endPoint());
    EXPECT_TRUE(pointNear(turned->startPoint(), QPointF(-5, -10)));
    EXPECT_TRUE(turned->params().isEmpty());
}

TEST(ImageEntity, Transforms)
{
    ImageFiles files;
    const QString f = files.write("a.png", 20, 10, 25.4);
    const KEntityHandle upright(new KEntityImage(param(f, 10, 10, 20, 10)));
    upright->setLayer(5);
    // Layer and object are set so that the checks below can see whether derived entities carry
    // them over.
    const_cast<KEntityImage*>(img(upright))->setObject(QJsonObject{{"fixed", true}, {"horiRes", 0.05}});

    struct Case {
        const char* name;
        double angle, sx, sy;
        double w, h;
        bool flipH, flipV;
        double newAngle;
    };
    // Factors act along the drawing axes, while width and height follow the image. At a quarter
    // turn the height lies along x, so doubling x turns 10 into 20 and a negative y flips the
    // image horizontally. At an eighth turn neither side lies on an axis and both grow by the mean
    // factor, (2 + 1) / 2 = 1.5, giving 30 x 15. A single mirror there also reverses the angle, 2
    // pi - pi / 4 = 7 pi / 4; two mirrors leave it alone.
    const Case cases[] = {
        {"mirror upright", 0, -1, 1, 20, 10, true, false, 0},
        {"quarter turn, x doubled", M_PI / 2, 2, 1, 20, 20, false, false, M_PI / 2},
        {"quarter turn, y negative", M_PI / 2, 1, -1, 20, 10, true, false, M_PI / 2},
        {"eighth turn", M_PI / 4, 2, 1, 30, 15, false, false, M_PI / 4},
        {"eighth turn mirrored", M_PI / 4, -1, 1, 20, 10, true, false, 7 * M_PI / 4},
        {"eighth turn both negative", M_PI / 4, -1, -1, 20, 10, true, true, M_PI / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is centred on the scaling point, so its centre stays put and only size, flips
        // and angle can change.
        const KEntityHandle src(new KEntityImage(param(f, 10, 10, 20, 10, c.angle)));
        const KEntityHandle s = src->scaled(QPointF(10, 10), c.sx, c.sy);
        const KImageParam& p = img(s)->param();
        EXPECT_NEAR(p.width, c.w, 1e-9);
        EXPECT_NEAR(p.height, c.h, 1e-9);
        EXPECT_EQ(p.flipHori, c.flipH);
        EXPECT_EQ(p.flipVert, c.flipV);
        EXPECT_NEAR(p.angle, c.newAngle, 1e-12);
    }

    // The flip has to toggle: the centre goes from x = 10 to -10 and back, and a flag that was
    // merely set would stay on.
    const KEntityHandle twice = upright->scaled(QPointF(0, 0), -1, 1)->scaled(QPointF(0, 0), -1, 1);
    EXPECT_FALSE(img(twice)->param().flipHori);
    EXPECT_TRUE(boxNear(twice, 0, 5, 20, 15));

    const KEntityHandle moved = upright->scaled(QPointF(0, 0), 1, 3);
    EXPECT_NEAR(img(moved)->param().cx, 10, 1e-12);
    EXPECT_NEAR(img(moved)->param().cy, 30, 1e-12);
    EXPECT_EQ(moved->layer(), 5);
    EXPECT_EQ(img(moved)->object().value("horiRes").toDouble(), 0.05);

    const KEntityHandle t = upright->translated(1, 2);
    EXPECT_TRUE(boxNear(t, 1, 7, 21, 17));
    // Reversing and shearing hand back the same picture, with box, layer and object intact.
    for (const KEntityHandle& same : {upright->clone(), upright->reversed(), upright->sheared(QPointF(0, 0), 1, 1)}) {
        EXPECT_TRUE(boxNear(same, 0, 5, 20, 15));
        EXPECT_EQ(img(same)->object(), img(upright)->object());
        EXPECT_EQ(same->layer(), 5);
    }
    // rotated() takes degrees, whereas the stored angle is in radians.
    const KEntityHandle r = upright->rotated(QPointF(10, 10), 90);
    EXPECT_NEAR(img(r)->param().angle, M_PI / 2, 1e-12);
    EXPECT_TRUE(boxNear(r, 5, 0, 15, 20));
    const KEntityHandle r2 = upright->rotated(QPointF(0, 0), 90);
    EXPECT_NEAR(img(r2)->param().cx, -10, 1e-9);
    EXPECT_NEAR(img(r2)->param().cy, 10, 1e-9);
}

TEST(ImageEntity, UnreadableAndOversizedFiles)
{
    ImageFiles files;
    // The negative width ends as 0 because no file can supply it, while the given height of 5
    // stays. Without a bitmap the box collapses to the origin, not to the centre (40, 40), and
    // moving or scaling leaves it there.
    const KEntityHandle missing(new KEntityImage(param(files.path("none.png"), 40, 40, -3, 5)));
    EXPECT_TRUE(boxNear(missing, 0, 0, 0, 0));
    EXPECT_EQ(img(missing)->param().width, 0);
    EXPECT_EQ(img(missing)->param().height, 5);
    EXPECT_TRUE(boxNear(missing->translated(5, 5), 0, 0, 0, 0));
    EXPECT_TRUE(boxNear(missing->scaled(QPointF(0, 0), 2, 2), 0, 0, 0, 0));
    EXPECT_TRUE(img(missing)->processedImage().isNull());

    // A valid file of just over 100 megapixels is not decoded.
    QImage big(10001, 10001, QImage::Format_Mono);
    // One bit per pixel keeps the 100,020,001 pixels at about 12.5 MB in memory.
    big.fill(0);
    const QString bigPath = files.path("big.png");
    ASSERT_TRUE(big.save(bigPath));
    big = QImage();
    const KEntityImage huge(param(bigPath, 0, 0, 10, 10));
    EXPECT_TRUE(huge.image().isNull());
    // The explicit size of 10 x 10 does not give an undecoded image a box.
    EXPECT_TRUE(boxNear(KEntityHandle(huge.clone()), 0, 0, 0, 0));

    // Only regular files of a bounded size are opened: a FIFO (which would block the open),
    // a device that never ends and a directory read as unreadable images, at once. A small
    // bitmap padded (sparsely) to the file size bound still reads; one byte more does not.
    const QString fifo = files.path("pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString padded = files.write("padded.png", 4, 4, 96);
    QFile pad(padded);
    ASSERT_TRUE(pad.resize(KEntityImage::kMaxFileBytes));
    const QString over = files.write("over.png", 4, 4, 96);
    QFile overFile(over);
    ASSERT_TRUE(overFile.resize(KEntityImage::kMaxFileBytes + 1));
    const std::pair<QString, bool> cases[] = {{fifo, false},
                                              {QStringLiteral("/dev/zero"), false},
                                              {files.path(QString()), false},
                                              {padded, true},
                                              {over, false}};
    // Has to stand before the loop, because the pipe is the first case and opening it would block
    // there.
    ov::test::FifoRescue rescue(fifo);
    for (const auto& [path, reads] : cases) {
        // With no size given, 4 pixels at 96 dpi reach 2 * 25.4 / 96, about 0.53 mm, to either
        // side of (40, 40); an unreadable file gives the zero box.
        const KEntityImage e(param(path, 40, 40, 0, 0));
        EXPECT_EQ(e.image().isNull(), !reads) << path.toStdString();
        EXPECT_TRUE(boxNear(KEntityHandle(e.clone()), reads ? 40 - 2 * 25.4 / 96 : 0, reads ? 40 - 2 * 25.4 / 96 : 0,
                            reads ? 40 + 2 * 25.4 / 96 : 0, reads ? 40 + 2 * 25.4 / 96 : 0))
            << path.toStdString();
    }
    EXPECT_FALSE(rescue.rescued()) << "the FIFO was opened";
}

TEST(ImageEntity, CopiesKeepTheirBitmap)
{
    ImageFiles files;
    const QString f = files.write("a.png", 20, 10, 25.4);
    const KEntityHandle e(new KEntityImage(param(f, 0, 0, 20, 10)));
    // With the file gone, the moved and rotated copies below can only use the bitmap already
    // loaded.
    ASSERT_TRUE(QFile::remove(f));
    const KEntityHandle moved = e->translated(5, 0);
    EXPECT_FALSE(img(moved)->image().isNull());
    EXPECT_TRUE(boxNear(moved, -5, -5, 15, 5));
    EXPECT_TRUE(boxNear(e->rotated(QPointF(0, 0), 90), -5, -10, 5, 10));
}

TEST(ImageEntity, ProcessedImage)
{
    ImageFiles files;
    const QString f = files.write("a.png", 100, 100, 100);
    // The output keeps the file's 100 dpi: 50.8 x 25.4 mm are 2 x 1 inches, hence 200 x 100
    // pixels, and the square bitmap is stretched.
    KImageParam p = param(f, 0, 0, 50.8, 25.4);
    p.invert = true;
    p.greyScale = true;
    p.flipVert = true;
    const QImage out = KEntityImage(p).processedImage();
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(out.width(), 200);
    EXPECT_EQ(out.height(), 100);
    EXPECT_EQ(out.format(), QImage::Format_Grayscale8);
    // Inverted red is cyan and inverted blue yellow; the flip puts the cyan half at the bottom.
    EXPECT_EQ(qGray(out.pixel(100, 90)), qGray(qRgb(0, 255, 255)));
    // qGray gives 215 for yellow and 167 for cyan, so the halves stay distinct. The exact match
    // also depends on inverting before greying: blue greyed first is 39, which inverts to 216.
    EXPECT_EQ(qGray(out.pixel(100, 10)), qGray(qRgb(255, 255, 0)));

    const QImage turned = KEntityImage(param(f, 0, 0, 25.4, 25.4, M_PI / 2)).processedImage();
    // +90 degrees on the drawing: the red top half of the bitmap ends up on the left.
    ASSERT_FALSE(turned.isNull());
    EXPECT_EQ(QColor(turned.pixel(10, turned.height() / 2)).red(), 255);
    EXPECT_EQ(QColor(turned.pixel(turned.width() - 10, turned.height() / 2)).blue(), 255);

    // A target above 100 megapixels is refused.
    EXPECT_TRUE(KEntityImage(param(f, 0, 0, 3000, 3000)).processedImage().isNull());

    // At the size taken from the file the bitmap keeps every pixel (no rounding loss).
    for (const int px : {3, 23, 53, 1201}) {
        // 72 dpi is stored as 2835 dots per metre, so going to millimetres and back can land just
        // beside a whole number; cutting off the fraction would then lose a row or column.
        const QImage native = KEntityImage(param(files.write("n.png", px, px, 72), 0, 0, 0, 0)).processedImage();
        EXPECT_EQ(native.width(), px);
        EXPECT_EQ(native.height(), px);
    }
}

TEST(ImageEntity, DrawsUprightInTheBox)
{
    ImageFiles files;
    const QString f = files.write("a.png", 20, 20, 25.4);
    KEntityImage e(param(f, 10, 10, 20, 20));
    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter pt(&canvas);
    pt.translate(0, 20);
    // Drawing height y lands on canvas row 20 - y, so draw() has to turn the bitmap over itself to
    // show it upright.
    pt.scale(1, -1); // y up, as the drawing view
    e.draw(&pt);
    // Painting has to be finished before the canvas is read.
    pt.end();
    // The bitmap's top (red) shows at the top of the view.
    EXPECT_EQ(QColor(canvas.pixel(10, 4)).red(), 255);
    EXPECT_EQ(QColor(canvas.pixel(10, 15)).blue(), 255);
}
