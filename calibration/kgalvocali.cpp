#include "calibration/kgalvocali.h"
#include "base/kcallrecorder.h"

KGalvoCali* KGalvoCali::ins()
{
    static KGalvoCali instance;
    return &instance;
}

KGalvoCali::KGalvoCali() = default;

void KGalvoCali::init() { KCallRecorder::ins()->record(QStringLiteral("KGalvoCali::init")); }

void KGalvoCali::requestStop()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCali::requestStop"));
    m_stop = true;
}
