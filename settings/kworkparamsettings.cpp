/*
 * Keeps the machine-side work values, fills them from stored JSON and sends the first platform to
 * the stored positions. A library load runs loadPara(), fromLibraryEntry() and fromJson() in turn,
 * the last one correcting the array counts. The three move slots share moveFirstPlatform(), which
 * refuses to act until setMotionPort() has installed a port. The pause flag and the port pointer
 * are atomics, so they can be read without a lock.
 */
#include "settings/kworkparamsettings.h"

#include "base/kpromptservice.h"
#include "base/ovpaths.h"
#include "settings/extendedparameter.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

namespace {

const QString kLibraryFile = QStringLiteral("VTRMarkingConfig.json");
const QString kSection = QStringLiteral("markWorkParamSettings");

// Members init() leaves alone and members it sets without notification.
const QList<QByteArray> kInitKeeps = {"hatchEnableContour", "hatchContourFirst", "curPlatIndex"};
const QList<QByteArray> kInitQuiet = {"hatchEnable",    "hatchPenNo",       "hatchType",   "hatchLineDistance",
                                      "hatchLineAngle", "independentHatch", "fontTypeList"};

} // namespace

KWorkParamSettings* KWorkParamSettings::ins()
{
    static KWorkParamSettings instance;
    return &instance;
}

KWorkParamSettings::KWorkParamSettings() = default;

KWorkParamSettings::~KWorkParamSettings() = default;

void KWorkParamSettings::setBPause(const bool& value)
{
    // The exchange stores the value and returns the old one in a single step, so if two threads
    // both set true, just one sees the change and notifies.
    if (m_bPause.exchange(value) != value)
        ov::notifyOn(this, [this] { emit bPauseChanged(); });
}

void KWorkParamSettings::init()
{
    restoreDefaults([](const ov::FieldBase& f) {
        const QByteArray name(f.name());
        if (kInitKeeps.contains(name))
            return Restore::Keep;
        // A name in neither list falls through to Notify, so a newly added field resets with a
        // signal unless it is listed above.
        return kInitQuiet.contains(name) ? Restore::Quiet : Restore::Notify;
    });
    // Not a field (the marking thread reads it as an atomic): a reset run is not paused.
    setBPause(false);
}

void KWorkParamSettings::fromJson(const QJsonObject& section)
{
    KSettingsObject::fromJson(section);
    // A count below 1 would silently process no cell.
    if (arrayXNum() < 1 || arrayYNum() < 1) {
        // Both counts are reset even if just one is bad: a stored 4 by 0 array becomes 1 by 1, not
        // 4 by 1.
        setArrayXNum(1);
        setArrayYNum(1);
    }
}

void KWorkParamSettings::fromLibraryEntry(const QJsonObject& entry)
{
    QJsonObject work = entry;
    // Removed from a copy before the normal read, so the caller's entry stays intact.
    for (const char* key : {"strCurrentFileName", "bPause", "fRelZeroX", "fRelZeroY"})
        work.remove(QLatin1String(key));
    fromJson(work);
}

void KWorkParamSettings::setMotionPort(WorkMotionPort* port) { m_motion.store(port); }

void KWorkParamSettings::loadPara()
{
    QFile f(ov::dataFile(kLibraryFile));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    f.close();
    const QJsonObject top = doc.object();
    const auto it = top.constFind(kSection);
    // Text that fails to parse yields an empty object, so a broken file also ends here and the
    // current values stay.
    if (it == top.constEnd())
        return;
    fromLibraryEntry(it->toObject());
}

void KWorkParamSettings::saveSuccessed() { qInfo().noquote() << QStringLiteral("保存成功!"); }

void KWorkParamSettings::saveFailed() { qInfo().noquote() << QStringLiteral("保存失败!"); }

void KWorkParamSettings::test()
{
    if (nWorkModel() == 1)
        qInfo().noquote() << QStringLiteral("当前模式: 大圆模式");
    else
        qInfo().noquote() << QStringLiteral("当前模式: 小圆模式");
}

void KWorkParamSettings::myInformation(QString str) { KPromptService::ins()->showNotice(this, str); }

void KWorkParamSettings::releaseInformation() { KPromptService::ins()->closeNotice(this); }

bool KWorkParamSettings::moveFirstPlatform(const QPointF& target, const QString& place, const QString& moving)
{
    // Loaded once, so the null check and the calls below use the same port even if another thread
    // replaces it meanwhile.
    WorkMotionPort* port = m_motion.load();
    if (!port || !port->platformOpen(0)) {
        qWarning().noquote() << QStringLiteral("平台1的X/Y轴板卡未连接，不能移动到") + place;
        return false;
    }
    // The speeds are applied first so that the move below starts with them.
    port->applyOperaterSpeed();
    if (!port->moveXY(target, 0)) {
        qWarning().noquote() << QStringLiteral("平台1未能移动到") + place;
        return false;
    }
    qInfo().noquote() << moving;
    return true;
}

bool KWorkParamSettings::moveToUpMaterialPos()
{
    return moveFirstPlatform(QPointF(fUpMaterialPosX(), fUpMaterialPosY()), QStringLiteral("上料位"),
                             QStringLiteral("正在移动到上料位..."));
}

bool KWorkParamSettings::moveToDownMaterialPos()
{
    return moveFirstPlatform(QPointF(fDownMaterialPosX(), fDownMaterialPosY()), QStringLiteral("下料位"),
                             QStringLiteral("正在移动到下料位..."));
}

bool KWorkParamSettings::moveToMarkPos()
{
    return moveFirstPlatform(QPointF(fmarkPosX(), fmarkPosY()), QStringLiteral("定位点"),
                             QStringLiteral("正在移动定位点..."));
}

void KWorkParamSettings::initFontTypeList()
{
    m_fontTypeList.set({QStringLiteral("点阵字体"), QStringLiteral("矢量字体")});
}

void KWorkParamSettings::initZero()
{
    const ExtendedParameter* e = ExtendedParameter::ins();
    // An empty list gives value(0) as a default element, so no size check is needed.
    setFRelZeroX(e->platZeroX().value(0));
    setFRelZeroY(e->platZeroY().value(0));
}
