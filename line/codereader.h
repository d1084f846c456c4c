#pragma once
// The barcode reader thread.

#include "settings/jsonsection.h"
#include "settings/ksettingsobject.h"

#include <QJsonObject>
#include <QThread>

class codeReader : public QThread, public ov::SettingsHost {
    Q_OBJECT
    K_SETTING(QString, address, setAddress, QStringLiteral("127.0.0.1"))
    K_SETTING(int, port, setPort, 2002)
    K_SETTING(bool, traceCheck, setTraceCheck, false)
    K_SETTING(double, codeLight, setCodeLight, 0.0)
public:
    static codeReader* ins();

    // The "codeReader" section of the main configuration: members present are applied, a
    // value of the wrong type reads as "", 0, false or 0.0.
    void fromJson(const QJsonObject& o);
    QJsonObject toJson() const;

public slots:
    // One read on the reader's thread; ignored while a read runs.
    void onClickConnect();

protected:
    void run() override;

private:
    codeReader();
};
