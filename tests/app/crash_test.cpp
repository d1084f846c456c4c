// Crashes a child program for real and reads what the crash path left behind.
#include "common/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing record shows up as a failed comparison
// in the test and not as an error here.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one run left behind. The defaults are also what a timed-out run returns; a normal exit with
// code -1 matches none of the expected endings.
struct Crash {
    QProcess::ExitStatus status = QProcess::NormalExit;
    // After a crash QProcess reports the number of the ending signal here on Unix, which is why
    // the tests compare it with SIGSEGV or SIGABRT.
    int code = -1;
    QString stderrText;
    QStringList calls;
    QStringList dumps; // names in the folder the dump should be in
};

// The calls as the child records them, one per line. The whole list is compared, so a call that is
// added, dropped or moved makes the tests fail.
const QStringList kEmergencyOrder{
    "KCutter::deInit",
    "KGalvoCali::requestStop",
    "CuttingThreadContorls::setStopFlag(true)",
    "UserMccControlManager::deinit",
    "KActionDispatch::deInit",
    "KDrawingDocument::deInit",
    "KLogRecord::close",
};

class CrashTest : public ::testing::Test {
protected:
    // Starts the child in the temporary directory, passing the mode and the file for its call
    // record, and gathers the results once it has ended. An empty program name means the crash
    // program of the build.
    Crash run(const char* mode, const QString& dumpFolder, QString program = QString())
    {
        if (program.isEmpty())
            program = ov::test::binDir() + QStringLiteral("/crashprog/ov_crashprog");
        const QString recordFile = app.file(QStringLiteral("calls.txt"));
        // A child that dies before recording anything would otherwise be judged by the calls of
        // the run before it.
        QFile::remove(recordFile);
        QProcess p;
        p.setWorkingDirectory(app.path());
        p.start(program, {QLatin1String(mode), recordFile});
        Crash c;
        // Limits a stuck child to 20 seconds. The second wait lets the killed process be collected
        // before QProcess is destroyed.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "crash program did not end";
            return c;
        }
        c.status = p.exitStatus();
        c.code = p.exitCode();
        c.stderrText = QString::fromUtf8(p.readAllStandardError());
        c.calls = QString::fromUtf8(readAll(recordFile)).split('\n', Qt::SkipEmptyParts);
        // A folder that does not exist gives an empty list. The time stamp in the names makes the
        // name order a time order.
        c.dumps = QDir(dumpFolder).entryList({QStringLiteral("application_*.dmp")}, QDir::Files, QDir::Name);
        return c;
    }

    QByteArray dump(const QString& folder, const QString& name) { return readAll(folder + QLatin1Char('/') + name); }

    // GoogleTest builds a new fixture for each test, so tests share no files; runs within one test
    // do, and the loops below clear them.
    ov::test::TempAppDir app;
};

} // namespace

TEST_F(CrashTest, EachKindOfCrashLeavesADumpAndMakesTheEmergencyCalls)
{
    const struct {
        const char* mode;
        int signal;
        const char* inDump;
        const char* inLog;
    } cases[] = {
        {"segv", SIGSEGV, "signal: 11 (SIGSEGV)", ""},
        {"thread", SIGSEGV, "signal: 11 (SIGSEGV)", ""},
        {"throw", SIGABRT, "exception: nobody catches this", ""},
        {"qfatal", SIGABRT, "signal: 6 (SIGABRT)", "] [FATAL] fatal condition\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        const QString data = app.dataDir();
        // Both folders go before each mode, so the counts of one dump and one log file below speak
        // of this crash alone.
        QDir(data).removeRecursively();
        QDir(app.file(QStringLiteral("log"))).removeRecursively();

        const Crash c = run(k.mode, data);
        EXPECT_EQ(c.status, QProcess::CrashExit);
        EXPECT_EQ(c.code, k.signal);
        EXPECT_EQ(c.calls, kEmergencyOrder);
        // Stops the test here when the count is wrong, because dumps[0] is used from now on.
        ASSERT_EQ(c.dumps.size(), 1);
        // Fourteen digits are a yyyyMMddhhmmss stamp. The folder was just emptied, so no name is
        // taken and no suffix may follow.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^application_\\d{14}\\.dmp$")).match(c.dumps[0]).hasMatch());
        const QByteArray d = dump(data, c.dumps[0]);
        EXPECT_TRUE(d.contains(k.inDump)) << d.constData();
        EXPECT_TRUE(d.contains("\nthread: ")) << d.constData();
        EXPECT_TRUE(d.contains("\nbacktrace:\n")) << d.constData();

        // The notice: standard error and the daily file.
        const QString notice = QStringLiteral("当前程序遇到异常.\n  异常文件:") + c.dumps[0];
        EXPECT_TRUE(c.stderrText.contains(notice)) << c.stderrText.toStdString();
        const QStringList logs =
            QDir(app.file(QStringLiteral("log"))).entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(logs.size(), 1);
        const QString log = QString::fromUtf8(readAll(app.file(QStringLiteral("log/")) + logs[0]));
        EXPECT_TRUE(log.contains(QStringLiteral("[FATAL] ") + notice)) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(k.inLog))) << log.toStdString();

        // Setup file and curve points written, the main configuration not.
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("/OVMark.json")));
        EXPECT_TRUE(QFile::exists(data + QStringLiteral("/cursePoints.ocps")));
        EXPECT_FALSE(QFile::exists(data + QStringLiteral("/OVMarkConfig.json")));
    }
}

TEST_F(CrashTest, CuttingLogPendingRowsAreWrittenOnTheWayDown)
{
    // Also when a worker crashes: the connection belongs to the thread that opened it.
    for (const char* mode : {"segv", "thread"}) {
        SCOPED_TRACE(mode);
        QDir(app.dataDir()).removeRecursively();
        // The result is not needed: this test looks only at the database the child leaves. A
        // timeout is still reported by run() itself.
        run(mode, app.dataDir());
        {
            // The inner braces end the lives of db and q before removeDatabase(). Qt warns that a
            // connection is still in use if either of them exists at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crashcheck"));
            db.setDatabaseName(app.dataDir() + QStringLiteral("/OVLogRecord.db"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("select message from OVCutLog")));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("pending at crash"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crashcheck"));
    }
}

TEST_F(CrashTest, EarlyCrashDumpsIntoTheStartDirectory)
{
    // The dump is looked for in the child's working directory, and the last check makes sure that
    // so early a crash does not create the data folder.
    const Crash c = run("early", app.path());
    EXPECT_EQ(c.code, SIGSEGV);
    EXPECT_EQ(c.dumps.size(), 1);
    EXPECT_FALSE(QDir(app.dataDir()).exists());
}

TEST_F(CrashTest, SameSecondDumpGetsASuffixAndTwoCrashersMakeOneDump)
{
    // Names of this second and the next few exist already: none of them is replaced.
    QDir().mkpath(app.dataDir());
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    // Covers the time the child needs to start and crash. Begun at 10:00:58, the loop takes the
    // stamps 100058 to 100102, so a crash within those seconds meets a used name.
    for (int s = 0; s < 5; ++s) {
        taken << QStringLiteral("application_%1.dmp").arg(now.addSecs(s).toString(QStringLiteral("yyyyMMddhhmmss")));
        ASSERT_TRUE(app.writeFile(QStringLiteral("data/") + taken.last(), "earlier"));
    }
    const Crash c = run("twice", app.dataDir());
    EXPECT_EQ(c.code, SIGSEGV);
    EXPECT_EQ(c.calls, kEmergencyOrder); // once, not twice
    // Five files from above and one new one; a second dump by the other crasher would make seven.
    ASSERT_EQ(c.dumps.size(), 6);
    QStringList added = c.dumps;
    for (const QString& t : taken) {
        EXPECT_EQ(app.readFile(QStringLiteral("data/") + t), QByteArray("earlier"));
        // Whatever is left after the five known names are taken out was written by the child.
        added.removeAll(t);
    }
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0].endsWith(QLatin1String("_1.dmp"))) << added[0].toStdString();
}

TEST_F(CrashTest, HangingEmergencyCallIsCutShortByTheAlarm)
{
    const Crash c = run("hang", app.dataDir());
    EXPECT_EQ(c.status, QProcess::CrashExit);
    // The process still ends with the signal of the crash, not with the alarm's.
    EXPECT_EQ(c.code, SIGSEGV);
    // The first three calls of kEmergencyOrder, then the one that hangs. The calls that would
    // follow are skipped, yet the dump is there.
    EXPECT_EQ(c.calls,
              (QStringList{"KCutter::deInit", "KGalvoCali::requestStop", "CuttingThreadContorls::setStopFlag(true)",
                           "hangs"}));
    EXPECT_EQ(c.dumps.size(), 1);
}

TEST_F(CrashTest, NoticeProgramBesideTheExecutableIsStarted)
{
    // A copy of the program with a stand-in notice program beside it.
    const QString bin = app.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(ov::test::binDir() + QStringLiteral("/crashprog/ov_crashprog"),
                            bin + QStringLiteral("/ov_crashprog")));
    QFile::setPermissions(bin + QStringLiteral("/ov_crashprog"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Writes both arguments as "title|text" to a temporary name and then renames it. The rename
    // makes notice.txt appear with its full content, so a test that waits for the file never reads
    // half of it.
    ASSERT_TRUE(app.writeFile(QStringLiteral("bin/OVMarkNotice"),
                              "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"$(dirname \"$0\")/notice.tmp\"\n"
                              "mv \"$(dirname \"$0\")/notice.tmp\" \"$(dirname \"$0\")/notice.txt\"\n"));
    QFile::setPermissions(bin + QStringLiteral("/OVMarkNotice"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const Crash c = run("segv", app.dataDir(), bin + QStringLiteral("/ov_crashprog"));
    EXPECT_EQ(c.code, SIGSEGV);
    ASSERT_EQ(c.dumps.size(), 1);
    // run() waits for the crashing program only; the notice program may still be at work when it
    // returns.
    ASSERT_TRUE(ov::test::waitUntil([&] { return QFile::exists(bin + QStringLiteral("/notice.txt")); }));
    EXPECT_EQ(QString::fromUtf8(readAll(bin + QStringLiteral("/notice.txt"))),
              QStringLiteral("错误提示|当前程序遇到异常.\n  异常文件:") + c.dumps[0]);

    // In another language the box speaks it; the log line keeps the original text.
    QFile::remove(bin + QStringLiteral("/notice.txt"));
    // With the first notice and dump gone, the wait and the count of one below can only be met by
    // the second crash.
    QFile::remove(app.dataDir() + QLatin1Char('/') + c.dumps[0]);
    const Crash t = run("segv-translated", app.dataDir(), bin + QStringLiteral("/ov_crashprog"));
    ASSERT_EQ(t.dumps.size(), 1);
    ASSERT_TRUE(ov::test::waitUntil([&] { return QFile::exists(bin + QStringLiteral("/notice.txt")); }));
    // The dump name lands in the middle of the translated text: the "(kept)" after it must survive
    // as well.
    EXPECT_EQ(QString::fromUtf8(readAll(bin + QStringLiteral("/notice.txt"))),
              QStringLiteral("Error|The program hit a fault.\n  Dump file: ") + t.dumps[0] + QStringLiteral(" (kept)"));
    EXPECT_TRUE(t.stderrText.contains(QStringLiteral("当前程序遇到异常.\n  异常文件:") + t.dumps[0]))
        << t.stderrText.toStdString();
}

// A lost display seen by a second thread while the GUI thread already runs the shutdown: the
// shutdown still ends before the process does.
TEST_F(CrashTest, AnExitOnAnotherThreadWaitsForTheRunningShutdown)
{
    // Exit code 1 with a normal exit shows that the process was not killed, and the record shows
    // that the running shutdown got to its end first, once.
    const Crash c = run("exit-during-shutdown", app.dataDir());
    EXPECT_EQ(c.status, QProcess::NormalExit);
    EXPECT_EQ(c.code, 1);
    EXPECT_EQ(c.calls, (QStringList{"shutdown begins", "shutdown ends"}));
}
