#include "calibration/kautogalvocali.h"

KAutoGalvoCali* KAutoGalvoCali::ins()
{
    static KAutoGalvoCali instance;
    return &instance;
}

KAutoGalvoCali::KAutoGalvoCali() = default;
