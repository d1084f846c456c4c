#include "settings/kusersetting.h"

KUserSetting* KUserSetting::ins()
{
    static KUserSetting instance;
    return &instance;
}

KUserSetting::KUserSetting()
{
    setCarryUnknownMembers(true);
}
