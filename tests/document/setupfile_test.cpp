#include "common/testsupport.h"
#include "docfixture.h"
#include "document/kactiondispatch.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The setup file lives in the current directory under the application name.
class SetupFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cwd = QDir::currentPath();
        QDir().mkpath(m_dir.dataDir());
        QDir::setCurrent(m_dir.dataDir());
        m_name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Station7"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(m_name);
        QDir::setCurrent(m_cwd);
    }
    QJsonObject saved() const
    {
        return QJsonDocument::fromJson(m_dir.readFile(QStringLiteral("data/Station7.json"))).object();
    }
    ovtest::TempAppDir m_dir;
    QString m_cwd;
    QString m_name;
};

} // namespace

TEST_F(SetupFile, MissingFileIsCreatedFromTheValuesInMemory)
{
    KUserSetting::ins()->setSortByLayer(false);
    EXPECT_FALSE(KActionDispatch::ins()->loadSetup());
    KActionDispatch::ins()->init();
    const QJsonObject root = saved();
    for (const char* key : {"userSetting", "deviceConfig", "processParameter"})
        EXPECT_TRUE(root.value(QLatin1String(key)).isObject()) << key;
    EXPECT_EQ(root.value("userSetting").toObject().value("sortByLayer"), QJsonValue(false));
}

TEST_F(SetupFile, SectionsPresentReachTheirOwnersAndMissingOnesChangeNothing)
{
    KUserSetting::ins()->setSortByLayer(false);
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/Station7.json"), R"({"userSetting": {"sortByLayer": true}})"));
    EXPECT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_TRUE(KUserSetting::ins()->sortByLayer());

    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/Station7.json"), R"({"deviceConfig": {}})"));
    EXPECT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_TRUE(KUserSetting::ins()->sortByLayer());
}

TEST_F(SetupFile, DamagedFileIsKeptBeforeItIsReplaced)
{
    // Text that does not parse, and JSON that is not an object.
    for (const QByteArray& damaged : {QByteArray("{\"userSetting\": {\"sortByLayer\": tr"), QByteArray("[1, 2]")}) {
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/Station7.json"), damaged));
        EXPECT_TRUE(KActionDispatch::ins()->loadSetup());
        EXPECT_EQ(m_dir.readFile(QStringLiteral("data/Station7.json.bad")), damaged);
        EXPECT_TRUE(KActionDispatch::ins()->deInit());
        EXPECT_TRUE(saved().contains(QStringLiteral("userSetting")));
    }
}

TEST_F(SetupFile, CopyThatCannotBeMadeIsNotReportedAsMade)
{
    // A non-empty folder holds the name of the copy.
    ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("data/Station7.json.bad/inside"))));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/Station7.json"), "{\"userSetting\": "));
    doctest::Messages messages;
    EXPECT_TRUE(KActionDispatch::ins()->loadSetup());
    ASSERT_EQ(messages.warnings().size(), 1);
    EXPECT_FALSE(messages.warnings().front().contains(QStringLiteral("已另存为"))) << qPrintable(messages.warnings().front());
}

TEST_F(SetupFile, UnwritableFileReportsFailure)
{
    // A folder where the file should be: it cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("data/Station7.json"))));
    doctest::Messages messages;
    EXPECT_FALSE(KActionDispatch::ins()->saveSetup());
    EXPECT_EQ(messages.warnings().size(), 1);
    EXPECT_FALSE(KActionDispatch::ins()->loadSetup());
}
