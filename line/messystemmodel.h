#pragma once
// The fields of one short trace record: the station fields shown and edited in a table, the
// record's JSON files, the choice of the records to upload, and the uploads and station
// checks through the exported trace functions.

#include "base/ovproperty.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <functional>

class MESSystemModel : public QAbstractListModel {
    Q_OBJECT
    OV_PROPERTY(int, nCurrentRow, setNCurrentRow, 0)
    OV_PROPERTY(QString, curInfoStr, setCurInfoStr, QStringLiteral("还未选择需要修改的项"))
    OV_PROPERTY(QString, mr_ss, setMr_ss, QStringLiteral("FVH0000000000000SAMPLE"))
    OV_PROPERTY(QString, test_result, setTest_result, QStringLiteral("pass"))
    OV_PROPERTY(QString, unit_serial_number, setUnit_serial_number, QStringLiteral("FVH0000000000000SAMPLE"))
    OV_PROPERTY(QString, uut_start, setUut_start, QStringLiteral("2018-09-18 20:41:33"))
    OV_PROPERTY(QString, uut_stop, setUut_stop, QStringLiteral("2018-09-18 20:41:33"))
    OV_PROPERTY(QString, fixture_id, setFixture_id, QStringLiteral("FIXTURE-01"))
    OV_PROPERTY(QString, head_id, setHead_id, QStringLiteral("1"))
    OV_PROPERTY(QString, line_id, setLine_id, QStringLiteral("LINE-01"))
    OV_PROPERTY(QString, software_name, setSoftware_name, QStringLiteral("VTRMarking"))
    OV_PROPERTY(QString, software_version, setSoftware_version, QStringLiteral("V1.111"))
    OV_PROPERTY(QString, station_id, setStation_id, QStringLiteral("Site_LineID_MachineID_StationName"))
    OV_PROPERTY(QString, STATION_STRING, setSTATION_STRING, QStringLiteral("Free-from string"))
    OV_PROPERTY(QString, machine_sn, setMachine_sn, QStringLiteral("1"))
    OV_PROPERTY(QString, machine_vendor, setMachine_vendor, QStringLiteral("1"))
public:
    enum Role { IndexRole = 257, InfoTitleRole = 258, InfoStrRole = 259 };
    static constexpr int kStationRows = 6;

    static MESSystemModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void clear();
    Q_INVOKABLE void setSystemModelData(int idx, const QVariant& value, int role);

    // The record as the short upload takes it, in its order.
    QStringList record() const;
    // After a job: uploads the record of each head that worked (1-4) for the read of its
    // entry in the reader's current set (or in the codes and times given, as they stood when
    // the job ended). A read is taken once: a later job without a new read must not report
    // the same part again.
    void sendJobTraces(const QList<int>& heads);
    void sendJobTraces(const QList<int>& heads, const QStringList& codes, const QStringList& times);
    // Records wait here, in order, until the agent has accepted them: a failed upload is
    // tried again at the next job's end and every kRetryMs while records wait. At most
    // kMaxPendingTraces wait; beyond that the oldest goes, logged.
    static constexpr qint64 kRetryMs = 60000;
    static constexpr int kMaxPendingTraces = 1000;
    int pendingTraces() const { return m_pending.size(); }
    bool retryScheduled() const { return m_retry.isActive(); }
    // The first waiting record is with the agent; its result comes back on the GUI thread.
    bool uploading() const { return m_uploading; }

public slots:
    void onInit();
    void onSetData(int index, const QString& str, int role);
    QString getTraceDataInfoStr(int index);
    void setData2();
    void saveToJson();
    void reloadJson();
    void test();
    void test2();
    void sendTrace(int LaserNo);
    bool anayIsSend(const QString& unit_serial_number);

signals:
    // The result of a window's check or upload test (0 when the agent took it).
    void agentTestDone(int ret);

private:
    MESSystemModel();
    ~MESSystemModel() override;
    // Runs an agent exchange on the model's worker, one at a time in order, so that no slot
    // waits on the agent; done gets its result on the model's thread.
    void callAgent(std::function<int()> exchange, std::function<void(int)> done);
    // The station field of a row, in table order.
    QString stationField(int row) const;
    void setStationField(int row, const QString& value);

    // The record of a read: serial, read time and the time it was taken for upload.
    QStringList traceItems(const QString& serial, const QString& readTime);
    // Queues the record of a read that is to be uploaded; false when it is not.
    bool queueTrace(const QString& serial, const QString& readTime);
    // Uploads the waiting records in order, one at a time, up to the first that fails.
    void uploadPending();
    void uploadDone(int ret, const QString& why);

    QVector<QStringList> m_rows;
    QList<QStringList> m_pending;
    bool m_uploading = false;
    QTimer m_retry;                                                      // Index, InfoTitle, InfoStr
    QStringList m_sentReads{QString(), QString(), QString(), QString()}; // per head: read time and code
    QThread m_agentThread;
    QObject* m_agentContext = nullptr; // lives on m_agentThread
};
