#include "document/kdxffile.h"

#include "document/kdrawingdocument.h"
#include "entity/entityexplosion.h"
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityspline.h"
#include "geometry/kbspline.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPainterPath>
#include <QTemporaryFile>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <memory>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-6;
constexpr std::size_t kMaxKnots = 10000;

struct KDxfBlock {
    QPointF basePoint;
    QList<KEntityHandle> entities;
};

// The callbacks of one import. Entities are collected per DXF layer (or into the block being
// defined) and handed out only when the whole file was read.
class KDxfImport : public DL_CreationAdapter {
public:
    // dxflib reads any file it can open; one without a single section holds no DXF.
    void processCodeValuePair(unsigned int code, const std::string& value) override
    {
        if (code == 0 && value == "SECTION")
            ++sections;
    }

    void addBlock(const DL_BlockData& d) override
    {
        KDxfBlock block;
        block.basePoint = QPointF(d.bpx, d.bpy);
        blocks.insert(d.name, block);
        currentBlock = d.name;
    }
    void endBlock() override { currentBlock.clear(); }

    void addPoint(const DL_PointData& d) override { collect(KEntityHandle(new KEntityPoint(d.x, d.y))); }

    void addLine(const DL_LineData& d) override
    {
        if (std::fabs(d.x2 - d.x1) < kTiny && std::fabs(d.y2 - d.y1) < kTiny)
            return;
        collect(KEntityHandle(new KEntityLine(d.x1, d.y1, d.x2, d.y2)));
    }

    void addArc(const DL_ArcData& d) override
    {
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
        const bool mirrored = extrusionZ() < 0;
        // A negative radius is the circle of its size, as other readers take it.
        collect(
            KEntityHandle(new KEntityCircle(mirrored ? -d.cx : d.cx, d.cy, std::fabs(d.radius), kPi / 4, mirrored)));
    }

    void addEllipse(const DL_EllipseData& d) override
    {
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
        closed = d.flags & 1;
        polylineMirrored = extrusionZ() < 0;
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (polylineMirrored)
            vertices << KPolylineVertex{-d.x, d.y, -d.bulge};
        else
            vertices << KPolylineVertex{d.x, d.y, d.bulge};
    }

    void addSpline(const DL_SplineData& d) override
    {
        splineDegree = int(d.degree);
        closed = d.flags & 1;
    }
    void addControlPoint(const DL_ControlPointData& d) override { controlPoints << QPointF(d.x, d.y); }
    void addKnot(const DL_KnotData& d) override { knots << d.k; }

    void addInsert(const DL_InsertData& d) override;
    void endEntity() override
    {
        finishPolyline();
        finishSpline();
    }

    // The collected entities in cutting order, with layer and order index set.
    QList<KEntityHandle> addToDocument() const;

    bool failed = false;
    int sections = 0;

private:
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
    int splineDegree = 0;
    QVector<QPointF> controlPoints;
    QVector<double> knots;
    qint64 generated = 0;
};

void KDxfImport::collect(const KEntityHandle& e, const std::string& layer)
{
    if (failed)
        return;
    if (++generated > kDxfMaxEntities) {
        fail(QStringLiteral("DXF import stopped: more than %1 entities").arg(kDxfMaxEntities));
        return;
    }
    if (!currentBlock.empty()) {
        auto it = blocks.find(currentBlock);
        if (it != blocks.end()) {
            const QPointF b = it->basePoint;
            it->entities << (b.isNull() ? e : e->translated(-b.x(), -b.y()));
        }
        return;
    }
    layerGroups[layer] << e;
}

void KDxfImport::finishPolyline()
{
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
    if (copies > 0 && qint64(source.size()) > (kDxfMaxEntities - generated) / copies) {
        fail(QStringLiteral("DXF import stopped: block %1 inserted %2 times makes more than %3 entities")
                 .arg(QString::fromStdString(d.name))
                 .arg(copies)
                 .arg(kDxfMaxEntities));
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

// The attributes of an exported entity: layer name and colour are its layer number.
DL_Attributes attributesOf(const KEntityHandle& e)
{
    const int layer = e->layer();
    return DL_Attributes(std::to_string(layer), layer, -1, 0, "BYLAYER");
}

void writeVertices(DL_Dxf& dxf, DL_WriterA& dw, const DL_Attributes& a, const std::vector<KPolylineVertex>& v)
{
    dxf.writePolyline(dw, DL_PolylineData(int(v.size()), 0, 0, 0), a);
    for (const KPolylineVertex& p : v)
        dxf.writeVertex(dw, DL_VertexData(p.x, p.y, 0, p.bulge));
    dxf.writePolylineEnd(dw);
}

void writeEntity(DL_Dxf& dxf, DL_WriterA& dw, const KEntityHandle& e, double splineTol)
{
    const DL_Attributes a = attributesOf(e);
    const QList<double> d = e->params();
    constexpr double kDeg = 57.29577951308232;
    switch (e->type()) {
    case KEntity::POINT: dxf.writePoint(dw, DL_PointData(d[0], d[1], 0), a); break;
    case KEntity::LINE: dxf.writeLine(dw, DL_LineData(d[0], d[1], 0, d[2], d[3], 0), a); break;
    case KEntity::POLYLINE: {
        std::vector<KPolylineVertex> v;
        for (int i = 0; i + 2 < d.size(); i += 3)
            v.push_back(KPolylineVertex{d[i], d[i + 1], d[i + 2]});
        writeVertices(dxf, dw, a, v);
        break;
    }
    case KEntity::SPLINE: {
        std::vector<KPolylineVertex> v;
        for (const QPointF& p : e->toPoints(splineTol))
            v.push_back(KPolylineVertex{p.x(), p.y(), 0});
        writeVertices(dxf, dw, a, v);
        break;
    }
    case KEntity::ARC: {
        // DXF arcs run counter-clockwise from start to end.
        double start = d[3], end = d[4];
        if (start > end)
            std::swap(start, end);
        dxf.writeArc(dw, DL_ArcData(d[0], d[1], 0, d[2], start * kDeg, end * kDeg), a);
        break;
    }
    case KEntity::CIRCLE: dxf.writeCircle(dw, DL_CircleData(d[0], d[1], 0, std::fabs(d[2])), a); break;
    case KEntity::ELLIPSE: {
        double start = d[5], end = d[6];
        if (start > end)
            std::swap(start, end);
        dxf.writeEllipse(dw, DL_EllipseData(d[0], d[1], 0, d[2], d[3], 0, d[4], start, end), a);
        break;
    }
    default: break;
    }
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

} // namespace

bool readDxfFile(const QString& path, QList<KEntityHandle>* entities)
{
    entities->clear();
    KDxfImport import;
    DL_Dxf dxf;
    const bool read = dxf.in(QFile::encodeName(path).toStdString(), &import);
    if (!read || import.failed || import.sections == 0)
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

    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(QFile::encodeName(tmpName).constData(), DL_Codes::AC1015));
    if (!dw)
        return false;
    // The header makes readers take the file as R2000; the entities section is all it holds
    // besides.
    dxf.writeHeader(*dw);
    dw->sectionEnd();
    dw->sectionEntities();
    const double tol = std::max(KUserSetting::ins()->splineToPolylineTol(), 0.001);
    for (const KEntityHandle& e : explodeEntities(KDrawingDocument::ins()->orderedEntities()))
        writeEntity(dxf, *dw, e, tol);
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
