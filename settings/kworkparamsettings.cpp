#include "settings/kworkparamsettings.h"

KWorkParamSettings* KWorkParamSettings::ins()
{
    static KWorkParamSettings instance;
    return &instance;
}

KWorkParamSettings::KWorkParamSettings() { setCarryUnknownMembers(true); }

void KWorkParamSettings::initFontTypeList()
{
    m_fontTypeList.set({QStringLiteral("点阵字体"), QStringLiteral("矢量字体")});
}
