#include "settings/kprocessparameter.h"

KProcessParameter* KProcessParameter::ins()
{
    static KProcessParameter instance;
    return &instance;
}

KProcessParameter::KProcessParameter()
{
    setCarryUnknownMembers(true);
}
