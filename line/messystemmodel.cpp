/*
 * Holds one set of record fields and lets a worker thread do the slow talking to the agent. A read
 * passes the ini filter in anayIsSend, is frozen into a 14-item list by traceItems and joins
 * m_pending. uploadPending hands the head of that queue to the worker, and uploadDone, back on the
 * model's thread, removes it or arms the retry timer. The queue, the m_uploading flag and the
 * fields are touched on the model's thread only, so they carry no lock. Table rows are text copies
 * of the six station fields, filled by onInit, so an edit has to update both.
 */
#include "line/messystemmodel.h"

#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "line/codereader.h"
#include "line/merodril.h"
#include "line/mrtrace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSettings>

namespace {

// Row order of the station table. It must match the case numbers in stationField and
// setStationField, and needs kStationRows entries, since onInit indexes it by row.
const char* const kStationTitles[] = {"head_id",       "fixture_id", "line_id",
                                      "software_name", "station_id", "software_version"};

const QString kSampleSerial = QStringLiteral("FVH0000000000000SAMPLE");

} // namespace

MESSystemModel* MESSystemModel::ins()
{
    // Built by the first caller, whose thread becomes the model's: the retry timer and the results
    // of callAgent are delivered there, so that thread must run an event loop.
    static MESSystemModel instance;
    return &instance;
}

MESSystemModel::MESSystemModel()
{
    // The client outlives the model, so that the worker's last exchange still finds it.
    MERODril::ins();
    // One failure arms one retry; uploadDone starts the timer again if that attempt fails too.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MESSystemModel::uploadPending);
    m_agentThread.setObjectName(QStringLiteral("MesAgent"));
    // Has no parent because moveToThread refuses an object with one. Functors posted to it run in
    // the worker's event loop.
    m_agentContext = new QObject;
    m_agentContext->moveToThread(&m_agentThread);
    // The object belongs to the worker thread, so it is deleted there as the thread finishes, not
    // by the model's destructor.
    connect(&m_agentThread, &QThread::finished, m_agentContext, &QObject::deleteLater);
    m_agentThread.start();
}

MESSystemModel::~MESSystemModel()
{
    // An exchange in flight ends within its time-out.
    m_agentThread.quit();
    // The wait is needed because a running exchange still uses the model to post its result, and
    // destroying a QThread that is still running aborts the program. A result posted this late is
    // discarded with the model.
    m_agentThread.wait();
}

void MESSystemModel::callAgent(std::function<int()> exchange, std::function<void(int)> done)
{
    // Two hops: exchange is queued to the worker, then done is queued back with its return value.
    // The single event loop of the worker gives the first-in, first-out order. An exchange should
    // use captured copies and not read the model, whose fields may change meanwhile.
    QMetaObject::invokeMethod(
        m_agentContext,
        [this, exchange = std::move(exchange), done = std::move(done)] {
            const int ret = exchange();
            QMetaObject::invokeMethod(
                this, [done, ret] { done(ret); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

int MESSystemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant MESSystemModel::data(const QModelIndex& index, int role) const
{
    // Roles 257 to 259 map to columns 0 to 2 by subtracting IndexRole, so InfoStrRole gives column
    // 2. Other roles, Qt::DisplayRole included, give an invalid QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || role < IndexRole || role > InfoStrRole)
        return QVariant();
    return m_rows[index.row()].value(role - IndexRole);
}

QHash<int, QByteArray> MESSystemModel::roleNames() const
{
    return {{IndexRole, "Index"}, {InfoTitleRole, "InfoTitle"}, {InfoStrRole, "InfoStr"}};
}

void MESSystemModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString MESSystemModel::stationField(int row) const
{
    switch (row) {
    case 0: return head_id();
    case 1: return fixture_id();
    case 2: return line_id();
    case 3: return software_name();
    case 4: return station_id();
    case 5: return software_version();
    default: return QString();
    }
}

void MESSystemModel::setStationField(int row, const QString& value)
{
    switch (row) {
    case 0: setHead_id(value); break;
    case 1: setFixture_id(value); break;
    case 2: setLine_id(value); break;
    case 3: setSoftware_name(value); break;
    case 4: setStation_id(value); break;
    case 5: setSoftware_version(value); break;
    default: break;
    }
}

void MESSystemModel::onInit()
{
    // Emptying first makes a repeated call rebuild the table instead of appending six more rows,
    // and keeps the announced range 0 to 5 true.
    clear();
    beginInsertRows(QModelIndex(), 0, kStationRows - 1);
    for (int i = 0; i < kStationRows; ++i)
        m_rows.append(QStringList{QString::number(i + 1), QLatin1String(kStationTitles[i]), stationField(i)});
    endInsertRows();
}

void MESSystemModel::setSystemModelData(int idx, const QVariant& value, int role)
{
    // Before onInit there are no rows, so an update is dropped here; onInit later fills the rows
    // from the fields themselves.
    if (idx < 0 || idx >= m_rows.size() || role < IndexRole || role > InfoStrRole)
        return;
    m_rows[idx][role - IndexRole] = value.toString();
    emit dataChanged(this->index(0), this->index(idx), {role});
}

void MESSystemModel::onSetData(int index, const QString& str, int role) { setSystemModelData(index, str, role); }

QString MESSystemModel::getTraceDataInfoStr(int index)
{
    // Column 2 is the InfoStr text. An index outside the table yields an empty string, which is
    // still logged and returned.
    const QString s = index >= 0 && index < m_rows.size() ? m_rows[index].value(2) : QString();
    qInfo().noquote() << QStringLiteral("data测试:") + s;
    return s;
}

void MESSystemModel::setData2()
{
    const int row = nCurrentRow();
    if (row < 0 || row >= kStationRows)
        return;
    // The field feeds the records and the row feeds the view, so both are written. Records already
    // queued keep the old value.
    setStationField(row, curInfoStr());
    setSystemModelData(row, curInfoStr(), InfoStrRole);
}

void MESSystemModel::saveToJson()
{
    const QJsonObject doc{{"serials", QJsonObject{{"mr_ss", "20 digit"}}},
                          {"data",
                           QJsonObject{{"insight",
                                        QJsonObject{{"test_attributes",
                                                     QJsonObject{{"test_result", test_result()},
                                                                 {"unit_serial_number", unit_serial_number()},
                                                                 {"uut_start", uut_start()},
                                                                 {"uut_stop", uut_stop()}}},
                                                    {"test_station_attributes",
                                                     QJsonObject{{"fixture_id", fixture_id()},
                                                                 {"head_id", head_id()},
                                                                 {"line_id", line_id()},
                                                                 {"software_name", software_name()},
                                                                 {"station_id", station_id()},
                                                                 {"software_version", software_version()}}},
                                                    {"uut_attributes",
                                                     QJsonObject{{"STATION_STRING", STATION_STRING()},
                                                                 {"machine_sn", machine_sn()},
                                                                 {"machine_vendor", machine_vendor()}}}}}}}};
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier Trace2.json as it was. The relative name resolves against the process's
    // current directory.
    QSaveFile f(QStringLiteral("Trace2.json"));
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(doc).toJson(QJsonDocument::Indented)) < 0
        || !f.commit()) {
        qWarning().noquote() << QStringLiteral("Trace2.json not written:") << f.errorString();
        return;
    }
    qInfo().noquote() << QStringLiteral("Trace数据保存成功");
}

void MESSystemModel::reloadJson()
{
    QString agent;
    // Looks for the adapter named "mes" or "MES"; if several match, the last one wins. Its
    // hardware address goes only into the log line at the end and stays empty without a match.
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const QString mac = i.hardwareAddress().toLower();
        qInfo().noquote() << QStringLiteral("name:") + i.humanReadableName();
        qInfo().noquote() << QStringLiteral("mac:") + mac;
        if (i.humanReadableName() == QLatin1String("mes") || i.humanReadableName() == QLatin1String("MES"))
            agent = mac;
    }
    qInfo().noquote() << QStringLiteral("当前时间:%1").arg(ov::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QFile f(QStringLiteral("Trace.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        qInfo().noquote() << QStringLiteral("未读取成功");
    } else {
        // Text that doesn't parse gives an empty object. The lookups below then find no keys and
        // the fields keep their values.
        const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonObject insight =
            root.value(QStringLiteral("data")).toObject().value(QStringLiteral("insight")).toObject();
        // Overwrites a field only if its key is present, so a partial file changes just what it
        // names. Going through QVariant turns a number such as 1 into "1", where QJsonValue's own
        // toString would give an empty string. The member is assigned directly, not through its
        // setter.
        auto take = [](const QJsonObject& o, const char* key, QString& member) {
            if (o.contains(QLatin1String(key)))
                member = o.value(QLatin1String(key)).toVariant().toString();
        };
        const QJsonObject ta = insight.value(QStringLiteral("test_attributes")).toObject();
        take(ta, "test_result", m_test_result);
        take(ta, "unit_serial_number", m_unit_serial_number);
        take(ta, "uut_start", m_uut_start);
        take(ta, "uut_stop", m_uut_stop);
        if (insight.contains(QStringLiteral("test_station_attributes"))) {
            const QJsonObject tsa = insight.value(QStringLiteral("test_station_attributes")).toObject();
            take(tsa, "fixture_id", m_fixture_id);
            take(tsa, "head_id", m_head_id);
            take(tsa, "line_id", m_line_id);
            take(tsa, "software_name", m_software_name);
            take(tsa, "software_version", m_software_version);
            take(tsa, "station_id", m_station_id);
            // The assignments above bypass the rows, so the table is brought in line here.
            for (int row = 0; row < kStationRows; ++row)
                setSystemModelData(row, stationField(row), InfoStrRole);
        }
        const QJsonObject ua = insight.value(QStringLiteral("uut_attributes")).toObject();
        take(ua, "STATION_STRING", m_STATION_STRING);
        take(ua, "machine_sn", m_machine_sn);
        take(ua, "machine_vendor", m_machine_vendor);
        take(root.value(QStringLiteral("serials")).toObject(), "mr_ss", m_mr_ss);
    }
    qInfo().noquote() << QStringLiteral("str :")
                      << QString::fromUtf8(QJsonDocument(QJsonObject{{"mr_ss", mr_ss()},
                                                                     {"head_id", head_id()},
                                                                     {"station_id", station_id()},
                                                                     {"agent_id", agent}})
                                               .toJson(QJsonDocument::Compact));
}

QStringList MESSystemModel::record() const
{
    // Fourteen items whose positions carry the meaning; traceItems builds the same layout and must
    // change together with it.
    return QStringList{
        mr_ss(),      test_result(),   unit_serial_number(), uut_start(),        uut_stop(),   fixture_id(),
        head_id(),    line_id(),       software_name(),      software_version(), station_id(), STATION_STRING(),
        machine_sn(), machine_vendor()};
}

void MESSystemModel::test()
{
    callAgent(
        [] {
            // The details of the check are dropped with this local; only the return code reaches
            // the window.
            TraceCheckResult result;
            return MR_TraceCheck(QStringList{kSampleSerial}, &result);
        },
        [this](int ret) {
            qDebug().noquote() << QStringLiteral("MR_TraceCheck ret") << ret;
            qInfo().noquote() << QStringLiteral("ret:") << ret;
            emit agentTestDone(ret);
        });
}

void MESSystemModel::test2()
{
    // Taken on the model's thread before the exchange is queued, so the worker has its own copy.
    // This record bypasses m_pending and is not retried on failure.
    const QStringList items = record();
    qInfo().noquote() << QStringLiteral("sendlist size:") << items.size();
    callAgent(
        [items] {
            QStringList ids;
            return MR_SendTrace_vb_bc_qc(items, &ids);
        },
        [this](int ret) {
            qInfo().noquote() << QStringLiteral("ret:") << ret;
            emit agentTestDone(ret);
        });
}

QStringList MESSystemModel::traceItems(const QString& serial, const QString& readTime)
{
    // Keeps the part before the first '+': "ABC+123" gives "ABC", and a serial without '+' stays
    // whole. It must run before the list is built, which reads the property back, and it also
    // changes what record() returns afterwards.
    setUnit_serial_number(serial.section(QLatin1Char('+'), 0, 0));
    // The full serial takes the place of mr_ss, the read time that of uut_start and the present
    // time that of uut_stop. The values are fixed now, so a retry sends the same times and station
    // fields.
    return QStringList{serial,
                       test_result(),
                       unit_serial_number(),
                       readTime,
                       ov::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                       fixture_id(),
                       head_id(),
                       line_id(),
                       software_name(),
                       software_version(),
                       station_id(),
                       STATION_STRING(),
                       machine_sn(),
                       machine_vendor()};
}

bool MESSystemModel::queueTrace(const QString& serial, const QString& readTime)
{
    if (!anayIsSend(serial)) {
        qInfo().noquote() << QStringLiteral("不上传");
        return false;
    }
    if (m_pending.size() >= kMaxPendingTraces) {
        // The record with the agent stays: its result drops it.
        const int oldest = m_uploading ? 1 : 0;
        qWarning().noquote()
            << QStringLiteral("等待上传的Trace记录过多, 丢弃最早的一条: %1").arg(m_pending.at(oldest).value(0));
        // While an upload runs, entry 0 must survive, since uploadDone removes the first entry on
        // success and would otherwise drop a record that was not sent. At 1000 waiting records,
        // index 1 goes and the append below restores 1000.
        m_pending.removeAt(oldest);
    }
    m_pending << traceItems(serial, readTime);
    return true;
}

void MESSystemModel::uploadPending()
{
    // One record with the agent at a time; the rest follow from its result.
    if (m_uploading || m_pending.isEmpty())
        return;
    // This attempt replaces the scheduled one; if it fails, uploadDone starts a full new delay.
    m_retry.stop();
    m_uploading = true;
    // A copy: the record stays at the head of the queue until the agent accepts it.
    const QStringList items = m_pending.first();
    // Shared by both lambdas. The worker writes it before the result is posted and the model's
    // thread reads it afterwards, so the two don't overlap.
    auto why = std::make_shared<QString>();
    callAgent(
        [items, why] {
            QStringList ids;
            const int ret = MR_SendTrace_vb_bc_qc(items, &ids);
            // Fetched within the same exchange, before the worker can start another one that might
            // replace the error text.
            if (ret != 0)
                GetLastErr(why.get());
            return ret;
        },
        [this, why](int ret) { uploadDone(ret, *why); });
}

void MESSystemModel::uploadDone(int ret, const QString& why)
{
    // Cleared first, because uploadPending returns at once while it is set.
    m_uploading = false;
    qInfo().noquote() << QStringLiteral("trace 上传结果ret:") << ret;
    if (ret != 0) {
        qWarning().noquote() << QStringLiteral("Trace上传失败, %1 条记录等待重传: %2").arg(m_pending.size()).arg(why);
        // The record stays first and those behind it wait, which preserves the order. The lower
        // bound of 1 ms keeps a converted delay of zero or less from reaching the timer.
        m_retry.start(int(qMax<qint64>(1, ov::Clock::ins().realMs(kRetryMs))));
        return;
    }
    if (!m_pending.isEmpty())
        m_pending.removeFirst();
    // Drains the queue step by step: with A, B and C waiting, success removes A and sends B; if B
    // fails, B and C remain for the retry. callAgent only queues work, so this doesn't recurse.
    uploadPending();
}

void MESSystemModel::sendTrace(int LaserNo)
{
    const QStringList codes = codeReader::ins()->RCodes();
    const QStringList times = codeReader::ins()->curReadTime();
    // Laser numbers start at 1, list entries at 0. Unlike sendJobTraces, this path neither checks
    // nor updates m_sentReads, so calling it twice queues the same read twice.
    const int i = LaserNo - 1;
    if (i < 0 || i >= codes.size() || i >= times.size()) {
        qInfo().noquote() << QStringLiteral("不上传");
        return;
    }
    if (queueTrace(codes.at(i), times.at(i)))
        uploadPending();
}

void MESSystemModel::sendJobTraces(const QList<int>& heads)
{
    sendJobTraces(heads, codeReader::ins()->RCodes(), codeReader::ins()->curReadTime());
}

void MESSystemModel::sendJobTraces(const QList<int>& heads, const QStringList& codes, const QStringList& times)
{
    // Walks the four known heads rather than the given list, so a duplicate or out-of-range number
    // in heads has no effect.
    for (int head = 1; head <= m_sentReads.size(); ++head) {
        const int i = head - 1;
        if (!heads.contains(head) || i >= codes.size() || i >= times.size())
            continue;
        // Time and code together identify a read: the same code read again at another time counts
        // as new, while an unchanged pair is skipped.
        const QString read = times.at(i) + QLatin1Char(',') + codes.at(i);
        if (m_sentReads.at(i) == read)
            continue;
        // Taken once: queued, it is sent until the agent accepts it.
        m_sentReads[i] = read;
        // The result is ignored on purpose of the mark above: a read refused by the filter also
        // counts as taken and isn't looked up again at the next job.
        queueTrace(codes.at(i), times.at(i));
    }
    // Records of earlier jobs that still wait go first.
    uploadPending();
}

bool MESSystemModel::anayIsSend(const QString& unit_serial_number)
{
    const QString dir = ov::appDir() + QStringLiteral("/data/trace/");
    // Creates the folder so that the file can be put there; until it exists, nothing is uploaded.
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("traceConfig.ini");
    if (!QFile::exists(path)) {
        qInfo().noquote() << QStringLiteral("文件\"%1\"不存在").arg(path);
        return false;
    }
    // Opened on each call, so an edited file applies to the next read without a restart.
    QSettings ini(path, QSettings::IniFormat);
    for (const QString& key : ini.allKeys()) {
        // A key matches when it occurs anywhere in the serial, case-sensitively. The first match
        // in allKeys order decides, even if a later key would say otherwise: with ABC=0 found
        // first, "XABC1" is refused although XABC=1 exists. A key inside a named section comes
        // back as "section/key", and that whole text would have to occur in the serial.
        if (!unit_serial_number.contains(key))
            continue;
        const QString value = ini.value(QStringLiteral("/") + key).toString();
        if (value == QLatin1String("1"))
            return true;
        qInfo().noquote() << QStringLiteral("查询到的value:") + value;
        return false;
    }
    qInfo().noquote() << QStringLiteral("配置文件未找到该型号:") + unit_serial_number;
    return false;
}
