#pragma once
// User settings of the setup file ("userSetting").
// Members not declared here yet are kept and written back unchanged.

#include "settings/ksettingsobject.h"

class KUserSetting : public KSettingsObject {
    Q_OBJECT
    K_SETTING(bool, sortByLayer, setSortByLayer, true)
public:
    static KUserSetting* ins();

private:
    KUserSetting();
};
