#pragma once
// 2-D flying-cut parameters and planning thread.

#include <QThread>

class Fly2DCutPara : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool readyDataBtnCtrl READ readyDataBtnCtrl WRITE setReadyDataBtnCtrl NOTIFY readyDataBtnCtrlChanged)
public:
    static Fly2DCutPara* ins();

    bool readyDataBtnCtrl() const { return m_readyDataBtnCtrl; }
    void setReadyDataBtnCtrl(bool value);


signals:
    void readyDataBtnCtrlChanged();

private:
    Fly2DCutPara();
    bool m_readyDataBtnCtrl = false;
};
