#pragma once
// Owner of the process message handler and of the cutting log database "OVLogRecord.db".
// The handler stamps every message when it is issued, queues it for the daily log and
// routes it to the interface through KMessageSink.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

class QThread;
#include <atomic>
#include <mutex>

struct KCutLogRow {
    QString dateTime;
    int level = 0;
    QString category;
    QString message;
};

class KLogRecord : public QObject {
    Q_OBJECT
public:
    static constexpr int kPendingLimit = 1000;

    static KLogRecord* ins();
    // The instance when it exists, never creating it (crash path).
    static KLogRecord* existing();

    // First call opens the database and installs the handler; later calls do nothing.
    void open();
    // Writes the pending rows with one prepared INSERT inside a transaction.
    void flush();
    // When opened: flush, then close the connection.
    void close();
    // Teardown: close and drop the connection before the application object goes.
    void release();

    void addPending(const KCutLogRow& row);
    int pendingCount() const;
    bool isOpened() const { return m_opened; }

    static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static void restoreDefaultHandler();

private:
    KLogRecord();
    ~KLogRecord() override;

    bool m_opened = false;
    std::atomic<bool> m_dbOpen{false};         // closed on the GUI thread, read by flushing threads
    std::atomic<QThread*> m_dbThread{nullptr}; // the thread the connection belongs to
    mutable std::mutex m_pendingMutex;
    QList<KCutLogRow> m_pending;
    static std::atomic<KLogRecord*> s_existing;
};
