/*
 * Holds the laser's settings and its current object, and turns each serial operation into a pool
 * task that takes m_taskLock, so no two of them talk to the laser at once. Start-up goes through
 * initLaser(), which creates the configured model and then queues the connect. A task looks up the
 * laser and the settings when it runs, not when it was queued. laserOn() and laserOff() skip the
 * tasks and send the card commands through KMotionManager on the caller's thread.
 */
#include "motion/klaserdevice.h"

#include "motion/kmotionmanager.h"
#include "motion/lasercommand.h"
#include "motion/laserqcw150.h"
#include "motion/motorcommand.h"
#include "settings/jsoncodec.h"
#include "settings/kusersetting.h"
#include "settings/setupsections.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThreadPool>

KLaserDevice* KLaserDevice::ins()
{
    static KLaserDevice instance;
    return &instance;
}

KLaserDevice::KLaserDevice() : m_models{QStringLiteral("QCW150")}
{
    // The key must match an entry of m_models: initLaser() picks a name from that list and
    // createLaser() looks it up here.
    m_factory.insert(QStringLiteral("QCW150"), [] { return std::make_shared<Laser_QCW150>(); });
}

void KLaserDevice::fromJson(const QJsonObject& o)
{
    if (o.contains(QLatin1String("freq")))
        setFreq(ov::jsonDouble(o.value(QLatin1String("freq"))));
    if (o.contains(QLatin1String("duty")))
        setDuty(ov::jsonDouble(o.value(QLatin1String("duty"))));
    if (o.contains(QLatin1String("power")))
        setPower(ov::jsonDouble(o.value(QLatin1String("power"))));
}

QJsonObject KLaserDevice::toJson() const
{
    return QJsonObject{
        {QStringLiteral("freq"), freq()}, {QStringLiteral("duty"), duty()}, {QStringLiteral("power"), power()}};
}

std::shared_ptr<LaserInterFace> KLaserDevice::createLaser(const QString& model)
{
    // An unknown key gives an empty function, so the call returns before m_laser is touched.
    const auto make = m_factory.value(model);
    if (!make)
        return nullptr;
    // Built before the lock is taken, which then covers just the pointer swap. A task still using
    // the previous laser keeps it alive through its own shared pointer.
    std::shared_ptr<LaserInterFace> l = make();
    QMutexLocker lock(&m_laserLock);
    m_laser = l;
    return l;
}

std::shared_ptr<LaserInterFace> KLaserDevice::laser() const
{
    QMutexLocker lock(&m_laserLock);
    return m_laser;
}

void KLaserDevice::initLaser()
{
    setIsProcessing(false);
    const int type = KUserSetting::ins()->laserDeviceType();
    // The setting is an index into m_models: with one model, 0 passes, while -1 or 1 leaves the
    // current laser as it is and queues no connect.
    if (type < 0 || type >= m_models.size()) {
        qWarning("激光器型号无效: %d", type);
        return;
    }
    createLaser(m_models.at(type));
    const QString port = QString::asprintf("COM%d", KUserSetting::ins()->connectType());
    if (KUserSetting::ins()->laserDeviceConnectInfo() != port)
        KUserSetting::ins()->setLaserDeviceConnectInfo(port);
    connect(port);
}

void KLaserDevice::closeGate()
{
    // The flag has to change first, because the task queued by setGate() reads it for the state to
    // send.
    setLaserGate(false);
    setGate();
}

void KLaserDevice::task(std::function<void(LaserInterFace&)> work)
{
    QThreadPool::globalInstance()->start([this, work] {
        QMutexLocker lock(&m_taskLock);
        setIsProcessing(true);
        if (const std::shared_ptr<LaserInterFace> l = laser())
            work(*l);
        setIsProcessing(false);
    });
}

void KLaserDevice::connect(const QString& connectInfo)
{
    task([this, connectInfo](LaserInterFace& l) { setIsConnect(l.connect(connectInfo)); });
}

void KLaserDevice::setFreq()
{
    // If the value goes from 10 to 20 before the first of two queued tasks runs, both send 20.
    task([this](LaserInterFace& l) { l.setFreq(freq()); });
}

void KLaserDevice::setPower()
{
    task([this](LaserInterFace& l) { l.setPower(power()); });
}

void KLaserDevice::setDuty()
{
    task([this](LaserInterFace& l) { l.setDuty(duty()); });
}

void KLaserDevice::setFpd()
{
    task([this](LaserInterFace& l) { l.setFpd(freq(), power(), duty()); });
}

void KLaserDevice::setGate()
{
    // The flag tells whether the gate is open: a close that the laser took leaves it false,
    // one it did not take leaves it open.
    task([this](LaserInterFace& l) {
        // An open request that the laser refuses turns the flag from true back to false.
        const bool open = laserGate();
        setLaserGate(l.setGate(open) ? open : !open);
    });
}

void KLaserDevice::laserOn()
{
    KMotionManager* card = KMotionManager::ins();
    // Level, mode, frequency and duty are set before pwmOpen(), so the output opens with its
    // values in place. The replies are not examined: isLaserOn records that the sequence was sent.
    card->getResponse(MotorCommand::analogOutLower(3, power()));
    card->getResponse(LaserCommand::pwmMode());
    card->getResponse(LaserCommand::pwmCompact(freq(), duty()));
    card->getResponse(LaserCommand::pwmOpen());
    setIsLaserOn(true);
}

void KLaserDevice::laserOff()
{
    KMotionManager* card = KMotionManager::ins();
    card->getResponse(MotorCommand::analogOff(3));
    card->getResponse(LaserCommand::pwmClose(1));
    setIsLaserOn(false);
}

void installLaserDeviceSection()
{
    ov::SetupSections::ins().setLaserDevice([](const QJsonObject& o) { KLaserDevice::ins()->fromJson(o); },
                                            [] { return KLaserDevice::ins()->toJson(); });
}
