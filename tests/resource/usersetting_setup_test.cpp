// The setup file's frame over the real sections: a first start writes it at once, and a
// file without "userSetting" leaves the user settings and their recent-file list alone.
#include "document/kactiondispatch.h"
#include "settings/kdeviceconfig.h"
#include "settings/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "settings/setupsections.h"
#include "settings/usersetting_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Drives the dispatcher's init, loadSetup and saveSetup through the real singletons and compares
// what lands on disk with what is in memory. Before a test the data folder becomes the working
// directory, the two settings objects go back to their defaults and the laser device section loses
// its owner, so nothing carries over from the test before. User settings are kept in two places:
// the "userSetting" object of the setup file, and recentFiles.dat, which holds the paths joined by
// "|". The tests therefore check both files after a load or save.
class UserSettingSetupFile : public ov::test::DataDirFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the data folder asked for below comes from its m_dir.
        DataDirFixture::SetUp();
        m_previousDir = QDir::currentPath();
        // The tests call QFile::exists with the bare setup file name, which resolves against the
        // working directory. Without this change they would look in whatever folder the test
        // program was started from.
        ASSERT_TRUE(QDir::setCurrent(m_dir->dataDir()));
        // Both objects are singletons that outlive a test, so values set by one test would
        // otherwise show up as another's defaults.
        ov::test::resetLike(KUserSetting::ins(), KUserSetting());
        ov::test::resetLike(KDeviceConfig::ins(), KDeviceConfig());
        ov::SetupSections::ins().clearLaserDevice();
    }
    void TearDown() override
    {
        // LaserDeviceSectionGoesToItsOwner registers lambdas that refer to its own local
        // variables. They must be dropped before another test loads a setup file, and doing it
        // here also covers a test that ended early on a failed ASSERT.
        ov::SetupSections::ins().clearLaserDevice();
        // The working directory belongs to the whole process, so later tests would inherit the
        // change.
        QDir::setCurrent(m_previousDir);
        DataDirFixture::TearDown();
    }

    QJsonObject setupFile() const
    {
        // Text that is no JSON object comes back as an empty object, so a damaged file shows up as
        // missing keys in the checks and not as a crash.
        return QJsonDocument::fromJson(readData(KActionDispatch::setupFileName())).object();
    }
    bool writeSetup(const QJsonObject& o) const
    {
        return writeData(KActionDispatch::setupFileName(), QJsonDocument(o).toJson());
    }

    QString m_previousDir;
};

} // namespace

TEST_F(UserSettingSetupFile, FirstStartWritesTheFileAtOnce)
{
    // init writes the defaults only when no setup file is there, so the test would prove nothing
    // if one were left over.
    ASSERT_FALSE(QFile::exists(KActionDispatch::setupFileName()));
    KActionDispatch::ins()->init();

    // Existence and content are checked apart, since an empty list must still produce a file, one
    // of zero bytes.
    EXPECT_TRUE(QFile::exists(dataFile("recentFiles.dat")));
    EXPECT_TRUE(readData("recentFiles.dat").isEmpty());
    const QJsonObject root = setupFile();
    // The two sizes pin the number of stored keys: adding or removing a saved member of either
    // class has to be followed here.
    EXPECT_EQ(root.value("userSetting").toObject().size(), 96);
    EXPECT_EQ(root.value("deviceConfig").toObject().size(), 15);
    EXPECT_TRUE(root.value("processParameter").isObject());
    EXPECT_EQ(root.value("userSetting").toObject(), KUserSetting().toJson());
    EXPECT_EQ(root.value("deviceConfig").toObject(), KDeviceConfig().toJson());
}

TEST_F(UserSettingSetupFile, FirstStartKeepsAnExistingRecentFileList)
{
    ASSERT_TRUE(writeData("recentFiles.dat", "/a.dxf|/b.dxf"));
    ASSERT_FALSE(QFile::exists(KActionDispatch::setupFileName()));
    KActionDispatch::ins()->init();

    EXPECT_TRUE(QFile::exists(KActionDispatch::setupFileName()));
    // The list must be read before the first save. A save writes the list in memory, which is
    // empty at this point, and would wipe the two stored paths.
    EXPECT_EQ(KUserSetting::ins()->recentFile(), QStringList({"/a.dxf", "/b.dxf"}));
    EXPECT_EQ(readData("recentFiles.dat"), QByteArray("/a.dxf|/b.dxf"));
}

TEST_F(UserSettingSetupFile, FileWithoutUserSettingLeavesThemAlone)
{
    ASSERT_TRUE(writeData("recentFiles.dat", "/a.dxf|/b.dxf"));
    // 2000 differs from the default maximum of 3000, so reading it back proves that this section
    // was loaded although the other one is absent.
    ASSERT_TRUE(writeSetup(QJsonObject{{"deviceConfig", QJsonObject{{"maxPower", 2000}}}}));
    ASSERT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_EQ(KDeviceConfig::ins()->maxPower(), 2000.0);
    EXPECT_TRUE(KUserSetting::ins()->recentFile().isEmpty()); // not read
    EXPECT_EQ(KUserSetting::ins()->toJson(), KUserSetting().toJson());

    // The next save replaces the file with the list in memory.
    KUserSetting::ins()->setRecentFile({QStringLiteral("/c.dxf")});
    ASSERT_TRUE(KActionDispatch::ins()->saveSetup());
    EXPECT_EQ(readData("recentFiles.dat"), QByteArray("/c.dxf"));
}

TEST_F(UserSettingSetupFile, SavedSectionsComeBackAtTheNextStart)
{
    KUserSetting::ins()->setCurrentRelativeZero(QPointF(120, 45.5));
    KUserSetting::ins()->setLeadwireChangePos(false);
    // One path has characters outside ASCII, so the round trip also covers the text encoding of
    // recentFiles.dat.
    KUserSetting::ins()->setRecentFile({QStringLiteral("/图纸/a.dxf"), QStringLiteral("/b.dxf")});
    KDeviceConfig::ins()->setCutRangeRight(1200);
    ASSERT_TRUE(KActionDispatch::ins()->saveSetup());
    const QJsonObject saved = setupFile();
    // A point is stored as an array of two numbers, x first: (120, 45.5) becomes [120, 45.5].
    EXPECT_EQ(saved.value("userSetting").toObject().value("currentRelativeZero").toArray(), (QJsonArray{120, 45.5}));

    // Wiping the memory first means that the values checked after init can only have come from
    // disk.
    ov::test::resetLike(KUserSetting::ins(), KUserSetting());
    ov::test::resetLike(KDeviceConfig::ins(), KDeviceConfig());
    KActionDispatch::ins()->init();
    EXPECT_EQ(KUserSetting::ins()->currentRelativeZero(), QPointF(120, 45.5));
    EXPECT_FALSE(KUserSetting::ins()->leadwireChangePos());
    EXPECT_EQ(KUserSetting::ins()->recentFile(),
              QStringList({QStringLiteral("/图纸/a.dxf"), QStringLiteral("/b.dxf")}));
    EXPECT_EQ(KDeviceConfig::ins()->cutRangeRight(), 1200.0);
    EXPECT_EQ(setupFile(), saved); // a load is not a save
}

TEST_F(UserSettingSetupFile, LaserDeviceSectionGoesToItsOwner)
{
    const QJsonObject laser{{"port", 3}};
    // One section is known but has no owner yet, the other is known to nobody. After a load and a
    // save the first survives and the second is gone.
    ASSERT_TRUE(writeSetup(QJsonObject{{"laserDevice", laser}, {"unknownSection", 1}}));

    // No owner yet: what the file held is written back unchanged.
    ASSERT_TRUE(KActionDispatch::ins()->loadSetup());
    ASSERT_TRUE(KActionDispatch::ins()->saveSetup());
    QJsonObject root = setupFile();
    EXPECT_EQ(root.value("laserDevice").toObject(), laser);
    EXPECT_FALSE(root.contains("unknownSection"));

    QJsonObject got;
    int reads = 0;
    // The first function receives the section on a load, the second supplies it on a save. The
    // writer answers 5 while the file holds 3, so the saved value tells whether the owner or the
    // kept text was written.
    ov::SetupSections::ins().setLaserDevice(
        [&](const QJsonObject& o) {
            got = o;
            ++reads;
        },
        [] {
            return QJsonObject{{"port", 5}};
        });
    ASSERT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(got, laser);
    ASSERT_TRUE(KActionDispatch::ins()->saveSetup());
    EXPECT_EQ(setupFile().value("laserDevice").toObject(), QJsonObject({{"port", 5}}));

    // A file without the key calls no reader.
    ASSERT_TRUE(writeSetup(QJsonObject{{"userSetting", QJsonObject()}}));
    ASSERT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_EQ(reads, 1);
}

TEST_F(UserSettingSetupFile, UnwritableSetupFileCallsNoWriter)
{
    ASSERT_TRUE(writeData("recentFiles.dat", "/keep.dxf"));
    KUserSetting::ins()->setRecentFile({QStringLiteral("/other.dxf")});
    // A folder where the setup file should be: it cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(dataFile(KActionDispatch::setupFileName())));
    EXPECT_FALSE(KActionDispatch::ins()->saveSetup());
    // Saving the user settings would have replaced this file with "/other.dxf". The old text shows
    // that the setup file is opened before any section gets to write.
    EXPECT_EQ(readData("recentFiles.dat"), QByteArray("/keep.dxf"));
}
