#pragma once
// The MES trace client: trace records posted to the agent ("/v2/logs") and the station check
// ("/v2/process_control"). Created at first use; its HTTP requests run on one network thread
// that owns their objects, while the caller waits within the request's time-out. One lock
// covers each whole call, so callers never see each other's results.

#include "line/mrtrace.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;
class MesNetwork;

// One HTTP request kind with its URL and content type; runs on the client's network thread.
class Get : public QObject {
    Q_OBJECT
public:
    explicit Get(MesNetwork* net) : m_net(net) {}
    void setUrl(const QUrl& url) { m_url = url; }
    QUrl url() const { return m_url; }
    // The body of a reply that finished without error within timeoutMs; empty otherwise.
    void GetDataEx(QByteArray& reply, int timeoutMs);
    // The last request's HTTP status (0 without a response), its error (empty when it ended
    // well, "请求超时" after its time-out) and its body, whatever the status.
    int status() const { return m_status; }
    QString error() const { return m_error; }
    QByteArray body() const { return m_body; }

signals:
    void get_reply_data_over(QByteArray& _reply_data);
    void post_over();

private:
    MesNetwork* m_net;
    QUrl m_url;
    int m_status = 0;
    QString m_error;
    QByteArray m_body;
};

class Post : public QObject {
    Q_OBJECT
public:
    explicit Post(MesNetwork* net) : m_net(net) {}
    void setUrl(const QUrl& url) { m_url = url; }
    void setContentType(const QByteArray& type) { m_type = type; }
    void PostDataEx(const QByteArray& body, QByteArray& reply, int timeoutMs);
    // As Get's.
    int status() const { return m_status; }
    QString error() const { return m_error; }
    QByteArray body() const { return m_body; }

signals:
    void get_reply_data_over(QByteArray& _reply_data);
    void post_over();

private:
    MesNetwork* m_net;
    QUrl m_url;
    QByteArray m_type;
    int m_status = 0;
    QString m_error;
    QByteArray m_body;
};

class MERODril : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestMs = 10000;
    static constexpr quint16 kDefaultPort = 8765;

    static MERODril* ins();
    ~MERODril() override;

    // The agent's endpoint (127.0.0.1 and 8765 unless set); false and nothing changed for a
    // host that is no address or a port 0.
    bool setEndpoint(const QString& host, quint16 port);
    QString host() const;
    quint16 port() const;

    int initial();
    int finish();
    int sendTrace(const QStringList& items, QStringList* ids, bool qc);
    int traceCheck(const QStringList& items, TraceCheckResult* result);
    QString lastError() const;
    void setLastError(const QString& text);

private:
    MERODril();
    QUrl url(const QString& path) const;
    void handleUpload(const QByteArray& reply, bool qc);
    void handleCheck(const QByteArray& reply);

    mutable QMutex m_callLock; // one whole call at a time
    mutable QMutex m_errorLock;
    QString m_lastError = QStringLiteral("Inital_Extern_shared_str");
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port = kDefaultPort;
    std::unique_ptr<MesNetwork> m_net;
    Get* m_get = nullptr;
    Post* m_post = nullptr;
    TraceCheckResult m_result;
    int m_checkError = 1;
    QStringList m_ids;
    bool m_uploadError = false;
};
