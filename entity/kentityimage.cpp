/*
 * Loads a bitmap from disk, places it on the drawing and renders it for display or raster marking.
 * A path that cannot be read leaves the image null, and the entity lives on with an empty box.
 * Every construction ends in complete(), which fills in missing sizes and computes the box, so the
 * transformations here only edit a copy of the parameters and pass it to derived() with the loaded
 * bitmap. Mirroring and rotation stay parameters until prepared() applies them to a copy.
 */
#include "entity/kentityimage.h"

#include "geometry/geometryfunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the path only when it names a regular file of at most kMaxFileBytes: a FIFO, a
// device or a directory named in a document reads as an unreadable image, at once, instead
// of blocking or never ending. Checked before the open and again on the opened file.
bool openRegularFile(const QString& path, QFile& file)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat sb;
    if (name.isEmpty() || ::stat(name.constData(), &sb) != 0 || !S_ISREG(sb.st_mode)
        || sb.st_size > KEntityImage::kMaxFileBytes)
        return false;
    // The path may name something else since stat(): O_NONBLOCK keeps the open of a FIFO from
    // waiting for a writer, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The order decides who owns fd: QFile takes it over in the last operand only, so a failure
    // closes it here and after success file closes it.
    if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size > KEntityImage::kMaxFileBytes
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Reads the file unless its header announces more than the pixel cap.
QImage loadImage(const QString& path)
{
    QFile file;
    if (!openRegularFile(path, file))
        return QImage();
    // The suffix names the format as it would for a reader opened on the path.
    QImageReader reader(&file, QFileInfo(path).suffix().toLatin1());
    const QSize size = reader.size();
    // The product is taken in 64 bits: 50000 x 50000 is 2500000000, which would overflow an int
    // before the comparison. A format that gives no size beforehand is checked after decoding
    // instead.
    if (size.isValid() && qint64(size.width()) * size.height() > KEntityImage::kMaxPixels)
        return QImage();
    if (!size.isValid() && !reader.canRead())
        return QImage();
    QImage img = reader.read();
    if (!img.isNull() && qint64(img.width()) * img.height() > KEntityImage::kMaxPixels)
        return QImage();
    return img;
}

// Colour options, mirror and rotation shared by marking and drawing.
QImage prepared(QImage img, const KImageParam& p, const QSize* target)
{
    // img shares its pixels with the entity's bitmap; changing it in place detaches it first, so
    // the stored bitmap keeps its colours.
    if (p.invert)
        img.invertPixels(QImage::InvertRgb);
    if (p.greyScale)
        img = img.convertToFormat(QImage::Format_Grayscale8);
    // The target is the unrotated size, so scaling comes before rotation, which enlarges the
    // bitmap to hold its turned corners. Mirroring comes before it too, because the flips refer to
    // the bitmap's own axes.
    if (target)
        img = img.scaled(*target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (p.flipHori || p.flipVert)
        img = img.mirrored(p.flipHori, p.flipVert);
    if (p.angle != 0) {
        // Rows run downwards: -angle in the bitmap is +angle on the drawing.
        QTransform t;
        t.rotateRadians(-p.angle);
        img = img.transformed(t, Qt::SmoothTransformation);
    }
    return img;
}

} // namespace

// The path is read from the argument: m_image is declared before m_param and so is initialised
// first.
KEntityImage::KEntityImage(const KImageParam& param) : m_image(loadImage(param.path)), m_param(param) { complete(); }

KEntityImage::KEntityImage(const KImageParam& param, const QImage& image) : m_image(image), m_param(param)
{
    complete();
}

void KEntityImage::complete()
{
    setFlag(Closed, false);
    KImageParam& p = m_param;
    if (m_image.isNull()) {
        if (p.width < 0)
            p.width = 0;
        if (p.height < 0)
            p.height = 0;
    } else {
        // A missing size follows from the resolution: 300 pixels at 96 dpi give 300 * 25.4 / 96 =
        // 79.375 mm.
        if (p.width <= 0)
            p.width = m_image.width() * 25.4 / m_image.logicalDpiX();
        if (p.height <= 0)
            p.height = m_image.height() * 25.4 / m_image.logicalDpiY();
    }
    p.angle = std::fmod(p.angle, 2 * M_PI);
    if (m_image.isNull()) {
        setBox(0, 0, 0, 0);
        return;
    }
    const double hw = p.width / 2;
    const double hh = p.height / 2;
    if (p.angle == 0) {
        setBox(p.cx - hw, p.cy - hh, p.cx + hw, p.cy + hh);
        return;
    }
    // The box encloses the four turned corners: a 40 x 20 image at a quarter turn gets a box 20
    // wide and 40 high.
    const double c = std::cos(p.angle);
    const double s = std::sin(p.angle);
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const QPointF& q : {QPointF(-hw, -hh), QPointF(hw, -hh), QPointF(hw, hh), QPointF(-hw, hh)}) {
        const double x = p.cx + q.x() * c - q.y() * s;
        const double y = p.cy + q.x() * s + q.y() * c;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    setBox(x0, y0, x1, y1);
}

void KEntityImage::setObject(const QJsonObject& json) { m_object = json.toVariantMap(); }

KEntityHandle KEntityImage::derived(const KImageParam& param) const
{
    auto* e = new KEntityImage(param, m_image);
    e->m_object = m_object;
    return carryAttributes(KEntityHandle(e));
}

KEntityHandle KEntityImage::translated(double dx, double dy) const
{
    KImageParam p = m_param;
    p.cx += dx;
    p.cy += dy;
    return derived(p);
}

KEntityHandle KEntityImage::clone() const { return derived(m_param); }

KEntityHandle KEntityImage::scaled(const QPointF& pivot, double sx, double sy) const
{
    KImageParam p = m_param;
    p.cx = (p.cx - pivot.x()) * sx + pivot.x();
    p.cy = (p.cy - pivot.y()) * sy + pivot.y();
    // At zero or half a turn the bitmap's sides lie along the same drawing axes, so sx acts on the
    // width and a negative factor becomes a flip.
    const double e = std::fmod(p.angle, M_PI);
    if (std::fabs(e) < 1e-6) {
        p.width *= std::fabs(sx);
        p.height *= std::fabs(sy);
        if (sx < 0)
            p.flipHori = !p.flipHori;
        if (sy < 0)
            p.flipVert = !p.flipVert;
    } else if (std::fabs(std::fmod(p.angle, M_PI / 2)) < 1e-6) {
        // At a quarter turn the width runs along y, so the factors swap: 40 x 20 with sx = 2, sy =
        // 3 becomes 120 x 40.
        p.width *= std::fabs(sy);
        p.height *= std::fabs(sx);
        if (sy < 0)
            p.flipHori = !p.flipHori;
        if (sx < 0)
            p.flipVert = !p.flipVert;
    } else {
        // Uneven scaling at other angles would shear the bitmap, which the parameters cannot
        // express, so both sides take the mean: 2 and 4 give 3. Mirroring one axis also reverses
        // the angle, pi/6 becoming 11pi/6.
        const double s = (std::fabs(sx) + std::fabs(sy)) / 2;
        p.width *= s;
        p.height *= s;
        if (sx < 0 && sy >= 0) {
            p.flipHori = !p.flipHori;
            p.angle = std::fmod(2 * M_PI - p.angle, 2 * M_PI);
        } else if (sy < 0 && sx >= 0) {
            p.flipVert = !p.flipVert;
            p.angle = std::fmod(2 * M_PI - p.angle, 2 * M_PI);
        } else if (sx < 0 && sy < 0) {
            p.flipHori = !p.flipHori;
            p.flipVert = !p.flipVert;
        }
    }
    return derived(p);
}

KEntityHandle KEntityImage::rotated(const QPointF& pivot, double angle) const
{
    KImageParam p = m_param;
    // The argument is in degrees, the stored angle in radians.
    const double a = angle * M_PI / 180;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double dx = p.cx - pivot.x();
    const double dy = p.cy - pivot.y();
    p.cx = pivot.x() + dx * c - dy * s;
    p.cy = pivot.y() + dx * s + dy * c;
    p.angle = std::fmod(p.angle + a, 2 * M_PI);
    return derived(p);
}

std::vector<QPointF> KEntityImage::toPoints(double) const
{
    // The outline is the axis-aligned box even for a rotated image, closed by repeating the first
    // corner.
    return {QPointF(minX(), minY()), QPointF(minX(), maxY()), QPointF(maxX(), maxY()), QPointF(maxX(), minY()),
            QPointF(minX(), minY())};
}

QPointF KEntityImage::nearestPoint(const QPointF& q) const
{
    if (q.x() >= minX() && q.x() <= maxX() && q.y() >= minY() && q.y() <= maxY())
        return q;
    return noPoint();
}

QImage KEntityImage::processedImage() const
{
    if (m_image.isNull())
        return QImage();
    // Truncated, but not below a whole count that round-off missed: at the size taken from
    // the file the bitmap keeps its own pixel count.
    auto pixels = [](double v) { return std::trunc(v + 1e-9 * std::max(1.0, std::fabs(v))); };
    const double w = pixels(m_param.width * m_image.logicalDpiX() / 25.4);
    const double h = pixels(m_param.height * m_image.logicalDpiY() / 25.4);
    // Tested before the casts, since converting a non-finite or too large double to int is
    // undefined. With both sides at least 1, the area cap also bounds each side.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1 || h < 1 || w * h > double(kMaxPixels))
        return QImage();
    const QSize target(static_cast<int>(w), static_cast<int>(h));
    return prepared(m_image, m_param, &target);
}

void KEntityImage::draw(QPainter* painter)
{
    if (!painter)
        return;
    const QRectF box = boundingRect();
    painter->save();
    if (!m_image.isNull()) {
        // The drawing's y axis points up, image rows run down.
        const QImage img = prepared(m_image, m_param, nullptr).mirrored(false, true);
        painter->drawImage(box, img);
    }
    QPen pen(color(), 0, Qt::SolidLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(box);
    painter->restore();
}
