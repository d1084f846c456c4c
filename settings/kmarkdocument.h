#pragma once
// The configuration hub: reads "OVMarkConfig.json", "SplitBlock.json" and
// "AutoGalvoCaliParamer.json" (data directory) into their owners and writes them back.
// Owners above this folder plug in through ov::ConfigSections.

#include "settings/ksettingsobject.h"

class KMarkDocument : public KSettingsObject {
    Q_OBJECT
    K_SETTING_EX(ov::NotStored, QStringList, libraryName, setLibraryName)
public:
    static KMarkDocument* ins();

    // Start-up: seeds libraryName with "Default", loads, then loads the station offsets.
    void init();
    // Shutdown: saves.
    void deInit();

    // Registers the owners of this folder with ov::ConfigSections (done on construction).
    static void registerSettingsSections();

public slots:
    void loadPara();
    // True when all three files were written.
    bool savePara();

private:
    KMarkDocument();
};
