// The recent-file list: its file beside the setup file, and its upkeep when drawings open.
#include "base/kpromptservice.h"
#include "capturedmessages.h"
#include "settings/kusersetting.h"
#include "usersetting_fixture.h"

#include <QFile>
#include <QSignalSpy>

namespace {

class RecentFiles : public ov::test::DataDirFixture {
protected:
    // A drawing that exists in the data directory.
    QString drawing(const QString& name)
    {
        const QString p = dataFile(name);
        EXPECT_TRUE(writeData(name, "0"));
        return p;
    }
};

} // namespace

TEST_F(RecentFiles, FileIsReadAfterTheSection)
{
    struct Case {
        QByteArray bytes;
        QStringList expected;
    };
    auto names = [](int n) {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << QStringLiteral("/d/%1.dxf").arg(i);
        return l;
    };
    const int bound = KUserSetting::kRecentFileBytes;
    const Case cases[] = {
        {"/a.dxf|/b.dxf", {"/a.dxf", "/b.dxf"}},
        // Empty entries name no drawing: an empty file is an empty list.
        {"", {}},
        {"/a.dxf||/b.dxf|", {"/a.dxf", "/b.dxf"}},
        {"/图纸/玻璃.dxf", {QStringLiteral("/图纸/玻璃.dxf")}},
        // The list's 20 entries at most; a longer file keeps its first 20.
        {names(20).join('|').toUtf8(), names(20)},
        {names(21).join('|').toUtf8(), names(20)},
        {names(200000).join('|').toUtf8(), names(20)},
        // The byte bound: a file of exactly that many bytes is read whole; one byte more and
        // the entry it cuts is no path.
        {QByteArray(bound, 'p'), {QString(bound, 'p')}},
        {QByteArray(bound + 1, 'p'), {}},
        {"/a.dxf|" + QByteArray(bound, 'p'), {"/a.dxf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(40).toStdString() + " (" + std::to_string(c.bytes.size()) + " bytes)");
        ASSERT_TRUE(writeData("recentFiles.dat", c.bytes));
        KUserSetting s;
        s.fromJson(QJsonObject());
        EXPECT_EQ(s.recentFile(), c.expected);
    }

    // Stored only when it differs.
    ASSERT_TRUE(writeData("recentFiles.dat", "/a.dxf|/b.dxf"));
    KUserSetting s;
    s.setRecentFile({"/a.dxf", "/b.dxf"});
    QSignalSpy spy(&s, &KUserSetting::recentFileChanged);
    s.fromJson(QJsonObject{{"jumpSpeed", 1}});
    EXPECT_EQ(spy.count(), 0);

    // A missing file leaves the list as it is.
    ASSERT_TRUE(QFile::remove(dataFile("recentFiles.dat")));
    s.fromJson(QJsonObject());
    EXPECT_EQ(s.recentFile(), QStringList({"/a.dxf", "/b.dxf"}));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(RecentFiles, EveryWriteOfTheSectionRewritesTheFile)
{
    KUserSetting s;
    s.toJson();
    EXPECT_TRUE(QFile::exists(dataFile("recentFiles.dat")));
    EXPECT_EQ(readData("recentFiles.dat"), QByteArray()); // empty list, empty file

    s.setRecentFile({QStringLiteral("/图纸/a.dxf"), QStringLiteral("/b.dxf")});
    s.toJson();
    EXPECT_EQ(readData("recentFiles.dat"), QStringLiteral("/图纸/a.dxf|/b.dxf").toUtf8());

    s.setRecentFile({QStringLiteral("/c.dxf")});
    s.toJson();
    EXPECT_EQ(readData("recentFiles.dat"), QByteArray("/c.dxf"));
}

TEST_F(RecentFiles, AFailedWriteIsLoggedAndTheSectionStillReturned)
{
    // A folder where the file should be: the write cannot complete.
    ASSERT_TRUE(QDir().mkpath(dataFile("recentFiles.dat")));
    bool prompted = false;
    KPromptService::ins()->setResponder([&](const KPrompt&) {
        prompted = true;
        return KPromptAnswer();
    });
    CapturedMessages log;
    KUserSetting s;
    s.setRecentFile({"/a.dxf"});
    const QJsonObject o = s.toJson();
    KPromptService::ins()->clearResponder();

    EXPECT_EQ(o.size(), 96);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().first().contains(QLatin1String("recentFiles.dat")));
    EXPECT_FALSE(prompted);
}

TEST_F(RecentFiles, OpeningADrawingPutsItInFront)
{
    KUserSetting s;
    const QString a = drawing("a.dxf");
    const QString b = drawing("b.dxf");
    EXPECT_TRUE(s.noteOpenedFile(a));
    EXPECT_TRUE(s.noteOpenedFile(b));
    EXPECT_TRUE(s.noteOpenedFile(a));
    EXPECT_EQ(s.recentFile(), QStringList({a, b}));

    // Every equal entry goes; another spelling is another entry.
    const QString upper = drawing("A.dxf");
    s.setRecentFile({upper, b, a, upper});
    EXPECT_TRUE(s.noteOpenedFile(a));
    EXPECT_EQ(s.recentFile(), QStringList({a, upper, b, upper}));
    EXPECT_TRUE(s.noteOpenedFile(upper));
    EXPECT_EQ(s.recentFile(), QStringList({upper, a, b}));
}

TEST_F(RecentFiles, ListKeepsTheTwentyNewest)
{
    KUserSetting s;
    QStringList opened;
    for (int i = 0; i < 21; ++i) {
        opened.prepend(drawing(QStringLiteral("d%1.dxf").arg(i)));
        s.noteOpenedFile(opened.first());
    }
    EXPECT_EQ(s.recentFile(), opened.mid(0, 20));

    // A longer list read from the file loses one entry per opening of a listed drawing;
    // a new drawing takes the place of the last entry.
    QStringList listed;
    for (int i = 0; i < 25; ++i)
        listed << drawing(QStringLiteral("e%1.dxf").arg(i));
    s.setRecentFile(listed);
    s.noteOpenedFile(listed.at(3));
    EXPECT_EQ(s.recentFile().size(), 24);
    s.noteOpenedFile(listed.at(7));
    EXPECT_EQ(s.recentFile().size(), 23);
    EXPECT_EQ(s.recentFile().first(), listed.at(7));
    s.noteOpenedFile(drawing("new.dxf"));
    EXPECT_EQ(s.recentFile().size(), 23);
    EXPECT_EQ(s.recentFile().first(), dataFile("new.dxf"));
}

TEST_F(RecentFiles, MissingDrawingIsDroppedAndReported)
{
    KUserSetting s;
    const QString a = drawing("a.dxf");
    const QString gone = dataFile("gone.dxf");
    s.setRecentFile({gone, a, gone, QString()});
    EXPECT_FALSE(s.noteOpenedFile(gone));
    EXPECT_EQ(s.recentFile(), QStringList({a, QString()}));
    // The empty entry an empty file gives is a missing drawing too.
    EXPECT_FALSE(s.noteOpenedFile(QString()));
    EXPECT_EQ(s.recentFile(), QStringList({a}));
    EXPECT_EQ(KUserSetting::missingFileText(), QStringLiteral("文件不存在 "));
}

TEST_F(RecentFiles, PathWithTheSeparatorOpensButIsNotListed)
{
    KUserSetting s;
    const QString a = drawing("a.dxf");
    const QString odd = drawing("x|y.dxf");
    s.setRecentFile({a});
    EXPECT_TRUE(s.noteOpenedFile(odd));
    EXPECT_EQ(s.recentFile(), QStringList({a}));
    s.toJson();
    KUserSetting back;
    back.fromJson(QJsonObject());
    EXPECT_EQ(back.recentFile(), QStringList({a}));
}
