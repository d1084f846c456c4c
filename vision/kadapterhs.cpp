#include "vision/kadapterhs.h"

#include <QDebug>

KAdapterHS* KAdapterHS::ins()
{
    static KAdapterHS instance;
    return &instance;
}

void KAdapterHS::applyVisionParameters()
{
    m_matchQuality = 0.0f;
    if (setLocatorParameters())
        qDebug() << "Apply Vision Parameters Successful!";
    else
        qDebug() << "Apply Vision Parameters Failed!";
}

bool KAdapterHS::setLocatorParameters() { return true; }
