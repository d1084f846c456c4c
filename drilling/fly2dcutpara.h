#pragma once
// 2-D flying-cut parameters and planning thread.

#include "base/ovproperty.h"

#include <QThread>

class Fly2DCutPara : public QThread {
    Q_OBJECT
    OV_PROPERTY(bool, readyDataBtnCtrl, setReadyDataBtnCtrl, false)
public:
    static Fly2DCutPara* ins();

private:
    Fly2DCutPara();
};
