#include "app/klogrecord.h"

#include "base/klogthread.h"
#include "base/kmessagesink.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <cstdio>

namespace {
const QString kConnection = QStringLiteral("OVLogRecord");
const QString kDbFile = QStringLiteral("OVLogRecord.db");
const char* const kCreateTable =
    "create table OVCutLog ( dateTime varchar(25), level int, category varchar(12), message varchar(100) )";

// Set while this thread is inside the handler: a message raised by a receiver then goes
// to the file only, so the handler never re-enters the interface or blocks on itself.
thread_local bool t_inHandler = false;

bool isQtsOwn(const QMessageLogContext& context)
{
    return context.category && qstrncmp(context.category, "qt.", 3) == 0;
}

void insertRows(QSqlDatabase& db, const QList<KCutLogRow>& rows)
{
    db.transaction();
    QSqlQuery q(db);
    if (q.prepare(QStringLiteral("insert into OVCutLog (dateTime, level, category, message) values (?, ?, ?, ?)"))) {
        for (const KCutLogRow& r : rows) {
            q.addBindValue(r.dateTime);
            q.addBindValue(r.level);
            q.addBindValue(r.category);
            q.addBindValue(r.message);
            q.exec(); // a failing row is skipped
        }
    }
    db.commit();
}
} // namespace

std::atomic<KLogRecord*> KLogRecord::s_existing{nullptr};

KLogRecord* KLogRecord::ins()
{
    static KLogRecord record;
    return &record;
}

KLogRecord* KLogRecord::existing() { return s_existing.load(); }

KLogRecord::KLogRecord() { s_existing.store(this); }

KLogRecord::~KLogRecord() { s_existing.store(nullptr); }

void KLogRecord::messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return;
    }

    KLogLevel level = KLogLevel::Info;
    switch (type) {
    case QtWarningMsg: level = KLogLevel::Warning; break;
    case QtCriticalMsg: level = KLogLevel::Critical; break;
    case QtFatalMsg: level = KLogLevel::Fatal; break;
    default: break;
    }
    // Stamped here, when the message is issued.
    KLogThread::ins()->enqueue(KLogEntry{ov::stampNow(), QStringLiteral("MSG"), text, level});
    if (level == KLogLevel::Fatal)
        KLogThread::ins()->drainNow(); // Qt aborts when this handler returns

    // Qt's own reports (its categories are "qt.*": an X server's error, a platform plugin's
    // note) mean nothing to the operator; the daily file keeps them.
    if (t_inHandler || isQtsOwn(context))
        return;
    t_inHandler = true;
    if (level == KLogLevel::Info)
        emit KMessageSink::ins()->notifyMessage(text);
    else
        emit KMessageSink::ins()->notifyWarning(text, 0);
    t_inHandler = false;
}

void KLogRecord::restoreDefaultHandler() { qInstallMessageHandler(nullptr); }

void KLogRecord::open()
{
    if (m_opened)
        return;
    m_opened = true;

    QSqlDatabase db = QSqlDatabase::contains(kConnection)
        ? QSqlDatabase::database(kConnection, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(kDbFile);
    m_dbThread.store(QThread::currentThread());
    m_dbOpen = db.open();
    if (!m_dbOpen) {
        KPromptService::ins()->box(KPrompt::Warning, QString(),
                                   QCoreApplication::translate("KLogRecord", "日志数据库打开失败."));
    } else {
        QSqlQuery q(db);
        q.exec(QString::fromLatin1(kCreateTable)); // fails harmlessly when the table exists
    }
    qInstallMessageHandler(&KLogRecord::messageHandler);
}

void KLogRecord::addPending(const KCutLogRow& row)
{
    bool full = false;
    {
        std::lock_guard<std::mutex> l(m_pendingMutex);
        m_pending.append(row);
        full = m_pending.size() >= kPendingLimit;
    }
    if (full)
        flush();
}

int KLogRecord::pendingCount() const
{
    std::lock_guard<std::mutex> l(m_pendingMutex);
    return m_pending.size();
}

void KLogRecord::flush()
{
    QList<KCutLogRow> rows;
    {
        std::lock_guard<std::mutex> l(m_pendingMutex);
        rows.swap(m_pending);
    }
    if (rows.isEmpty() || !m_dbOpen || !QSqlDatabase::contains(kConnection))
        return;
    if (QThread::currentThread() == m_dbThread.load()) {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            insertRows(db, rows);
        return;
    }
    // A connection serves only the thread that opened it: another thread (a worker that
    // filled the list, or the crash path) writes through a copy of its own.
    const QString name = kConnection + QStringLiteral("-%1").arg(quintptr(QThread::currentThreadId()));
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(kConnection, name);
        if (db.open())
            insertRows(db, rows);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void KLogRecord::close()
{
    if (!m_opened)
        return;
    flush();
    // Another thread (the crash path) cannot close the connection; the process ends anyway.
    if (QThread::currentThread() == m_dbThread.load() && QSqlDatabase::contains(kConnection))
        QSqlDatabase::database(kConnection, false).close();
    m_dbOpen = false;
}

void KLogRecord::release()
{
    close();
    m_opened = false;
    if (QSqlDatabase::contains(kConnection))
        QSqlDatabase::removeDatabase(kConnection);
}
