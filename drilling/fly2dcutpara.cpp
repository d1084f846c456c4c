#include "drilling/fly2dcutpara.h"

Fly2DCutPara* Fly2DCutPara::ins()
{
    static Fly2DCutPara instance;
    return &instance;
}

Fly2DCutPara::Fly2DCutPara() = default;

void Fly2DCutPara::setReadyDataBtnCtrl(bool value)
{
    if (m_readyDataBtnCtrl == value)
        return;
    m_readyDataBtnCtrl = value;
    emit readyDataBtnCtrlChanged();
}
