/*
 * Carries out the user's commands on the one drawing document: selecting by rule, erasing, turning
 * clicked points into entities, and loading and saving settings and curves. Erasing and drawing
 * are pushed as undoable commands, while selection and cut flags are set directly. The name of the
 * current operation is the shared state: reset() and drawEntity() branch on it and return it to
 * select when the operation ends. Slots that write flags or the history refuse other threads,
 * except reset() and slotAddEntity(), which queue their work to the GUI thread. init() reads what
 * deInit() writes back.
 */
#include "document/kactiondispatch.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "document/kcurvestore.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/entityexplosion.h"
#include "entity/entityjson.h"
#include "entity/kentityarc.h"
#include "entity/kentityellipse.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityrectangle.h"
#include "settings/kusersetting.h"
#include "settings/layers.h"
#include "settings/setupsections.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads a JSON file the hub owns. A file that exists but does not parse as `wantArray` (an
// array, else an object) is kept as "<name>.bad" and the user told, since the next save
// replaces it. False when the file cannot be opened.
bool readJsonFile(const QString& path, bool wantArray, QJsonDocument* doc, const QString& kept, const QString& notKept)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Closed before keepAsBad() works on the same path, since an open file can block a rename on
    // Windows.
    file.close();
    QJsonParseError error{};
    *doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON of the wrong kind counts as damaged too, for example an object where the curve
    // file needs an array.
    const bool parsed = error.error == QJsonParseError::NoError && (wantArray ? doc->isArray() : doc->isObject());
    if (!parsed) {
        *doc = QJsonDocument();
        // An empty or blank file holds nothing worth keeping, so it gets no copy and no message.
        // The caller still receives true, with an empty document.
        if (!bytes.trimmed().isEmpty())
            ov::keepAsBad(path, kept, notKept);
    }
    return true;
}

bool isDrawingMode(const QString& op)
{
    // drawPolyline is absent because drawEntity() builds that figure itself and does not pass it
    // to buildDrawn().
    static const QStringList modes = {QStringLiteral("drawPoint"),  QStringLiteral("drawLine"),
                                      QStringLiteral("drawRect"),   QStringLiteral("drawRunway"),
                                      QStringLiteral("drawCircle"), QStringLiteral("drawArc"),
                                      QStringLiteral("drawEllipse")};
    return modes.contains(op);
}

// Elements each figure needs, as the canvas lays them out.
int layoutSize(const QString& op)
{
    // Element 0 is the first point, the x of element 1 carries the direction, and elements 2 and 3
    // are further points. A point needs just the first; arcs and ellipses need all four.
    if (op == QLatin1String("drawPoint"))
        return 1;
    if (op == QLatin1String("drawArc") || op == QLatin1String("drawEllipse"))
        return 4;
    return 3;
}

} // namespace

KActionDispatch* KActionDispatch::ins()
{
    static KActionDispatch instance;
    return &instance;
}

KActionDispatch::KActionDispatch()
{
    // Its slots and queued hand-overs belong to the GUI thread, whoever asks first.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    // Set while the history is still empty, because QUndoStack does not accept a new limit once it
    // holds commands.
    setUndoLimit(kUndoLimit);
    for (int i = 0; i < ov::kLayerCount; ++i) {
        m_layerFrozen << false;
        m_layerVisible << true;
    }
    m_layerColor = KDrawingDocument::layerColor();
}

bool KActionDispatch::onOwnThread() const { return QThread::currentThread() == thread(); }

// Called first in a slot, before anything is read or changed. True means that the call was logged
// and the slot must return at once.
bool KActionDispatch::refusedOffThread(const char* slot) const
{
    if (onOwnThread())
        return false;
    // Flags and the history are written on the GUI thread only.
    qWarning().noquote() << QStringLiteral("KActionDispatch::%1 只能在界面线程调用").arg(QLatin1String(slot));
    return true;
}

void KActionDispatch::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::init"));
    loadAllLayerCurse();
    m_rzkProcess.setProgram(rzkProgramPath());
    // False means that the file could not be opened. A damaged file returns true, so it does not
    // lead to the write below.
    if (!loadSetup()) {
        // No setup file, but a recent-file list may still be there: it is the user's, and
        // the write below would otherwise replace it with the empty list in memory.
        KUserSetting::ins()->readRecentFiles();
        saveSetup();
    }
    // Queued, so an entity announced by a worker thread is added later from this object's event
    // loop. Unique, so a second init() does not make one signal add the entity twice.
    connect(this, &KActionDispatch::notifyAddEntity, this, &KActionDispatch::slotAddEntity,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

bool KActionDispatch::deInit()
{
    // The result speaks for the settings alone; a failed write of the curves shows up in the log.
    KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::deInit"));
    saveAllLayerCurse();
    return saveSetup();
}

// A bare file name, so QFile looks for it in the working directory, while the curve file gets its
// path from dataFile().
QString KActionDispatch::setupFileName() { return QCoreApplication::applicationName() + QStringLiteral(".json"); }

QString KActionDispatch::cursePointsFileName() { return ov::dataFile(QStringLiteral("cursePoints.ocps")); }

bool KActionDispatch::loadSetup()
{
    QJsonDocument doc;
    if (!readJsonFile(setupFileName(), false, &doc, QStringLiteral("设置文件损坏，已另存为 "),
                      QStringLiteral("设置文件损坏，无法另存为 ")))
        return false;
    // A damaged file counts as read: every setting keeps its value.
    ov::SetupSections::ins().read(doc.object());
    return true;
}

bool KActionDispatch::saveSetup()
{
    QString error;
    if (ov::saveWholeFrom(
            setupFileName(),
            [] { return QJsonDocument(ov::SetupSections::ins().write()).toJson(QJsonDocument::Indented); }, &error))
        return true;
    qWarning().noquote() << QStringLiteral("设置文件无法写入: %1 (%2)").arg(setupFileName(), error);
    return false;
}

void KActionDispatch::loadAllLayerCurse()
{
    QJsonDocument doc;
    if (!readJsonFile(cursePointsFileName(), true, &doc, QStringLiteral("曲线文件损坏，已另存为 "),
                      QStringLiteral("曲线文件损坏，无法另存为 "))
        || !doc.isArray())
        return;
    // A damaged file has already been turned away by the array test above, so the store keeps its
    // curves. Without a current store nothing is decoded.
    if (KCurveStore* curves = KCurveStore::current())
        curves->decode(doc.array());
}

bool KActionDispatch::saveAllLayerCurse()
{
    QJsonArray root;
    if (KCurveStore* curves = KCurveStore::current())
        curves->encode(root);
    // With no store or no curves nothing is written: the file on disk stays as it was, and the
    // call counts as a success.
    if (root.isEmpty())
        return true;
    QString error;
    if (ov::saveWhole(cursePointsFileName(), QJsonDocument(root).toJson(QJsonDocument::Indented), &error))
        return true;
    qWarning().noquote() << QStringLiteral("曲线文件无法写入: %1 (%2)").arg(cursePointsFileName(), error);
    return false;
}

// ---- Hub services

void KActionDispatch::eraseSelected()
{
    if (refusedOffThread("eraseSelected"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    if (selected.isEmpty())
        return;
    emit KDrawingView::ins()->notifyDrawInfo(tr("删除"));
    // The first list is what the command takes out and the second what it puts in; drawEntity()
    // uses the same command the other way round. push() runs it at once.
    push(new KModifyEntityCommand(selected, {}, tr("删除")));
}

QList<int> KActionDispatch::countByLayerIndex() const
{
    QList<int> counts;
    for (int i = 0; i < ov::kLayerCount; ++i)
        counts << 0;
    KDrawingDocument* doc = KDrawingDocument::ins();
    // Parts are counted instead of whole groups, so each part adds to its own layer. The layer
    // number indexes the list directly and must lie between 0 and kLayerCount - 1.
    for (const KEntityHandle& e : explodeEntities(doc->entities()))
        ++counts[e->layer()];
    // Layer 1 is always offered when everything sits on layer 0 (or nothing is drawn).
    if (doc->count() == counts[0])
        counts[1] = 1;
    return counts;
}

bool KActionDispatch::ensureToClose()
{
    return KPromptService::ins()->question(QString(), tr("要关闭程序吗 "), QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::No)
        == QMessageBox::Yes;
}

void KActionDispatch::printData()
{
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedEntities())
        qInfo().noquote() << QString::fromUtf8(QJsonDocument(entityToJson(e)).toJson(QJsonDocument::Compact));
}

// abort() ends the process on the spot, without destructors or deInit(), so unsaved settings are
// lost. It does not return, which is why no value follows.
int KActionDispatch::exceptionTest() { std::abort(); }

void KActionDispatch::slotAddEntity(void* pEntity)
{
    if (!pEntity)
        return;
    // The handle takes hold of the object before the thread test, and the queued call below
    // captures a copy, so the entity lives until it is added. The cast is unchecked: the sender
    // must have converted a KEntity pointer to void*, not a pointer to a derived class.
    const KEntityHandle entity(static_cast<KEntity*>(pEntity));
    if (!onOwnThread()) {
        // The store is written on the GUI thread only.
        QMetaObject::invokeMethod(
            this, [entity] { KDrawingDocument::ins()->addEntity(entity); }, Qt::QueuedConnection);
        return;
    }
    KDrawingDocument::ins()->addEntity(entity);
}

// ---- Selection

template <class Test>
void KActionDispatch::markWhere(quint16 mask, bool on, Test test)
{
    // Touches the flag only where the test holds. The select slots built on this therefore add to
    // the selection: selectLayer(2) followed by selectClosed() leaves both sets selected.
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> all = doc->entities();
    for (const KEntityHandle& e : all) {
        if (test(*e))
            doc->setEntityFlag(e, mask, on);
    }
    // One repaint for the whole pass, sent even if no entity passed the test, but not for an empty
    // drawing.
    if (!all.isEmpty())
        emit KDrawingView::ins()->notifyUpdate();
}

QRectF KActionDispatch::getSelectedBox() const
{
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    if (selected.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Starts from the first entity and not from zeros, which would stretch the box to the origin.
    // Entities spanning 10 to 20 and 15 to 40 in x give x = 10 and a width of 30.
    double x0 = selected.first()->minX(), y0 = selected.first()->minY();
    double x1 = selected.first()->maxX(), y1 = selected.first()->maxY();
    for (const KEntityHandle& e : selected) {
        x0 = std::min(x0, e->minX());
        y0 = std::min(y0, e->minY());
        x1 = std::max(x1, e->maxX());
        y1 = std::max(y1, e->maxY());
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void KActionDispatch::select(QPointF p1, QPointF p2)
{
    if (refusedOffThread("select"))
        return;
    KDrawingDocument::ins()->select(p1, p2);
}

void KActionDispatch::reset()
{
    // Runs end from their own threads: the flags are written on the GUI thread.
    if (!onOwnThread()) {
        // The queued call enters reset() again on the GUI thread and reads the current operation
        // there, so it acts on the mode in force at that moment.
        QMetaObject::invokeMethod(
            this, [this] { reset(); }, Qt::QueuedConnection);
        return;
    }
    // What a reset means depends on the mode. A polyline being drawn only gets the signal and the
    // mode stays; in select mode the selection and cut marks are cleared; any other mode is left
    // for select, and a drag first loses its offsets.
    const QString op = currentOperation();
    if (op == QLatin1String("drawPolyline")) {
        emit notifyReset();
        return;
    }
    if (op == QLatin1String("select")) {
        KDrawingDocument* doc = KDrawingDocument::ins();
        const QList<KEntityHandle> all = doc->entities();
        if (all.isEmpty())
            return;
        for (const KEntityHandle& e : all) {
            doc->setEntityFlag(e, KEntity::Selected, false);
            // A hatch, text or barcode keeps its own cut mark; its parts and a group's lose theirs.
            for (const KEntityHandle& part : explodeEntity(e))
                doc->setEntityFlag(part, KEntity::Cut, false);
        }
        emit KDrawingView::ins()->notifyUpdate();
        emit notifyReset();
        return;
    }
    if (op == QLatin1String("drag")) {
        KDrawingView::ins()->setDragX(0);
        KDrawingView::ins()->setDragY(0);
    }
    setCurrentOperation(QStringLiteral("select"));
    emit KDrawingView::ins()->notifyDrawInfo(tr("取消"));
    emit notifyReset();
}

void KActionDispatch::selectAll()
{
    if (refusedOffThread("selectAll"))
        return;
    markWhere(KEntity::Selected, true, [](const KEntity&) { return true; });
}

void KActionDispatch::selectInverted()
{
    if (refusedOffThread("selectInverted"))
        return;
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> all = doc->entities();
    // Read first: a frozen layer's entity never counts as selected, so it ends with its bit set.
    QList<bool> selected;
    selected.reserve(all.size());
    for (const KEntityHandle& e : all)
        selected << e->isSelected();
    for (int i = 0; i < all.size(); ++i)
        doc->setEntityFlag(all[i], KEntity::Selected, !selected[i]);
    if (!all.isEmpty())
        emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::selectClosed()
{
    if (refusedOffThread("selectClosed"))
        return;
    markWhere(KEntity::Selected, true, [](const KEntity& e) { return e.isClosed(); });
}

void KActionDispatch::selectOpened()
{
    if (refusedOffThread("selectOpened"))
        return;
    markWhere(KEntity::Selected, true, [](const KEntity& e) { return !e.isClosed(); });
}

void KActionDispatch::selectSmallerThan(double value)
{
    if (refusedOffThread("selectSmallerThan"))
        return;
    if (KDrawingDocument::ins()->count() > 0)
        qInfo().noquote() << QString::asprintf("选择小于%f", value);
    // Width and height must both be below the value, and the comparison is strict: at 5, an entity
    // of 4 by 5 is not selected.
    markWhere(KEntity::Selected, true,
              [value](const KEntity& e) { return value > e.maxX() - e.minX() && value > e.maxY() - e.minY(); });
}

void KActionDispatch::selectSame()
{
    if (refusedOffThread("selectSame"))
        return;
    // Bounds the work, since every entity may be compared with every reference: at most 20
    // comparisons for each.
    constexpr int kMaxReferences = 20;
    QList<KEntityHandle> refs = KDrawingDocument::ins()->selectedEntities();
    if (refs.isEmpty())
        return;
    if (refs.size() > kMaxReferences)
        refs = refs.mid(0, kMaxReferences);
    // Same means equal type and a box of equal width and height to within 0.001; position and
    // inner shape are not compared. A width of 10.0005 matches 10, while 10.002 does not.
    markWhere(KEntity::Selected, true, [&refs](const KEntity& e) {
        const double w = e.maxX() - e.minX(), h = e.maxY() - e.minY();
        for (const KEntityHandle& r : refs) {
            if (e.type() == r->type() && std::abs(w - (r->maxX() - r->minX())) < 0.001
                && std::abs(h - (r->maxY() - r->minY())) < 0.001)
                return true;
        }
        return false;
    });
}

void KActionDispatch::selectLayer(int index)
{
    if (refusedOffThread("selectLayer"))
        return;
    markWhere(KEntity::Selected, true, [index](const KEntity& e) { return e.layer() == index; });
}

void KActionDispatch::selectType(int type)
{
    if (refusedOffThread("selectType"))
        return;
    markWhere(KEntity::Selected, true, [type](const KEntity& e) { return e.type() == type; });
}

void KActionDispatch::selectCutted()
{
    if (refusedOffThread("selectCutted"))
        return;
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> all = doc->entities();
    // Writes the flag both ways, so this replaces the selection, unlike the slots that use
    // markWhere().
    for (const KEntityHandle& e : all)
        doc->setEntityFlag(e, KEntity::Selected, e->isCut());
    if (!all.isEmpty())
        emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::selectNoCutted()
{
    if (refusedOffThread("selectNoCutted"))
        return;
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> all = doc->entities();
    // The exact opposite of selectCutted(): after this, uncut entities are selected and cut ones
    // are not.
    for (const KEntityHandle& e : all)
        doc->setEntityFlag(e, KEntity::Selected, !e->isCut());
    if (!all.isEmpty())
        emit KDrawingView::ins()->notifyUpdate();
}

// ---- Interactive drawing

KEntityHandle KActionDispatch::buildDrawn(const QList<QPointF>& pts, bool* cancelled) const
{
    const QString op = currentOperation();
    *cancelled = false;
    if (!isDrawingMode(op))
        return {};
    // Too few points count as cancelled, which drawEntity() reports. A mode that is not a drawing
    // mode also returns an empty handle, but leaves the flag false.
    if (pts.size() < layoutSize(op)) {
        *cancelled = true;
        return {};
    }
    const QPointF p0 = pts[0];
    // The x of element 1 is a switch and not a coordinate: above 0.5 means clockwise. The size
    // test is for drawPoint, which may come with a single element.
    const bool clockwise = pts.size() > 1 && pts[1].x() > 0.5;
    if (op == QLatin1String("drawPoint"))
        return KEntityHandle(new KEntityPoint(p0.x(), p0.y()));
    const QPointF p2 = pts[2];
    if (op == QLatin1String("drawLine"))
        return KEntityHandle(new KEntityLine(p0.x(), p0.y(), p2.x(), p2.y()));
    if (op == QLatin1String("drawCircle"))
        return KEntityHandle(
            new KEntityCircle(p0.x(), p0.y(), std::hypot(p2.x() - p0.x(), p2.y() - p0.y()), kPi / 4, clockwise));
    if (op == QLatin1String("drawArc")) {
        const QPointF p3 = pts[3];
        const double r = std::hypot(p2.x() - p0.x(), p2.y() - p0.y());
        const double a1 = std::atan2(p2.y() - p0.y(), p2.x() - p0.x());
        double a2 = std::atan2(p3.y() - p0.y(), p3.x() - p0.x());
        // atan2 yields angles from -pi to pi, so the end angle is shifted by a full turn where the
        // direction asks for it. From 3pi/4 to -3pi/4 counterclockwise, the end becomes 5pi/4 and
        // the sweep pi/2; clockwise it stays, with a sweep of -3pi/2.
        if (a1 > a2 && !clockwise)
            a2 += 2 * kPi;
        else if (a1 < a2 && clockwise)
            a2 -= 2 * kPi;
        return KEntityHandle(new KEntityArc(p0.x(), p0.y(), r, a1, a2));
    }
    if (op == QLatin1String("drawEllipse")) {
        const QPointF p3 = pts[3];
        // The two points supply lengths only; the axes of the ellipse always lie along x and y.
        // Lengths of 3 and 5 give a major axis of 5 along y and a ratio of 0.6.
        const double a = std::hypot(p2.x() - p0.x(), p2.y() - p0.y());
        const double b = std::hypot(p3.x() - p0.x(), p3.y() - p0.y());
        // The longer half-axis is the major one, so the ratio never exceeds 1.
        const double major = std::max(a, b), minor = std::min(a, b);
        // A half-axis of zero would leave a flat figure or divide zero by zero below, so it is
        // treated as a cancelled drawing.
        if (!(minor > 0)) {
            *cancelled = true;
            return {};
        }
        const bool alongY = b > a;
        return KEntityHandle(new KEntityEllipse(p0.x(), p0.y(), alongY ? 0 : major, alongY ? major : 0, minor / major,
                                                0, clockwise ? -2 * kPi : 2 * kPi));
    }
    if (op == QLatin1String("drawRect")) {
        // The corner number tells where the first click lies, counted counterclockwise from the
        // one with the smallest x and y. Dragging from (10, 5) to (0, 0) makes left and bottom
        // both false, which is corner 2.
        const bool left = std::abs(p0.x() - std::min(p0.x(), p2.x())) <= 1e-8;
        const bool bottom = std::abs(p0.y() - std::min(p0.y(), p2.y())) <= 1e-8;
        const int corner = bottom ? (left ? 0 : 1) : (left ? 3 : 2);
        return KEntityHandle(new KEntityRectangle((p0.x() + p2.x()) / 2, (p0.y() + p2.y()) / 2,
                                                  std::abs(p2.x() - p0.x()), std::abs(p2.y() - p0.y()), 0, corner, true,
                                                  0));
    }
    // drawRunway: straight sides at the heights of p0 and p2, half circles bulging outwards.
    const double s = (p0.y() - p2.y()) * (p0.x() - p2.x()) > 0 ? 1 : -1;
    // A bulge of 1 or -1 is a half circle on the segment that leaves the vertex, so the second and
    // fourth vertices carry the caps. From (0, 0) to (10, 4) the path runs counterclockwise, s is
    // 1, and caps of radius 2 reach from x = -2 to 12. The last vertex repeats the first to close
    // the outline.
    return KEntityHandle(new KEntityPolyline(
        {{p0.x(), p0.y(), 0}, {p2.x(), p0.y(), s}, {p2.x(), p2.y(), 0}, {p0.x(), p2.y(), s}, {p0.x(), p0.y(), 0}}));
}

void KActionDispatch::drawEntity(QList<QPointF> pts)
{
    if (refusedOffThread("drawEntity"))
        return;
    const QString op = currentOperation();
    KEntityHandle entity;
    bool cancelled = false;
    if (op == QLatin1String("drawPolyline")) {
        // Fewer than two clicked vertices: the polyline goes on.
        if (pts.size() <= 4) {
            emit KDrawingView::ins()->notifyUpdate();
            return;
        }
        QList<KPolylineVertex> vertices;
        // Elements come in pairs, the bulge in the x of the first and the vertex in the second;
        // the last two elements are not used. Six elements give two vertices, pts[1] with bulge
        // pts[0].x and pts[3] with bulge pts[2].x.
        for (int i = 0; i < pts.size() - 2; i += 2)
            vertices << KPolylineVertex{pts[i + 1].x(), pts[i + 1].y(), pts[i].x()};
        entity = KEntityHandle(new KEntityPolyline(vertices));
    } else {
        entity = buildDrawn(pts, &cancelled);
    }
    if (entity) {
        entity->setFlag(KEntity::Selected, true);
        const QList<bool> visible = layerVisible();
        // The first visible layer from 1 upwards is taken; layer 0 is not tried. If none is
        // visible, the entity keeps the layer it was made with.
        for (int layer = 1; layer < ov::kLayerCount && layer < visible.size(); ++layer) {
            if (visible[layer]) {
                entity->setLayer(layer);
                break;
            }
        }
        // Placed after the entities already there. Flag, layer and order are set before push(),
        // because that puts the entity into the document at once.
        entity->setOrderIndex(KDrawingDocument::ins()->count() + 1);
        push(new KModifyEntityCommand({}, {entity}, op));
    }
    // One figure per operation: finished or cancelled, the mode returns to select. Only an
    // unfinished polyline leaves earlier and keeps its mode.
    setCurrentOperation(QStringLiteral("select"));
    emit KDrawingView::ins()->notifyDrawInfo(cancelled ? tr("取消") : tr("完成"));
}
