#pragma once
// Window colour of the interface.

#include "settings/ksettingsobject.h"

class KStyleWindow : public KSettingsObject {
    Q_OBJECT
public:
    static KStyleWindow* ins();

private:
    KStyleWindow();
};
