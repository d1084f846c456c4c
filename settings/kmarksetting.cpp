#include "settings/kmarksetting.h"

KMarkSetting* KMarkSetting::ins()
{
    static KMarkSetting instance;
    return &instance;
}

KMarkSetting::KMarkSetting()
{
    setCarryUnknownMembers(true);
}
