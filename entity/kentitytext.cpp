/*
 * Turns a string into glyph outlines, one spline per contour, and keeps hatch fills over them. The
 * text fields are the source: changing them rebuilds the outlines and marks the fills dirty, and
 * rebuildHatch makes the fills again only when that mark is set. Transforms never touch the
 * outlines; they work out new fields and build a fresh text from them, so the result stays
 * editable text. toEntities brings outlines, fills and nesting up to date in that order and
 * returns them for marking. Angles are stored in radians, while rotated takes degrees.
 */
#include "entity/kentitytext.h"

#include "entity/kentityhatch.h"
#include "entity/kentityspline.h"
#include "entity/khatchgenerator.h"

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// Whether theta is within 1e-6 of a multiple of m (either side of it).
bool nearMultiple(double theta, double m)
{
    // Just short of a multiple the remainder is close to m and not to 0, so the distance to both
    // ends is tested.
    const double r = std::fmod(std::fabs(theta), m);
    return std::min(r, m - r) < 1e-6;
}

QPointF anchorOf(const QRectF& box, int alignment)
{
    const double cx = (box.left() + box.right()) / 2, cy = (box.top() + box.bottom()) / 2;
    // Rows of three from the bottom: minY, centre, maxY; columns minX, centre, maxX.
    if (alignment < 0 || alignment > 8)
        alignment = 0;
    // For example, 5 gives column 2 and row 1: the right edge at mid height. Values outside 0..8
    // fall back to the corner at minX, minY.
    const int col = alignment % 3, row = alignment / 3;
    const double ax = col == 0 ? box.left() : (col == 1 ? cx : box.right());
    const double ay = row == 0 ? box.top() : (row == 1 ? cy : box.bottom());
    return QPointF(ax, ay);
}

} // namespace

KEntityText::KEntityText(const QString& text, const QString& fontName, int alignment, double x, double y,
                         double charHeight, double charWidthScale, double charSpace, double rotateAngle, bool backward,
                         bool upsideDown)
    : m_text(text), m_fontName(fontName), m_alignment(alignment), m_x(x), m_y(y), m_charHeight(charHeight),
      m_charWidthScale(charWidthScale), m_charSpace(charSpace), m_rotateAngle(rotateAngle), m_backward(backward),
      m_upsideDown(upsideDown)
{
    // The number of parameter sets is fixed here; setHatchParam replaces a set but never adds one.
    for (int i = 0; i < KEntityHatch::kSetCount; ++i)
        m_params.append(KHatchParam());
    rebuildOutlines();
}

void KEntityText::rebuildOutlines()
{
    // buildGlyphs appends to the list, so the old outlines must go first.
    m_glyphs.clear();
    buildGlyphs();
    bool closed = true;
    // One open contour makes the whole text open; a text without glyphs counts as closed.
    for (const KEntityHandle& g : m_glyphs)
        closed = closed && g->isClosed();
    setShapeFlags(closed, false);
    const QRectF box = entitiesBoundingRect(m_glyphs);
    setBox(box.left(), box.top(), box.right(), box.bottom());
    // The present fills belong to the old outlines, so they are marked for rebuilding.
    setFlag(PathDirty, true);
}

void KEntityText::buildGlyphs()
{
    // Heights strictly between -0.5 and 0.5 are raised by 1: 0.2 becomes 1.2 and -0.2 becomes 0.8.
    // The member itself changes, so properties() and copies carry the raised value.
    if (m_charHeight > -0.5 && m_charHeight < 0.5)
        m_charHeight += 1;
    if (m_text.isEmpty())
        return;
    QFont font(m_fontName);
    QRawFont raw = QRawFont::fromFont(font);
    // The pixel size is pinned to 96 dpi, so a document keeps its size on every screen.
    const double pixelSize = std::fabs(m_charHeight) * 96.0 / 72.0;
    // Written as a negation so that NaN is refused too. The text then has no glyphs.
    if (!raw.isValid() || !(pixelSize > 0) || !std::isfinite(pixelSize))
        return;
    raw.setPixelSize(pixelSize);

    // Font outlines have y pointing down; the -1 turns them upright for y up, and the width scale
    // is applied in the same step.
    const QTransform flip = QTransform::fromScale(m_charWidthScale, -1);
    QList<KEntityHandle> local;
    double advance = 0;
    const int layerBits = layer();
    // By code point: a character outside the basic plane is one glyph, not two halves.
    const QVector<uint> codePoints = m_text.toUcs4();
    for (uint cp : codePoints) {
        const QVector<quint32> indexes = raw.glyphIndexesForString(QString::fromUcs4(&cp, 1));
        if (indexes.isEmpty())
            continue;
        QPainterPath glyph = flip.map(raw.pathForGlyph(indexes.first()));
        const QRectF gbox = glyph.boundingRect();
        // Each glyph is set by the left edge of its ink, without the font's own side bearings.
        // With widths 10 and 6 and spacing 2, glyphs start at 0, 12 and 20. A glyph with no ink
        // advances by the spacing alone.
        const double dx = advance - gbox.left();
        QPainterPath collected;
        const int n = glyph.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = glyph.elementAt(i);
            if (e.type == QPainterPath::MoveToElement) {
                collected.moveTo(e.x + dx, e.y);
            } else if (e.type == QPainterPath::LineToElement) {
                collected.lineTo(e.x + dx, e.y);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
                const QPainterPath::Element c2 = glyph.elementAt(i + 1);
                const QPainterPath::Element end = glyph.elementAt(i + 2);
                collected.cubicTo(e.x + dx, e.y, c2.x + dx, c2.y, end.x + dx, end.y);
                i += 2;
            }
            // Tested after a cubic has skipped its two extra elements, so the look-ahead sees the
            // next piece. A contour ends at the following move or at the end of the glyph, and
            // holes become splines of their own.
            const bool last = i + 1 >= n;
            if ((last || glyph.elementAt(i + 1).type == QPainterPath::MoveToElement) && collected.elementCount() > 0) {
                KEntityHandle s(new KEntitySpline(collected));
                s->setLayer(layerBits);
                local << s;
                collected = QPainterPath();
            }
        }
        advance += gbox.width() + m_charSpace;
    }
    if (local.isEmpty())
        return;
    // The anchor comes from the box of the whole line before mirroring and turning. That point is
    // moved to (m_x, m_y), which then stays fixed.
    const QPointF a = anchorOf(entitiesBoundingRect(local), m_alignment);
    const QPointF anchor(m_x, m_y);
    // The order matters: the mirrors act along the text's own axes, so they must precede the
    // rotation. Done afterwards, they would mirror the turned text along the drawing's axes.
    for (KEntityHandle g : local) {
        g = g->translated(m_x - a.x(), m_y - a.y());
        if (m_backward)
            g = g->scaled(anchor, -1, 1);
        if (m_upsideDown)
            g = g->scaled(anchor, 1, -1);
        if (m_rotateAngle != 0)
            g = g->rotated(anchor, m_rotateAngle * kRadToDeg);
        m_glyphs << g;
    }
}

// Only marks the fills as stale; they are remade at the next rebuildHatch or toEntities. An index
// out of range changes nothing and returns false.
bool KEntityText::setHatchParam(int index, const KHatchParam& set)
{
    if (index < 0 || index >= m_params.size())
        return false;
    m_params[index] = set;
    setFlag(PathDirty, true);
    return true;
}

void KEntityText::rebuildHatch()
{
    if (!isPathDirty())
        return;
    m_fills.clear();
    m_islands.clear();
    // Passed on to generateHatchFills together with the islands. It stays true when there are no
    // glyphs, as there is nothing to nest.
    m_nested = true;
    // The internal hatch over the outlines: its fills and its nesting, without its contours.
    if (!m_glyphs.isEmpty())
        generateHatchFills(m_glyphs, m_params, m_fills, m_islands, m_nested);
    setFlag(PathDirty, false);
}

QList<KEntityHandle> KEntityText::toEntities()
{
    // A text that has characters but no outlines gets another try, for instance when its font was
    // not valid earlier. This has to come before rebuildHatch, because it sets the dirty mark.
    if (m_glyphs.isEmpty() && !m_text.isEmpty()) {
        rebuildOutlines();
    }
    rebuildHatch();
    // Nesting not yet made is made here once and kept until the fills are next rebuilt.
    if (!m_nested) {
        hatchIslands(m_glyphs, m_islands);
        m_nested = true;
    }
    return hatchMarkingOrder(m_islands, m_fills.entities(), hatchEnableContour, hatchContourFirst);
}

// Absent keys leave their fields alone. Values are converted through QVariant, so the string "12"
// is accepted as the number 12, and a string that is no number gives 0.
void KEntityText::setProperties(const QJsonObject& object)
{
    const QVariantMap m = object.toVariantMap();
    auto num = [&](const char* key, double& field) {
        if (m.contains(QLatin1String(key)))
            field = m.value(QLatin1String(key)).toDouble();
    };
    if (m.contains(QStringLiteral("text")))
        m_text = m.value(QStringLiteral("text")).toString();
    if (m.contains(QStringLiteral("fontName")))
        m_fontName = m.value(QStringLiteral("fontName")).toString();
    if (m.contains(QStringLiteral("alignment")))
        m_alignment = m.value(QStringLiteral("alignment")).toInt();
    num("x", m_x);
    num("y", m_y);
    num("charHeight", m_charHeight);
    num("charWidthScale", m_charWidthScale);
    num("charSpace", m_charSpace);
    num("rotateAngle", m_rotateAngle);
    if (m.contains(QStringLiteral("backward")))
        m_backward = m.value(QStringLiteral("backward")).toBool();
    if (m.contains(QStringLiteral("upsideDown")))
        m_upsideDown = m.value(QStringLiteral("upsideDown")).toBool();
    rebuildOutlines();
}

// Uses the same keys that setProperties reads, so the object can be fed back to it. The hatch sets
// and contour switches are not in it.
QJsonObject KEntityText::properties() const
{
    QJsonObject o;
    o.insert(QStringLiteral("text"), m_text);
    o.insert(QStringLiteral("fontName"), m_fontName);
    o.insert(QStringLiteral("alignment"), m_alignment);
    o.insert(QStringLiteral("x"), m_x);
    o.insert(QStringLiteral("y"), m_y);
    o.insert(QStringLiteral("charHeight"), m_charHeight);
    o.insert(QStringLiteral("charWidthScale"), m_charWidthScale);
    o.insert(QStringLiteral("charSpace"), m_charSpace);
    o.insert(QStringLiteral("rotateAngle"), m_rotateAngle);
    o.insert(QStringLiteral("backward"), m_backward);
    o.insert(QStringLiteral("upsideDown"), m_upsideDown);
    return o;
}

void KEntityText::setLayer(int layer)
{
    // The base goes first, because buildGlyphs gives new outlines the layer it reads from layer().
    KEntity::setLayer(layer);
    if (m_glyphs.isEmpty())
        buildGlyphs();
    for (const KEntityHandle& g : m_glyphs)
        g->setLayer(layer);
    // The nesting may hold reversed copies of the outlines; they follow too.
    for (const QList<KEntityHandle>& island : m_islands)
        for (const KEntityHandle& c : island)
            c->setLayer(layer);
}

QPointF KEntityText::nearestPoint(const QPointF&) const
{
    // A point at the largest finite coordinates keeps text from being picked as the nearest
    // entity.
    const double big = std::numeric_limits<double>::max();
    return QPointF(big, big);
}

KEntityText::Fields KEntityText::fields() const
{
    // The order must match the struct: most members are doubles, so two swapped values would still
    // compile.
    return {m_text,           m_fontName,  m_alignment,   m_x,        m_y,         m_charHeight,
            m_charWidthScale, m_charSpace, m_rotateAngle, m_backward, m_upsideDown};
}

// The outlines are built again from the font, not copied. The hatch sets and switches are carried
// over one by one, and rebuildHatch comes last because it works from those sets and the outlines.
KEntityHandle KEntityText::copyFrom(const Fields& f) const
{
    auto* t = new KEntityText(f.text, f.fontName, f.alignment, f.x, f.y, f.charHeight, f.charWidthScale, f.charSpace,
                              f.rotateAngle, f.backward, f.upsideDown);
    KEntityHandle h(t);
    copyAttributesTo(h);
    t->setLayer(layer());
    for (int i = 0; i < m_params.size(); ++i)
        t->setHatchParam(i, m_params[i]);
    t->hatchEnableContour = hatchEnableContour;
    t->hatchContourFirst = hatchContourFirst;
    t->rebuildHatch();
    return h;
}

KEntityHandle KEntityText::translated(double dx, double dy) const
{
    Fields f = fields();
    f.x += dx;
    f.y += dy;
    return copyFrom(f);
}

KEntityHandle KEntityText::clone() const { return copyFrom(fields()); }

KEntityHandle KEntityText::rotated(const QPointF& pivot, double angle) const
{
    QTransform r;
    r.rotate(angle);
    // Rotates the anchor about the pivot: with pivot (10,0), anchor (20,0) and 90 degrees this is
    // (10,0) - (0,10) + (0,20) = (10,10).
    const QPointF a = pivot - r.map(pivot) + r.map(QPointF(m_x, m_y));
    Fields f = fields();
    f.x = a.x();
    f.y = a.y();
    f.rotateAngle += angle * kDegToRad;
    return copyFrom(f);
}

KEntityHandle KEntityText::scaled(const QPointF& pivot, double sx, double sy) const
{
    const QTransform s = QTransform::fromScale(sx, sy);
    const QPointF a = pivot - s.map(pivot) + s.map(QPointF(m_x, m_y));
    Fields f = fields();
    f.x = a.x();
    f.y = a.y();
    const double theta = m_rotateAngle;
    const bool halfTurns = nearMultiple(theta, kPi);
    const bool quarterTurns = !halfTurns && nearMultiple(theta, kPi / 2);
    // At a quarter turn the text's height runs along x: the factors swap.
    const double heightFactor = std::fabs(quarterTurns ? sx : sy);
    // The spacing runs along the baseline and so scales with the width. At a quarter turn, sx = 2
    // and sy = 3 double the height and triple the width.
    const double widthFactor = std::fabs(quarterTurns ? sy : sx);
    f.charHeight *= heightFactor;
    f.charWidthScale *= widthFactor;
    f.charSpace *= widthFactor;
    // Here the text's axes lie along the drawing's, so a mirror is just a toggled flag and the
    // angle stays.
    if (halfTurns) {
        if (sx < 0)
            f.backward = !f.backward;
        if (sy < 0)
            f.upsideDown = !f.upsideDown;
    } else if (quarterTurns) {
        // At a quarter turn the baseline runs along y, so a negative sy reverses it and a negative
        // sx flips the height.
        if (sy < 0)
            f.backward = !f.backward;
        if (sx < 0)
            f.upsideDown = !f.upsideDown;
    } else if (sx < 0 && sy < 0) {
        // Both negative is a half-turn, not a mirror.
        f.rotateAngle = theta + kPi;
    } else if (sx < 0 || sy < 0) {
        // The new angle is that of the mirrored baseline; the common factor 100 cancels out. With
        // theta = 0.5, sx = -1 and sy = 1 it is pi - 0.5, about 2.64. That turn plus a flip of the
        // height equals the mirror, hence the toggle below.
        double t = std::atan2(sy * 100 * std::sin(theta), sx * 100 * std::cos(theta));
        if (t < 0)
            t += 2 * kPi;
        f.rotateAngle = t;
        f.upsideDown = !f.upsideDown;
    }
    return copyFrom(f);
}
