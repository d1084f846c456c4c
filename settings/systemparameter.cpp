#include "settings/systemparameter.h"

SystemParameter* SystemParameter::ins()
{
    static SystemParameter instance;
    return &instance;
}

SystemParameter::SystemParameter() = default;

void SystemParameter::getVersion2() {}
