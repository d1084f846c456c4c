#include "document/kdxffile.h"

#include "document/kdrawingdocument.h"
#include "document/kdxfwriter.h"
#include "entity/entityexplosion.h"
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityspline.h"
#include "geometry/drawinglimit.h"
#include "geometry/kbspline.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainterPath>
#include <QTemporaryFile>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace {

using ov::geo::withinDrawing;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-6;
constexpr std::size_t kMaxKnots = 10000;

std::atomic<qint64>& entityCap()
{
    static std::atomic<qint64> cap{kDxfMaxEntities};
    return cap;
}

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Whether an entity made from a file is one a drawing can hold: every number finite and the
// box within the drawing's reach.
bool drawable(const KEntity& e)
{
    for (double v : e.params())
        if (!std::isfinite(v))
            return false;
    return withinDrawing(e.minX()) && withinDrawing(e.minY()) && withinDrawing(e.maxX()) && withinDrawing(e.maxY());
}

struct KDxfBlock {
    QPointF basePoint;
    QList<KEntityHandle> entities;
};

// The callbacks of one import. Entities are collected per DXF layer (or into the block being
// defined) and handed out only when the whole file was read.
class KDxfImport : public DL_CreationAdapter {
public:
    void addBlock(const DL_BlockData& d) override
    {
        KDxfBlock block;
        block.basePoint = QPointF(d.bpx, d.bpy);
        blocks.insert(d.name, block);
        currentBlock = d.name;
    }
    void endBlock() override { currentBlock.clear(); }

    void addPoint(const DL_PointData& d) override
    {
        if (!allFinite({d.x, d.y}))
            return skip();
        collect(KEntityHandle(new KEntityPoint(d.x, d.y)));
    }

    void addLine(const DL_LineData& d) override
    {
        if (!allFinite({d.x1, d.y1, d.x2, d.y2}))
            return skip();
        if (std::fabs(d.x2 - d.x1) < kTiny && std::fabs(d.y2 - d.y1) < kTiny)
            return;
        collect(KEntityHandle(new KEntityLine(d.x1, d.y1, d.x2, d.y2)));
    }

    void addArc(const DL_ArcData& d) override
    {
        if (!allFinite({d.cx, d.cy, d.radius, d.angle1, d.angle2}) || !withinDrawing(d.radius))
            return skip();
        const double z = extrusionZ();
        const double a1 = d.angle1, a2 = d.angle2;
        double cx = d.cx, start = a1, end = a2;
        if (z > 0) {
            start = a1 > a2 ? a1 - 360 : a1;
        } else if (z < 0) {
            // The object coordinate system is mirrored in x.
            cx = -d.cx;
            if (a1 <= 180)
                start = 180 - a1;
            else if (a1 <= 360)
                start = 540 - a1;
            const double sweep = (a2 > a1 ? a2 : a2 + 360) - a1;
            end = start - sweep;
            if (end > 360)
                end -= 360;
            else if (end < -360)
                end += 360;
        }
        collect(KEntityHandle(new KEntityArc(cx, d.cy, d.radius, start * kPi / 180, end * kPi / 180)));
    }

    void addCircle(const DL_CircleData& d) override
    {
        if (!allFinite({d.cx, d.cy}) || !withinDrawing(d.radius))
            return skip();
        const bool mirrored = extrusionZ() < 0;
        // A negative radius is the circle of its size, as other readers take it.
        collect(
            KEntityHandle(new KEntityCircle(mirrored ? -d.cx : d.cx, d.cy, std::fabs(d.radius), kPi / 4, mirrored)));
    }

    void addEllipse(const DL_EllipseData& d) override
    {
        if (!allFinite({d.cx, d.cy, d.mx, d.my, d.ratio, d.angle1, d.angle2}) || !withinDrawing(d.mx)
            || !withinDrawing(d.my) || !withinDrawing(d.ratio))
            return skip();
        const double z = extrusionZ();
        const double p1 = d.angle1, p2 = d.angle2;
        double start = p1, end = p2;
        if (z > 0) {
            start = p2 < p1 ? p1 - 2 * kPi : p1;
        } else if (z < 0) {
            double sweep = p2 - p1;
            if (p2 < p1)
                sweep += 2 * kPi;
            while (sweep < 0)
                sweep += 2 * kPi;
            while (sweep > 2 * kPi)
                sweep -= 2 * kPi;
            start = std::atan2(-std::sin(p1), std::cos(p1));
            if (start < 0)
                start += 2 * kPi;
            end = start - sweep;
            if (end > 2 * kPi)
                end -= 2 * kPi;
            else if (end < -2 * kPi)
                end += 2 * kPi;
        }
        collect(KEntityHandle(new KEntityEllipse(d.cx, d.cy, d.mx, d.my, d.ratio, start, end)));
    }

    void addPolyline(const DL_PolylineData& d) override
    {
        vertices.clear();
        badNumbers = false;
        closed = d.flags & 1;
        polylineMirrored = extrusionZ() < 0;
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (!allFinite({d.x, d.y, d.bulge}))
            badNumbers = true;
        if (polylineMirrored)
            vertices << KPolylineVertex{-d.x, d.y, -d.bulge};
        else
            vertices << KPolylineVertex{d.x, d.y, d.bulge};
    }

    void addSpline(const DL_SplineData& d) override
    {
        splineDegree = int(d.degree);
        closed = d.flags & 1;
        badNumbers = false;
    }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        if (!withinDrawing(d.x) || !withinDrawing(d.y))
            badNumbers = true;
        controlPoints << QPointF(d.x, d.y);
    }
    void addKnot(const DL_KnotData& d) override
    {
        if (!std::isfinite(d.k))
            badNumbers = true;
        knots << d.k;
    }

    void addInsert(const DL_InsertData& d) override;
    void endEntity() override
    {
        finishPolyline();
        finishSpline();
    }

    // The collected entities in cutting order, with layer and order index set.
    QList<KEntityHandle> addToDocument() const;

    bool failed = false;
    // Entities left out for numbers a drawing cannot hold.
    qint64 skipped = 0;

private:
    void skip() { ++skipped; }
    double extrusionZ() { return getExtrusion()->getDirection()[2]; }
    void fail(const QString& why)
    {
        if (!failed)
            qWarning().noquote() << why;
        failed = true;
    }
    void collect(const KEntityHandle& e) { collect(e, getAttributes().getLayer()); }
    void collect(const KEntityHandle& e, const std::string& layer);
    void finishPolyline();
    void finishSpline();
    void makeSpline();

    std::string currentBlock;
    QMap<std::string, KDxfBlock> blocks;
    QMap<std::string, QList<KEntityHandle>> layerGroups;
    QList<KPolylineVertex> vertices;
    bool closed = false;
    bool polylineMirrored = false;
    bool badNumbers = false; // of the polyline or spline being read
    int splineDegree = 0;
    QVector<QPointF> controlPoints;
    QVector<double> knots;
    qint64 generated = 0;
    const qint64 cap = entityCap();
};

void KDxfImport::collect(const KEntityHandle& e, const std::string& layer)
{
    if (failed)
        return;
    if (++generated > cap) {
        fail(QStringLiteral("DXF import stopped: more than %1 entities").arg(cap));
        return;
    }
    if (!currentBlock.empty()) {
        auto it = blocks.find(currentBlock);
        if (it != blocks.end()) {
            const QPointF b = it->basePoint;
            const KEntityHandle placed = b.isNull() ? e : e->translated(-b.x(), -b.y());
            if (!drawable(*placed))
                return skip();
            it->entities << placed;
        }
        return;
    }
    if (!drawable(*e))
        return skip();
    layerGroups[layer] << e;
}

void KDxfImport::finishPolyline()
{
    if (badNumbers && !vertices.isEmpty()) {
        skip();
        vertices.clear();
    }
    if (vertices.size() > 1) {
        if (closed)
            vertices << vertices.first();
        const bool degenerate = vertices.size() == 2 && std::fabs(vertices[1].x - vertices[0].x) < kTiny
            && std::fabs(vertices[1].y - vertices[0].y) < kTiny;
        if (!degenerate)
            collect(KEntityHandle(new KEntityPolyline(vertices)));
    }
    vertices.clear();
}

void KDxfImport::finishSpline()
{
    if (badNumbers && (!knots.isEmpty() || !controlPoints.isEmpty())) {
        skip();
        knots.clear();
    }
    badNumbers = false;
    if (!knots.isEmpty()) {
        if (std::size_t(knots.size()) > kMaxKnots)
            qWarning().noquote() << QStringLiteral("knots over size ") + QString::number(knots.size());
        else
            makeSpline();
    }
    controlPoints.clear();
    knots.clear();
}

void KDxfImport::makeSpline()
{
    const int n = controlPoints.size();
    const int degree = splineDegree;
    if (degree < 1 || degree > 3) {
        qWarning().noquote() << QStringLiteral("DXF spline of degree %1 skipped").arg(degree);
        return;
    }
    if (n <= degree || knots.size() != n + degree + 1) {
        qWarning().noquote() << QStringLiteral("DXF spline skipped: %1 knots for %2 control points of degree %3")
                                    .arg(knots.size())
                                    .arg(n)
                                    .arg(degree);
        return;
    }
    if (degree == 1) {
        // A degree-1 spline is the polyline through its control points.
        QList<KPolylineVertex> v;
        for (const QPointF& p : controlPoints)
            v << KPolylineVertex{p.x(), p.y(), 0};
        if (closed && !(v.last().x == v.first().x && v.last().y == v.first().y))
            v << v.first();
        collect(KEntityHandle(new KEntityPolyline(v)));
        return;
    }

    int distinct = 0;
    for (int i = 0; i < knots.size(); ++i)
        if (i == 0 || knots[i] != knots[i - 1])
            ++distinct;
    const int type = knots.size() == distinct * (degree + 1) ? KBSplineBeziers
        : closed                                             ? KBSplineClamped
                                                             : KBSplineOpened;

    KBSpline spline = bsplineInit();
    KBSpline beziers = bsplineInit();
    KBSplineStatus status{};
    std::vector<double> points;
    points.reserve(std::size_t(2 * n));
    for (const QPointF& p : controlPoints) {
        points.push_back(p.x());
        points.push_back(p.y());
    }
    double* out = nullptr;
    uint64_t count = 0;
    if (bsplineNew(uint64_t(n), 2, uint64_t(degree), type, &spline, &status) == KBSplineOk) {
        // A rejected knot vector leaves the one the type made.
        bsplineSetKnots(&spline, knots.constData(), &status);
        if (bsplineSetControlPoints(&spline, points.data(), &status) == KBSplineOk
            && bsplineToBeziers(&spline, &beziers, &status) == KBSplineOk
            && bsplineControlPoints(&beziers, &out, &status) == KBSplineOk)
            count = bsplineNumControlPoints(&beziers);
    }
    if (count == 0 && status.code != KBSplineOk)
        qWarning().noquote() << QStringLiteral("DXF spline skipped: ") + QString::fromLatin1(status.message);
    QPainterPath path;
    if (out && count > 0) {
        auto at = [out](uint64_t i) { return QPointF(out[2 * i], out[2 * i + 1]); };
        path.moveTo(at(0));
        const uint64_t order = uint64_t(degree) + 1;
        for (uint64_t k = 0; (k + 1) * order <= count; ++k) {
            if (degree == 3)
                path.cubicTo(at(4 * k + 1), at(4 * k + 2), at(4 * k + 3));
            else
                path.quadTo(at(3 * k + 1), at(3 * k + 2));
        }
    }
    std::free(out);
    bsplineFree(&spline);
    bsplineFree(&beziers);
    if (path.elementCount() > 1)
        collect(KEntityHandle(new KEntitySpline(path)));
}

void KDxfImport::addInsert(const DL_InsertData& d)
{
    if (failed)
        return;
    if (!allFinite({d.ipx, d.ipy, d.sx, d.sy, d.angle, d.colSp, d.rowSp}))
        return skip();
    if (!currentBlock.empty() && d.name == currentBlock) {
        qWarning().noquote()
            << QStringLiteral("DXF block %1 inserts itself: insert refused").arg(QString::fromStdString(d.name));
        return;
    }
    // A snapshot: the block's own list may grow while this insert is collected.
    const QList<KEntityHandle> source = blocks.value(d.name).entities;
    if (source.isEmpty())
        return;
    const bool array = d.cols > 1 || d.rows > 1;
    const qint64 copies = array ? qint64(std::max(d.cols, 0)) * qint64(std::max(d.rows, 0)) : 1;
    if (copies > 0 && qint64(source.size()) > (cap - generated) / copies) {
        fail(QStringLiteral("DXF import stopped: block %1 inserted %2 times makes more than %3 entities")
                 .arg(QString::fromStdString(d.name))
                 .arg(copies)
                 .arg(cap));
        return;
    }
    const std::string layer = getAttributes().getLayer();
    // Everything the insert makes lies in its object coordinate system, mirrored in x when the
    // extrusion points down.
    const bool mirrored = extrusionZ() < 0;
    const QPointF origin(0, 0);
    auto place = [&](KEntityHandle e) {
        if (mirrored)
            e = e->scaled(origin, -1, 1);
        collect(e, layer);
    };
    for (const KEntityHandle& src : source) {
        KEntityHandle e = src;
        if (std::fabs(d.sx - 1) >= kTiny || std::fabs(d.sy - 1) >= kTiny)
            e = e->scaled(origin, d.sx, d.sy);
        if (std::fabs(d.angle) >= kTiny)
            e = e->rotated(origin, d.angle);
        if (std::fabs(d.ipx) >= kTiny || std::fabs(d.ipy) >= kTiny)
            e = e->translated(d.ipx, d.ipy);
        if (!array) {
            place(e == src ? e->clone() : e);
            continue;
        }
        for (int i = 0; i < d.rows; ++i)
            for (int j = 0; j < d.cols; ++j)
                place(e->translated(j * d.colSp, i * d.rowSp));
    }
}

QList<KEntityHandle> KDxfImport::addToDocument() const
{
    QList<KEntityHandle> out;
    int order = 1;
    for (auto it = layerGroups.cbegin(); it != layerGroups.cend(); ++it) {
        const int layer = KDrawingDocument::ins()->layerIndex(QString::fromUtf8(it.key().c_str()));
        for (const KEntityHandle& e : it.value()) {
            e->setLayer(layer);
            e->setOrderIndex(order++);
            out << e;
        }
    }
    return out;
}

// ---- What dxflib is given to read

// dxflib allocates the knots, control points, fit points and vertices that a SPLINE, a
// LWPOLYLINE or a LEADER announces before it reads one of them: a count of 10^9 runs the
// import out of memory. Such an entity is left out of what dxflib reads when it announces more
// of one kind than it holds (or a negative number), so every count stays within the file.
struct AnnouncedCount {
    int countCode;
    int itemCode;
};

std::vector<AnnouncedCount> announcedCounts(std::string_view type)
{
    if (type == "SPLINE")
        return {{72, 40}, {73, 10}, {74, 11}};
    if (type == "LWPOLYLINE")
        return {{90, 10}};
    if (type == "LEADER")
        return {{76, 10}};
    return {};
}

// The lines as dxflib's reader takes them from a file, one by one: at most 1023 bytes each, a
// longer line continuing in the next; without their line feed.
class DxfLines {
public:
    explicit DxfLines(std::string_view data) : m_data(data) {}
    bool next(std::string_view* line)
    {
        if (m_at >= m_data.size())
            return false;
        constexpr std::size_t kMaxLine = 1023;
        const std::string_view room = m_data.substr(m_at, kMaxLine);
        const std::size_t feed = room.find('\n');
        *line = feed == std::string_view::npos ? room : room.substr(0, feed);
        m_at += feed == std::string_view::npos ? room.size() : feed + 1;
        return true;
    }

private:
    std::string_view m_data;
    std::size_t m_at = 0;
};

// The number dxflib reads from a group code or count line.
int dxfInt(std::string_view line)
{
    const std::string text(line);
    char* end = nullptr;
    return int(std::strtol(text.c_str(), &end, 10));
}

std::string_view trimmed(std::string_view v)
{
    const std::size_t first = v.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return v.substr(first, v.find_last_not_of(" \t\r") - first + 1);
}

struct DxfText {
    std::string text;
    qint64 skipped = 0; // entities left out
    int sections = 0;
};

// The file's text without the entities whose counts it cannot hold. dxflib reads any file it
// can open; one without a single section holds no DXF.
DxfText withCountsItHolds(std::string_view data)
{
    DxfText result;
    std::string& out = result.text;
    out.reserve(data.size() + data.size() / 8);
    // The entity being written: where it starts in the text, its counts and what it holds.
    std::size_t start = 0;
    std::vector<AnnouncedCount> counted;
    std::vector<std::pair<int, int>> announced; // item code, count
    QMap<int, qint64> held;
    auto finish = [&] {
        bool fits = true;
        for (const auto& [item, count] : announced)
            fits = fits && count >= 0 && count <= held.value(item);
        if (!fits) {
            out.resize(start);
            ++result.skipped;
        }
        counted.clear();
        announced.clear();
        held.clear();
        start = out.size();
    };
    auto put = [&out](std::string_view line) {
        out.append(line);
        out.push_back('\n');
    };
    DxfLines lines(data);
    std::string_view codeLine, value;
    while (lines.next(&codeLine)) {
        if (!lines.next(&value)) {
            finish();
            put(codeLine);
            break;
        }
        const int code = dxfInt(codeLine);
        if (code == 0) {
            finish();
            const std::string_view type = trimmed(value);
            if (type == "SECTION")
                ++result.sections;
            counted = announcedCounts(type);
        }
        for (const AnnouncedCount& c : counted) {
            if (code == c.countCode)
                announced.emplace_back(c.itemCode, dxfInt(value));
            else if (code == c.itemCode)
                held[code] += 1;
        }
        put(codeLine);
        put(value);
    }
    finish();
    return result;
}

// Reads from memory without a copy.
class MemoryBuffer : public std::streambuf {
public:
    MemoryBuffer(char* data, std::size_t size) { setg(data, data, data + size); }
};

// The attributes of an exported entity: layer name and colour are its layer number.
DL_Attributes attributesOf(const KEntityHandle& e)
{
    const int layer = e->layer();
    return DL_Attributes(std::to_string(layer), layer, -1, 0, "BYLAYER");
}

// Whether the values can be written as DXF numbers of a drawing: coordinates and lengths
// within its reach, every other value (angles, bulges, the axis ratio) finite.
bool writable(std::initializer_list<double> lengths, std::initializer_list<double> others = {})
{
    return std::all_of(lengths.begin(), lengths.end(), [](double v) { return withinDrawing(v); }) && allFinite(others);
}

void writeVertices(DL_Dxf& dxf, DL_WriterA& dw, const DL_Attributes& a, const std::vector<KPolylineVertex>& v)
{
    dxf.writePolyline(dw, DL_PolylineData(int(v.size()), 0, 0, 0), a);
    for (const KPolylineVertex& p : v)
        dxf.writeVertex(dw, DL_VertexData(p.x, p.y, 0, p.bulge));
    dxf.writePolylineEnd(dw);
}

// False, with nothing written, when a number of the entity cannot be written.
bool writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const KEntityHandle& e, double splineTol)
{
    const DL_Attributes a = attributesOf(e);
    const QList<double> d = e->params();
    constexpr double kDeg = 57.29577951308232;
    switch (e->type()) {
    case KEntity::POINT:
        if (!writable({d[0], d[1]}))
            return false;
        dxf.writePoint(dw, DL_PointData(d[0], d[1], 0), a);
        break;
    case KEntity::LINE:
        if (!writable({d[0], d[1], d[2], d[3]}))
            return false;
        dxf.writeLine(dw, DL_LineData(d[0], d[1], 0, d[2], d[3], 0), a);
        break;
    case KEntity::POLYLINE: {
        std::vector<KPolylineVertex> v;
        for (int i = 0; i + 2 < d.size(); i += 3) {
            if (!writable({d[i], d[i + 1]}, {d[i + 2]}))
                return false;
            v.push_back(KPolylineVertex{d[i], d[i + 1], d[i + 2]});
        }
        writeVertices(dxf, dw, a, v);
        break;
    }
    case KEntity::SPLINE: {
        std::vector<KPolylineVertex> v;
        for (const QPointF& p : e->toPoints(splineTol)) {
            if (!withinDrawing(p))
                return false;
            v.push_back(KPolylineVertex{p.x(), p.y(), 0});
        }
        writeVertices(dxf, dw, a, v);
        break;
    }
    case KEntity::ARC: {
        // DXF arcs run counter-clockwise from start to end.
        double start = d[3], end = d[4];
        if (start > end)
            std::swap(start, end);
        if (!writable({d[0], d[1], d[2]}, {start * kDeg, end * kDeg}))
            return false;
        dxf.writeArc(dw, DL_ArcData(d[0], d[1], 0, d[2], start * kDeg, end * kDeg), a);
        break;
    }
    case KEntity::CIRCLE:
        if (!writable({d[0], d[1], d[2]}))
            return false;
        dxf.writeCircle(dw, DL_CircleData(d[0], d[1], 0, std::fabs(d[2])), a);
        break;
    case KEntity::ELLIPSE: {
        double start = d[5], end = d[6];
        if (start > end)
            std::swap(start, end);
        if (!writable({d[0], d[1], d[2], d[3]}, {d[4], start, end}))
            return false;
        dxf.writeEllipse(dw, DL_EllipseData(d[0], d[1], 0, d[2], d[3], 0, d[4], start, end), a);
        break;
    }
    default: break;
    }
    return true;
}

// dxflib's stream does not report write errors: the file is taken only when it ends whole.
bool endsWithEof(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4)
        return false;
    f.seek(std::max<qint64>(0, f.size() - 16));
    return f.readAll().trimmed().endsWith("EOF");
}

// A binary DXF opens with this line; the reader knows only the text form.
bool isBinaryDxf(const QString& path)
{
    static const QByteArray kSentinel("AutoCAD Binary DXF");
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(kSentinel.size()) == kSentinel;
}

} // namespace

void setDxfEntityCap(qint64 cap) { entityCap() = cap; }

bool readDxfFile(const QString& path, QList<KEntityHandle>* entities)
{
    entities->clear();
    if (isBinaryDxf(path)) {
        qWarning().noquote() << QCoreApplication::translate("KDxfImport", "不能读取二进制DXF文件，请另存为文本DXF: %1")
                                    .arg(QFileInfo(path).fileName());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    DxfText text = withCountsItHolds(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (text.skipped > 0)
        qWarning().noquote() << QStringLiteral(
                                    "DXF import: %1 entities skipped, they announce more points than they hold")
                                    .arg(text.skipped);
    MemoryBuffer buffer(text.text.data(), text.text.size());
    std::istream stream(&buffer);
    KDxfImport import;
    DL_Dxf dxf;
    const bool read = dxf.in(stream, &import);
    if (import.skipped > 0)
        qWarning().noquote() << QStringLiteral(
                                    "DXF import: %1 entities skipped, with numbers beyond ±%2 mm or not finite")
                                    .arg(import.skipped)
                                    .arg(ov::geo::kDrawingLimit, 0, 'g');
    if (!read || import.failed || text.sections == 0)
        return false;
    *entities = import.addToDocument();
    return true;
}

bool writeDxfFile(const QString& path)
{
    const QFileInfo target(path);
    QTemporaryFile tmp(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        return false;
    const QString tmpName = tmp.fileName();
    tmp.close();

    // A new parser writes R2000 (AC1015), the version of the writer.
    DL_Dxf dxf;
    std::unique_ptr<KDxfWriter> dw(new KDxfWriter(QFile::encodeName(tmpName).constData(), DL_Codes::AC1015));
    if (dw->openFailed())
        return false;
    // The header makes readers take the file as R2000; the entities section is all it holds
    // besides.
    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionEntities();
    const double tol = std::max(KUserSetting::ins()->splineToPolylineTol(), 0.001);
    for (const KEntityHandle& e : explodeEntities(KDrawingDocument::ins()->orderedEntities())) {
        if (!writeEntity(dxf, *dw, e, tol)) {
            qWarning().noquote() << QStringLiteral("DXF export refused: a coordinate beyond ±%1 mm or not finite")
                                        .arg(ov::geo::kDrawingLimit, 0, 'g');
            return false; // the temporary file goes, the old file stays
        }
    }
    dw->sectionEnd();
    dw->dxfEOF();
    dw->close();
    dw.reset();

    if (!endsWithEof(tmpName))
        return false;
    // The temporary file is private to its owner; the drawing keeps the permissions a file
    // there has or would get.
    const QFileDevice::Permissions defaults = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(tmpName, target.exists() ? QFile::permissions(target.absoluteFilePath()) : defaults);
    if (std::rename(QFile::encodeName(tmpName).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return false;
    tmp.setAutoRemove(false);
    return true;
}
