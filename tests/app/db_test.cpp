/*
 * Tests the scan log database from table creation through viewing, filtering, counting and CSV
 * export to release. Rows go in through SQLiteList, and results are read from its viewer and
 * count, from the exported file, or by SQL straight from the table. SQLiteList is a singleton, so
 * each test opens it anew and the fixture's TearDown releases it.
 */
#include "app/tableviewmodel.h"
#include "db_fixture.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>

namespace {

class DbTest : public DataDirTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the data folder that the password file is written into.
        DataDirTest::SetUp();
        writeUsersInit();
    }

    void addRow(const QDateTime& t, const char* level, const char* category, const QString& message)
    {
        SQLiteList::ins()->addLog({t, QString::fromUtf8(level), QString::fromUtf8(category), message});
    }

    // Answers the save dialog with the given file, exports, and returns the file's bytes, or an
    // empty array when it cannot be read.
    QByteArray exportTo(const QString& file)
    {
        // The file name is captured by value because the function stays in answer after exportTo()
        // has returned.
        answer = [file](const KPrompt& p) {
            KPromptAnswer a;
            // Other prompts, such as the warning after a failed export, get the default answer and
            // are merely recorded.
            if (p.kind == KPrompt::SaveFile) {
                a.accepted = true;
                a.text = file;
            }
            return a;
        };
        SQLiteList::ins()->expotr();
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Single-digit hour, minute, second and millisecond: the stored text must be padded to
// 08:05:03.007.
const QDateTime kT(QDate(2026, 12, 19), QTime(8, 5, 3, 7));

} // namespace

TEST_F(DbTest, MissingTablesAreCreatedAndSecondOpenDoesNothing)
{
    SQLiteList::ins()->open();
    // SQLite keeps the text of the CREATE statement, so this compares it literally; even a changed
    // space in the statement fails.
    EXPECT_EQ(scalar(QStringLiteral("select sql from sqlite_master where name = 'OVScanLog'")).toString(),
              QStringLiteral("CREATE TABLE OVScanLog ( dateTime varchar(25), level varchar(50), category varchar(12), "
                             "message varchar(100) )"));
    EXPECT_EQ(scalar(QStringLiteral("select sql from sqlite_master where name = 'user'")).toString(),
              QStringLiteral("CREATE TABLE user ( id int, username varchar(25), password varchar(50) )"));
    addRow(kT, "INFO", "MSG", QStringLiteral("kept"));
    // scalar() reads the table behind SQLiteList's back, so the row has to be written first.
    SQLiteList::ins()->flush();

    SQLiteList::ins()->open(); // nothing: no new prompts, the same connection, rows kept
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from OVScanLog")).toInt(), 1);

    // A later start finds the tables and leaves them as they are.
    SQLiteList::ins()->release();
    SQLiteList::ins()->open();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from OVScanLog")).toInt(), 1);
    // The three users of the password file; six would mean that the second start had added them
    // again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from user")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select dateTime from OVScanLog")).toString(),
              QStringLiteral("2026-12-19 08:05:03.007"));
}

TEST_F(DbTest, ViewerShowsOnlyTheLogTableAndSelectsByBoundValues)
{
    SQLiteList* list = SQLiteList::ins();
    list->open();
    // Rows a and b share time t, c follows 1 ms later and d an hour later; the row counts in the
    // table below rest on this layout.
    addRow(kT, "INFO", "MSG", QStringLiteral("a"));
    addRow(kT, "WARN", "MSG", QStringLiteral("b"));
    addRow(kT.addMSecs(1), "INFO", "CUT", QStringLiteral("c"));
    // Pasted into a statement, this category would end the string early and drop the table. As a
    // bound value it is plain text that matches one row.
    addRow(kT.addSecs(3600), "INFO", "x'; drop table OVScanLog; --", QStringLiteral("d"));

    // A table other than the log is refused: the viewer stays hidden and nothing is counted.
    list->showLog(QStringLiteral("user"));
    EXPECT_FALSE(list->viewer()->isVisible());
    EXPECT_EQ(list->count(), 0);

    const QString t = kT.toString(SQLiteList::kTimeFormat);
    const QString later = kT.addSecs(3600).toString(SQLiteList::kTimeFormat);
    // The cases run in order on one viewer, and the last relies on the one before: a refused table
    // leaves its single row showing. Both ends of a range count, so start = stop finds a and b,
    // and INFO over the whole hour finds a, c and d.
    const struct {
        const char* name;
        std::function<void()> run;
        int rows;
    } cases[] = {
        {"all", [&] { list->showLog(); }, 4},
        {"start = stop", [&] { list->queryAll(t, t); }, 2},
        {"range", [&] { list->queryAll(t, later); }, 4},
        {"by level", [&] { list->byMsgTypeQuery(t, later, QStringLiteral("INFO")); }, 3},
        {"by category", [&] { list->byCategoryQuery(QStringLiteral("CUT")); }, 1},
        {"quote in a value", [&] { list->byCategoryQuery(QStringLiteral("x'; drop table OVScanLog; --")); }, 1},
        {"other table", [&] { list->queryAll(t, t, QStringLiteral("user")); }, 1}, // unchanged
    };
    for (const auto& c : cases) {
        c.run();
        EXPECT_EQ(list->count(), c.rows) << c.name;
        EXPECT_EQ(TableViewModel::ins()->rowCount(), c.rows) << c.name;
    }
    EXPECT_TRUE(list->viewer()->isVisible());
    EXPECT_EQ(list->viewer()->size(), QSize(800, 500));
    EXPECT_EQ(TableViewModel::ins()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("信息内容"));
    list->closeLog();
    EXPECT_FALSE(list->viewer()->isVisible());
}

TEST_F(DbTest, CountReadsEveryRowAndClearEmptiesTheTable)
{
    SQLiteList* list = SQLiteList::ins();
    list->open();
    for (int i = 0; i < 700; ++i) // more than one fetch of the query model
        addRow(kT.addMSecs(i), "INFO", "MSG", QStringLiteral("r%1").arg(i));
    // Created after the rows are added, so it sees only the showing: one signal for the whole
    // result, not one for each fetch.
    QSignalSpy changed(list, &SQLiteList::countChanged);
    list->showLog();
    EXPECT_EQ(list->count(), 700);
    EXPECT_EQ(changed.size(), 1);

    list->clear();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->viewer()->isVisible());
    list->showLog();
    EXPECT_EQ(list->count(), 0);
    // Asks the table itself, since an empty view alone would not prove that the rows are gone.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from OVScanLog")).toInt(), 0);
}

TEST_F(DbTest, ExportWritesQuotedUtf8WithHeaderAndTrailingCommas)
{
    SQLiteList* list = SQLiteList::ins();
    list->open();
    const QString file = app.file(QStringLiteral("out.csv"));

    // An empty table still gives a file: the UTF-8 byte order mark and the header line.
    EXPECT_EQ(exportTo(file),
              QByteArray("\xEF\xBB\xBF"
                         "产生时间,信息级别,信息类别,信息内容,\n"));
    const auto p = recorded();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].title, QStringLiteral("保存表格"));
    EXPECT_EQ(p[0].filter, QStringLiteral("csv File(*.csv)"));

    addRow(kT, "INFO", "MSG", QStringLiteral("a,b"));
    addRow(kT, "INFO", "MSG", QStringLiteral("say \"hi\""));
    addRow(kT, "INFO", "MSG", QStringLiteral("two\nlines"));
    addRow(kT, "INFO", "MSG", QStringLiteral("普通"));
    // Comma, quote and line feed each put a field in quotes, and inner quotes are doubled: say
    // "hi" becomes "say ""hi""". Plain text stays bare. The same file is written again, so the
    // result also shows that it is replaced, not extended.
    EXPECT_EQ(exportTo(file),
              QByteArray("\xEF\xBB\xBF"
                         "产生时间,信息级别,信息类别,信息内容,\n"
                         "2026-12-19 08:05:03.007,INFO,MSG,\"a,b\",\n"
                         "2026-12-19 08:05:03.007,INFO,MSG,\"say \"\"hi\"\"\",\n"
                         "2026-12-19 08:05:03.007,INFO,MSG,\"two\nlines\",\n"
                         "2026-12-19 08:05:03.007,INFO,MSG,普通,\n"));

    list->clear();
    for (int i = 0; i < 1000; ++i)
        addRow(kT.addMSecs(i), "INFO", "MSG", QStringLiteral("r%1").arg(i));
    // 1000 rows and the header; none of these messages contains a line feed of its own.
    EXPECT_EQ(exportTo(file).count('\n'), 1001);
}

TEST_F(DbTest, ExportCancelAndWriteFailure)
{
    SQLiteList::ins()->open();
    const QString file = app.file(QStringLiteral("cancelled.csv"));
    answer = nullptr; // the dialog is cancelled
    SQLiteList::ins()->expotr();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(recorded().size(), 1u);

    exportTo(app.file(QStringLiteral("missing/folder/out.csv")));
    const auto p = recorded();
    // One prompt from the cancelled export, then the save dialog and the warning of the failed
    // one.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].icon, KPrompt::Warning);
    EXPECT_EQ(p[2].title, QStringLiteral("OVScan"));
    EXPECT_EQ(p[2].text, QStringLiteral("数据库文件导出失败！"));

    SQLiteList::ins()->expotr(QStringLiteral("user")); // never exported
    EXPECT_EQ(recorded().size(), 3u);
}

TEST_F(DbTest, UnopenableDatabaseWarnsAndShowsEmptyResults)
{
    // A folder with the database's name cannot be opened as a file, which makes open() fail
    // whatever rights the test runs with.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("data.db")));
    SQLiteList::ins()->open();
    const auto p = recorded();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].title.isEmpty());
    EXPECT_EQ(p[0].text, QStringLiteral("OVScan日志数据库打开失败."));
    SQLiteList::ins()->showLog();
    EXPECT_EQ(SQLiteList::ins()->count(), 0);
    // Starts as true, so the check below proves that the failed lookup writes false.
    bool found = true;
    SQLiteList::ins()->queryUserPassword(QStringLiteral("admin"), &found);
    EXPECT_FALSE(found);
}

TEST_F(DbTest, ReleaseDropsTheViewerAndBothConnections)
{
    SQLiteList::ins()->open();
    KLogRecord::ins()->open();
    SQLiteList::ins()->showLog();
    // A QPointer turns null when its object is deleted, so the viewer's end can be checked without
    // touching freed memory.
    QPointer<QTableView> view = SQLiteList::ins()->viewer();
    ASSERT_TRUE(view);

    SQLiteList::ins()->release();
    KLogRecord::ins()->release();
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("data")));
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("OVLogRecord")));

    // A later open starts afresh.
    SQLiteList::ins()->open();
    EXPECT_TRUE(SQLiteList::ins()->hasUserTable());
}
