/*
 * Cuts the drawing into scan-field cells and takes that cut back through the undo stack. A cut
 * passes the permission, running-job and size checks, repeals the cut still in effect, fills a
 * local grid through KScanFieldSplitter, publishes it under m_gridLock and pushes an undo command
 * with a fresh serial. The take-back looks that command up by its serial and undoes it only when
 * it is the topmost one in effect. m_splitDone links the two and is set only after the push. The
 * settings are loaded and saved through the meta-object, property by property.
 */
#include "marking/kmarksplitblock.h"

#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "document/kmodifyentitycommand.h"
#include "marking/kcutter.h"
#include "settings/configsections.h"
#include "settings/jsoncodec.h"
#include "settings/kmarkdocument.h"
#include "settings/kworkparamsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaProperty>
#include <QMutexLocker>

#include <cmath>

namespace {

constexpr double kSplitTolerance = 0.0005;
constexpr double kSplitLeastExtent = 0.001;
// QUndoCommand ids are free for the application; the cut's lets the take-back find it.
constexpr int kSplitCommandId = 0x5b10c;

// The cut's undo command: the drawing's entities replaced by the pieces, tagged so the
// take-back undoes this cut and nothing else.
class KSplitCommand final : public KModifyEntityCommand {
public:
    KSplitCommand(const QList<KEntityHandle>& before, const QList<KEntityHandle>& after, int serial)
        : KModifyEntityCommand(before, after, QString()), m_serial(serial)
    {}
    int id() const override { return kSplitCommandId; }
    // QUndoStack offers a new command to the previous one when both have the same id. Refusing
    // keeps each cut an entry of its own that cutPosition() can find by its serial.
    bool mergeWith(const QUndoCommand*) override { return false; }
    int serial() const { return m_serial; }

private:
    int m_serial;
};

// The stack position of the cut with this serial, -1 when it is no longer on the stack.
int cutPosition(const QUndoStack* stack, int serial)
{
    for (int i = 0; i < stack->count(); ++i) {
        const QUndoCommand* c = stack->command(i);
        // The id is compared before the cast because the stack also holds other commands; a
        // static_cast of one of those to KSplitCommand would be undefined.
        if (c && c->id() == kSplitCommandId && static_cast<const KSplitCommand*>(c)->serial() == serial)
            return i;
    }
    return -1;
}

} // namespace

const char* const KMarkSplitBlock::kSection = "SplitBlockParamer";

KMarkSplitBlock* KMarkSplitBlock::ins()
{
    static KMarkSplitBlock instance;
    return &instance;
}

KMarkSplitBlock::KMarkSplitBlock()
{
    // The instance is created by whichever thread calls ins() first. Moving it to the
    // application's thread makes queued slot calls run there in every case.
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

void KMarkSplitBlock::registerSection()
{
    ov::ConfigSections::ins().addObject(
        QLatin1String(kSection), [](const QJsonObject& o) { KMarkSplitBlock::ins()->fromJson(o); },
        [] { return KMarkSplitBlock::ins()->toJson(); });
}

void KMarkSplitBlock::fromJson(const QJsonObject& o)
{
    const QMetaObject* mo = metaObject();
    // Starting at propertyOffset() leaves out the properties inherited from QObject, such as
    // objectName; toJson() uses the same range, so both sides agree on the keys.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString key = QLatin1String(p.name());
        if (!o.contains(key))
            continue;
        const QJsonValue v = o.value(key);
        switch (p.userType()) {
        case QMetaType::Double: p.write(this, v.toDouble()); break;
        case QMetaType::Int: p.write(this, ov::jsonInt(v)); break;
        case QMetaType::Bool: p.write(this, v.toBool()); break;
        default: break;
        }
    }
}

QJsonObject KMarkSplitBlock::toJson() const
{
    QJsonObject o;
    const QMetaObject* mo = metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        o.insert(QLatin1String(p.name()), QJsonValue::fromVariant(p.read(this)));
    }
    return o;
}

// These values repeat the OV_PROPERTY defaults of the header, so a default changed there has to be
// changed here as well.
void KMarkSplitBlock::restoreDefaults()
{
    setFWidth(20);
    setFHeight(20);
    setFOverLap(0.02);
    setFTopMargin(20);
    setFBottomMargin(20);
    setFLeftMargin(20);
    setFRightMargin(20);
    setFLeftRightCapacity(4.99);
    setFTopBottonCapacity(4.99);
    setBDataCenter(false);
    setNCutIndex(0);
    setBPathOptimize(false);
    setBSplitBlockAfterCheckError(false);
    setBSplitBlockBeforeHeavyLine(true);
    setBIntelligenceSplitBlock(true);
    setBAvoidJoin(true);
}

// The returned list shares its cells with the grid by QSharedPointer. A caller can go on using
// them after a later cut or take-back has replaced or emptied the grid.
QList<QSharedPointer<KScanFieldCell>> KMarkSplitBlock::cells() const
{
    QMutexLocker l(&m_gridLock);
    return m_blockGrid.cells;
}

int KMarkSplitBlock::rows() const
{
    QMutexLocker l(&m_gridLock);
    return m_blockGrid.rows;
}

int KMarkSplitBlock::cols() const
{
    QMutexLocker l(&m_gridLock);
    return m_blockGrid.cols;
}

bool KMarkSplitBlock::allowed(const QString& action) const
{
    if (!m_gate || !m_gate()) {
        qWarning().noquote() << tr("没有权限") + QLatin1Char(' ') + action;
        return false;
    }
    // A running job reads the cells.
    if (KCutter::ins()->isRunning()) {
        qWarning().noquote() << tr("加工中,不能分块或撤销分块");
        return false;
    }
    return true;
}

bool KMarkSplitBlock::splitBlockByParam()
{
    if (!allowed(tr("分块")))
        return false;
    // The form !(x > 0) also catches NaN, for which every comparison is false; isfinite() then
    // turns away infinity.
    if (!(fWidth() > 0) || !(fHeight() > 0) || !std::isfinite(fWidth()) || !std::isfinite(fHeight())) {
        qWarning().noquote() << tr("振镜块宽度和高度必须大于0");
        return false;
    }
    // A cut in effect is taken back first; when it cannot be, no second cut goes on top.
    if (m_splitDone && !repealSplitBlock())
        return false;

    KScanFieldSplitter splitter;
    splitter.setCellSize(fWidth(), fHeight(), fOverLap());
    splitter.topMargin = fTopMargin();
    splitter.bottomMargin = fBottomMargin();
    splitter.leftMargin = fLeftMargin();
    splitter.rightMargin = fRightMargin();
    splitter.centre = bDataCenter();
    splitter.horizontalTolerance = fLeftRightCapacity();
    splitter.verticalTolerance = fTopBottonCapacity();

    // Read after the take-back above, so a second cut starts from the undivided entities and not
    // from the pieces of the first.
    const QList<KEntityHandle> source = KDrawingDocument::ins()->orderedEntities();
    KScanFieldGrid grid;
    // An empty drawing skips the splitter and gives a valid cut without cells. On failure only the
    // local grid has been touched, so the lists and the published grid are not replaced.
    if (!source.isEmpty() && !splitter.split(grid, source, kSplitTolerance, kSplitLeastExtent)) {
        qWarning().noquote() << tr("分块失败");
        return false;
    }

    m_sourceEntityList = source;
    m_newElementList.clear();
    m_blockOutlineList.clear();
    for (const QSharedPointer<KScanFieldCell>& cell : grid.cells) {
        m_newElementList += cell->entities;
        qDebug() << cell->row << cell->col;
        m_blockOutlineList << cell->frame;
    }
    {
        // The grid is replaced in one assignment under the lock, so an accessor called from a run
        // sees either the old grid or the new one.
        QMutexLocker l(&m_gridLock);
        m_blockGrid = grid;
    }
    KEditingView::ins()->setSplitEnts(m_blockOutlineList);
    KEditingView::ins()->viewUpdate();

    // The alignment marks of layer 0 go into no cell; they stay in the drawing.
    QList<KEntityHandle> after = m_newElementList;
    for (const KEntityHandle& e : source)
        if (e->layer() == 0)
            after << e;
    m_cutSerial += 1;
    // The serial was raised just before, so this command differs from every earlier cut that may
    // still be on the stack. The stack takes ownership of the command.
    KActionDispatch::ins()->push(new KSplitCommand(source, after, m_cutSerial));
    m_splitDone = true;
    return true;
}

bool KMarkSplitBlock::repealSplitBlock()
{
    if (!m_splitDone)
        return false;
    if (!allowed(tr("撤销分块")))
        return false;
    KActionDispatch* hub = KActionDispatch::ins();
    // index() is the number of commands in effect. With the cut at position 3, index 4 means it is
    // on top and can be undone, index 6 means two later edits block it, and index 3 means it is
    // already undone and only the bookkeeping is left to clear.
    const int at = cutPosition(hub, m_cutSerial);
    if (at >= 0 && at < hub->index()) {
        // The cut is in the drawing: it is undone only from the top, later edits are kept.
        if (at != hub->index() - 1) {
            qWarning().noquote() << tr("分块之后已有其他编辑,请先撤销这些编辑");
            return false;
        }
        hub->undo();
    }
    // Otherwise the cut has already left the drawing (undone, or its history dropped).
    clearCut();
    return true;
}

// Clears the outlines and the lists kept about the cut, not the drawing: repealSplitBlock() has
// undone the command before, or found it no longer in effect.
void KMarkSplitBlock::clearCut()
{
    KEditingView::ins()->clearSplitEnts();
    KEditingView::ins()->viewUpdate();
    {
        QMutexLocker l(&m_gridLock);
        m_blockGrid.cells.clear();
    }
    popListBack();
    clearNewElement();
    emit KDrawingView::ins()->notifyUpdate();
    m_splitDone = false;
}

void KMarkSplitBlock::popListBack()
{
    while (!m_blockOutlineList.isEmpty())
        m_blockOutlineList.removeLast();
}

void KMarkSplitBlock::clearNewElement()
{
    while (!m_newElementList.isEmpty())
        m_newElementList.removeFirst();
}

bool KMarkSplitBlock::saveSettings()
{
    if (KMarkDocument::ins()->savePara()) {
        KWorkParamSettings::ins()->myInformation(tr("分块数据保存成功!"));
        return true;
    }
    KWorkParamSettings::ins()->saveFailed();
    return false;
}
