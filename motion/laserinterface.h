#pragma once
// A laser source on a serial port: its light gate and its frequency, power and duty.

#include <QString>

class LaserInterFace {
public:
    virtual ~LaserInterFace() = default;
    virtual bool connect(const QString& port) = 0;
    virtual bool setGate(bool open) = 0;
    virtual bool setFreq(double freq) = 0;
    virtual bool setPower(double power) = 0;
    virtual bool setDuty(double duty) = 0;
    virtual int freq() { return 0; }
    virtual int power() { return 0; }
    virtual int duty() { return 0; }
    // A negative value keeps that quantity.
    virtual bool setFpd(double freq, double power, double duty) = 0;
    virtual bool isConnected() = 0;
};
