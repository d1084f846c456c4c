/*
 * Follows a log message from Qt's logging calls to its destinations. KLogRecord::open() installs
 * the message handler, which signals the panes through KMessageSink, prints debug text to standard
 * output and queues entries for KLogThread, whose thread appends them to one file per day. Most
 * tests therefore set the clock, open the record, issue messages and only then start the writer,
 * so that the queue is filled before anything is written. The database side is separate: rows wait
 * in memory until close() writes them to OVCutLog.
 */
#include "base/kmessagesink.h"
#include "db_fixture.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTextCodec>
#include <QThread>

namespace {

// Single-digit hour, minute, second and millisecond make missing zero padding visible: the stamp
// has to read 08:05:03.007.
const QDateTime kMorning(QDate(2026, 12, 19), QTime(8, 5, 3, 7));

class LogTest : public DataDirTest {
protected:
    void startWriter()
    {
        // The thread object is shared by the tests, so a stop request from an earlier run may
        // still be set. It is cleared before start(), or the new run could see it and end.
        KLogThread::ins()->setStopFlag(false);
        KLogThread::ins()->start(QThread::LowPriority);
    }

    // Returns raw bytes, so that comparisons also cover the encoding of the file.
    QByteArray dayFile(const char* date) { return app.readFile(QStringLiteral("log/%1.txt").arg(QLatin1String(date))); }

    // Counts line ends, not entries: a message with a line break of its own counts twice.
    bool waitForFile(const char* date, int lines)
    {
        return ov::test::waitUntil([&] { return dayFile(date).count('\n') >= lines; }, 5000);
    }
};

} // namespace

TEST_F(LogTest, RoutesEachTypeAndStampsWhenIssued)
{
    // A driven clock moves only by advance(), which makes the stamps below exact.
    ov::Clock::ins().setDriven(kMorning);
    KLogRecord::ins()->open();
    QSignalSpy messages(KMessageSink::ins(), &KMessageSink::notifyMessage);
    QSignalSpy warnings(KMessageSink::ins(), &KMessageSink::notifyWarning);

    // The capture spans all four calls, so the comparison with the debug text alone also proves
    // that the other types print nothing here.
    testing::internal::CaptureStdout();
    qInfo("信息 one");
    ov::Clock::ins().advance(1000);
    qWarning("warn\nsecond line");
    qCritical("crit");
    qDebug("调试");
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "调试\n");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("信息 one"));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0][0].toString(), QStringLiteral("warn\nsecond line"));
    EXPECT_EQ(warnings[0][1].toInt(), 0);
    EXPECT_EQ(warnings[1][0].toString(), QStringLiteral("crit"));

    // Stamps are taken at issue, not when the writer runs later.
    ov::Clock::ins().advance(60000);
    startWriter();
    // Three entries make four line ends, as the warning contains one itself.
    ASSERT_TRUE(waitForFile("2026-12-19", 4));
    // A stamp taken by the writer would read 08:06:04.007. Plain information carries no level tag,
    // a continuation line gets no stamp, and the debug text is not in the file.
    EXPECT_EQ(dayFile("2026-12-19"),
              QByteArray("[2026-12-19 08:05:03.007] 信息 one\n"
                         "[2026-12-19 08:05:04.007] [WARNING] warn\nsecond line\n"
                         "[2026-12-19 08:05:04.007] [CRITICAL] crit\n"));
}

// Qt's own reports (an X server's error under the platform plugin's category) go to the daily
// file, not to the panes; the program's own warnings of any category still reach them.
TEST_F(LogTest, QtsOwnReportsStayOutOfThePanes)
{
    ov::Clock::ins().setDriven(kMorning);
    KLogRecord::ins()->open();
    QSignalSpy messages(KMessageSink::ins(), &KMessageSink::notifyMessage);
    QSignalSpy warnings(KMessageSink::ins(), &KMessageSink::notifyWarning);
    const QLoggingCategory xcb("qt.qpa.xcb");
    const QLoggingCategory ours("ov.motion");
    qCWarning(xcb, "QXcbConnection: XCB error: 3 (BadWindow), sequence: 1, resource id: 2, major code: 40");
    qCInfo(QLoggingCategory("qt.qpa.input"), "xi2 note");
    qCWarning(ours, "到达正限位");
    // The category decides, not the level: two warnings were issued and only the one from
    // "ov.motion" is signalled.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0][0].toString(), QStringLiteral("到达正限位"));
    EXPECT_TRUE(messages.isEmpty());
    startWriter();
    // The warning looked for was issued first, so two lines are enough to know that it has been
    // written.
    ASSERT_TRUE(waitForFile("2026-12-19", 2));
    EXPECT_TRUE(dayFile("2026-12-19").contains("[WARNING] QXcbConnection: XCB error: 3 (BadWindow)"));
}

TEST_F(LogTest, EntriesAroundMidnightGoToTwoFiles)
{
    KLogThread* w = KLogThread::ins();
    // Entries queued directly bring their own times, here 200 ms apart across midnight. The file
    // is chosen by that time and not by the moment of writing.
    w->enqueue(KLogEntry{QDateTime(QDate(2026, 12, 19), QTime(23, 59, 59, 900)), "MSG", "late", KLogLevel::Info});
    w->enqueue(KLogEntry{QDateTime(QDate(2026, 12, 20), QTime(0, 0, 0, 100)), "MSG", "early", KLogLevel::Info});
    startWriter();
    // Waiting for the later day is enough, because the other entry stands ahead of it in the
    // queue.
    ASSERT_TRUE(waitForFile("2026-12-20", 1));
    EXPECT_EQ(dayFile("2026-12-19"), QByteArray("[2026-12-19 23:59:59.900] late\n"));
    EXPECT_EQ(dayFile("2026-12-20"), QByteArray("[2026-12-20 00:00:00.100] early\n"));
}

TEST_F(LogTest, StopDrainsTheWholeQueueAtOnce)
{
    KLogThread* w = KLogThread::ins();
    // The stamps are 1 ms apart and span about five seconds, so all entries belong to the same
    // day's file.
    for (int i = 0; i < 5000; ++i)
        w->enqueue(KLogEntry{kMorning.addMSecs(i), "MSG", QStringLiteral("line %1").arg(i), KLogLevel::Info});
    startWriter();
    // The stop comes right after the start, with most of the queue probably still unwritten. The
    // thread must empty the queue before it ends, or the count below falls short.
    ASSERT_TRUE(w->stopAndWait(2000));
    const QByteArray file = dayFile("2026-12-19");
    EXPECT_EQ(file.count('\n'), 5000);
    // The count would not notice a wrong order; the last line queued must also be the last one
    // written.
    EXPECT_TRUE(file.endsWith("] line 4999\n"));
    EXPECT_EQ(w->queued(), 0);
}

TEST_F(LogTest, UnwritableFolderWarnsOnceAndRetries)
{
    ov::Clock::ins().setScaled(20.0); // writer cycles of 10 ms
    KLogRecord::ins()->open();
    QSignalSpy warnings(KMessageSink::ins(), &KMessageSink::notifyWarning);
    // A plain file under the folder's name makes the folder impossible to create, which holds even
    // for a user whom permissions would not stop.
    ASSERT_TRUE(app.writeFile(QStringLiteral("log"), "not a folder"));
    KLogThread* w = KLogThread::ins();
    w->enqueue(KLogEntry{kMorning, "MSG", "kept", KLogLevel::Info});
    startWriter();
    // Many cycles fail; the operator hears about it once.
    ASSERT_TRUE(ov::test::waitUntil([&] { return warnings.size() >= 1; }));
    // At 10 ms a cycle this leaves room for about 15 more attempts, each of which would signal
    // again if every failure were reported.
    QThread::msleep(150);
    EXPECT_EQ(warnings.size(), 1);

    // With the obstacle gone, the next attempt succeeds without a restart. The entry must have
    // stayed queued through the failures, or "kept" would be lost.
    ASSERT_TRUE(QFile::remove(app.file(QStringLiteral("log"))));
    ASSERT_TRUE(waitForFile("2026-12-19", 1));
    EXPECT_TRUE(dayFile("2026-12-19").startsWith("[2026-12-19 08:05:03.007] kept\n"));
    // The warning itself was queued too and lands in today's file.
    const QString today = ov::now().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(ov::test::waitUntil([&] { return dayFile(qPrintable(today)).contains("[WARNING] "); }));
}

TEST_F(LogTest, FullQueueDropsAndReportsTheCount)
{
    KLogThread* w = KLogThread::ins();
    // The writer is not running yet, so nothing leaves the queue and exactly seven entries exceed
    // the limit.
    for (int i = 0; i < KLogThread::kMaxQueued + 7; ++i)
        w->enqueue(KLogEntry{kMorning, "MSG", "x", KLogLevel::Info});
    EXPECT_EQ(w->queued(), KLogThread::kMaxQueued);
    EXPECT_EQ(w->dropped(), 7);
    // The report about dropped entries is stamped from the clock, not from an entry. Without the
    // driven time it would go to another day's file and the count below would be one short.
    ov::Clock::ins().setDriven(kMorning);
    startWriter();
    ASSERT_TRUE(w->stopAndWait(5000));
    const QByteArray file = dayFile("2026-12-19");
    // The extra line is the report itself, which comes before the entries that were already
    // queued.
    EXPECT_EQ(file.count('\n'), KLogThread::kMaxQueued + 1);
    EXPECT_TRUE(file.startsWith("[2026-12-19 08:05:03.007] [WARNING] 日志队列已满，丢弃了 7 条日志\n"));
}

TEST_F(LogTest, ReceiverThatLogsAgainNeitherBlocksNorRecurses)
{
    ov::Clock::ins().setDriven(kMorning);
    KLogRecord::ins()->open();
    QSignalSpy messages(KMessageSink::ins(), &KMessageSink::notifyMessage);
    int calls = 0;
    // The receiver runs inside the outer qInfo() call, on the same thread, so both calls in it
    // re-enter logging while a message is being handled.
    auto c = QObject::connect(KMessageSink::ins(), &KMessageSink::notifyMessage, [&](const QString& t) {
        ++calls;
        qInfo("echo %s", qUtf8Printable(t));                                                   // through Qt
        KLogRecord::messageHandler(QtInfoMsg, QMessageLogContext(), QStringLiteral("direct")); // straight in
    });
    qInfo("outer");
    // The lambda refers to local variables while the sink outlives the test, so the connection
    // must not stay.
    QObject::disconnect(c);
    EXPECT_EQ(calls, 1);
    // "direct" gets past Qt's own guard and is still not signalled, so the handler itself must
    // notice that it is already running.
    EXPECT_EQ(messages.size(), 1);
    startWriter();
    ASSERT_TRUE(waitForFile("2026-12-19", 2));
    // Qt does not call the installed handler again from within itself, so "echo" never gets to the
    // queue. "direct" does, and it follows "outer", which shows that an entry is queued before its
    // signal goes out.
    EXPECT_EQ(dayFile("2026-12-19"), QByteArray("[2026-12-19 08:05:03.007] outer\n[2026-12-19 08:05:03.007] direct\n"));
}

namespace {
QtMessageHandler g_previous = nullptr;
// Does nothing; its address tells whether open() has replaced the installed handler.
void otherHandler(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

TEST_F(LogTest, DatabaseIsCreatedOnceAndSecondOpenDoesNothing)
{
    KLogRecord::ins()->open();
    // SQLite keeps the statement as given, with its leading keywords in capitals.
    EXPECT_EQ(
        scalar(QStringLiteral("select sql from sqlite_master where name = 'OVCutLog'"), "OVLogRecord").toString(),
        QStringLiteral(
            "CREATE TABLE OVCutLog ( dateTime varchar(25), level int, category varchar(12), message varchar(100) )"));
    // Another handler takes over after the first open(). If the second open() installed its own
    // again, the comparison below would find that one.
    qInstallMessageHandler(otherHandler);
    KLogRecord::ins()->open();
    // Installing null brings back Qt's default handler and returns the one that was active until
    // now.
    g_previous = qInstallMessageHandler(nullptr);
    EXPECT_EQ(g_previous, &otherHandler);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(LogTest, PendingRowsAreWrittenByOneTransaction)
{
    KLogRecord::ins()->open();
    // The quotes and the SQL inside the text must be stored as plain data, character for
    // character.
    KLogRecord::ins()->addPending({"2026-12-19 08:05:03.007", 1, "CUT", "it's a 'quoted'); drop table OVCutLog; --"});
    KLogRecord::ins()->addPending({"2026-12-19 08:05:04.007", 2, "CUT", "second"});
    // Nothing is in the table yet: added rows are only held in memory.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from OVCutLog"), "OVLogRecord").toInt(), 0);
    KLogRecord::ins()->close(); // close flushes
    EXPECT_EQ(KLogRecord::ins()->pendingCount(), 0);
    KLogRecord::ins()->release();

    // A connection of the test's own reads back what really reached the database file.
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    check.setDatabaseName(QStringLiteral("OVLogRecord.db"));
    ASSERT_TRUE(check.open());
    {
        QSqlQuery q(check);
        ASSERT_TRUE(
            q.exec(QStringLiteral("select dateTime, level, category, message from OVCutLog order by dateTime")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toInt(), 1);
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("it's a 'quoted'); drop table OVCutLog; --"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("second"));
        EXPECT_FALSE(q.next());
    }
    check.close();
    // removeDatabase() needs every use of the connection to be gone: the block above has ended the
    // query, and this assignment drops the last handle.
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

TEST_F(LogTest, UnopenableDatabaseWarnsAndStartUpGoesOn)
{
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("OVLogRecord.db"))); // a folder cannot be opened as a database
    KLogRecord::ins()->open();
    // The failure is told by a single prompt, and open() returns normally without the database.
    const auto p = recorded();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].icon, KPrompt::Warning);
    EXPECT_TRUE(p[0].title.isEmpty());
    EXPECT_EQ(p[0].text, QStringLiteral("日志数据库打开失败."));
    // The handler is installed all the same.
    QSignalSpy messages(KMessageSink::ins(), &KMessageSink::notifyMessage);
    qInfo("still routed");
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(LogTest, FilesAndStandardOutputAreUtf8WhateverTheLocale)
{
    // What LANG=C gives Qt: a local 8-bit code page without Chinese.
    QTextCodec* previous = QTextCodec::codecForLocale();
    // The codec is a setting of the whole process, which is why the old one is kept for putting
    // back.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    ov::Clock::ins().setDriven(kMorning);
    KLogRecord::ins()->open();
    testing::internal::CaptureStdout();
    // Through the local code page the Chinese would be lost and "ü" would become one byte instead
    // of the two of UTF-8, so the text shows either mistake.
    qDebug("调试 ü");
    const std::string out = testing::internal::GetCapturedStdout();
    qInfo("日志 ü");
    startWriter();
    // Kept in a variable and asserted only after the codec is restored, since a failing ASSERT
    // leaves the test at once.
    const bool written = waitForFile("2026-12-19", 1);
    QTextCodec::setCodecForLocale(previous);
    EXPECT_EQ(out, "调试 ü\n");
    ASSERT_TRUE(written);
    EXPECT_EQ(dayFile("2026-12-19"), QByteArray("[2026-12-19 08:05:03.007] 日志 ü\n"));
}
