#pragma once
// Work settings ("markWorkParamSettings" of the main configuration): platform ranges and
// the relative zero. Members not declared here yet are kept and written back unchanged.

#include "settings/ksettingsobject.h"

class KWorkParamSettings : public KSettingsObject {
    Q_OBJECT
    K_SETTING(double, fPlatTopRange, setFPlatTopRange, 300)
    K_SETTING(double, fPlatBottomRange, setFPlatBottomRange, 300)
    K_SETTING(double, fPlatLeftRange, setFPlatLeftRange, 300)
    K_SETTING(double, fPlatRightRange, setFPlatRightRange, 300)
    K_SETTING(double, fRelZeroX, setFRelZeroX, 0)
    K_SETTING(double, fRelZeroY, setFRelZeroY, 0)
    K_SETTING_EX(ov::NotStored, QStringList, fontTypeList, setFontTypeList)
public:
    static KWorkParamSettings* ins();

public slots:
    // The two font kinds offered for text entities, set without notification.
    void initFontTypeList();

private:
    KWorkParamSettings();
};
