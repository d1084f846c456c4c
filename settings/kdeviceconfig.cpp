/*
 * Creates the shared device settings object on first use.
 */
#include "settings/kdeviceconfig.h"

KDeviceConfig* KDeviceConfig::ins()
{
    static KDeviceConfig instance;
    return &instance;
}

KDeviceConfig::KDeviceConfig(QObject* parent) : KSettingsObject(parent) {}
