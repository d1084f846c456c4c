#pragma once
// Marking settings ("markSetting" of the main configuration).
// Members not declared here yet are kept and written back unchanged.

#include "settings/ksettingsobject.h"

class KMarkSetting : public KSettingsObject {
    Q_OBJECT
    K_SETTING(int, nCardNumber, setNCardNumber, 2)
public:
    static KMarkSetting* ins();

private:
    KMarkSetting();
};
