#pragma once
// Per-layer cutting process parameters of the setup file ("processParameter").
// Members not declared here yet are kept and written back unchanged.

#include "settings/ksettingsobject.h"

class KProcessParameter : public KSettingsObject {
    Q_OBJECT
    K_SETTING(int, layerCurrentIndex, setLayerCurrentIndex, 0)
public:
    static KProcessParameter* ins();

private:
    KProcessParameter();
};
