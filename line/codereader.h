#pragma once
// The barcode reader client: one read per start of its thread tells the PLC the verdict
// (DT490) and the code (DT470-DT479), has the code checked by the MES agent and records
// passing reads in "code.csv". It also holds the reader's settings and the camera skip list.

#include "base/ovproperty.h"
#include "line/linesocket.h"
#include "settings/jsonsection.h"
#include "settings/ksettingsobject.h"

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QThread>

class codeReader : public QThread, public ov::SettingsHost {
    Q_OBJECT
    K_SETTING(QString, address, setAddress, QStringLiteral("127.0.0.1"))
    K_SETTING(int, port, setPort, 2002)
    K_SETTING(bool, traceCheck, setTraceCheck, false)
    K_SETTING(double, codeLight, setCodeLight, 0.0)
    OV_PROPERTY(QString, exCam, setExCam)
    Q_PROPERTY(QStringList RCodes READ RCodes WRITE setRCodes NOTIFY RCodesChanged)
    Q_PROPERTY(QStringList curReadTime READ curReadTime WRITE setCurReadTime NOTIFY curReadTimeChanged)
public:
    static constexpr int kConnectMs = 1000;
    static constexpr int kReplyMs = 30000;
    static constexpr int kTries = 3;
    static constexpr int kSetSize = 4;
    static constexpr int kCodeHexChars = 40; // DT470-DT479

    static codeReader* ins();
    ~codeReader() override;

    // The "codeReader" section of the main configuration: members present are applied, a
    // value of the wrong type reads as "", 0, false or 0.0.
    void fromJson(const QJsonObject& o);
    QJsonObject toJson() const;

    // The current set of passing reads (at most four), entry for entry with their times.
    QStringList RCodes() const;
    QStringList curReadTime() const;
    void setRCodes(const QStringList& codes);
    void setCurReadTime(const QStringList& times);
    void clearSet();

    // One exchange with the reader: true for a reply that is not "NoRead"; buffer gets the
    // reply line NUL-terminated (at most size - 1 bytes).
    bool GetResponse(const QString& command, char* buffer, int size);
    // The code as the PLC gets it: two hex digits per byte, exactly 40 characters.
    static QString plcText(const QByteArray& code);
    // A record field: quoted when it holds a comma, a quote or a line break, and quoted behind an
    // apostrophe when a spreadsheet would read it as a formula.
    static QString csvField(const QString& text);

public slots:
    // One read on the reader's thread; ignored while a read runs.
    void onClickConnect();
    void onClickexCam();
    void onClickAddCam(const QString& str);
    void onReadyRead();
    int addRCodeToCsv(const QString& codeStr, const QString& curTime);
    QString getCodeString() const;

signals:
    void RCodesChanged();
    void curReadTimeChanged();

protected:
    void run() override;

private:
    codeReader();
    void finishRead(const QString& result);

    ov::LineSocket m_socket;
    QMutex m_exchangeLock;
    mutable QMutex m_setLock; // the set and the last result
    QStringList m_codes;
    QStringList m_times;
    QString m_lastResult;
    bool m_connected = false;
};
