#include "line/merodril.h"

#include "base/ovclock.h"
#include "line/linesocket.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

namespace {
// The error of a request that its time-out ended.
const QString kTimedOut = QStringLiteral("request timed out");
} // namespace

// The network thread of the client: owns the access manager and runs each request there.
class MesNetwork {
public:
    MesNetwork()
    {
        m_thread.setObjectName(QStringLiteral("MesNetwork"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~MesNetwork()
    {
        m_thread.quit();
        m_thread.wait(5000);
    }

    struct Outcome {
        QByteArray body; // also of a reply that ended with an error, for the log
        QString error;   // empty on success
        int status = 0;  // the HTTP status; 0 without a response
    };

    // Runs one request on the network thread and waits for it (its time-out plus a margin).
    Outcome run(bool post, const QUrl& url, const QByteArray& contentType, const QByteArray& body, int timeoutMs)
    {
        struct Shared {
            QMutex lock;
            QWaitCondition cond;
            bool done = false;
            Outcome outcome;
        };
        auto shared = std::make_shared<Shared>();
        const int realTimeout = int(qMax<qint64>(1, ov::Clock::ins().realMs(timeoutMs)));
        QMetaObject::invokeMethod(&m_context, [this, shared, post, url, contentType, body, realTimeout] {
            if (!m_nam)
                m_nam = new QNetworkAccessManager(&m_context);
            QNetworkRequest request(url);
            if (post)
                request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            QNetworkReply* reply = post ? m_nam->post(request, body) : m_nam->get(request);
            auto* timer = new QTimer(reply);
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            auto timedOut = std::make_shared<bool>(false);
            QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
                *timedOut = true;
                reply->abort();
            });
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, shared, timedOut] {
                Outcome o;
                o.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                o.body = reply->readAll();
                if (*timedOut)
                    o.error = kTimedOut;
                else if (reply->error() != QNetworkReply::NoError)
                    o.error = reply->errorString();
                reply->deleteLater();
                QMutexLocker l(&shared->lock);
                shared->outcome = o;
                shared->done = true;
                shared->cond.wakeAll();
            });
            timer->start(realTimeout);
        });
        QMutexLocker l(&shared->lock);
        const QDeadlineTimer deadline(realTimeout + 2000);
        while (!shared->done)
            if (!shared->cond.wait(&shared->lock, deadline))
                return Outcome{QByteArray(), kTimedOut, 0};
        return shared->outcome;
    }

private:
    QThread m_thread;
    QObject m_context;
    QNetworkAccessManager* m_nam = nullptr; // lives on m_thread
};

void Get::GetDataEx(QByteArray& reply, int timeoutMs)
{
    qDebug().noquote() << QStringLiteral("Get::GetDataEx");
    qDebug().noquote() << QStringLiteral("Get::GetDataEx 000 ");
    const MesNetwork::Outcome o = m_net->run(false, m_url, QByteArray(), QByteArray(), timeoutMs);
    qDebug().noquote() << QStringLiteral("Get::GetDataEx 111 ");
    m_status = o.status;
    m_error = o.error;
    m_body = o.body;
    reply = o.error.isEmpty() ? o.body : QByteArray();
    if (!o.error.isEmpty())
        MERODril::ins()->setLastError(QStringLiteral("get_reply->error()=") + o.error);
    emit get_reply_data_over(reply);
    emit post_over();
    qDebug().noquote() << QStringLiteral("Get::GetDataEx end ");
}

void Post::PostDataEx(const QByteArray& body, QByteArray& reply, int timeoutMs)
{
    const MesNetwork::Outcome o = m_net->run(true, m_url, m_type, body, timeoutMs);
    m_status = o.status;
    m_error = o.error;
    m_body = o.body;
    reply = o.error.isEmpty() ? o.body : QByteArray();
    if (!o.error.isEmpty())
        MERODril::ins()->setLastError(QStringLiteral("post_reply->error()=") + o.error);
    emit get_reply_data_over(reply);
    emit post_over();
}

MERODril* MERODril::ins()
{
    static MERODril instance;
    return &instance;
}

MERODril::MERODril() : m_net(std::make_unique<MesNetwork>())
{
    m_get = new Get(m_net.get());
    m_post = new Post(m_net.get());
}

MERODril::~MERODril()
{
    delete m_get;
    delete m_post;
}

bool MERODril::setEndpoint(const QString& host, quint16 port)
{
    if (!ov::isHostAddress(host) || port == 0)
        return false;
    QMutexLocker l(&m_callLock);
    m_host = host;
    m_port = port;
    return true;
}

QString MERODril::host() const
{
    QMutexLocker l(&m_callLock);
    return m_host;
}

quint16 MERODril::port() const
{
    QMutexLocker l(&m_callLock);
    return m_port;
}

QString MERODril::lastError() const
{
    QMutexLocker l(&m_errorLock);
    return m_lastError;
}

void MERODril::setLastError(const QString& text)
{
    QMutexLocker l(&m_errorLock);
    m_lastError = text;
}

QUrl MERODril::url(const QString& path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(m_host);
    u.setPort(m_port);
    u.setPath(path);
    return u;
}

int MERODril::initial()
{
    QMutexLocker l(&m_callLock);
    if (!m_get)
        m_get = new Get(m_net.get());
    else
        setLastError(QStringLiteral("5、Trace卡站接口接口对象已存在，初始化失败"));
    if (!m_post)
        m_post = new Post(m_net.get());
    else
        setLastError(QStringLiteral("//3、镭VB码，上传镭码数据接口对象已存在，初始化失败"));
    return 0;
}

int MERODril::finish()
{
    QMutexLocker l(&m_callLock);
    if (m_get) {
        delete m_get;
        m_get = nullptr;
    } else {
        setLastError(QStringLiteral("5、Trace卡站接口对象已释放，释放失败"));
    }
    if (m_post) {
        delete m_post;
        m_post = nullptr;
    } else {
        setLastError(QStringLiteral("3、镭VB码，上传镭码数据接口对象已释放，释放失败"));
    }
    return 0;
}

namespace {

struct Slot {
    const char* object; // "serials", "properties" or a member of "insight"
    const char* key;
};

const Slot kLe[] = {{"serials", "mr_ss"},
                    {"test_attributes", "test_result"},
                    {"test_attributes", "unit_serial_number"},
                    {"test_attributes", "uut_start"},
                    {"test_attributes", "uut_stop"},
                    {"test_station_attributes", "fixture_id"},
                    {"test_station_attributes", "head_id"},
                    {"test_station_attributes", "line_id"},
                    {"test_station_attributes", "software_name"},
                    {"test_station_attributes", "software_version"},
                    {"test_station_attributes", "station_id"},
                    {"uut_attributes", "STATION_STRING"},
                    {"uut_attributes", "fixture_id"},
                    {"uut_attributes", "ms_loc"},
                    {"uut_attributes", "batch_number"},
                    {"uut_attributes", "subsurface_sn"},
                    {"uut_attributes", "glass_material"},
                    {"uut_attributes", "machine_sn"},
                    {"uut_attributes", "machine_vendor"},
                    {"properties", "Build"},
                    {"properties", "Color"},
                    {"properties", "Factory"},
                    {"properties", "Project_Code"}};

const Slot kQc[] = {{"serials", "mr_ss"},
                    {"test_attributes", "test_result"},
                    {"test_attributes", "unit_serial_number"},
                    {"test_attributes", "uut_start"},
                    {"test_attributes", "uut_stop"},
                    {"test_station_attributes", "fixture_id"},
                    {"test_station_attributes", "head_id"},
                    {"test_station_attributes", "line_id"},
                    {"test_station_attributes", "software_name"},
                    {"test_station_attributes", "software_version"},
                    {"test_station_attributes", "station_id"},
                    {"uut_attributes", "STATION_STRING"},
                    {"uut_attributes", "machine_sn"},
                    {"uut_attributes", "machine_vendor"}};

QByteArray traceDocument(const QStringList& items, bool qc)
{
    QJsonObject serials, props;
    QMap<QString, QJsonObject> insight;
    const int n = qc ? int(std::size(kQc)) : int(std::size(kLe));
    for (int i = 0; i < n; ++i) {
        const Slot& s = qc ? kQc[i] : kLe[i];
        const QString object = QString::fromLatin1(s.object);
        if (object == QLatin1String("serials"))
            serials.insert(QLatin1String(s.key), items.at(i));
        else if (object == QLatin1String("properties"))
            props.insert(QLatin1String(s.key), items.at(i));
        else
            insight[object].insert(QLatin1String(s.key), items.at(i));
    }
    QJsonObject ins;
    for (auto it = insight.begin(); it != insight.end(); ++it)
        ins.insert(it.key(), it.value());
    QJsonObject data{{"insight", ins}};
    if (!qc)
        data.insert(QStringLiteral("properties"), props);
    const QJsonObject doc{{"data", data}, {"serials", serials}};
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

} // namespace

int MERODril::sendTrace(const QStringList& items, QStringList* ids, bool qc)
{
    QMutexLocker l(&m_callLock);
    m_uploadError = false;
    m_ids.clear();
    const int want = qc ? 14 : 23;
    if (items.size() != want) {
        const QString text = qc ? QStringLiteral("3.Trace镭码_vb_bc_qc：要发送的数据格式不是14个不正确")
                                : QStringLiteral("3.Trace镭码_vb_bc_le：要发送的数据格式不是23个不正确");
        setLastError(text);
        if (qc)
            qInfo().noquote() << text;
        return 1;
    }
    if (!m_post) {
        setLastError(QStringLiteral("3.Trace上传接口对象已释放，请先初始化"));
        return 1;
    }
    const QUrl u = url(QStringLiteral("/v2/logs"));
    qDebug().noquote() << (qc ? QStringLiteral("3.1.Trace镭码_vb_bc_qc地址")
                              : QStringLiteral("3.1.Trace镭码_vb_bc_le地址"))
                       << u.toString();
    m_post->setUrl(u);
    m_post->setContentType("application/json");
    if (qc)
        qDebug().noquote() << QStringLiteral("json ... 000");
    const QByteArray body = traceDocument(items, qc);
    qDebug().noquote() << (qc ? QStringLiteral("3.3.Trace镭码_vb_bc_qc请求内容：")
                              : QStringLiteral("3.3.Trace镭码_vb_bc_le请求内容："))
                       << QString::fromUtf8(body);
    QByteArray reply;
    m_post->PostDataEx(body, reply, kRequestMs);
    handleUpload(reply, qc);
    // The last error keeps its fixed texts; the log says what the agent answered.
    const QString head = qc ? QStringLiteral("3.Trace镭码_vb_bc_qc") : QStringLiteral("3.Trace镭码_vb_bc_le");
    const QString answer =
        QStringLiteral("HTTP状态 %1, 回复: %2").arg(m_post->status()).arg(QString::fromUtf8(m_post->body()));
    if (!m_uploadError)
        qInfo().noquote() << head + QStringLiteral("上传成功, ") + answer;
    else if (m_post->error() == kTimedOut)
        qWarning().noquote() << head + QStringLiteral("上传超时 (%1 ms)").arg(kRequestMs);
    else
        qWarning().noquote() << head + QStringLiteral("上传失败: ")
                + (m_post->error().isEmpty() ? lastError() : m_post->error()) + QStringLiteral(", ") + answer;
    if (ids)
        *ids = m_ids;
    qDebug().noquote() << (qc ? QStringLiteral("3.4.Trace镭码_vb_bc_qc回复解析结果：")
                              : QStringLiteral("3.4.Trace镭码_vb_bc_le回复解析结果："))
                       << m_ids;
    return m_uploadError ? 1 : 0;
}

void MERODril::handleUpload(const QByteArray& reply, bool qc)
{
    qDebug().noquote() << (qc ? QStringLiteral("3.2.Trace镭码_vb_bc_qc原始回复：")
                              : QStringLiteral("3.2.Trace镭码_vb_bc_le原始回复："))
                       << QString::fromUtf8(reply);
    if (reply.isEmpty()) {
        if (qc)
            qInfo().noquote() << QStringLiteral("3.Trace读码_vb_bc_qc回复为空");
        setLastError(qc ? QStringLiteral("3.Trace镭码_vb_bc_qc回复为空。")
                        : QStringLiteral("3.Trace镭码_vb_bc_le回复为空。"));
        m_uploadError = true;
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        if (qc)
            qInfo().noquote() << QStringLiteral("3.Trace读码_vb_bc_qc:无效的JSON响应数据");
        setLastError(qc ? QStringLiteral("3.Trace镭码_vb_bc_qc:无效的JSON响应数据")
                        : QStringLiteral("3.Trace镭码_vb_bc_le:无效的JSON响应数据"));
        m_uploadError = true;
        return;
    }
    m_ids << doc.object().value(QStringLiteral("id")).toVariant().toString();
}

int MERODril::traceCheck(const QStringList& items, TraceCheckResult* result)
{
    QMutexLocker l(&m_callLock);
    m_checkError = 0;
    m_result = TraceCheckResult();
    if (items.size() != 1) {
        setLastError(QStringLiteral("Trace卡站接口：要发送的数据格式不是1个不正确"));
        qInfo().noquote() << QStringLiteral("MR_TraceCheck 数据格式不是1个不正确");
        return 1;
    }
    if (!m_get) {
        setLastError(QStringLiteral("5、Trace卡站接口对象已释放，请先初始化"));
        return 1;
    }
    // The serial is a query value like any other: "+", "&" and "=" in it are encoded.
    QUrl u = url(QStringLiteral("/v2/process_control"));
    u.setQuery(QStringLiteral("serial=") + QString::fromLatin1(QUrl::toPercentEncoding(items.at(0)))
                   + QStringLiteral("&serial_type=mr_ss"),
               QUrl::StrictMode);
    qDebug().noquote() << QStringLiteral("5.1.Trace卡站接口地址：") << u.toString(QUrl::FullyEncoded);
    m_get->setUrl(u);
    qDebug().noquote() << QStringLiteral("QByteArray _reply_data...");
    QByteArray reply;
    m_get->GetDataEx(reply, kRequestMs);
    qDebug().noquote() << QStringLiteral("m_post_TraceCheck->GetData");
    handleCheck(reply);
    if (result)
        *result = m_result;
    qDebug().noquote() << QStringLiteral("5.3.Trace卡站接口回复解析pass结果：") << m_result.pass;
    qDebug().noquote() << QStringLiteral("5.3.Trace卡站接口回复解析choice_ids结果：") << m_result.choice_ids;
    qDebug().noquote() << QStringLiteral("5.3.Trace卡站接口回复解析control_id结果：") << m_result.control_id;
    qDebug().noquote() << QStringLiteral("5.3.Trace卡站接口回复解析processes结果：") << m_result.processes;
    return m_checkError;
}

namespace {
QString text(const QJsonValue& v) { return v.toVariant().toString(); }
QString boolText(const QJsonValue& v) { return v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); }

QStringList strings(const QJsonObject& o, const QString& key, const QString& missing)
{
    if (!o.contains(key))
        return QStringList{missing};
    QStringList out;
    for (const QJsonValue& v : o.value(key).toArray())
        if (v.isString())
            out << v.toString();
    return out;
}
} // namespace

void MERODril::handleCheck(const QByteArray& reply)
{
    qDebug().noquote() << QStringLiteral("5.2.Trace卡站接口原始回复：") << QString::fromUtf8(reply);
    if (reply.isEmpty()) {
        setLastError(QStringLiteral("5、Trace卡站接口回复为空"));
        if (m_get->error() == kTimedOut)
            qWarning().noquote() << QStringLiteral("5、卡站接口请求超时 (%1 ms)").arg(kRequestMs);
        else if (!m_get->error().isEmpty())
            qWarning().noquote() << QStringLiteral("5、卡站接口请求失败: %1, HTTP状态 %2, 回复: %3")
                                        .arg(m_get->error())
                                        .arg(m_get->status())
                                        .arg(QString::fromUtf8(m_get->body()));
        else
            qInfo().noquote() << QStringLiteral("5、卡站接口回复为空");
        m_checkError = 1;
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject()) {
        setLastError(QStringLiteral("5、Trace卡站接口:无效的JSON响应数据"));
        qInfo().noquote() << QStringLiteral("5、Trace卡站接口:无效的JSON响应数据");
        m_checkError = 1;
        return;
    }
    const QJsonObject o = doc.object();
    m_result.pass << (o.contains(QStringLiteral("pass")) ? boolText(o.value(QStringLiteral("pass"))) : QString());
    m_result.choice_ids = strings(o, QStringLiteral("choice_ids"), QStringLiteral("choice_ids字段不存在"));
    m_result.control_id = strings(o, QStringLiteral("control_id"), QStringLiteral("control_id字段不存在"));
    if (!o.contains(QStringLiteral("processes"))) {
        m_result.processes << QStringList{QStringLiteral("processes字段不存在")};
        return;
    }
    for (const QJsonValue& v : o.value(QStringLiteral("processes")).toArray()) {
        QStringList entry;
        if (v.isObject()) {
            const QJsonObject p = v.toObject();
            entry << text(p.value(QStringLiteral("id"))) << text(p.value(QStringLiteral("name")))
                  << boolText(p.value(QStringLiteral("pass"))) << text(p.value(QStringLiteral("event")));
            if (!p.contains(QStringLiteral("after"))) {
                m_result.processes << entry;
                setLastError(QStringLiteral("5、Trace卡站接口:无效的after响应数据"));
                qInfo().noquote() << QStringLiteral("5、Trace卡站接口:无效的after响应数据");
                m_checkError = 1;
                return;
            }
            const QJsonValue after = p.value(QStringLiteral("after"));
            if (after.isObject())
                entry << text(after.toObject().value(QStringLiteral("got")))
                      << text(after.toObject().value(QStringLiteral("want")));
        }
        m_result.processes << entry;
    }
}

extern "C" {

int MR_API_Initial() { return MERODril::ins()->initial(); }

int MR_API_Finish() { return MERODril::ins()->finish(); }

int MR_SendTrace_vb_bc_le(QStringList items, QStringList* ids) { return MERODril::ins()->sendTrace(items, ids, false); }

int MR_SendTrace_vb_bc_qc(QStringList items, QStringList* ids) { return MERODril::ins()->sendTrace(items, ids, true); }

int MR_TraceCheck(QStringList items, TraceCheckResult* result) { return MERODril::ins()->traceCheck(items, result); }

int GetLastErr(QString* text)
{
    if (text)
        *text = MERODril::ins()->lastError();
    return 0;
}
}
