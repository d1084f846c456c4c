#pragma once
// System-level choices and what the motion cards report about themselves
// ("systemParameter" of the main configuration).

#include "settings/ksettingsobject.h"

class SystemParameter : public KSettingsObject {
    Q_OBJECT
    K_SETTING(double, pasteOffsetX, setPasteOffsetX, 2.0)
    K_SETTING(double, pasteOffsetY, setPasteOffsetY, 2.0)
    K_SETTING_EX(ov::NotStored, int, mcc, setMcc, 19900101)
    K_SETTING_EX(ov::NotStored, int, pntType, setPntType, 0)
    K_SETTING(int, visionType, setVisionType, 0)
    K_SETTING_EX(ov::NotStored, QString, nCard1VisionType, setNCard1VisionType)
    K_SETTING_EX(ov::NotStored, QString, nCard2VisionType, setNCard2VisionType)
    K_SETTING(int, languageIndex, setLanguageIndex, 0)
    K_SETTING(QString, softwareName, setSoftwareName, QStringLiteral("OVMark"))
public:
    static SystemParameter* ins();

public slots:
    // Asks both motion cards for their versions. No card link exists at this level yet, so
    // it reports no card: the version texts stay as they are.
    void getVersion2();

private:
    SystemParameter();
};
