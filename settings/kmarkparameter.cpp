#include "settings/kmarkparameter.h"

KMarkParameter* KMarkParameter::ins()
{
    static KMarkParameter instance;
    return &instance;
}

KMarkParameter::KMarkParameter()
{
    setCarryUnknownMembers(true);
}
