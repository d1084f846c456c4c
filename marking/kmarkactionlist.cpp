// The object list, the property panel refresh and the layout edits of the marking controller.
#include "base/kcallrecorder.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentitybarcode.h"
#include "entity/kentityellipse.h"
#include "entity/kentitygroup.h"
#include "entity/kentityhatch.h"
#include "entity/kentityimage.h"
#include "entity/kentityrectangle.h"
#include "entity/kentityspline.h"
#include "entity/kentitytext.h"
#include "geometry/drawinglimit.h"
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"
#include "settings/layers.h"

#include <QDebug>

#include <array>
#include <cmath>

namespace {

// Feeds the object list and the property panel from the drawing, and carries out ordering, array,
// docking and rounded rectangle operations. getSortedProperty turns the ordered entities into list
// rows and, for a single selection, calls fillPanel to copy that entity's values into the
// controller and the work settings. The rectangle operations later read those same settings back.
// Reordering writes order numbers straight into the document, whereas the layout edits build new
// entities and push one command each.
constexpr double kRadToDeg = 57.29577951308232;

KWorkParamSettings* work() { return KWorkParamSettings::ins(); }
KDrawingDocument* doc() { return KDrawingDocument::ins(); }

// Halves away from zero.
double round3(double v) { return std::round(v * 1000) / 1000; }

template <class E>
const E& as(const KEntityHandle& e)
{
    // An unchecked cast to a const reference: the caller must have compared type() first, and can
    // read the entity but not change it.
    return static_cast<const E&>(*e);
}

// Panel number of each entity type (0: no panel).
int panelOf(int type)
{
    // Indexed by the entity type, in the same order as the names in typeNames; type 9 (文字) gives
    // panel 10 and type 7 (群组) gives 0. A new type needs an entry at its own index in both tables.
    static const std::array<int, 13> panels = {1, 2, 6, 7, 3, 4, 5, 0, 8, 10, 12, 9, 11};
    return type >= 0 && type < int(panels.size()) ? panels[size_t(type)] : 0;
}

// The translated type names, looked up once per refresh rather than once per row.
QList<QString> typeNames()
{
    // getSortedProperty uses the type as index, so the order here must follow the type values. The
    // macro only marks the strings for translation; the lookup happens in the tr call below, in
    // the same KMarkAction context.
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("KMarkAction", "点"),     QT_TRANSLATE_NOOP("KMarkAction", "直线"),
        QT_TRANSLATE_NOOP("KMarkAction", "多段线"), QT_TRANSLATE_NOOP("KMarkAction", "曲线"),
        QT_TRANSLATE_NOOP("KMarkAction", "圆弧"),   QT_TRANSLATE_NOOP("KMarkAction", "圆"),
        QT_TRANSLATE_NOOP("KMarkAction", "椭圆"),   QT_TRANSLATE_NOOP("KMarkAction", "群组"),
        QT_TRANSLATE_NOOP("KMarkAction", "图片"),   QT_TRANSLATE_NOOP("KMarkAction", "文字"),
        QT_TRANSLATE_NOOP("KMarkAction", "条码"),   QT_TRANSLATE_NOOP("KMarkAction", "填充"),
        QT_TRANSLATE_NOOP("KMarkAction", "矩形")};
    QList<QString> out;
    for (const char* n : names)
        out << KMarkAction::tr(n);
    return out;
}

} // namespace

// ---- Refresh

void KMarkAction::getSortedProperty()
{
    // Focus and panel are reset first, so with no selection or several entities selected no panel
    // of an earlier selection stays active.
    emit clearCurrentFocus();
    setSelectModel(0);
    setHatchAllow(true);
    const QList<KEntityHandle> all = doc()->orderedEntities();
    const int n = doc()->selectedCount();
    // An empty drawing sets the row count to 0 and leaves; the order lists keep their former
    // content and updateList is not emitted.
    if (all.isEmpty()) {
        setModelEntities(0);
        return;
    }
    const QList<QString> names = typeNames();
    const QString unknown = tr("未知");
    QList<int> layers;
    QList<QString> types;
    QList<bool> selection;
    types.reserve(all.size());
    selection.reserve(all.size());
    for (const KEntityHandle& e : all) {
        const bool selected = e->isSelected();
        // Holds the layers of selected entities only, so its indexes are not row numbers: with
        // rows 2 and 4 of 4 selected it has two entries, while types and selection have four.
        if (selected)
            layers << e->layer();
        const int type = e->type();
        // A type beyond the table still gets a row, labelled as unknown, so types and selection
        // stay aligned with the entities.
        types << (type >= 0 && type < names.size() ? names[type] : unknown);
        // The panel shows one entity's values, so it is filled only when exactly one is selected.
        if (n == 1 && selected) {
            setSelectModel(panelOf(type));
            fillPanel(e);
        }
        selection << selected;
    }
    // The lists are set before the row count, and updateList goes out last, when rows and lists
    // agree.
    setOrderLayerIndex(layers);
    setOrderType(types);
    setOrderSelect(selection);
    setSortedSelected(n);
    setModelEntities(all.size());
    emit updateList();
}

// The caller must pass the only selected entity. Kinds without a case change nothing here, even if
// panelOf gives them a panel.
void KMarkAction::fillPanel(const KEntityHandle& e)
{
    switch (e->type()) {
    case KEntity::ELLIPSE: {
        const QList<double> d = e->params();
        // The raw parameters are passed on whole; the angles at 5 and 6 are set again separately,
        // in degrees rounded to three decimals.
        setEllipseParameter(d);
        setEllipseParameterStartAngle(round3(d.value(5) * kRadToDeg));
        setEllipseParameterEndAngle(round3(d.value(6) * kRadToDeg));
        emit updateParameter();
        break;
    }
    case KEntity::IMAGE: {
        const auto& img = as<KEntityImage>(e);
        setImageInvert(img.param().invert);
        setImageGreyScale(img.param().greyScale);
        setImageFlipHori(img.param().flipHori);
        setImageFlipVert(img.param().flipVert);
        const QVariantMap& o = img.object();
        // An image without these entries shows as not fixed and at a resolution of 72 in both
        // directions.
        setImageFixed(o.value(QStringLiteral("fixed"), false).toBool());
        setImageHoriRes(o.value(QStringLiteral("horiRes"), 72.0).toDouble());
        setImageVertRes(o.value(QStringLiteral("vertRes"), 72.0).toDouble());
        break;
    }
    case KEntity::TEXT: {
        // These are the keys settingText writes back. A missing one reads as an empty string or 0
        // and does not stop the refresh.
        const QJsonObject o = e->properties();
        setFontStr(o.value(QStringLiteral("text")).toString());
        setFontFamily(o.value(QStringLiteral("fontName")).toString());
        setFontAlign(o.value(QStringLiteral("alignment")).toInt());
        setFontHeight(o.value(QStringLiteral("charHeight")).toDouble());
        setFontSpacing(o.value(QStringLiteral("charSpace")).toDouble());
        break;
    }
    case KEntity::BARCODE:
        setCodeStr(as<KEntityBarcode>(e).codeStr());
        setCodeFormat(as<KEntityBarcode>(e).codeFormat());
        break;
    case KEntity::HATCH: {
        const auto& h = as<KEntityHatch>(e);
        setHatchEnableContour(h.enableContour);
        setHatchContourFirst(h.contourFirst);
        const QList<KHatchParam> sets = h.hatchParams();
        QList<bool> enable;
        QList<int> pens, types;
        QList<double> distances, angles;
        // Takes as many entries as the hatch returns, while loadHatch fills up to kSetCount. In
        // both cases the pens, types, distances and angles stay parallel, one entry per set.
        for (const KHatchParam& p : sets) {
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
        // Direction and count live in the work settings, not in the controller, and are taken from
        // the first set. Only a ring type uses insetCount; other types show spiralLoopCount.
        // Without sets the earlier settings remain.
        if (!sets.isEmpty()) {
            const KHatchParam& first = sets.first();
            work()->setHatchDir(first.hatchDir);
            work()->setNCyLineCount(first.type == KHatchParam::Rings ? first.insetCount : first.spiralLoopCount);
        }
        break;
    }
    case KEntity::RECTANGLE: {
        const QList<double> d = e->params();
        // Overwrites the settings radiusRectangle() builds from, so applying the panel unchanged
        // gives back the rectangle with these values rounded to three decimals.
        work()->setFRadiusRectangleX(round3(d.value(0)));
        work()->setFRadiusRectangleY(round3(d.value(1)));
        work()->setFRadiusRectangleWidth(round3(d.value(2)));
        work()->setFRadiusRectangleHeight(round3(d.value(3)));
        work()->setFRadius(round3(d.value(4)));
        break;
    }
    default: break;
    }
}

void KMarkAction::getMin_DeputyAxisLength()
{
    for (const KEntityHandle& e : doc()->selectedEntities()) {
        if (e->type() != KEntity::ELLIPSE)
            continue;
        const QList<double> d = e->params();
        // Parameters 2 and 3 are the half main axis as a vector and 4 is the ratio of the axes.
        // (3, 4) with ratio 0.5 gives a = 5, so the lengths shown are 10 and 5. With several
        // ellipses selected the last one wins.
        const double a = std::hypot(d.value(2), d.value(3));
        work()->setFMainAxisLength(round3(2 * a));
        work()->setFDeputyAxisLength(round3(2 * a * d.value(4)));
    }
}

// ---- Order list

void KMarkAction::orderSetSelected(int order, bool selected)
{
    const QList<KEntityHandle> all = doc()->orderedEntities();
    // Matches the stored number, not the position in the list. An unknown number changes no flag,
    // but a drawing that is not empty is still refreshed.
    for (const KEntityHandle& e : all)
        if (e->orderIndex() == order)
            doc()->setEntityFlag(e, KEntity::Selected, selected);
    if (!all.isEmpty())
        emit KDrawingView::ins()->notifyUpdate();
}

// The moves renumber in place over the ordered store (numbered 1..n by the call), in one
// step under the store's lock; a number outside the rows moves nothing.
void KMarkAction::orderMoveUp(int order)
{
    // Fetched before the check because this call numbers the store 1..n, which makes all[order -
    // 1] the entity of row order.
    const QList<KEntityHandle> all = doc()->orderedEntities();
    if (order <= 1 || order > all.size())
        return;
    // Two neighbours swap numbers in one call: for order 3, all[1] becomes 3 and all[2] becomes 2.
    // No command is pushed for a move.
    doc()->setOrderIndexes({{all[order - 2], order}, {all[order - 1], order - 1}});
    orderChanged();
}

void KMarkAction::orderMoveDown(int order)
{
    const QList<KEntityHandle> all = doc()->orderedEntities();
    // The last row is refused as well, since all[order] would lie past the end.
    if (order < 1 || order >= all.size())
        return;
    doc()->setOrderIndexes({{all[order - 1], order + 1}, {all[order], order}});
    orderChanged();
}

void KMarkAction::orderMoveTop(int order)
{
    const QList<KEntityHandle> all = doc()->orderedEntities();
    if (order <= 1 || order > all.size())
        return;
    QList<QPair<KEntityHandle, int>> numbers;
    numbers.reserve(order);
    // Rows above the moved one go down by one. For order 3, all[0] gets 2, all[1] gets 3 and
    // all[2] gets 1; rows below keep their numbers and are not passed.
    for (int i = 0; i < order - 1; ++i)
        numbers.append({all[i], i + 2});
    numbers.append({all[order - 1], 1});
    doc()->setOrderIndexes(numbers);
    orderChanged();
}

void KMarkAction::orderMoveBottom(int order)
{
    qInfo().noquote() << QStringLiteral("移到最下,当前序号:") << order;
    const QList<KEntityHandle> all = doc()->orderedEntities();
    const int rows = all.size();
    if (order < 1 || order >= rows)
        return;
    QList<QPair<KEntityHandle, int>> numbers;
    numbers.reserve(rows - order + 1);
    // Rows below the moved one go up by one. With 5 rows and order 2, all[2] to all[4] get 2 to 4
    // and all[1] gets 5.
    for (int i = order; i < rows; ++i)
        numbers.append({all[i], i});
    numbers.append({all[order - 1], rows});
    doc()->setOrderIndexes(numbers);
    orderChanged();
}

void KMarkAction::orderChanged()
{
    emit KDrawingView::ins()->notifyUpdate();
    emit updateList();
}

// ---- Layout edits

void KMarkAction::regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir, int rowDir)
{
    // The copies are laid out on a grid that includes offset zero, so the originals are removed
    // and the copy in the first cell takes their place.
    if (cols < 1 || rows < 1) {
        qInfo().noquote() << QStringLiteral("阵列参数有误");
        return;
    }
    const QList<KEntityHandle> selected = doc()->selectedOrderedEntities();
    // The limit is tested before any copy is made and depends on the selection size too, as each
    // cell holds a copy of every selected entity.
    if (selected.isEmpty() || !KActionDispatch::arrayWithinBounds(cols, rows, selected.size()))
        return;
    // With type 0 the spans are gaps between copies, so the size of the selection is added: a box
    // 10 wide with a gap of 2 gives a step of 12. Otherwise they are already steps from origin to
    // origin.
    if (spanType == 0) {
        const QRectF box = entitiesBoundingRect(selected);
        colSpan += box.width();
        rowSpan += box.height();
    }
    // The sign is applied after the box size is added, so the whole step is reversed: 12 becomes
    // -12, where negating the gap first would give 8.
    if (colDir == 0)
        colSpan = -colSpan;
    if (rowDir == 1)
        rowSpan = -rowSpan;
    const int before = doc()->count();
    int k = 1;
    QList<KEntityHandle> copies;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < cols; ++i) {
            // Serpentine: odd rows run back, and the numbers follow.
            const int c = r % 2 == 0 ? i : cols - 1 - i;
            // Inside a cell the entities keep their drawing order, and k runs on across cells.
            // With 5 entities before the edit, the first copy is number 6.
            for (const KEntityHandle& e : selected) {
                KEntityHandle copy = e->translated(c * colSpan, r * rowSpan);
                copy->setOrderIndex(before + k++);
                copies << copy;
            }
        }
    }
    KActionDispatch::ins()->push(new KModifyEntityCommand(selected, copies, tr("矩形阵列")));
}

void KMarkAction::setAbsoluteDocked(const QPointF& p)
{
    // Recorded before the check, so a refused call appears in the record too.
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::setAbsoluteDocked(%1,%2)")
                                     .arg(QString::number(p.x(), 'g', 10), QString::number(p.y(), 'g', 10)));
    // A point no drawing holds would move every entity out of reach (or to NaN).
    if (!ov::geo::withinDrawing(p)) {
        qWarning().noquote() << QStringLiteral("setAbsoluteDocked refused: the point is not finite or beyond ±%1 mm")
                                    .arg(ov::geo::kDrawingLimit, 0, 'g');
        return;
    }
    // Shifts the drawing so that the given point lands on the relative zero: with zero at (0, 0)
    // and p = (10, 5) everything moves by (-10, -5).
    const double dx = work()->fRelZeroX() - p.x();
    const double dy = work()->fRelZeroY() - p.y();
    // Takes every entity, selected or not, so their positions relative to each other are kept.
    const QList<KEntityHandle> all = doc()->entities();
    QList<KEntityHandle> moved;
    moved.reserve(all.size());
    for (const KEntityHandle& e : all)
        moved << e->translated(dx, dy);
    KActionDispatch::ins()->push(new KModifyEntityCommand(all, moved, tr("编辑")));
    emit KDrawingView::ins()->notifyUpdate();
    KDrawingView::ins()->fitAll();
}

int KMarkAction::firstVisibleLayer()
{
    const QList<bool> visible = KActionDispatch::ins()->layerVisible();
    // Starts at 1 because 0 is the answer for no visible layer; callers test for it and then leave
    // the entity's layer unset. The second bound covers a visibility list shorter than
    // kLayerCount.
    for (int i = 1; i < ov::kLayerCount && i < visible.size(); ++i)
        if (visible[i])
            return i;
    return 0;
}

namespace {

KEntityHandle radiusRectangle()
{
    // Callers must finish the entity: the layer is not set here, nor is it selected or numbered.
    const KWorkParamSettings* w = work();
    return KEntityHandle(new KEntityRectangle(w->fRadiusRectangleX(), w->fRadiusRectangleY(),
                                              w->fRadiusRectangleWidth(), w->fRadiusRectangleHeight(), w->fRadius(), 0,
                                              true, 0));
}

} // namespace

// Splits the path at its move elements, makes one spline of each subpath and adds them as one
// selected group. The caller's path is only read.
void KMarkAction::composeGroupEntity(QPainterPath& path)
{
    const QPainterPath source = path;
    const int count = source.elementCount();
    QList<KEntityHandle> splines;
    QPainterPath sub;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element el = source.elementAt(i);
        if (el.isMoveTo()) {
            sub.moveTo(el);
        } else if (el.isLineTo()) {
            // A curve takes three elements, its first control point and two data elements, so the
            // index skips the two already used. The bound keeps a cut-off curve from reading past
            // the end.
            sub.lineTo(el);
        } else if (el.isCurveTo() && i + 2 < count) {
            sub.cubicTo(el, source.elementAt(i + 1), source.elementAt(i + 2));
            i += 2;
        }
        // Tested after the skip, so i is the last element used. For move, line, move and one curve
        // (elements 0 to 5) splines are closed at i = 1 and i = 5. The end test comes first and
        // guards elementAt(i + 1).
        if (i >= count - 1 || source.elementAt(i + 1).isMoveTo()) {
            splines << KEntityHandle(new KEntitySpline(sub));
            sub = QPainterPath();
        }
    }
    if (splines.isEmpty())
        return;
    KEntityHandle group(new KEntityGroup(splines));
    group->setFlag(KEntity::Selected, true);
    if (const int layer = firstVisibleLayer())
        group->setLayer(layer);
    // One past the count puts the group last in the order.
    group->setOrderIndex(doc()->count() + 1);
    push(new KModifyEntityCommand({}, {group}, QString()));
    emit KDrawingView::ins()->notifyDrawInfo(tr("完成"));
}

void KMarkAction::drawRadiusRectangle()
{
    KActionDispatch::ins()->push(new KModifyEntityCommand({}, {radiusRectangle()}, QString()));
}

void KMarkAction::setRadiusRectangleParam()
{
    qDebug() << "KMarkAction::setRadiusRectangleParam()...";
    // All selected entities, of any kind, are replaced by a single rectangle built from the work
    // settings.
    const QList<KEntityHandle> selected = doc()->selectedEntities();
    if (selected.isEmpty())
        return;
    KEntityHandle r = radiusRectangle();
    // Of the replaced entities only the first one's layer carries over to the new rectangle.
    r->setLayer(selected.first()->layer());
    KActionDispatch::ins()->push(new KModifyEntityCommand(selected, {r}, QString()));
}

void KMarkAction::setRadiusRectangleData() {}
