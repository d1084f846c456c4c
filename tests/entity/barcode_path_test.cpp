// Checks the painter paths made from barcode text in two ways: cell by cell against the matrix the
// ZXing library gives for the same request, and by drawing the path to an image that ZXing then
// has to read back. coversCell() maps matrix cells to points in the target rectangle, while
// raster() and decode() form the round trip. The matrix counts rows downwards and the drawing has
// y upwards, so both routes flip y. The macro stands ahead of the includes because it affects only
// headers read after it.
#define ZX_USE_UTF8 1 // text() as UTF-8
#include "entity/ovzxing.h"

#include <QImage>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString kUtf8 = QStringLiteral("UTF-8");

// The library's matrix for the same request, as the reference the path is checked against.
ZXing::BitMatrix referenceMatrix(const QString& text, ZXing::BarcodeFormat f, int size)
{
    ZXing::MultiFormatWriter w(f);
    w.setEncoding(ZXing::CharacterSet::UTF8);
    // Without a margin, column 0 of the matrix is the first bar or module, which the cell
    // comparison depends on.
    w.setMargin(0);
    // The size is a minimum: a Code128 asked for with width 10 comes back wider, so callers read
    // the real size from the matrix.
    return w.encode(text.toStdString(), size, size);
}

// Whether the fitted path covers the centre of matrix cell (col, row); the path spans `cols`
// x `rows` cells starting at cell `first` (-1 for the inverted frame).
bool coversCell(const QPainterPath& p, const QRectF& r, int cols, int rows, int first, int col, int row)
{
    const double cw = r.width() / cols;
    const double ch = r.height() / rows;
    // The half cell keeps the probe away from cell edges, where contains() could go either way.
    // With the rectangle (5, 7, 42, 42) and 21 cells, a cell is 2 wide: cell (0, 0) is probed at x
    // = 5 + 1 = 6 and y = 49 - 1 = 48.
    const double x = r.left() + (col - first + 0.5) * cw;
    const double y = r.bottom() - (row - first + 0.5) * ch; // row 0 at the largest y
    return p.contains(QPointF(x, y));
}

void expectBoxIs(const QPainterPath& p, const QRectF& r)
{
    const QRectF b = p.boundingRect();
    EXPECT_NEAR(b.left(), r.left(), 1e-9);
    EXPECT_NEAR(b.top(), r.top(), 1e-9);
    EXPECT_NEAR(b.width(), r.width(), 1e-9);
    EXPECT_NEAR(b.height(), r.height(), 1e-9);
}

// Draws the path as the drawing shows it (y up), black on white with a border.
QImage raster(const QPainterPath& path, const QRectF& r, double pxPerUnit, double border, bool smooth = false)
{
    const int w = static_cast<int>(std::ceil((r.width() + 2 * border) * pxPerUnit));
    const int h = static_cast<int>(std::ceil((r.height() + 2 * border) * pxPerUnit));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter pt(&img);
    pt.setRenderHint(QPainter::Antialiasing, smooth);
    // Together these three steps send y = bottom to the lower edge of the top border and flip the
    // axis. For a 21-unit square at 4 px with border 10, the image is 164 px high, y = 21 lands on
    // row 40 and y = 0 on row 124.
    pt.translate(border * pxPerUnit, (r.bottom() + border) * pxPerUnit);
    pt.scale(pxPerUnit, -pxPerUnit);
    pt.translate(-r.left(), 0);
    QPainterPath p = path;
    // Odd-even filling leaves an outline inside another one as a hole whatever its direction, as
    // inverted codes need. The rule is set on a copy because the argument is const.
    p.setFillRule(Qt::OddEvenFill);
    pt.fillPath(p, Qt::black);
    // Painting has to be finished before the image is handed back.
    pt.end();
    return img;
}

// Reads the image as 8-bit grey.
ZXing::Result decode(const QImage& rgb, ZXing::BarcodeFormat f,
                     ZXing::Binarizer binarizer = ZXing::Binarizer::LocalAverage)
{
    // The image must stay alive through the read below, which works directly on its bytes.
    const QImage img = rgb.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setBinarizer(binarizer);
    hints.setFormats(f);
    // Without this the Codabar result would lack its start and stop letters, and "A123456B" would
    // not compare equal.
    hints.setReturnCodabarStartEnd(true);
    // The row stride is passed on its own because QImage pads rows to a multiple of four bytes, so
    // it can exceed the width.
    return ZXing::ReadBarcode(
        {img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine())}, hints);
}

} // namespace

TEST(BarcodePath, QrMatrixFillsTheRectangleUpsideUp)
{
    const QString text = QStringLiteral("OV-123");
    const ZXing::BitMatrix m = referenceMatrix(text, ZXing::BarcodeFormat::QRCode, 21);
    // The loops below use 21 as a fixed bound, so a symbol of another size must stop the test
    // here.
    ASSERT_EQ(m.width(), 21);
    // The rectangle lies off the origin and is 2 units per module, so a missing offset or scale
    // shows up.
    const QRectF r(5, 7, 42, 42);
    QString err;
    const QPainterPath p = OVzxing::ins()->createPath(text, "QRCode", r, KBarcodeOptions{}, kUtf8, &err);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    expectBoxIs(p, r);
    for (int i = 0; i < 21; ++i) {
        for (int j = 0; j < 21; ++j)
            ASSERT_EQ(coversCell(p, r, 21, 21, 0, j, i), m.get(j, i)) << "cell " << j << "," << i;
    }

    // Blank area 5 x 5: columns and rows 8..12 stay empty, the rest is unchanged.
    KBarcodeOptions o;
    o.blankArea = true;
    o.blankWidth = 5;
    o.blankHeight = 5;
    const QPainterPath b = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
    for (int i = 0; i < 21; ++i) {
        for (int j = 0; j < 21; ++j) {
            // The blank is centred: (21 - 5) / 2 = 8 cells remain on either side.
            const bool blank = i >= 8 && i <= 12 && j >= 8 && j <= 12;
            ASSERT_EQ(coversCell(b, r, 21, 21, 0, j, i), !blank && m.get(j, i)) << "cell " << j << "," << i;
        }
    }
    // The option stays on and the height stays 5; a zero in one direction is enough to cancel the
    // blank.
    o.blankWidth = 0; // no blank area at all
    const QPainterPath nb = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
    EXPECT_EQ(nb.boundingRect(), p.boundingRect());
    // The centre cell would be the first to disappear if some blank area were left.
    EXPECT_TRUE(coversCell(nb, r, 21, 21, 0, 10, 10) == m.get(10, 10));
}

TEST(BarcodePath, LinearCodesIgnoreTheModuleStyle)
{
    const QString text = QStringLiteral("OV128");
    const ZXing::BitMatrix m = referenceMatrix(text, ZXing::BarcodeFormat::Code128, 10);
    ASSERT_GT(m.width(), 10);
    ASSERT_EQ(m.height(), 10);
    KBarcodeOptions o;
    // For a QR code this style draws circles; here the bars must still come out as solid cells.
    o.moduleStyle = 2;
    const QRectF r(0, 0, 30, 8);
    const QPainterPath p = OVzxing::ins()->createPath(text, "Code128", r, o, kUtf8);
    expectBoxIs(p, r);
    // One row is enough, since a linear code repeats the same bars in every row.
    for (int j = 0; j < m.width(); ++j)
        ASSERT_EQ(coversCell(p, r, m.width(), m.height(), 0, j, 5), m.get(j, 5)) << "column " << j;
}

TEST(BarcodePath, DotStyles)
{
    const QString text = QStringLiteral("OV-123");
    const ZXing::BitMatrix m = referenceMatrix(text, ZXing::BarcodeFormat::QRCode, 21);
    int set = 0;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j)
            set += m.get(j, i);
    const QRectF r(0, 0, 21, 21); // one unit per module

    KBarcodeOptions o;
    o.moduleStyle = 1;
    const QPainterPath dots = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
    // Each set module gives its own subpath, here of just two points, so counting subpaths counts
    // modules.
    EXPECT_EQ(dots.toSubpathPolygons().size(), set);
    for (const QPolygonF& poly : dots.toSubpathPolygons())
        ASSERT_EQ(poly.size(), 2);

    // Circles: one cell across when dotSize exceeds a module, half a cell for half a module.
    // The circles are centred on the cell corners, so the path spans 20 cells plus one dot.
    struct Case {
        double dotSize, cells;
    };
    for (const Case c : {Case{2.0, 1.0}, Case{0.5, 0.5}}) {
        SCOPED_TRACE(c.dotSize);
        o.moduleStyle = 2;
        o.dotSize = c.dotSize;
        const QPainterPath circles = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
        const auto polys = circles.toSubpathPolygons();
        ASSERT_EQ(polys.size(), set);
        EXPECT_EQ(polys.first().size(), 31);
        // The path is stretched to fill the 21 units. A dotSize of 2.0 is capped at one cell: 20 +
        // 1 = 21, scale 1, width 1. With 0.5 the span is 20.5, the scale about 1.024 and the dot
        // about 0.512 wide.
        const double scale = 21.0 / (20.0 + c.cells);
        EXPECT_NEAR(polys.first().boundingRect().width(), c.cells * scale, 1e-3);
    }
    o.moduleStyle = 3;
    o.dotSize = 0.5;
    const QPainterPath squares = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
    const auto sq = squares.toSubpathPolygons();
    ASSERT_EQ(sq.size(), set);
    EXPECT_NEAR(sq.first().boundingRect().width(), 0.5 * 21.0 / 20.5, 1e-9);

    o.moduleStyle = 4; // draws nothing, and that is no error
    // The preset text proves that a successful call clears the message.
    QString err = "x";
    EXPECT_TRUE(OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8, &err).isEmpty());
    EXPECT_TRUE(err.isEmpty());
}

TEST(BarcodePath, InvertedDataMatrixIsAFrameWithHoles)
{
    const QString text = QStringLiteral("OV");
    const ZXing::BitMatrix m = referenceMatrix(text, ZXing::BarcodeFormat::DataMatrix, 16);
    ASSERT_EQ(m.width(), 16);
    KBarcodeOptions o;
    o.invert = true;
    // The quiet zone adds no cells to a 2-D code: the path still spans 16 cells plus the one-cell
    // frame on both sides.
    o.quietZone = 2;
    const QRectF r(0, 0, 36, 36); // 18 cells with the frame
    const QPainterPath p = OVzxing::ins()->createPath(text, "DataMatrix", r, o, kUtf8);
    expectBoxIs(p, r);
    for (int i = -1; i <= 16; ++i) {
        for (int j = -1; j <= 16; ++j) {
            const bool frame = i < 0 || j < 0 || i >= 16 || j >= 16;
            // Inverted, the clear cells are the marked ones. Testing the frame first also keeps
            // get() from being asked for cells outside the matrix.
            const bool want = frame || !m.get(j, i);
            ASSERT_EQ(coversCell(p, r, 18, 18, -1, j, i), want) << "cell " << j << "," << i;
        }
    }
}

TEST(BarcodePath, RefusalsGiveAnEmptyPathAndAMessage)
{
    struct Case {
        const char* name;
        QString text, format;
        QRectF rect;
    };
    // The first four rows fail on format or text, the last three on the rectangle alone. 8000
    // letters are more than the largest QR code holds.
    const std::vector<Case> cases = {
        {"unknown format", "123", "NoSuchCode", QRectF(0, 0, 10, 10)},
        {"empty text", "", "QRCode", QRectF(0, 0, 10, 10)},
        {"text too long", QString(8000, QChar('A')), "QRCode", QRectF(0, 0, 10, 10)},
        {"letters in EAN-13", "ABCDEFGHIJKL", "EAN-13", QRectF(0, 0, 10, 10)},
        {"zero width", "123", "QRCode", QRectF(0, 0, 0, 10)},
        {"negative height", "123", "QRCode", QRectF(0, 0, 10, -1)},
        {"not finite", "123", "QRCode", QRectF(0, 0, qInf(), 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        EXPECT_TRUE(OVzxing::ins()->createPath(c.text, c.format, c.rect, KBarcodeOptions{}, kUtf8, &err).isEmpty());
        EXPECT_FALSE(err.isEmpty());
        // isValid() takes no rectangle, so the rows that fail only on theirs are left out: their
        // text and format are valid. Infinity passes the test for being above zero, hence the
        // extra finite check.
        if (c.rect.width() > 0 && c.rect.height() > 0 && std::isfinite(c.rect.width())) {
            EXPECT_FALSE(OVzxing::ins()->isValid(c.text, c.format, 0, kUtf8));
        }
    }
    EXPECT_TRUE(OVzxing::ins()->isValid("123", "QRCode", 0, kUtf8));
    EXPECT_TRUE(OVzxing::ins()->isValid("5901234123457", "EAN-13", 0, kUtf8));
}

TEST(BarcodePath, GeneratedCodesDecode)
{
    struct Case {
        const char* format;
        QString text;
        QString decoded;
        ZXing::BarcodeFormat f;
    };
    // The decoded text is listed separately because EAN and UPC codes gain a check digit. For
    // EAN-8 "9638507" the weights 3 and 1 alternate: 27 + 6 + 9 + 8 + 15 + 0 + 21 = 86, and 4 more
    // reach 90, so the reader returns "96385074".
    const std::vector<Case> cases = {
        {"QRCode", "OVMark 二维码 42", "OVMark 二维码 42", ZXing::BarcodeFormat::QRCode},
        {"Aztec", "OVMark Aztec", "OVMark Aztec", ZXing::BarcodeFormat::Aztec},
        {"Codabar", "A123456B", "A123456B", ZXing::BarcodeFormat::Codabar},
        {"Code39", "OVMARK-39", "OVMARK-39", ZXing::BarcodeFormat::Code39},
        {"Code93", "OVMARK93", "OVMARK93", ZXing::BarcodeFormat::Code93},
        {"Code128", "OVMark-128", "OVMark-128", ZXing::BarcodeFormat::Code128},
        {"DataMatrix", "OVMark DM 2026", "OVMark DM 2026", ZXing::BarcodeFormat::DataMatrix},
        {"EAN-8", "9638507", "96385074", ZXing::BarcodeFormat::EAN8},
        {"EAN-13", "590123412345", "5901234123457", ZXing::BarcodeFormat::EAN13},
        {"ITF", "12345678", "12345678", ZXing::BarcodeFormat::ITF},
        {"PDF417", "OVMark PDF417", "OVMark PDF417", ZXing::BarcodeFormat::PDF417},
        {"UPC-A", "03600029145", "036000291452", ZXing::BarcodeFormat::UPCA},
        {"UPC-E", "0123456", "01234565", ZXing::BarcodeFormat::UPCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Ask the library for the matrix size so the rectangle keeps its aspect ratio.
        int size = 10;
        // These are starting sizes, and longer text enlarges the matrix. The smallest QR code has
        // 21 modules a side and the smallest Aztec code 15.
        if (c.f == ZXing::BarcodeFormat::QRCode)
            size = 21;
        else if (c.f == ZXing::BarcodeFormat::Aztec)
            size = 15;
        else if (c.f == ZXing::BarcodeFormat::DataMatrix)
            size = 12;
        const ZXing::BitMatrix m = referenceMatrix(c.text, c.f, size);
        const QRectF r(0, 0, m.width(), m.height()); // one unit per cell
        QString err;
        const QPainterPath p = OVzxing::ins()->createPath(c.text, c.format, r, KBarcodeOptions{}, kUtf8, &err);
        ASSERT_FALSE(p.isEmpty()) << err.toStdString();
        // The path fills its rectangle to the edge, so the white border of 10 cells supplies the
        // quiet zone a reader needs.
        const ZXing::Result res = decode(raster(p, r, 4, 10), c.f);
        ASSERT_TRUE(res.isValid()) << "not decoded";
        EXPECT_EQ(QString::fromStdString(res.text()), c.decoded);
        EXPECT_EQ(res.format(), c.f);
    }
}

TEST(BarcodePath, QrDecodesInOtherStyles)
{
    const QString text = QStringLiteral("OVMark style");
    const ZXing::BitMatrix m = referenceMatrix(text, ZXing::BarcodeFormat::QRCode, 21);
    const QRectF r(0, 0, m.width(), m.width());
    for (int style : {2, 3}) {
        SCOPED_TRACE(style);
        KBarcodeOptions o;
        o.moduleStyle = style;
        o.dotSize = 1.0; // one module
        const QPainterPath p = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
        // Touching dots leave gaps that break the finder patterns' runs for the reader; a raster
        // smoothed down to 4 px per module, as a camera sees the marked code, reads.
        const QImage fine = raster(p, r, 16, 10);
        const QImage img =
            fine.scaled(fine.width() / 4, fine.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The smoothed image has grey edges, and this binarizer splits it with a threshold taken
        // from the histogram rather than from local averages.
        const ZXing::Result res = decode(img, ZXing::BarcodeFormat::QRCode, ZXing::Binarizer::GlobalHistogram);
        ASSERT_TRUE(res.isValid());
        EXPECT_EQ(QString::fromStdString(res.text()), text);
    }
    KBarcodeOptions o;
    o.invert = true;
    o.quietZone = 4;
    const QPainterPath p = OVzxing::ins()->createPath(text, "QRCode", r, o, kUtf8);
    QImage img = raster(p, r, 6, 10);
    // The path marks the frame and the clear cells. After inverting the pixels these turn light
    // and the code's own modules dark, as the reader expects; the image border turns dark, so the
    // light margin comes from the path.
    img.invertPixels();
    const ZXing::Result res = decode(img, ZXing::BarcodeFormat::QRCode);
    ASSERT_TRUE(res.isValid());
    EXPECT_EQ(QString::fromStdString(res.text()), text);
}

TEST(BarcodePath, InvertedLinearCodeCarriesTheQuietZone)
{
    // Inverted, the clear cells are marked: the quiet zone set for the entity becomes blank
    // modules left and right of the bars, inside the one-cell frame, so a reader finds the
    // code's edges.
    const QString text = QStringLiteral("OVMark-128");
    KBarcodeOptions o;
    o.invert = true;
    o.quietZone = 10;
    ZXing::MultiFormatWriter w(ZXing::BarcodeFormat::Code128);
    w.setEncoding(ZXing::CharacterSet::UTF8);
    w.setMargin(0);
    // This width without margin is kept to show how much the quiet zone adds.
    const ZXing::BitMatrix bare = w.encode(text.toStdString(), 10, 10);
    w.setMargin(2 * o.quietZone); // half on either side
    const ZXing::BitMatrix m = w.encode(text.toStdString(), 10, 10);
    ASSERT_EQ(m.width(), bare.width() + 2 * o.quietZone);
    // The frame adds one cell on each side, in height as well as width, so one unit stays one
    // cell.
    const QRectF r(0, 0, m.width() + 2, m.height() + 2);
    const QPainterPath p = OVzxing::ins()->createPath(text, "Code128", r, o, kUtf8);
    expectBoxIs(p, r);
    for (int j = -1; j <= m.width(); ++j) {
        // The first test covers the frame at -1 and quiet columns 0 to 9, the second the last ten
        // columns and the frame at m.width(). Both frame columns therefore never reach m.get(),
        // which has no such cells.
        const bool quietOrFrame = j < o.quietZone || j >= m.width() - o.quietZone;
        const bool want = quietOrFrame || !m.get(j, m.height() / 2);
        ASSERT_EQ(coversCell(p, r, m.width() + 2, m.height() + 2, -1, j, m.height() / 2), want) << "column " << j;
    }
    QImage img = raster(p, r, 4, 10);
    img.invertPixels(); // the marks read dark on a light ground
    const ZXing::Result res = decode(img, ZXing::BarcodeFormat::Code128);
    ASSERT_TRUE(res.isValid());
    EXPECT_EQ(QString::fromStdString(res.text()), text);

    // Not inverted, the quiet zone counts for nothing, as for the 2-D kinds.
    o.invert = false;
    const QPainterPath plain = OVzxing::ins()->createPath(text, "Code128", QRectF(0, 0, bare.width(), 10), o, kUtf8);
    // Code128 starts with a bar, so column 0 is covered only if no quiet zone was put before it.
    EXPECT_TRUE(coversCell(plain, QRectF(0, 0, bare.width(), 10), bare.width(), 10, 0, 0, 5));
}
