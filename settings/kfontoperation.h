#pragma once
// Font lists for text entities.

#include "settings/ksettingsobject.h"

class KFontOperation : public KSettingsObject {
    Q_OBJECT
public:
    static KFontOperation* ins();

private:
    KFontOperation();
};
