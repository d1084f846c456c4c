/*
 * Text becomes an outline in stages: the input is checked, the library encodes it into a bit
 * matrix, and the chosen cells are added to a painter path that is then flipped, scaled and moved
 * into the target rectangle. The validity query runs the same check and encoding but drops the
 * matrix. Library exceptions end here, as an empty path with a message or as false.
 */
#include "entity/ovzxing.h"

#include <QTransform>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Encodes at size x size cells; a linear writer adds margin blank modules, half of them on
// either side. Throws the library's exceptions.
ZXing::BitMatrix encode(const QString& text, ZXing::BarcodeFormat format, const QString& charset, int size,
                        int eccLevel, int margin = 0)
{
    ZXing::MultiFormatWriter writer(format);
    const ZXing::CharacterSet cs = ZXing::CharacterSetFromString(charset.toStdString());
    if (cs != ZXing::CharacterSet::Unknown)
        writer.setEncoding(cs);
    writer.setMargin(margin);
    writer.setEccLevel(eccLevel);
    // The installed writer has no setting for the QR version or the mask pattern.
    return writer.encode(text.toStdString(), size, size);
}

bool checkInput(const QString& text, ZXing::BarcodeFormat format, const QString& formatName, QString* error)
{
    // The format is tested first, so an unknown format with empty text reports the format. error
    // may be null, as isValid passes it.
    if (format == ZXing::BarcodeFormat::None) {
        if (error)
            *error = QStringLiteral("unsupported barcode format: %1").arg(formatName);
        return false;
    }
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty barcode text");
        return false;
    }
    return true;
}

} // namespace

OVzxing* OVzxing::ins()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static OVzxing instance;
    return &instance;
}

QPainterPath OVzxing::createPath(const QString& text, const QString& formatName, const QRectF& rect,
                                 const KBarcodeOptions& o, const QString& charset, QString* error) const
{
    if (error)
        error->clear();
    QPainterPath path;
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()) || rect.width() <= 0 || rect.height() <= 0) {
        if (error)
            *error = QStringLiteral("invalid barcode size");
        return path;
    }
    const ZXing::BarcodeFormat format = ZXing::BarcodeFormatFromString(formatName.toStdString());
    if (!checkInput(text, format, formatName, error))
        return path;

    int size = 10;
    int style = 0;
    // Doubled because the zone lies on both sides: QR version 2 with quietZone 4 asks for 4 * 2 +
    // 17 + 8 = 33 cells at scale 1.
    const int quiet = o.invert ? 2 * o.quietZone : 0;
    // The 2-D kinds get their quiet zone from the larger requested size; a linear code is as
    // wide as its modules whatever is asked, so its quiet zone is the writer's margin.
    int margin = 0;
    switch (format) {
    case ZXing::BarcodeFormat::Aztec:
        size = o.moduleScale * (15 + quiet);
        style = o.moduleStyle;
        break;
    case ZXing::BarcodeFormat::DataMatrix:
        size = o.moduleScale * (12 + quiet);
        style = o.moduleStyle;
        break;
    case ZXing::BarcodeFormat::QRCode:
        size = o.moduleScale * ((o.qrVersion == 0 ? 21 : 4 * o.qrVersion + 17) + quiet);
        style = o.moduleStyle;
        break;
    // Kinds not listed keep style 0 and size 10, so moduleStyle and moduleScale do not affect
    // them.
    default: margin = o.invert ? 2 * std::max(0, o.quietZone) : 0; break;
    }

    ZXing::BitMatrix m;
    try {
        m = encode(text, format, charset, size, o.eccLevel, margin);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return QPainterPath();
    }
    const int W = m.width();
    const int H = m.height();
    if (W <= 0 || H <= 0)
        return path;

    const bool blank = o.blankArea && o.blankWidth != 0 && o.blankHeight != 0;
    // Both bounds are included and the halves are whole numbers: with W = 21, a blankWidth of 4 or
    // 5 skips columns 8 to 12.
    const int bx0 = W / 2 - o.blankWidth / 2;
    const int bx1 = W / 2 + o.blankWidth / 2;
    const int by0 = H / 2 - o.blankHeight / 2;
    const int by1 = H / 2 + o.blankHeight / 2;

    const double cell = rect.width() / W;
    // Dot size as a share of a cell, capped at 1: a width of 42 over 21 cells gives cell = 2, so
    // dotSize 1 becomes 0.5 and 3 becomes 1.
    const double d = o.dotSize > cell ? 1.0 : o.dotSize / cell;

    QPolygonF circle;
    // A 30-sided polygon about the origin. Once translated it is centred on a cell's corner, an
    // offset shared by all dots that the final fit takes out.
    if (style == 2) {
        for (int k = 0; k < 30; ++k) {
            const double a = k * 2 * M_PI / 30;
            circle << QPointF(d / 2 * std::cos(a), d / 2 * std::sin(a));
        }
        circle << circle.first();
    }

    for (int i = 0; i < H; ++i) {
        for (int j = 0; j < W; ++j) {
            if (blank && j >= bx0 && j <= bx1 && i >= by0 && i <= by1)
                continue;
            if (m.get(j, i) == o.invert)
                continue;
            switch (style) {
            case 0: path.addRect(j, i, 1, 1); break;
            case 1: path.addPolygon(QPolygonF(QVector<QPointF>{QPointF(j, i), QPointF(j + 0.001, i + 0.001)})); break;
            case 2: path.addPolygon(circle.translated(j, i)); break;
            case 3: path.addRect(j, i, d, d); break;
            default: break;
            }
        }
    }

    if (style == 0) {
        if (!o.invert) {
            path = path.simplified();
        } else {
            // Odd-even filling cancels the light cells drawn so far, which leaves the dark ones
            // and the blanked area. The larger rectangle has to wait until after simplified(), or
            // it would take part in that cancelling.
            path.addRect(0, 0, W, H);
            path.setFillRule(Qt::OddEvenFill);
            path = path.simplified();
            path.addRect(-1, -1, W + 2, H + 2);
        }
    }
    if (path.isEmpty())
        return path;

    const QRectF b = path.boundingRect();
    // Scaling follows the drawn outline, not W and H, so empty outer rows or columns do not shrink
    // the symbol. The minus on sy turns rows that grow downward into a y axis that points up.
    const double sx = b.width() > 0 ? rect.width() / b.width() : 1.0;
    const double sy = b.height() > 0 ? rect.height() / b.height() : 1.0;
    path = QTransform::fromScale(sx, -sy).map(path);
    const QRectF nb = path.boundingRect();
    path.translate(rect.right() - nb.right(), rect.top() - nb.top());
    return path;
}

bool OVzxing::isValid(const QString& text, const QString& formatName, int, const QString& charset) const
{
    const ZXing::BarcodeFormat format = ZXing::BarcodeFormatFromString(formatName.toStdString());
    if (!checkInput(text, format, formatName, nullptr))
        return false;
    try {
        // The default error correction is used, so createPath with a higher eccLevel can still
        // fail on text accepted here.
        encode(text, format, charset, 10, -1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
