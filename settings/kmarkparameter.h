#pragma once
// Per-layer marking parameters ("markParameter" of the main configuration).
// Members not declared here yet are kept and written back unchanged.

#include "settings/ksettingsobject.h"

class KMarkParameter : public KSettingsObject {
    Q_OBJECT
public:
    static KMarkParameter* ins();

private:
    KMarkParameter();
};
