#pragma once
// The laser source: its settings (the setup file's "laserDevice"), the laser object of the
// configured model, serial tasks on the global thread pool one at a time, and the laser
// switched on and off through card 1's PWM.

#include "motion/laserinterface.h"
#include "motion/lockedproperty.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class KLaserDevice : public QObject {
    Q_OBJECT
    mutable QMutex m_lock;
    OV_LOCKED_PROPERTY(bool, isConnect, setIsConnect, false)
    OV_LOCKED_PROPERTY(double, freq, setFreq, 0.0)
    OV_LOCKED_PROPERTY(double, duty, setDuty, 0.0)
    OV_LOCKED_PROPERTY(double, power, setPower, 0.0)
    OV_LOCKED_PROPERTY(bool, laserGate, setLaserGate, false)
    OV_LOCKED_PROPERTY(bool, redLaser, setRedLaser, false)
    OV_LOCKED_PROPERTY(bool, isProcessing, setIsProcessing, false)
    OV_LOCKED_PROPERTY(bool, isLaserOn, setIsLaserOn, false)
public:
    static KLaserDevice* ins();

    // "freq", "duty", "power": each present key, a non-number read as 0.
    void fromJson(const QJsonObject& o);
    QJsonObject toJson() const;

    QStringList models() const { return m_models; }
    // A new laser of a known model becomes the current one; null (and the current one kept)
    // for an unknown model.
    std::shared_ptr<LaserInterFace> createLaser(const QString& model);
    std::shared_ptr<LaserInterFace> laser() const;
    // The model of the user setting, its port "COM<connectType>", and the connect task.
    void initLaser();
    void closeGate();

    // Serial tasks: each returns at once.
    Q_INVOKABLE void connect(const QString& connectInfo);
    Q_INVOKABLE void setFreq();
    Q_INVOKABLE void setPower();
    Q_INVOKABLE void setDuty();
    Q_INVOKABLE void setFpd();
    Q_INVOKABLE void setGate();
    // Card 1's PWM, on the caller's thread.
    Q_INVOKABLE void laserOn();
    Q_INVOKABLE void laserOff();

private:
    KLaserDevice();
    // Runs work with the current laser (when there is one) on the global pool, after the
    // tasks before it.
    void task(std::function<void(LaserInterFace&)> work);

    QMutex m_taskLock;
    mutable QMutex m_laserLock;
    std::shared_ptr<LaserInterFace> m_laser;
    QStringList m_models;
    QHash<QString, std::function<std::shared_ptr<LaserInterFace>()>> m_factory;
};

// The setup file's "laserDevice" goes to the laser device.
void installLaserDeviceSection();
