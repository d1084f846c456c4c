#include "document/kdxffile.h"

#include "base/kpromptservice.h"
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
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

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

// The entity and its count in one allocation: an import makes millions.
template <class T, class... Args>
KEntityHandle make(Args&&... args)
{
    return QSharedPointer<T>::create(std::forward<Args>(args)...);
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
        collect(make<KEntityPoint>(d.x, d.y));
    }

    void addLine(const DL_LineData& d) override
    {
        if (!allFinite({d.x1, d.y1, d.x2, d.y2}))
            return skip();
        if (std::fabs(d.x2 - d.x1) < kTiny && std::fabs(d.y2 - d.y1) < kTiny)
            return;
        collect(make<KEntityLine>(d.x1, d.y1, d.x2, d.y2));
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
        collect(make<KEntityArc>(cx, d.cy, d.radius, start * kPi / 180, end * kPi / 180));
    }

    void addCircle(const DL_CircleData& d) override
    {
        if (!allFinite({d.cx, d.cy}) || !withinDrawing(d.radius))
            return skip();
        const bool mirrored = extrusionZ() < 0;
        // A negative radius is the circle of its size, as other readers take it.
        collect(make<KEntityCircle>(mirrored ? -d.cx : d.cx, d.cy, std::fabs(d.radius), kPi / 4, mirrored));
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
        collect(make<KEntityEllipse>(d.cx, d.cy, d.mx, d.my, d.ratio, start, end));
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

    // The index entries of the collected entities in cutting order, with layer and order index
    // set; the groups are emptied as they are handed out.
    std::vector<KIndexEntry> addToDocument();

    // What dxflib reported with the entity that follows: its layer and extrusion Z.
    void setCurrent(const std::string& layer, double z)
    {
        attributes.setLayer(layer);
        extrusion->setDirection(0, 0, z);
    }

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
    void collect(const KEntityHandle& e) { collect(e, attributes.getLayer()); }
    void collect(const KEntityHandle& e, const std::string& layer);
    void finishPolyline();
    void finishSpline();
    void makeSpline();

    std::string currentBlock;
    QMap<std::string, KDxfBlock> blocks;
    // Node-based: the group of the last layer stays where it is while others are added.
    std::map<std::string, std::vector<KEntityHandle>> layerGroups;
    std::vector<KEntityHandle>* lastGroup = nullptr;
    std::string lastLayer;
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
    // Files mostly hold long runs on one layer.
    if (!lastGroup || layer != lastLayer) {
        lastGroup = &layerGroups[layer];
        lastLayer = layer;
    }
    lastGroup->push_back(e);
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
            collect(make<KEntityPolyline>(vertices));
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
        collect(make<KEntityPolyline>(v));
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
        collect(make<KEntitySpline>(path));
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

std::vector<KIndexEntry> KDxfImport::addToDocument()
{
    std::size_t total = 0;
    for (const auto& group : layerGroups)
        total += group.second.size();
    std::vector<KIndexEntry> out;
    out.reserve(total);
    int order = 1;
    // One pass over the entities: numbered and boxed while they are at hand.
    for (auto& [name, group] : layerGroups) {
        const int layer = KDrawingDocument::ins()->layerIndex(QString::fromUtf8(name.c_str()));
        for (KEntityHandle& e : group) {
            e->setLayer(layer);
            e->setOrderIndex(order++);
            out.emplace_back(e->minX(), e->minY(), e->maxX(), e->maxY(), KEntityHandle());
            out.back().handle.swap(e);
        }
        std::vector<KEntityHandle>().swap(group);
    }
    lastGroup = nullptr;
    return out;
}

// ---- The parse and the import side by side

// dxflib's callbacks as they came, with the layer and extrusion Z they came with.
struct DxfEvent {
    using Data =
        std::variant<std::monostate, DL_BlockData, DL_PointData, DL_LineData, DL_ArcData, DL_CircleData, DL_EllipseData,
                     DL_PolylineData, DL_VertexData, DL_SplineData, DL_ControlPointData, DL_KnotData, DL_InsertData>;
    enum Kind : unsigned char { Data_, EndBlock, EndEntity };
    Kind kind = Data_;
    double z = 1;
    std::string layer;
    Data data;
};

// The parser reports into batches that the import takes on another thread, so making the
// entities overlaps the parse instead of following it. Batches are handed over in order, at
// most a few in flight; the events of a batch are reused once it comes back.
class DxfRecorder : public DL_CreationAdapter {
public:
    explicit DxfRecorder(KDxfImport* import) : m_import(import), m_worker([this] { work(); }) {}
    ~DxfRecorder() { finish(); }

    void addBlock(const DL_BlockData& d) override { put(DxfEvent::Data_, d); }
    void endBlock() override { put(DxfEvent::EndBlock, std::monostate()); }
    void addPoint(const DL_PointData& d) override { put(DxfEvent::Data_, d); }
    void addLine(const DL_LineData& d) override { put(DxfEvent::Data_, d); }
    void addArc(const DL_ArcData& d) override { put(DxfEvent::Data_, d); }
    void addCircle(const DL_CircleData& d) override { put(DxfEvent::Data_, d); }
    void addEllipse(const DL_EllipseData& d) override { put(DxfEvent::Data_, d); }
    void addPolyline(const DL_PolylineData& d) override { put(DxfEvent::Data_, d); }
    void addVertex(const DL_VertexData& d) override { put(DxfEvent::Data_, d); }
    void addSpline(const DL_SplineData& d) override { put(DxfEvent::Data_, d); }
    void addControlPoint(const DL_ControlPointData& d) override { put(DxfEvent::Data_, d); }
    void addKnot(const DL_KnotData& d) override { put(DxfEvent::Data_, d); }
    void addInsert(const DL_InsertData& d) override { put(DxfEvent::Data_, d); }
    void endEntity() override { put(DxfEvent::EndEntity, std::monostate()); }

    // Hands over what is left and waits until the import has taken every event.
    void finish()
    {
        if (!m_worker.joinable())
            return;
        flush();
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }

private:
    static constexpr std::size_t kBatch = 4096;
    static constexpr std::size_t kInFlight = 4;
    using Batch = std::vector<DxfEvent>;

    template <class T>
    void put(DxfEvent::Kind kind, const T& data)
    {
        if (m_filled == m_batch.size())
            m_batch.emplace_back();
        DxfEvent& e = m_batch[m_filled++];
        e.kind = kind;
        e.z = getExtrusion()->getDirection()[2];
        e.layer = attributes.getLayer();
        e.data = data;
        if (m_filled == kBatch)
            flush();
    }

    void flush()
    {
        if (m_filled == 0)
            return;
        Batch next;
        {
            std::unique_lock<std::mutex> l(m_mutex);
            m_room.wait(l, [this] { return m_full.size() < kInFlight; });
            m_full.emplace_back(std::move(m_batch), m_filled);
            if (!m_empty.empty()) {
                next = std::move(m_empty.back());
                m_empty.pop_back();
            }
        }
        m_wake.notify_one();
        m_batch = std::move(next);
        m_filled = 0;
    }

    void work()
    {
        for (;;) {
            std::pair<Batch, std::size_t> batch;
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_wake.wait(l, [this] { return m_done || !m_full.empty(); });
                if (m_full.empty())
                    return;
                batch = std::move(m_full.front());
                m_full.pop_front();
            }
            m_room.notify_one();
            for (std::size_t i = 0; i < batch.second; ++i)
                take(batch.first[i]);
            std::lock_guard<std::mutex> l(m_mutex);
            m_empty.push_back(std::move(batch.first));
        }
    }

    void take(const DxfEvent& e)
    {
        KDxfImport& im = *m_import;
        im.setCurrent(e.layer, e.z);
        if (e.kind == DxfEvent::EndBlock)
            return im.endBlock();
        if (e.kind == DxfEvent::EndEntity)
            return im.endEntity();
        std::visit(
            [&im](const auto& d) {
                using T = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<T, DL_BlockData>)
                    im.addBlock(d);
                else if constexpr (std::is_same_v<T, DL_PointData>)
                    im.addPoint(d);
                else if constexpr (std::is_same_v<T, DL_LineData>)
                    im.addLine(d);
                else if constexpr (std::is_same_v<T, DL_ArcData>)
                    im.addArc(d);
                else if constexpr (std::is_same_v<T, DL_CircleData>)
                    im.addCircle(d);
                else if constexpr (std::is_same_v<T, DL_EllipseData>)
                    im.addEllipse(d);
                else if constexpr (std::is_same_v<T, DL_PolylineData>)
                    im.addPolyline(d);
                else if constexpr (std::is_same_v<T, DL_VertexData>)
                    im.addVertex(d);
                else if constexpr (std::is_same_v<T, DL_SplineData>)
                    im.addSpline(d);
                else if constexpr (std::is_same_v<T, DL_ControlPointData>)
                    im.addControlPoint(d);
                else if constexpr (std::is_same_v<T, DL_KnotData>)
                    im.addKnot(d);
                else if constexpr (std::is_same_v<T, DL_InsertData>)
                    im.addInsert(d);
            },
            e.data);
    }

    KDxfImport* m_import;
    Batch m_batch;
    std::size_t m_filled = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_room;
    std::deque<std::pair<Batch, std::size_t>> m_full;
    std::vector<Batch> m_empty;
    bool m_done = false;
    std::thread m_worker; // last: starts once the rest is there
};

// ---- What dxflib is given to read

// dxflib allocates the knots, control points, fit points and vertices that a SPLINE, a
// LWPOLYLINE or a LEADER announces before it reads one of them: a count of 10^9 runs the
// import out of memory. Such an entity is left out of what dxflib reads when it announces more
// of one kind than it holds (or a negative number), so every count stays within the file.
struct AnnouncedCount {
    int countCode;
    int itemCode;
};

// The counts an entity type announces, as a range of a table.
struct AnnouncedCounts {
    const AnnouncedCount* first = nullptr;
    const AnnouncedCount* last = nullptr;
    const AnnouncedCount* begin() const { return first; }
    const AnnouncedCount* end() const { return last; }
};

AnnouncedCounts announcedCounts(std::string_view type)
{
    static constexpr AnnouncedCount spline[] = {{72, 40}, {73, 10}, {74, 11}};
    static constexpr AnnouncedCount lwpolyline[] = {{90, 10}};
    static constexpr AnnouncedCount leader[] = {{76, 10}};
    if (type == "SPLINE")
        return {std::begin(spline), std::end(spline)};
    if (type == "LWPOLYLINE")
        return {std::begin(lwpolyline), std::end(lwpolyline)};
    if (type == "LEADER")
        return {std::begin(leader), std::end(leader)};
    return {};
}

// The number dxflib reads from a group code or count line.
int dxfInt(std::string_view line)
{
    // Plain digits, as nearly every line read for a number is: the value strtol gives.
    int v = 0;
    std::size_t i = 0;
    for (; i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9'; ++i)
        v = v * 10 + (line[i] - '0');
    if (i > 0 && (i == line.size() || line[i] < '0' || line[i] > '9'))
        return v;
    char text[1024]; // a line is at most 1023 bytes
    const std::size_t n = std::min(line.size(), sizeof text - 1);
    std::memcpy(text, line.data(), n);
    text[n] = 0;
    return int(std::strtol(text, nullptr, 10));
}

std::string_view trimmed(std::string_view v)
{
    const std::size_t first = v.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return v.substr(first, v.find_last_not_of(" \t\r") - first + 1);
}

// The file as dxflib is given it, read piece by piece, without the entities whose counts it
// cannot hold: only the entity being checked is kept whole, never the file. The lines are
// taken as dxflib's reader takes them from a file: at most 1023 bytes each, a longer line
// continuing in the next; each passed on with one line feed.
class CheckedDxf : public std::streambuf {
public:
    explicit CheckedDxf(QFile* file) : m_file(file) {}

    qint64 skipped() const { return m_skipped; } // entities left out
    // dxflib reads any file it can open; one without a single section holds no DXF.
    int sections() const { return m_sections; }
    // Whether the file reached its end group ("0", "EOF"): a file cut off before it reads
    // without an error, less what was lost.
    bool ended() const { return m_ended; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // What was handed out goes; the entity still being checked moves to the front.
        m_out.erase(0, m_final);
        m_final = 0;
        while (!m_done && m_final < kPiece)
            step();
        if (m_final == 0)
            return traits_type::eof();
        setg(m_out.data(), m_out.data(), m_out.data() + m_final);
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr std::size_t kMaxLine = 1023;
    static constexpr std::size_t kPiece = std::size_t(1) << 20;

    // One group (code line and value line) from the file to the text.
    void step()
    {
        fill();
        std::string_view codeLine, value;
        const std::size_t start = m_at;
        if (!nextLine(&codeLine)) {
            finish();
            m_done = true;
            return;
        }
        if (!nextLine(&value)) {
            finish();
            put(codeLine);
            finish();
            m_done = true;
            return;
        }
        const int code = dxfInt(codeLine);
        if (code == 0) {
            finish();
            const std::string_view type = trimmed(value);
            if (type == "SECTION")
                ++m_sections;
            else if (type == "EOF")
                m_ended = true;
            m_counted = announcedCounts(type);
        }
        for (const AnnouncedCount& c : m_counted) {
            if (code == c.countCode)
                m_announced.emplace_back(c.itemCode, dxfInt(value));
            else if (code == c.itemCode)
                ++heldOf(code);
        }
        // Both lines as they stand in the file, each with its line feed: one piece.
        if (m_at - start == codeLine.size() + value.size() + 2 && m_in[m_at - 1] == '\n') {
            m_out.append(m_in, start, m_at - start);
            return;
        }
        put(codeLine);
        put(value);
    }

    // Two whole lines in the input unless the file ends first, so that both lines of a group
    // point into the same input.
    void fill()
    {
        while (!m_eof && m_in.size() - m_at < 2 * (kMaxLine + 1)) {
            m_in.erase(0, m_at);
            m_at = 0;
            const std::size_t had = m_in.size();
            m_in.resize(had + kPiece);
            const qint64 n = m_file->read(m_in.data() + had, qint64(kPiece));
            m_in.resize(had + std::size_t(std::max<qint64>(n, 0)));
            m_eof = n <= 0;
        }
    }

    bool nextLine(std::string_view* line)
    {
        if (m_at >= m_in.size())
            return false;
        const std::string_view room = std::string_view(m_in).substr(m_at, kMaxLine);
        const std::size_t feed = room.find('\n');
        *line = feed == std::string_view::npos ? room : room.substr(0, feed);
        m_at += feed == std::string_view::npos ? room.size() : feed + 1;
        return true;
    }

    void put(std::string_view line)
    {
        m_out.append(line);
        m_out.push_back('\n');
    }

    qint64& heldOf(int code)
    {
        for (auto& h : m_held)
            if (h.first == code)
                return h.second;
        return m_held.emplace_back(code, 0).second;
    }

    // The entity written last ends: it stays when it holds what it announced.
    void finish()
    {
        bool fits = true;
        for (const auto& [item, count] : m_announced) {
            qint64 held = 0;
            for (const auto& h : m_held)
                if (h.first == item)
                    held = h.second;
            fits = fits && count >= 0 && count <= held;
        }
        if (!fits) {
            m_out.resize(m_final);
            ++m_skipped;
        }
        m_counted = {};
        m_announced.clear();
        m_held.clear();
        m_final = m_out.size();
    }

    QFile* m_file;
    std::string m_in;
    std::size_t m_at = 0;
    bool m_eof = false;
    bool m_done = false;
    // The text for dxflib: [0, m_final) is checked, the rest is the entity being read.
    std::string m_out;
    std::size_t m_final = 0;
    AnnouncedCounts m_counted;
    std::vector<std::pair<int, int>> m_announced; // item code, count
    std::vector<std::pair<int, qint64>> m_held;   // item code, items seen
    qint64 m_skipped = 0;
    int m_sections = 0;
    bool m_ended = false;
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

bool readDxfFile(const QString& path, std::vector<KIndexEntry>* entries)
{
    entries->clear();
    if (isBinaryDxf(path)) {
        qWarning().noquote() << QCoreApplication::translate("KDxfImport", "不能读取二进制DXF文件，请另存为文本DXF: %1")
                                    .arg(QFileInfo(path).fileName());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    CheckedDxf text(&file);
    std::istream stream(&text);
    KDxfImport import;
    DL_Dxf dxf;
    DxfRecorder recorder(&import);
    const bool read = dxf.in(stream, &recorder);
    recorder.finish();
    if (text.skipped() > 0)
        qWarning().noquote() << QStringLiteral(
                                    "DXF import: %1 entities skipped, they announce more points than they hold")
                                    .arg(text.skipped());
    if (import.skipped > 0)
        qWarning().noquote() << QStringLiteral(
                                    "DXF import: %1 entities skipped, with numbers beyond ±%2 mm or not finite")
                                    .arg(import.skipped)
                                    .arg(ov::geo::kDrawingLimit, 0, 'g');
    if (!read || import.failed || text.sections() == 0)
        return false;
    if (!text.ended()) {
        const QString why =
            QCoreApplication::translate("KDxfImport", "DXF文件不完整（缺少文件结尾 EOF），只读入了其中的一部分: %1")
                .arg(QFileInfo(path).fileName());
        qWarning().noquote() << why;
        KPromptService::ins()->box(KPrompt::Warning, QString(), why);
    }
    *entries = import.addToDocument();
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
