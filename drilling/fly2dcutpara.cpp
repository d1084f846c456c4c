/*
 * Holds two sets of flying-drill parameters as process-wide objects and carries their values
 * between Qt properties and JSON. Each set lists its keys once in a macro table, which is expanded
 * into the reading, writing and signalling code, so the three cannot drift apart. Values are
 * rounded to three decimals when they are written out. The second set also guards parameter
 * editing with an access code, of which a hash is stored and compared on unlock.
 */
#include "drilling/fly2dcutpara.h"

#include "base/kmessagebox.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovfiles.h"
#include "base/ovpassword.h"
#include "base/ovpaths.h"
#include "drilling/fly2dpreview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Rounds through text, so the result is the double nearest to the printed decimal: 1.23456 becomes
// "1.235" and then 1.235.
double rounded3(double v) { return QString::asprintf("%.3f", v).toDouble(); }

// Reads key `k` into a property when the object holds it (Qt's conversions: wrong types read
// as 0 or false).
template <class Obj, class T>
void take(const QJsonObject& o, const char* k, Obj* obj, void (Obj::*set)(const T&))
{
    // A missing key leaves the property as it is, so a partial object changes only what it names.
    const auto it = o.constFind(QLatin1String(k));
    if (it == o.constEnd())
        return;
    // The branch follows the setter's parameter type. Whatever is neither double nor int is read
    // as a bool, so a property of another type needs its own branch here. For an int, a fractional
    // number such as 2.5 reads as 0.
    if constexpr (std::is_same_v<T, double>)
        (obj->*set)(it->toDouble());
    else if constexpr (std::is_same_v<T, int>)
        (obj->*set)(it->toInt());
    else
        (obj->*set)(it->toBool());
}

constexpr int kSavedNoticeMs = 1200;

// The editor's access code is a setting of the installation, kept as its salted hash; the
// installer puts the code in clear into the init file, which the first use takes in and removes.
const QString kAccessFile = QStringLiteral("FlyCutAccess.json");
const QString kAccessInit = QStringLiteral("flycut.init");
const QLatin1String kHashKey("accessCodeHash");

} // namespace

// The object is built on the first call and belongs to the program; callers must not delete the
// pointer.
Fly2DCutPara* Fly2DCutPara::ins()
{
    static Fly2DCutPara instance;
    return &instance;
}

Fly2DCutPara::Fly2DCutPara() = default;

// One row per property: JSON key, setter, getter. A row added here is read, written and signalled
// without further code, but the class must declare a signal named after the getter with Changed
// appended. The key text is the stored format: after renaming a key, values saved under the old
// one are no longer found.
#define FLY2D_KEYS(X)                                                                                                  \
    X("flyProcDesVel", setFlyProcDesVel, flyProcDesVel)                                                                \
    X("flyMaxInterpAcc", setFlyMaxInterpAcc, flyMaxInterpAcc)                                                          \
    X("startFlyPosX", setStartFlyPosX, startFlyPosX)                                                                   \
    X("startFlyPosY", setStartFlyPosY, startFlyPosY)                                                                   \
    X("scannerSizeX", setScannerSizeX, scannerSizeX)                                                                   \
    X("scannerSizeY", setScannerSizeY, scannerSizeY)                                                                   \
    X("blockSizeX", setBlockSizeX, blockSizeX)                                                                         \
    X("blockSizeY", setBlockSizeY, blockSizeY)                                                                         \
    X("galvoFollowTimeUs", setGalvoFollowTimeUs, galvoFollowTimeUs)                                                    \
    X("fillDist", setFillDist, fillDist)                                                                               \
    X("angle", setAngle, angle)                                                                                        \
    X("fillLength", setFillLength, fillLength)                                                                         \
    X("writeDebugData", setWriteDebugData, writeDebugData)                                                             \
    X("flyScanWorkMode", setFlyScanWorkMode, flyScanWorkMode)                                                          \
    X("fillAngleType", setFillAngleType, fillAngleType)                                                                \
    X("fillDrillType", setFillDrillType, fillDrillType)                                                                \
    X("usePlatFly", setUsePlatFly, usePlatFly)                                                                         \
    X("multiLayerSyncPlan", setMultiLayerSyncPlan, multiLayerSyncPlan)                                                 \
    X("flyCutType", setFlyCutType, flyCutType)                                                                         \
    X("flyJumpDesVel", setFlyJumpDesVel, flyJumpDesVel)                                                                \
    X("noPathOptim", setNoPathOptim, noPathOptim)

// Setters run in table order, and keys outside the table are ignored.
void Fly2DCutPara::fromJson(const QJsonObject& o)
{
#define READ(key, setter, getter) take(o, key, this, &Fly2DCutPara::setter);
    FLY2D_KEYS(READ)
#undef READ
}

// The first pair fixes the type for the whole list, so only double properties whose setters take a
// const reference fit. A new double property has to be added here as well as to the key table, or
// it is written unrounded.
void Fly2DCutPara::roundValues()
{
    for (auto [get, set] : {std::pair{&Fly2DCutPara::flyProcDesVel, &Fly2DCutPara::setFlyProcDesVel},
                            {&Fly2DCutPara::flyMaxInterpAcc, &Fly2DCutPara::setFlyMaxInterpAcc},
                            {&Fly2DCutPara::startFlyPosX, &Fly2DCutPara::setStartFlyPosX},
                            {&Fly2DCutPara::startFlyPosY, &Fly2DCutPara::setStartFlyPosY},
                            {&Fly2DCutPara::scannerSizeX, &Fly2DCutPara::setScannerSizeX},
                            {&Fly2DCutPara::scannerSizeY, &Fly2DCutPara::setScannerSizeY},
                            {&Fly2DCutPara::blockSizeX, &Fly2DCutPara::setBlockSizeX},
                            {&Fly2DCutPara::blockSizeY, &Fly2DCutPara::setBlockSizeY},
                            {&Fly2DCutPara::fillDist, &Fly2DCutPara::setFillDist},
                            {&Fly2DCutPara::angle, &Fly2DCutPara::setAngle},
                            {&Fly2DCutPara::fillLength, &Fly2DCutPara::setFillLength},
                            {&Fly2DCutPara::flyJumpDesVel, &Fly2DCutPara::setFlyJumpDesVel}})
        (this->*set)(rounded3((this->*get)()));
}

// Writing changes the object itself: the properties are rounded first, so that memory and the
// returned JSON hold the same numbers.
QJsonObject Fly2DCutPara::toJson()
{
    roundValues();
    QJsonObject o;
#define WRITE(key, setter, getter) o.insert(QLatin1String(key), getter());
    FLY2D_KEYS(WRITE)
#undef WRITE
    setFlyScanWorkMode(7);
    // Set after the values were collected, so the returned object still carries the mode from
    // before the call.
    return o;
}

void Fly2DCutPara::notifyAll()
{
// The key is compared at run time, so the excluded row is still compiled and noPathOptim needs its
// signal too, although it is not emitted here.
#define NOTIFY(key, setter, getter)                                                                                    \
    if (QLatin1String(key) != QLatin1String("noPathOptim"))                                                            \
        emit getter##Changed();
    FLY2D_KEYS(NOTIFY)
#undef NOTIFY
}

void Fly2DCutPara::save()
{
    FlyCutPara::ins()->notifyAll();
    // Without a graphical interface there is no holder, and the notice is skipped.
    if (KMessageBox* notices = savedNotices())
        notices->showInformation(QCoreApplication::translate("Fly2DCutPara", "保存成功"),
                                 int(ov::Clock::ins().realMs(kSavedNoticeMs)));
}

// Creates the notice holder on first need and reuses it. Widgets need a QApplication, so a plain
// QCoreApplication yields nullptr, as does a call after the interface has ended, when nothing
// would delete a new holder any more.
KMessageBox* Fly2DCutPara::savedNotices()
{
    if (m_savedNotices)
        return m_savedNotices;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || KPromptService::ins()->guiEnded())
        return nullptr;
    // The holder has no parent; the guiEnding signal deletes it. Being the context object as well,
    // it takes the connection with it if it is destroyed earlier.
    KMessageBox* holder = new KMessageBox;
    // Widgets go before the application object.
    connect(KPromptService::ins(), &KPromptService::guiEnding, holder, [holder] { delete holder; });
    m_savedNotices = holder;
    return holder;
}

// Gives nullptr as long as no holder exists; asking does not create one.
QMessageBox* Fly2DCutPara::savedNotice() const { return m_savedNotices ? m_savedNotices->current() : nullptr; }

// Despite its name this reads the file and applies it to FlyCutPara. If the file cannot be opened
// or holds no valid JSON object, the parameters stay as they are.
void Fly2DCutPara::saveFlyCutPara()
{
    QFile f(ov::dataFile(QStringLiteral("FlyCutParameter.json")));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject top = QJsonDocument::fromJson(f.readAll()).object();
    // The order matters where both blocks hold the same key, such as galvoFollowTimeUs: the value
    // from flyCutParameter is applied last and stays.
    for (const char* key : {"fly2DCutParameter", "flyCutParameter"})
        if (top.contains(QLatin1String(key)))
            FlyCutPara::ins()->fromJson(top.value(QLatin1String(key)).toObject());
}

// Losing readiness also drops the preview path, so that no path of outdated data stays on display;
// gaining it leaves the preview alone.
void Fly2DCutPara::setDataReadySucceed(bool ok)
{
    m_dataReadySucceed = ok;
    if (!ok)
        Fly2DPreview::ins()->resetPath();
}

FlyCutPara* FlyCutPara::ins()
{
    static FlyCutPara instance;
    return &instance;
}

FlyCutPara::FlyCutPara() = default;

// Same row layout and rules as FLY2D_KEYS. The key galvoFollowTimeUs occurs in both tables, but
// each object has its own property for it.
#define FLYCUT_KEYS(X)                                                                                                 \
    X("flyDist", setFlyDist, flyDist)                                                                                  \
    X("flyProcVelMaxX", setFlyProcVelMaxX, flyProcVelMaxX)                                                             \
    X("flyProcVelMaxY", setFlyProcVelMaxY, flyProcVelMaxY)                                                             \
    X("flyJumpVelX", setFlyJumpVelX, flyJumpVelX)                                                                      \
    X("flyJumpVelY", setFlyJumpVelY, flyJumpVelY)                                                                      \
    X("galvoFollowTimeUs", setGalvoFollowTimeUs, galvoFollowTimeUs)                                                    \
    X("flySegDrillTimeRest", setFlySegDrillTimeRest, flySegDrillTimeRest)                                              \
    X("useSpotMoveFly", setUseSpotMoveFly, useSpotMoveFly)                                                             \
    X("blockMoveOrderXOrYPrior", setBlockMoveOrderXOrYPrior, blockMoveOrderXOrYPrior)                                  \
    X("useTurnCnt", setUseTurnCnt, useTurnCnt)

void FlyCutPara::fromJson(const QJsonObject& o)
{
#define READ(key, setter, getter) take(o, key, this, &FlyCutPara::setter);
    FLYCUT_KEYS(READ)
#undef READ
}

// Rounds the listed properties in place before collecting them, so the call changes the object.
// The follow time, the flags and the turn setting are written as they stand.
QJsonObject FlyCutPara::toJson()
{
    for (auto [get, set] : {std::pair{&FlyCutPara::flyDist, &FlyCutPara::setFlyDist},
                            {&FlyCutPara::flyProcVelMaxX, &FlyCutPara::setFlyProcVelMaxX},
                            {&FlyCutPara::flyProcVelMaxY, &FlyCutPara::setFlyProcVelMaxY},
                            {&FlyCutPara::flyJumpVelX, &FlyCutPara::setFlyJumpVelX},
                            {&FlyCutPara::flyJumpVelY, &FlyCutPara::setFlyJumpVelY},
                            {&FlyCutPara::flySegDrillTimeRest, &FlyCutPara::setFlySegDrillTimeRest}})
        (this->*set)(rounded3((this->*get)()));
    QJsonObject o;
#define WRITE(key, setter, getter) o.insert(QLatin1String(key), getter());
    FLYCUT_KEYS(WRITE)
#undef WRITE
    return o;
}

// Signals every row without comparing values, so bound views read all of them again even if
// nothing changed.
void FlyCutPara::notifyAll()
{
#define NOTIFY(key, setter, getter) emit getter##Changed();
    FLYCUT_KEYS(NOTIFY)
#undef NOTIFY
}

// An empty code is refused before anything is written, so the previously stored hash survives. The
// result is true only once the new hash is on disk.
bool FlyCutPara::setAccessCode(const QString& code)
{
    const QString hash = code.isEmpty() ? QString() : ov::hashPassword(code);
    QString error;
    if (hash.isEmpty()
        || !ov::saveWhole(ov::dataFile(kAccessFile), QJsonDocument(QJsonObject{{kHashKey, hash}}).toJson(), &error)) {
        qWarning().noquote() << QStringLiteral("参数编辑密码未能保存: %1").arg(error);
        return false;
    }
    return true;
}

// The stored hash comes first; the init file is consulted only when that hash is missing or
// malformed. An empty result means that no code has been set.
QString FlyCutPara::accessHash()
{
    QFile stored(ov::dataFile(kAccessFile));
    if (stored.open(QIODevice::ReadOnly)) {
        const QString hash = QJsonDocument::fromJson(stored.readAll()).object().value(kHashKey).toString();
        if (ov::isHashedPassword(hash))
            return hash;
    }
    QFile init(ov::dataFile(kAccessInit));
    if (init.open(QIODevice::ReadOnly)) {
        const QString code =
            QJsonDocument::fromJson(init.readAll()).object().value(QLatin1String("accessCode")).toString();
        init.close();
        // The init file is removed only after the hash was saved, so a failed save leaves the code
        // there for the next attempt. The second call then returns the hash as read back from the
        // stored file.
        if (!code.isEmpty() && setAccessCode(code)) {
            init.remove();
            return accessHash();
        }
    }
    return QString();
}

// Without a stored hash no code is accepted, not even an empty one. The user sees the same message
// as for a wrong code; only the log tells the two apart.
bool FlyCutPara::unlock(const QString& code)
{
    const QString hash = accessHash();
    if (hash.isEmpty())
        qWarning().noquote() << QStringLiteral("参数编辑密码未设置");
    else if (ov::checkPassword(code, hash)) {
        setEnableBtnCtrl(true);
        return true;
    }
    KPromptService::ins()->box(KPrompt::Warning, QStringLiteral("OVScan"),
                               QCoreApplication::translate("FlyCutPara", "密码输入错误！请重新输入。"));
    return false;
}
