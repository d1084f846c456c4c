// The hub's process edits: decorations stamped from the user's cutting settings, the marker
// and point conversions, the lead check, the cutting direction and negative flag, layers,
// and the placement of a sheet from its measured edge points.
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/contourparity.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/entityexplosion.h"
#include "entity/kcuttingsettings.h"
#include "entity/kentitypoint.h"
#include "entity/kleadneighbourindex.h"
#include "geometry/geometryfunctions.h"
#include "settings/kusersetting.h"
#include "settings/layers.h"

#include <QCoreApplication>
#include <QLineF>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The check lets the interface repaint and cancel at least this often.
constexpr qint64 kEventsEveryMs = 50;

// The document's index of compensated paths as the lead check asks it.
class CompensatedNeighbours : public KLeadNeighbourIndex {
public:
    // checkLeadwire builds this once, before its loops, and the check and the repair both query
    // the same object.
    explicit CompensatedNeighbours(KEntityIndex index) : m_index(std::move(index)) {}
    QList<KLeadNeighbour> query(const QRectF& box) const override
    {
        QList<KLeadNeighbour> out;
        // A hit means that the boxes meet, not that the paths themselves do.
        for (const KIndexEntry& e :
             rtreeQueryIntersects(m_index, indexBox(box.left(), box.top(), box.right(), box.bottom())))
            out << KLeadNeighbour(QRectF(QPointF(e.minX(), e.minY()), QPointF(e.maxX(), e.maxY())), e.handle);
        return out;
    }

private:
    KEntityIndex m_index;
};

// Pending events run at most every kEventsEveryMs, the first time at once.
class EventPacer {
public:
    // Steps at 0, 20, 49 and 50 ms run the events at 0 and 50. The time is noted before the events
    // run, so the interval counts from the start of one pass to the start of the next, slow
    // handlers included.
    void step()
    {
        const qint64 now = ov::steadyMs();
        if (m_first || now - m_last >= kEventsEveryMs) {
            m_first = false;
            m_last = now;
            QCoreApplication::processEvents();
        }
    }

private:
    bool m_first = true;
    qint64 m_last = 0;
};

// Angle of the line from a to b in degrees, [0, 360), Y taken downwards as Qt's lines do.
double lineAngle(const QPointF& a, const QPointF& b) { return QLineF(a, b).angle(); }

// Foot of the perpendicular from q onto the line through p1 and p2; (0, 0) without a line.
QPointF footOn(const QPointF& p1, const QPointF& p2, const QPointF& q)
{
    // Two equal points give no direction to drop a perpendicular on, so this case is answered
    // before the geometry call.
    if (p1 == p2)
        return QPointF(0, 0);
    return lineOriginAndAngle(p1, p2, q, q).first;
}

// The points must differ, since their distance is the divisor; the callers return early on equal
// points. From (0, 0) to (3, 4) gives (0.6, 0.8).
QPointF unit(const QPointF& from, const QPointF& to)
{
    const QPointF d = to - from;
    return d / std::hypot(d.x(), d.y());
}

} // namespace

// Calls make once per selected entity and pushes old and new lists in the same order. The
// originals are what undo brings back, so make must not write to its argument: it returns a
// changed clone, a new entity, or the same handle when nothing has to change.
template <class Make>
void KActionDispatch::replaceSelected(const QString& text, Make make)
{
    if (refusedOffThread("replaceSelected"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    QList<KEntityHandle> results;
    results.reserve(selected.size());
    for (const KEntityHandle& e : selected)
        results << make(e);
    push(new KModifyEntityCommand(selected, results, text));
}

// ---- Decorations: the setter on every leaf of a clone

namespace {

// A clone of each selected entity with `apply` run on every leaf (a group's cloned children).
template <class Apply>
auto decorated(Apply apply)
{
    // The leaves come from the clone, so writing to them leaves the original alone. The setter
    // runs on the leaves only, not on a group itself. apply is copied into this lambda, but what
    // it captured by reference must live until replaceSelected returns.
    return [apply](const KEntityHandle& e) {
        const KEntityHandle c = e->clone();
        for (const KEntityHandle& leaf : explodeEntity(c))
            apply(*leaf);
        return c;
    };
}

} // namespace

void KActionDispatch::leadSelected(bool addOrClear)
{
    // Built once per command, so every leaf gets the same settings. The lambda holds it by
    // reference, which works because replaceSelected makes all results before it returns; the
    // other decoration commands rely on the same.
    const KCuttingSettings s(*KUserSetting::ins());
    replaceSelected(QStringLiteral("lead"), decorated([&](KEntity& e) { e.setLeads(addOrClear, s); }));
}

void KActionDispatch::ringCutSelected(bool addOrClear)
{
    const KCuttingSettings s(*KUserSetting::ins());
    replaceSelected(QStringLiteral("ringCut"), decorated([&](KEntity& e) { e.setRingCut(addOrClear, s); }));
}

void KActionDispatch::microJointSelected(bool addOrClear)
{
    const KCuttingSettings s(*KUserSetting::ins());
    replaceSelected(QStringLiteral("microJoint"), decorated([&](KEntity& e) { e.setMicroJoints(addOrClear, s); }));
}

void KActionDispatch::compensateSelected(bool addOrClear)
{
    const KCuttingSettings s(*KUserSetting::ins());
    replaceSelected(QStringLiteral("compensate"), decorated([&](KEntity& e) { e.setCompensation(addOrClear, s); }));
}

void KActionDispatch::overCutSelected(bool isGap, bool isAdd)
{
    const KCuttingSettings s(*KUserSetting::ins());
    replaceSelected(QStringLiteral("gap"), decorated([&](KEntity& e) { e.setOverCut(isGap, isAdd, s); }));
}

void KActionDispatch::setMarker(bool value)
{
    replaceSelected(QStringLiteral("setMarker"), [value](const KEntityHandle& e) {
        const KEntityHandle c = e->clone();
        // Set on the clone itself, not leaf by leaf as the decorations are.
        c->setFlag(KEntity::Marker, value);
        return c;
    });
}

void KActionDispatch::convert2PointSelected()
{
    // replaceSelected pushes even an empty edit, so an empty selection has to be stopped here.
    if (KDrawingDocument::ins()->selectedEntities().isEmpty())
        return;
    replaceSelected(QStringLiteral("convert2Point"), [](const KEntityHandle& e) {
        // The point sits at the centre of the box: X from 10 to 30 and Y from 0 to 8 give (20, 4).
        // A selected group becomes one point, not one per part.
        const KEntityHandle p(new KEntityPoint((e->minX() + e->maxX()) / 2, (e->minY() + e->maxY()) / 2));
        e->copyAttributesTo(p);
        return p;
    });
}

// Works on the leaves of the whole drawing, whatever is selected, and writes marks and repairs
// straight into them without a command. The progress flag doubles as the cancel signal: both loops
// set it at the start and stop as soon as they find it false.
void KActionDispatch::checkLeadwire()
{
    if (refusedOffThread("checkLeadwire"))
        return;
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> leaves = explodeEntities(doc->entities());
    const CompensatedNeighbours obstacles(doc->buildCompensatedPathIndex());
    const QString title = tr("引线检查 ");
    auto showProgress = [this](const QString& progressTitle) {
        setIsProcessDialogShow(true);
        setProgressDialogRatio(0);
        setProgressDialogTitle(progressTitle);
    };
    auto hideProgress = [this] {
        if (isProcessDialogShow())
            setIsProcessDialogShow(false);
    };

    showProgress(QStringLiteral("引线检查中，请稍等 "));
    QList<QPair<KEntityHandle, QList<KLeadSegment>>> invalid;
    bool cancelled = false;
    // Shared by both passes, so the repair gets no immediate first event run of its own unless the
    // interval has passed.
    EventPacer pacer;
    const int n = leaves.size();
    for (int k = 0; k < n; ++k) {
        const KEntityHandle& leaf = leaves[k];
        const QList<KLeadSegment> leads = leaf->findInvalidLeadIns(obstacles);
        // The marks are what the canvas shows: written either way.
        leaf->setInvalidLeads(leads);
        if (!leads.isEmpty())
            invalid << qMakePair(leaf, leads);
        pacer.step();
        // With four leaves the ratio goes 0, 0.25, 0.5, 0.75. It does not reach 1; hideProgress
        // ends the display.
        setProgressDialogRatio(double(k) / n);
        // Read after step(), because the operator's cancel arrives while pending events run. A
        // cancel during the last leaf still counts as one.
        if (!isProcessDialogShow()) {
            cancelled = true;
            break;
        }
    }
    hideProgress();

    // A cancelled check has not checked everything: it reports nothing.
    if (cancelled) {
        // The marks written before the cancel stay on their leaves, so the canvas has to be
        // repainted here too.
        emit KDrawingView::ins()->notifyUpdate();
        return;
    }
    KPromptService* prompts = KPromptService::ins();
    if (invalid.isEmpty()) {
        prompts->box(KPrompt::Information, title, tr("引线检查通过！ "), QMessageBox::Yes);
        emit KDrawingView::ins()->notifyUpdate();
        return;
    }
    // Any answer but Yes ends here with the marks kept, so the canvas still shows the invalid
    // leads.
    if (prompts->box(KPrompt::Information, title, tr("存在不合法的引线，是否自动修复？ "),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes) {
        emit KDrawingView::ins()->notifyUpdate();
        return;
    }

    showProgress(QStringLiteral("引线修复中，请稍等 "));
    const KUserSetting* u = KUserSetting::ins();
    const bool changePos = u->leadwireChangePos(), changeSize = u->leadwireChangeSize();
    bool failed = false;
    const int r = invalid.size();
    for (int m = 0; m < r; ++m) {
        const KEntityHandle& leaf = invalid[m].first;
        // Returns the leads that are still invalid. They replace the leaf's old marks, so an empty
        // list clears them, and a single remaining one makes the whole repair count as failed.
        const QList<KLeadSegment> left = leaf->repairLeadIns(changePos, changeSize, invalid[m].second, obstacles);
        leaf->setInvalidLeads(left);
        failed = failed || !left.isEmpty();
        pacer.step();
        setProgressDialogRatio(double(m) / r);
        // With five leaves, a cancel at m = 2 leaves two unreached and counts as failed (3 < 5).
        // At m = 4 none is left, so the repairs alone decide.
        if (!isProcessDialogShow()) {
            // The leaves not reached keep their marks: not repaired.
            failed = failed || m + 1 < r;
            break;
        }
    }
    hideProgress();
    if (failed)
        prompts->box(KPrompt::Information, title, tr("存在修复失败引线，请手动更改！ "),
                     QMessageBox::Yes | QMessageBox::No);
    emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::buildCompensateCutPathTree() { KDrawingDocument::ins()->buildCompensateCutPathTree(); }

// ---- Direction and negative flag

void KActionDispatch::reverseSelected()
{
    replaceSelected(QStringLiteral("reverse"), [](const KEntityHandle& e) { return e->reversed(); });
}

void KActionDispatch::cwSelected()
{
    // An entity that already runs clockwise is returned as the same handle, so it stands in both
    // lists of the edit; only the others are reversed. ccwSelected mirrors this.
    replaceSelected(QStringLiteral("cw"), [](const KEntityHandle& e) { return e->isClockwise() ? e : e->reversed(); });
}

void KActionDispatch::ccwSelected()
{
    replaceSelected(QStringLiteral("ccw"), [](const KEntityHandle& e) { return e->isClockwise() ? e->reversed() : e; });
}

void KActionDispatch::nagativeSelected()
{
    replaceSelected(QStringLiteral("nagative"), [](const KEntityHandle& e) {
        const KEntityHandle c = e->clone();
        c->setFlag(KEntity::Negative, true);
        return c;
    });
}

void KActionDispatch::positiveSelected()
{
    replaceSelected(QStringLiteral("positive"), [](const KEntityHandle& e) {
        const KEntityHandle c = e->clone();
        c->setFlag(KEntity::Negative, false);
        return c;
    });
}

void KActionDispatch::identityNegative()
{
    if (refusedOffThread("identityNegative"))
        return;
    QList<KEntityHandle> candidates;
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedEntities()) {
        // Open contours and points stay out of the edit and keep their flag.
        if (e->isClosed() && e->type() != KEntity::POINT)
            candidates << e;
    }
    // The candidates are judged as one set, since the flag depends on how they nest. A surrounding
    // contour that is not selected is not passed along.
    push(new KModifyEntityCommand(candidates, classifyNegative(candidates), QStringLiteral("identityNegative")));
}

// ---- Layers

void KActionDispatch::setLayerIndex(int value)
{
    if (refusedOffThread("setLayerIndex"))
        return;
    if (value < 0 || value >= ov::kLayerCount)
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    // Unlike the commands built on replaceSelected, an empty selection pushes nothing.
    if (selected.isEmpty())
        return;
    QList<KEntityHandle> moved;
    moved.reserve(selected.size());
    for (const KEntityHandle& e : selected) {
        const KEntityHandle c = e->clone();
        // The moved clones come out deselected. The originals are not written to, so their
        // selected flag is still set when undo restores them.
        c->setFlag(KEntity::Selected, false);
        c->setLayer(value);
        moved << c;
    }
    push(new KModifyEntityCommand(selected, moved, QStringLiteral("setLayerIndex")));
}

void KActionDispatch::setLayerVisible(int index, bool visible)
{
    if (refusedOffThread("setLayerVisible") || index < 0 || index >= ov::kLayerCount)
        return;
    if (KDrawingDocument::ins()->count() == 0)
        return;
    // Writes the document's table, not the hub's own layerVisible list. No command is pushed, so
    // undo does not bring the old value back, and the repaint has to be asked for.
    KDrawingDocument::setLayerVisible(index, visible);
    emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::setLayerFrozen(int index, bool frozen)
{
    if (refusedOffThread("setLayerFrozen") || index < 0 || index >= ov::kLayerCount)
        return;
    // With an empty drawing the frozen table keeps its old value and nothing is repainted.
    if (KDrawingDocument::ins()->count() == 0)
        return;
    KDrawingDocument::setLayerFrozen(index, frozen);
    emit KDrawingView::ins()->notifyUpdate();
}

// ---- Edge finding

void KActionDispatch::TwoPointFindEdge()
{
    KUserSetting* u = KUserSetting::ins();
    double a = lineAngle(u->findEdgeAxisX_pt1(), u->findEdgeAxisX_pt2());
    const int type = u->manualFindEdgeType();
    // Qt measures the angle counter-clockwise on a downward Y axis; the minus turns it to the
    // opposite sense. An edge from (0, 0) to (10, -10) measures 45: types 2 and 3 give 45, the
    // others -45. The result is not brought back into one turn, so it may be as low as just above
    // -360.
    a = (type == 2 || type == 3) ? 90 - a : -a;
    // The setting takes radians: -45 degrees is stored as about -0.785.
    u->setPlaceAngle(a * kPi / 180);
}

void KActionDispatch::getSpaceAngleAndOrgin()
{
    KUserSetting* u = KUserSetting::ins();
    const QPointF x1 = u->findEdgeAxisX_pt1();
    // The origin is where the perpendicular from the first Y point meets the X edge. For X points
    // (0, 0) and (10, 0) and Y point (4, 7) it is (4, 0). The angle then runs from there to the
    // first X point, here 180 degrees, stored as -pi; the side that point lies on therefore
    // matters.
    const QPointF origin = footOn(x1, u->findEdgeAxisX_pt2(), u->findEdgeAxisY_pt1());
    u->setPlaceOrginPoint(origin);
    u->setPlaceAngle(-lineAngle(origin, x1) * kPi / 180);
}

void KActionDispatch::getFindEdgeAxisXForDraw(QPointF x_pt1, QPointF x_pt2)
{
    // Equal points have no direction and unit would divide by zero, so both ends collapse onto the
    // point.
    if (x_pt1 == x_pt2) {
        setDrawFindEdgeAxisX_pt1(x_pt1);
        setDrawFindEdgeAxisX_pt2(x_pt1);
        return;
    }
    const QPointF u = unit(x_pt1, x_pt2);
    // The drawn line reaches 2000 to each side of the first point. For (100, 50) and (110, 50) the
    // ends are (2100, 50) and (-1900, 50), the first one on the side of x_pt2.
    setDrawFindEdgeAxisX_pt1(x_pt1 + 2000 * u);
    setDrawFindEdgeAxisX_pt2(x_pt1 - 2000 * u);
}

void KActionDispatch::getFindEdgeAxisYForDraw(QPointF x_pt1, QPointF x_pt2, QPointF y_pt)
{
    const QPointF origin = footOn(x_pt1, x_pt2, y_pt);
    // Set before the early return, so the origin is updated even when the Y point lies on the X
    // line and no Y axis can be drawn.
    setDrawFindEdgeOrginPt(origin);
    if (y_pt == origin) {
        setDrawFindEdgeAxisY_pt1(y_pt);
        setDrawFindEdgeAxisY_pt2(y_pt);
        return;
    }
    // Points from the Y point to its foot, so the line is perpendicular to the X edge. For (4, 7)
    // with foot (4, 0) it is (0, -1), and the ends are (4, -1993) and (4, 2007).
    const QPointF v = unit(y_pt, origin);
    setDrawFindEdgeAxisY_pt1(y_pt + 2000 * v);
    setDrawFindEdgeAxisY_pt2(y_pt - 2000 * v);
}

void KActionDispatch::getSpaceAngleForDraw(QPointF x_pt1, QPointF o_pt)
{
    // The same formula as getSpaceAngleAndOrgin, but kept in the hub's drawing property, so the
    // stored placement does not change. The line starts at o_pt, the second argument: o_pt (0, 0)
    // and x_pt1 (0, 10) measure 270 degrees and give about -4.712.
    setDrawFindEdgeSpaceAngle(-lineAngle(o_pt, x_pt1) * kPi / 180);
}
