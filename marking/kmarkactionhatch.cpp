// The hatch dialog's operations of the marking controller.
#include "base/kpromptservice.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentityarc.h"
#include "entity/kentitybarcode.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>

#include <cmath>

namespace {

// Fills the selected entities with hatches, edits them, reads them back and removes them, and also
// builds fixed rings and spirals as plain geometry. The controller's hatch lists and the work
// settings' ring count and direction meet in workingSet, which yields one parameter set per index.
// The edits build clones or new entities and change only those, then pass old and new handles to
// pushEdit as a single command, so what the history holds stays untouched. loadHatch runs the
// other way, from entity to controller. Angles are radians in the entities and degrees in the
// controller.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

KWorkParamSettings* work() { return KWorkParamSettings::ins(); }
KDrawingDocument* doc() { return KDrawingDocument::ins(); }

// The working copy's set i with the four fields that depend on the operation.
KHatchParam workingSet(const KMarkAction* a, int i, int penNo, int rings, int dir)
{
    KHatchParam p;
    // value(i) gives false or 0 past the end of a list, so an enable list shorter than the set
    // count leaves the remaining sets disabled instead of reading out of range.
    p.enable = a->hatchEnable().value(i);
    p.type = a->hatchType().value(i);
    p.distance = a->hatchLineDistance().value(i);
    // A panel angle of 45 is stored as about 0.785; loadHatch multiplies by kRadToDeg to show 45
    // again.
    p.angle = a->hatchLineAngle().value(i) * kDegToRad;
    p.penNo = penNo;
    // One operator count feeds both fields, so the number is right whether the set's type draws
    // rings or a spiral.
    p.insetCount = rings;
    p.spiralLoopCount = rings;
    p.hatchDir = dir;
    return p;
}

// Ring and turn counts below 1 make no fill: the operator is told, nothing changes.
bool ringCountAccepted()
{
    // Callers test this before pushEdit and drop what they have built so far, so a refusal halfway
    // through a selection leaves no partial edit.
    if (work()->nCyLineCount() >= 1)
        return true;
    KPromptService::ins()->box(KPrompt::Information, QString(),
                               QCoreApplication::translate("KMarkAction", "圈数禁止为0或负数!"), QMessageBox::Ok);
    return false;
}

void pushEdit(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added)
{
    // One call is one command. Either list may be empty: genSpiralHatchOfCircle passes no removed
    // entities because its circles stay.
    KActionDispatch::ins()->push(new KModifyEntityCommand(removed, added, QString()));
}

void done() { emit KDrawingView::ins()->notifyDrawInfo(QCoreApplication::translate("KMarkAction", "完成")); }

template <class E>
E* as(const KEntityHandle& e)
{
    // The cast is unchecked: compare type() with E's kind first. The handle keeps ownership of the
    // object behind the returned pointer.
    return static_cast<E*>(e.data());
}

// The eight sets and the two flags of the working copy written into a clone of every
// selected entity of one kind, as one edit. `set` gives set i of an entity.
template <class Set>
void writeSets(int kind, Set set, bool checkRings)
{
    // The two lists grow in step, entry i of added replacing entry i of removed; nothing reaches
    // the drawing until the push after the loop.
    QList<KEntityHandle> removed, added;
    for (const KEntityHandle& e : doc()->selectedEntities()) {
        if (e->type() != kind)
            continue;
        // Asked after the kind test, so the message appears only if an entity of this kind is
        // selected, and once at most, as a refusal ends the loop. Text and barcode callers pass
        // false.
        if (checkRings && !ringCountAccepted())
            return;
        KEntityHandle r = e->clone();
        for (int i = 0; i < KEntityHatch::kSetCount; ++i) {
            // The callback gets the original, not the clone, so it can read a field such as the
            // old pen while the clone's sets are being overwritten.
            const KHatchParam p = set(e, i);
            if (kind == KEntity::HATCH)
                as<KEntityHatch>(r)->setHatchParam(i, p);
            else if (kind == KEntity::TEXT)
                as<KEntityText>(r)->setHatchParam(i, p);
            else
                as<KEntityBarcode>(r)->setHatchParam(i, p);
        }
        const KMarkAction* a = KMarkAction::ins();
        if (kind == KEntity::HATCH) {
            as<KEntityHatch>(r)->enableContour = a->hatchEnableContour();
            as<KEntityHatch>(r)->contourFirst = a->hatchContourFirst();
        } else if (kind == KEntity::TEXT) {
            as<KEntityText>(r)->hatchEnableContour = a->hatchEnableContour();
            as<KEntityText>(r)->hatchContourFirst = a->hatchContourFirst();
        } else {
            as<KEntityBarcode>(r)->hatchEnableContour = a->hatchEnableContour();
            as<KEntityBarcode>(r)->hatchContourFirst = a->hatchContourFirst();
        }
        removed << e;
        added << r;
    }
    // With no entity of this kind selected there is no edit to record, and the view is only asked
    // to refresh.
    if (removed.isEmpty())
        emit KDrawingView::ins()->notifyUpdate();
    else
        pushEdit(removed, added);
}

// A text's or barcode's sets and flags, or a hatch's.
struct HatchValues {
    // Stays false for kinds that carry no hatch sets, which lets loadHatch skip them without
    // touching the controller.
    bool found = false;
    QList<KHatchParam> sets;
    bool enableContour = true;
    bool contourFirst = true;
};

HatchValues valuesOf(const KEntityHandle& e)
{
    HatchValues v;
    switch (e->type()) {
    case KEntity::TEXT:
        // The braces fill HatchValues in declaration order; swapping its two bool flags there
        // would exchange them here without a compile error.
        v = {true, as<KEntityText>(e)->hatchParams(), as<KEntityText>(e)->hatchEnableContour,
             as<KEntityText>(e)->hatchContourFirst};
        break;
    case KEntity::BARCODE:
        v = {true, as<KEntityBarcode>(e)->hatchParams(), as<KEntityBarcode>(e)->hatchEnableContour,
             as<KEntityBarcode>(e)->hatchContourFirst};
        break;
    case KEntity::HATCH:
        v = {true, as<KEntityHatch>(e)->hatchParams(), as<KEntityHatch>(e)->enableContour,
             as<KEntityHatch>(e)->contourFirst};
        break;
    default: break;
    }
    return v;
}

} // namespace

// Makes one hatch around the whole selection, or with independentHatch one result per entity.
// Whichever path runs, the replaced entities and their replacements go out in one edit at the end.
void KMarkAction::drawHatch()
{
    if (doc()->selectedCount() == 0) {
        qInfo().noquote() << QStringLiteral("没有选择数据");
        return;
    }
    // Set 0 alone decides this; a spiral type in a later set does not restrict the selection.
    const bool spiral = hatchType().value(0) == KHatchParam::Spiral;
    QList<KEntityHandle> collected;
    for (const KEntityHandle& e : doc()->selectedOrderedEntities()) {
        // Entities skipped here are in neither list of the edit, so they stay in the drawing as
        // they are.
        if (e->type() == KEntity::IMAGE || (spiral && e->type() != KEntity::CIRCLE))
            continue;
        collected << e;
    }
    if (collected.isEmpty())
        return;
    const int rings = work()->nCyLineCount();
    const int dir = work()->hatchDir();
    // One past the current count places a new hatch after the existing entities. It is taken
    // before the edit, while the count still includes the entities about to be replaced.
    const int order = doc()->count() + 1;
    // A new hatch around entities: the boundaries are copies, so the entities the edit takes
    // out stay as they were (layer and selection) for its undo.
    const auto newHatch = [&](const QList<KEntityHandle>& bounds, int layer, int penNo) {
        QList<KEntityHandle> copies;
        for (const KEntityHandle& b : bounds)
            copies << b->clone();
        auto* h = new KEntityHatch(copies);
        KEntityHandle r(h);
        // The hatch's own layer bits only: its boundaries and the pens of its sets stay.
        r->KEntity::setLayer(layer);
        // All sets of a new hatch share one pen number, which the callers take from an entity's
        // layer rather than from hatchPenNo.
        for (int i = 0; i < KEntityHatch::kSetCount; ++i)
            h->setHatchParam(i, workingSet(this, i, penNo, rings, dir));
        h->enableContour = hatchEnableContour();
        h->contourFirst = hatchContourFirst();
        r->setFlag(KEntity::Selected, true);
        r->setOrderIndex(order);
        return r;
    };

    QList<KEntityHandle> added;
    if (!independentHatch()) {
        qInfo().noquote() << QStringLiteral("普通填充逻辑");
        if (!ringCountAccepted())
            return;
        // The hatch lies on the layer of the first entity in drawing order and its sets take the
        // layer of the last as pen. With entities on layers 2, 3 and 5, the hatch gets layer 2 and
        // pen 5.
        added << newHatch(collected, collected.first()->layer(), collected.last()->layer());
    } else {
        qInfo().noquote() << QStringLiteral("独立填充逻辑");
        for (const KEntityHandle& e : collected) {
            const int layer = e->layer();
            switch (e->type()) {
            case KEntity::HATCH: {
                if (!ringCountAccepted())
                    return;
                // An existing hatch is not wrapped in another one: its clone keeps the boundaries
                // and gets new sets, with its own layer as pen.
                KEntityHandle r = e->clone();
                for (int i = 0; i < KEntityHatch::kSetCount; ++i)
                    as<KEntityHatch>(r)->setHatchParam(i, workingSet(this, i, layer, rings, dir));
                as<KEntityHatch>(r)->enableContour = hatchEnableContour();
                as<KEntityHatch>(r)->contourFirst = hatchContourFirst();
                added << r;
                break;
            }
            case KEntity::TEXT: {
                // Texts carry their own sets, so no hatch entity is built around them. Barcodes
                // are treated the same way, and neither asks for the ring count check.
                KEntityHandle r = e->clone();
                as<KEntityText>(r)->hatchEnableContour = hatchEnableContour();
                as<KEntityText>(r)->hatchContourFirst = hatchContourFirst();
                for (int i = 0; i < KEntityHatch::kSetCount; ++i)
                    as<KEntityText>(r)->setHatchParam(i, workingSet(this, i, layer, rings, dir));
                added << r;
                break;
            }
            case KEntity::BARCODE: {
                KEntityHandle r = e->clone();
                for (int i = 0; i < KEntityHatch::kSetCount; ++i)
                    as<KEntityBarcode>(r)->setHatchParam(i, workingSet(this, i, layer, rings, dir));
                as<KEntityBarcode>(r)->hatchEnableContour = hatchEnableContour();
                as<KEntityBarcode>(r)->hatchContourFirst = hatchContourFirst();
                added << r;
                break;
            }
            default:
                // Other kinds cannot hold sets themselves and become the single boundary of a new
                // hatch on their own layer.
                if (!ringCountAccepted())
                    return;
                added << newHatch({e}, layer, layer);
                break;
            }
        }
    }
    // Removes collected rather than the selection, since the skipped entities have no replacement
    // in added.
    pushEdit(collected, added);
    done();
}

void KMarkAction::settingHatch()
{
    // Count and direction are read once, so every hatch in the edit gets the same values.
    const int rings = work()->nCyLineCount();
    const int dir = work()->hatchDir();
    writeSets(
        KEntity::HATCH,
        [&](const KEntityHandle& e, int i) {
            // Each set keeps the pen it already has in the entity; the controller's pen list is
            // not used for hatches.
            return workingSet(this, i, as<KEntityHatch>(e)->hatchParams().value(i).penNo, rings, dir);
        },
        true);
}

void KMarkAction::settingTextHatch()
{
    const int rings = work()->nCyLineCount();
    // For texts the pens come from the controller, one per set, and a missing entry reads as pen
    // 0. The direction is passed as 0 instead of the work setting.
    const QList<int> pens = hatchPenNo();
    writeSets(
        KEntity::TEXT, [&](const KEntityHandle&, int i) { return workingSet(this, i, pens.value(i), rings, 0); },
        false);
}

// Barcodes take the ring and turn counts texts take, so their ring and spiral fills mark.
void KMarkAction::settingCodeHatch()
{
    const int rings = work()->nCyLineCount();
    const QList<int> pens = hatchPenNo();
    writeSets(
        KEntity::BARCODE, [&](const KEntityHandle&, int i) { return workingSet(this, i, pens.value(i), rings, 0); },
        false);
}

void KMarkAction::loadHatch()
{
    // No break after a hit: with several hatched entities selected, each overwrites the values of
    // the one before, and the last one visited is what the dialog shows.
    for (const KEntityHandle& e : doc()->selectedEntities()) {
        const HatchValues v = valuesOf(e);
        if (!v.found)
            continue;
        setHatchEnableContour(v.enableContour);
        setHatchContourFirst(v.contourFirst);
        QList<bool> enable;
        QList<int> pens, types;
        QList<double> distances, angles;
        for (int i = 0; i < KEntityHatch::kSetCount; ++i) {
            // Reading by index with a default keeps the controller's lists at exactly kSetCount
            // entries, even if the entity returns fewer sets.
            const KHatchParam p = v.sets.value(i);
            enable << p.enable;
            pens << p.penNo;
            types << p.type;
            distances << p.distance;
            angles << p.angle * kRadToDeg;
        }
        setHatchEnable(enable);
        setHatchPenNo(pens);
        setHatchType(types);
        setHatchLineDistance(distances);
        setHatchLineAngle(angles);
        // workingSet writes the same count into all sets, so for entities hatched through it the
        // last set tells the count as well as any other.
        work()->setNCyLineCount(v.sets.value(KEntityHatch::kSetCount - 1).insetCount);
    }
}

void KMarkAction::eraseHatch()
{
    // The whole selection is removed, so the loop below must add something back for each entity
    // that should survive.
    const QList<KEntityHandle> selected = doc()->selectedEntities();
    if (selected.isEmpty())
        return;
    QList<KEntityHandle> added;
    for (const KEntityHandle& e : doc()->selectedOrderedEntities()) {
        switch (e->type()) {
        case KEntity::HATCH:
            // Copies: the hatch the history keeps holds its own boundaries.
            for (const KEntityHandle& b : as<KEntityHatch>(e)->bounds()) {
                KEntityHandle c = b->clone();
                // The released boundaries are selected, so the operator can go on working with
                // them where the hatch was.
                c->setFlag(KEntity::Selected, true);
                added << c;
            }
            break;
        case KEntity::TEXT: {
            KEntityHandle r = e->clone();
            // A default KHatchParam in each slot replaces the fill settings, while the text itself
            // and its two contour flags stay.
            for (int i = 0; i < KEntityHatch::kSetCount; ++i)
                as<KEntityText>(r)->setHatchParam(i, KHatchParam());
            added << r;
            break;
        }
        case KEntity::BARCODE: {
            KEntityHandle r = e->clone();
            for (int i = 0; i < KEntityHatch::kSetCount; ++i)
                as<KEntityBarcode>(r)->setHatchParam(i, KHatchParam());
            added << r;
            break;
        }
        // The same handle is in both lists, so an entity without a fill is put back unchanged.
        // Leaving it out would delete it from the drawing.
        default: added << e; break;
        }
    }
    pushEdit(selected, added);
    done();
}

void KMarkAction::concentric_Circles_Hatch()
{
    const double d = hatchLineDistance().value(0);
    const double n = work()->nCyLineCount();
    // Written as a negation so that NaN is refused too, which d <= 0 would let through.
    if (!(d > 0)) {
        qWarning().noquote() << QStringLiteral("线间距必须大于0: %1").arg(d);
        return;
    }
    QList<KEntityHandle> removed, added;
    for (const KEntityHandle& e : doc()->selectedOrderedEntities()) {
        // The group starts with a copy of the outline, so the original handle can go to the
        // history unshared.
        QList<KEntityHandle> members{e->clone()};
        if (e->type() == KEntity::POLYLINE) {
            // Rings are scaled about the centre of the bounding box, not offset along the edges,
            // so the spacing is exact only at the box sides.
            const double w = e->maxX() - e->minX(), h = e->maxY() - e->minY();
            const double cx = (e->minX() + e->maxX()) / 2, cy = (e->minY() + e->maxY()) / 2;
            const QList<KPolylineVertex> v = as<KEntityPolyline>(e)->vertices();
            for (int i = 1; i <= n; ++i) {
                // Ring i is 2*i*d narrower and lower than the outline. For a 10 by 6 box and d =
                // 1, ring 1 has factors 0.8 and 0.667, ring 2 has 0.6 and 0.333, and ring 3 has fy
                // = 0 and ends the loop. A box of zero width or height gives no ring.
                const double fx = (w - 2 * i * d) / w, fy = (h - 2 * i * d) / h;
                // A ring that would vanish or turn inside out is left out.
                if (!(fx > 0 && fy > 0 && std::isfinite(fx) && std::isfinite(fy)))
                    break;
                QList<KPolylineVertex> ring;
                for (const KPolylineVertex& p : v)
                    ring << KPolylineVertex{cx + (p.x - cx) * fx, cy + (p.y - cy) * fy, p.bulge};
                members << KEntityHandle(new KEntityPolyline(ring));
            }
        } else if (e->type() == KEntity::CIRCLE) {
            const QList<double> c = e->params();
            if (c.size() < 5)
                continue;
            // An end angle below the start angle means the circle runs clockwise; the rings take
            // over its start and direction.
            const bool clockwise = c[4] < c[3];
            for (int i = 1; i <= n; ++i) {
                const double r = c[2] - i * d;
                // Radius 5 with d = 2 gives rings of 3 and 1; the next would be -1, so the loop
                // stops whatever the count asks for.
                if (!(r > 0))
                    break;
                members << KEntityHandle(new KEntityCircle(c[0], c[1], r, c[3], clockwise));
            }
        } else {
            // Other kinds are neither removed nor added, so they stay as they are.
            continue;
        }
        removed << e;
        added << KEntityHandle(new KEntityGroup(members));
    }
    pushEdit(removed, added);
}

// Adds one polyline spiral per selected circle, running inward from its start angle. The circles
// stay in the drawing.
void KMarkAction::genSpiralHatchOfCircle()
{
    const double d = hatchLineDistance().value(0);
    const int turns = work()->nCyLineCount();
    const QList<KEntityHandle> selected = doc()->selectedOrderedEntities();
    // One entity of another kind cancels the whole operation, before any message or edit.
    for (const KEntityHandle& e : selected)
        if (e->type() != KEntity::CIRCLE)
            return;
    if (selected.isEmpty())
        return;
    // No turn makes no spiral: refused as the hatches refuse it.
    if (!ringCountAccepted())
        return;
    // The upper limit also bounds the size of the polyline, which grows by 60 segments per turn.
    if (!(d > 0) || turns > KHatchParam::kMaxCount) {
        qWarning().noquote() << QStringLiteral("螺旋线参数无效: %1, %2").arg(d).arg(turns);
        return;
    }
    const double step = M_PI / 30;
    QList<KEntityHandle> spirals;
    for (const KEntityHandle& e : selected) {
        const QList<double> c = e->params();
        if (c.size() < 5)
            continue;
        const double cx = c[0], cy = c[1], r = c[2], start = c[3], N = turns;
        // The pitch shrinks when the turns would pass the centre. For r = 10 and N = 4, d = 3
        // would need 12, so the pitch becomes 2.5 and the spiral ends at the centre; d = 2 fits
        // and ends at radius 2.
        const double p = r - N * d < 0 ? std::fabs(r / N) : d;
        const double sweep = 2 * M_PI * N;
        // With a step of 6 degrees this is 60 per turn; adding 0.5 before the cast rounds, so a
        // quotient just under a whole number does not lose a segment.
        const int count = int(sweep / step + 0.5);
        // The negative angle step turns the spiral clockwise with y pointing up, while the radius
        // falls by p / 60 per segment.
        const double dTheta = -sweep / count, dR = N * p / count;
        QList<KPolylineVertex> v;
        v.reserve(count + 1);
        // Includes k = count, so one turn gives 61 vertices and the last lies at the full sweep
        // and the innermost radius.
        for (int k = 0; k <= count; ++k) {
            const double t = start + k * dTheta, rk = r - k * dR;
            v << KPolylineVertex{cx + rk * std::cos(t), cy + rk * std::sin(t), 0};
        }
        spirals << KEntityHandle(new KEntityPolyline(v));
    }
    if (!spirals.isEmpty())
        pushEdit({}, spirals);
}
