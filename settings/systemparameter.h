#pragma once
// System-level choices and what the motion cards report about themselves
// ("systemParameter" of the main configuration). mcc, the first card's firmware date, is
// read by the marking and drilling threads; every value lives under the object's lock.

#include "settings/ksettingsobject.h"

#include <functional>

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
    // Sends a command on entry `channel` of the card table's channel list (0 = card 1) and
    // returns the channel's reply: " " when it is not open, "" when the exchange failed.
    // The motion layer sets it; without it every card counts as not open.
    using CardCommandHook = std::function<QString(int channel, const QString& command)>;

    static SystemParameter* ins();
    // Tests start from fresh objects; the program uses ins().
    SystemParameter();

    void fromJson(const QJsonObject& section) override;

    void setCardCommandHook(CardCommandHook hook);
    bool hasCardCommandHook() const;

    // Card program number of the "PLB" commands: 3 for firmware dated after 20230919, else 2.
    static int cardProgramNumber(int mcc);
    int cardProgramNumber() const { return cardProgramNumber(mcc()); }

    // The firmware date in a version text: the field after the last "MCC:" up to the next
    // "-", as yyyymmdd; 0 when there is none.
    static int firmwareDate(const QString& versionText);
    // The version text as shown: a line feed before the last "MCC:".
    static QString versionText(const QString& reply);

public slots:
    // Asks both cards for their version ("ver"), on the calling thread.
    void getVersion2();

private:
    QString askCard(int channel, const QString& command) const;

    CardCommandHook m_cardHook;
};
