#include "marking/kmarkaction.h"

#include "base/kcallrecorder.h"
#include "base/klogthread.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingfile.h"
#include "document/kdrawingview.h"
#include "document/kdxffile.h"
#include "entity/entityexplosion.h"
#include "entity/kentitypolyline.h"
#include "motion/cardcommand.h"
#include "motion/kmotionmanager.h"
#include "motion/motorcommand.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "motion/variablecommand.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkdocument.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineF>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

namespace {

template <class T>
QList<T> hatchShaped(QList<T> value, T fill)
{
    while (value.size() < KMarkAction::HatchSets)
        value.append(fill);
    return value.mid(0, KMarkAction::HatchSets);
}

KWorkParamSettings* work() { return KWorkParamSettings::ins(); }

constexpr int kAutoDismissMs = 1000;
// The card wants the activation to settle before the virtual axis is defined.
constexpr int kVirtualAxisPauseMs = 1000;

const QString kFileFilter = QStringLiteral("All files (*.ovc *.dxf);; files (*.ovc);;DXF files (*.dxf)");

} // namespace

KMarkAction* KMarkAction::ins()
{
    static KMarkAction instance;
    return &instance;
}

KMarkAction::KMarkAction()
{
    // A worker may be the first to ask for the controller; it belongs to the GUI thread.
    if (QCoreApplication::instance()) {
        moveToThread(QCoreApplication::instance()->thread());
        m_homeMotion.moveToThread(QCoreApplication::instance()->thread());
    }
    m_homeMotion.setObjectName(QStringLiteral("homeMotion"));
    // Automatic connections: messages issued on worker threads arrive queued.
    KDrawingView* view = KDrawingView::ins();
    connect(view, &KDrawingView::selectedCountChanged, this, &KMarkAction::updateList);
    connect(view, &KDrawingView::entitiesCountChanged, this, &KMarkAction::updateList);
    connect(this, &KMarkAction::showMessageSignal, this, &KMarkAction::showMessageSlot, Qt::QueuedConnection);
    connect(view, &KDrawingView::notifyDrawInfo, this, &KMarkAction::onNotifyDrawInfo);
    connect(view, &KDrawingView::notifyMessage, this, &KMarkAction::onNotifyMessage);
    connect(view, &KDrawingView::notifyWarning, this, [this](const QString& text, int) { onNotifyWarning(text); });
    // Card 1 connected after start-up gets its coordinate system then.
    connect(UserCardControlManager::ins(), &UserCardControlManager::cardConnected, this, [this](int card) {
        if (card == 0)
            CoorDefinition();
    });
    // A change of a hatch value, whoever made it, is a change of this object's property.
    KWorkParamSettings* w = work();
    connect(w, &KWorkParamSettings::hatchEnableContourChanged, this, &KMarkAction::hatchEnableContourChanged);
    connect(w, &KWorkParamSettings::hatchContourFirstChanged, this, &KMarkAction::hatchContourFirstChanged);
    connect(w, &KWorkParamSettings::hatchEnableChanged, this, &KMarkAction::hatchEnableChanged);
    connect(w, &KWorkParamSettings::hatchPenNoChanged, this, &KMarkAction::hatchPenNoChanged);
    connect(w, &KWorkParamSettings::hatchTypeChanged, this, &KMarkAction::hatchTypeChanged);
    connect(w, &KWorkParamSettings::hatchLineDistanceChanged, this, &KMarkAction::hatchLineDistanceChanged);
    connect(w, &KWorkParamSettings::hatchLineAngleChanged, this, &KMarkAction::hatchLineAngleChanged);
    connect(w, &KWorkParamSettings::hatchEachChanged, this, &KMarkAction::hatchEachChanged);
    connect(w, &KWorkParamSettings::hatchAllowChanged, this, &KMarkAction::hatchAllowChanged);
    connect(w, &KWorkParamSettings::independentHatchChanged, this, &KMarkAction::independentHatchChanged);
    KLogThread::ins()->start(QThread::LowPriority);
}

bool KMarkAction::hatchEnableContour() const { return work()->hatchEnableContour(); }
void KMarkAction::setHatchEnableContour(bool value) { work()->setHatchEnableContour(value); }
bool KMarkAction::hatchContourFirst() const { return work()->hatchContourFirst(); }
void KMarkAction::setHatchContourFirst(bool value) { work()->setHatchContourFirst(value); }
QList<bool> KMarkAction::hatchEnable() const { return work()->hatchEnable(); }
void KMarkAction::setHatchEnable(const QList<bool>& value) { work()->setHatchEnable(hatchShaped(value, false)); }
QList<int> KMarkAction::hatchPenNo() const { return work()->hatchPenNo(); }
void KMarkAction::setHatchPenNo(const QList<int>& value) { work()->setHatchPenNo(hatchShaped(value, 0)); }
QList<int> KMarkAction::hatchType() const { return work()->hatchType(); }
void KMarkAction::setHatchType(const QList<int>& value) { work()->setHatchType(hatchShaped(value, 0)); }
QList<double> KMarkAction::hatchLineDistance() const { return work()->hatchLineDistance(); }
void KMarkAction::setHatchLineDistance(const QList<double>& value)
{
    work()->setHatchLineDistance(hatchShaped(value, 1.0));
}
QList<double> KMarkAction::hatchLineAngle() const { return work()->hatchLineAngle(); }
void KMarkAction::setHatchLineAngle(const QList<double>& value) { work()->setHatchLineAngle(hatchShaped(value, 0.0)); }
bool KMarkAction::hatchEach() const { return work()->hatchEach(); }
void KMarkAction::setHatchEach(bool value) { work()->setHatchEach(value); }
bool KMarkAction::hatchAllow() const { return work()->hatchAllow(); }
void KMarkAction::setHatchAllow(bool value) { work()->setHatchAllow(value); }
bool KMarkAction::independentHatch() const { return work()->independentHatch(); }
void KMarkAction::setIndependentHatch(bool value) { work()->setIndependentHatch(value); }

// ---- Setup and file menu ----

void KMarkAction::saveSetup() { KMarkDocument::ins()->savePara(); }

void KMarkAction::loadSetup() { KMarkDocument::ins()->loadPara(); }

bool KMarkAction::askSaveChanges()
{
    KActionDispatch* hub = KActionDispatch::ins();
    if (!hub->drawingChanged())
        return true;
    const int answer =
        KPromptService::ins()->question(QString(), tr("要保存当前文档吗 "),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    // A drawing that is no drawing file of its own yet (no name, or an imported DXF, which
    // would be overwritten and keeps no process values) is saved as "Save as" saves it.
    const QString name = hub->currentfileName();
    if (!isDrawingFile(name)) {
        const bool saved = newSaveFile();
        saveCurrentFileName_WriteContent();
        return saved;
    }
    if (!hub->saveFile(name))
        return false;
    // Its process values go with it, as "Save as" keeps them.
    work()->setStrCurrentFileName(name);
    m_skipSideFileWrite = false;
    saveCurrentFileName_WriteContent();
    return true;
}

bool KMarkAction::isDrawingFile(const QString& name)
{
    return name.endsWith(QLatin1String(".ovc"), Qt::CaseInsensitive);
}

QString KMarkAction::proposedSaveName()
{
    // The drawing's own file: an imported DXF is proposed as a drawing file of its name, so
    // "Save as" never offers to overwrite the import.
    const QString name = KActionDispatch::ins()->currentfileName();
    if (name.isEmpty())
        return QDir::currentPath() + QStringLiteral("/default.ovc");
    if (isDrawingFile(name))
        return name;
    const QFileInfo fi(name);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".ovc");
}

void KMarkAction::newFile()
{
    // The drawing is cleared only once it is saved (or the operator let it go).
    if (!askSaveChanges())
        return;
    KDrawingDocument::ins()->clear();
    KDrawingView::ins()->fitCutRange();
    emit KDrawingView::ins()->notifyUpdate();
    // Both histories go: an undo would otherwise act on the old drawing's entities.
    clear();
    KActionDispatch::ins()->clear();
    KActionDispatch::ins()->setCurrentfileName(QDir::currentPath() + QStringLiteral("/default.ovc"));
    KActionDispatch::ins()->markDrawingSaved();
    if (m_locator)
        m_locator->openFileReset();
}

void KMarkAction::openFile()
{
    const QString name = KPromptService::ins()->getOpenFileName(
        tr("打开文件"), QString(),
        QStringLiteral("All files (*.ovc *.dxf *.ai *.plt);;files (*.ovc);;DXF files (*.dxf)"));
    if (name.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    KActionDispatch::ins()->openFile(name, false);
    qDebug() << "open file ms:" << timer.elapsed();
}

void KMarkAction::newOpenFile(bool autoFitCenter)
{
    const QString name =
        KPromptService::ins()->getOpenFileName(tr("打开文件"), KActionDispatch::ins()->currentfileName(), kFileFilter);
    newOpenFile(autoFitCenter, name);
}

void KMarkAction::newOpenFile(bool autoFitCenter, const QString& str)
{
    if (str.isEmpty())
        return;
    // Opening another drawing drops this one: a changed drawing is saved first, or let go.
    if (!askSaveChanges())
        return;
    // The hub's open clears its history and keeps the recent list; a failed open changes
    // nothing here either.
    if (!KActionDispatch::ins()->openFile(str, autoFitCenter))
        return;
    // This object's own history belongs to the old drawing too.
    clear();
    if (m_locator)
        m_locator->openFileReset();
    work()->setStrCurrentFileName(str);
    loadCurrentFileName_ReadContent();
    emit updateList();
    if (m_drill)
        m_drill->loadParams();
}

bool KMarkAction::newSaveFile()
{
    const QString name = KPromptService::ins()->getSaveFileName(tr("保存文件"), proposedSaveName(), kFileFilter);
    const bool saved = !name.isEmpty() && KActionDispatch::ins()->saveFile(name);
    if (saved)
        work()->setStrCurrentFileName(name);
    m_skipSideFileWrite = !saved;
    return saved;
}

void KMarkAction::DealFileUrl(QString& str)
{
    const int dot = str.lastIndexOf(QLatin1Char('.'));
    str = dot < 0 ? QString() : str.left(dot);
}

// ---- Axes and homing ----

void KMarkAction::CoorDefinition()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::CoorDefinition"));
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card || !card->isOpen()) {
        qWarning(QT_TRANSLATE_NOOP("Messages", "板卡1未连接, 坐标系未定义"));
        return;
    }
    const QList<int> s = UserCardControlManager::ins()->cardAxisCoordinateSubdivide().value(0);
    auto scale = [&s](int i) { return s.value(i); };
    QList<UserAxisControlManager::SequenceStep> steps = {
        {CardCommand::coordinateSystem(1)},       {VariableCommand::setMotorParamLowerInt(1, 0, 1)},
        {MotorCommand::axisDefineJ(1, scale(0))}, {VariableCommand::setMotorParamLowerInt(2, 0, 1)},
        {MotorCommand::axisDefineJ(2, scale(1))}, {VariableCommand::setMotorParamLowerInt(3, 0, 1)},
        {MotorCommand::axisDefineJ(3, scale(2))}, {VariableCommand::setMotorParamLowerInt(4, 0, 1)},
        {MotorCommand::axisDefineJ(4, scale(3))}, {CardCommand::activate()},
    };
    qDebug() << "ork.fCoordinateSubdivideX :" << s;
    if (work()->isDoubleDrive()) {
        qInfo().noquote() << QStringLiteral("激活虚拟轴");
        steps.append({MotorCommand::axisDefine(0, scale(2), "Z"), kVirtualAxisPauseMs});
    } else {
        qInfo().noquote() << tr("普通模式轴");
        steps.append({VariableCommand::setMotorParamLowerInt(4, 0, 1)});
        steps.append({VariableCommand::setMotorParamLowerInt(4, 2, 1)});
        steps.append({MotorCommand::axisDefine(4, scale(2), "Z")});
        steps.append({CardCommand::activate()});
    }
    // One sequence under the channel's lock: no other sender may switch the coordinate
    // system in the middle of it.
    card->sendCardSequence(steps);
    qDebug() << "init KMarkAction::CoorDefinition()";
}

void KMarkAction::CoorDefinitionTest()
{
    // The two-card view hands out the card table's channel of card 1.
    const MccHandle card = UserCardControlManager::ins()->channel(0);
    if (!card || !card->isOpen()) {
        qWarning(QT_TRANSLATE_NOOP("Messages", "板卡1未连接"));
        return;
    }
    card->sendCardSequence({{CardCommand::coordinateSystem(3)},
                            {MotorCommand::axisDefine(11, 500, "X")},
                            {MotorCommand::axisDefine(12, 500, "Y")},
                            {CardCommand::save()}});
}

bool KMarkAction::jogGoHome()
{
    const int answer =
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("是否执行回零"), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        qInfo().noquote() << QStringLiteral("不回零....");
        return false;
    }
    UserMccControlManager::ins()->resetAxisFlags();
    if (!m_homeMotion.returnHome())
        return false;
    qInfo().noquote() << QStringLiteral("启动回零");
    return true;
}

void KMarkAction::exitJogGoHome()
{
    // Every homing run reads the stop request; the jog stops reach card 1.
    KJOGMotion::ins()->stopAllAxis(true);
    KMotionManager::ins()->getResponse(MotorCommand::stopJS(2));
    KMotionManager::ins()->getResponse(MotorCommand::stopJS(1));
}

// ---- Messages ----

bool KMarkAction::isFiterMessageInfo(const QString& str)
{
    // Every language shows every message: the panel translates what its catalogue holds, and a
    // text it does not hold is still the only word of why something failed.
    static const char* const refused[] = {
        "Retrying to obtain clipboard.",
        "'strColor' of null",
        "QSocketNotifier: Socket notifiers cannot be enabled or disabled from another thread",
        "QIODevice::seek (QTcpSocket): Cannot call seek on a sequential device",
    };
    for (const char* r : refused)
        if (str.contains(QLatin1String(r)))
            return false;
    if (str.contains(
            QLatin1String("QSocketNotifier: QSocket notifiers cannot be enabled or disabled from another thread")))
        return true;
    if (str.contains(QLatin1String("QObject: Cannot create children for a parent that is in a different thread")))
        return false;
    return true;
}

void KMarkAction::showMessageSlot(const QString& message)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkAction::showMessageSlot(%1)").arg(message));
    KPromptService::ins()->box(KPrompt::Information, QString(), message, QMessageBox::Ok);
    emit closeQML();
}

void KMarkAction::autoDismissMessageSlot(const QString& message)
{
    KPrompt prompt;
    prompt.kind = KPrompt::Box;
    prompt.icon = KPrompt::NoIcon;
    prompt.text = message;
    QPointer<QMessageBox> box = KPromptService::makeMessageBox(prompt);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The time-out runs on the process clock; the box also closes when the operator closes it.
    const ov::Deadline deadline(kAutoDismissMs);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (deadline.expired())
            loop.quit();
    });
    poll.start(10);
    box->show();
    loop.exec();
    delete box.data();
}

void KMarkAction::onNotifyDrawInfo(const QString&) {}

// The message handler queues every message for the daily log once, stamped when it was
// issued; queuing it again here would write it twice.
void KMarkAction::onNotifyMessage(const QString&) {}

void KMarkAction::onNotifyWarning(const QString&) {}

// ---- Miscellaneous ----

void KMarkAction::setMyCursor(QObject* obj)
{
    auto* item = qobject_cast<QQuickItem*>(obj);
    if (!item)
        return;
    item->setCursor(QCursor(QPixmap(QStringLiteral(":/src/resource/pic/rotate.png")), -1, -1));
}

void KMarkAction::setPlatRange()
{
    const KWorkParamSettings* w = work();
    KDeviceConfig* d = KDeviceConfig::ins();
    d->setCutRangeLeft(w->fPlatLeftRange());
    d->setCutRangeTop(w->fPlatTopRange());
    d->setCutRangeRight(w->fPlatRightRange());
    d->setCutRangeBottom(w->fPlatBottomRange());
    qInfo().noquote() << QStringLiteral("Plat Range is OK for Setting!");
}

void KMarkAction::test() {}
