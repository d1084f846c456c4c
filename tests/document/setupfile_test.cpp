/*
 * Checks how the setup file and the curve file are read at start-up and written at shutdown, and
 * what happens when either is missing, damaged or cannot be written. One fixture moves the process
 * into a temporary data folder under another application name; a second builds on it and plugs in
 * a curve store held in memory. The tests prepare a file, call the dispatcher, then look at the
 * files, the settings, the store and the warnings. The settings object is shared by the whole
 * process and not restored by the fixture, so tests that rely on a value set it first.
 */
#include "common/testsupport.h"
#include "docfixture.h"
#include "document/kactiondispatch.h"
#include "document/kcurvestore.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The setup file lives in the current directory under the application name.
class SetupFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Current directory and application name belong to the whole process, so both are
        // remembered before they are changed. The folder must exist before `setCurrent` can enter
        // it.
        m_cwd = QDir::currentPath();
        QDir().mkpath(m_dir.dataDir());
        QDir::setCurrent(m_dir.dataDir());
        m_name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Station7"));
    }
    void TearDown() override
    {
        QCoreApplication::setApplicationName(m_name);
        // `m_dir` is destroyed only after this method, so the process has left the temporary
        // folder by then.
        QDir::setCurrent(m_cwd);
    }
    QJsonObject saved() const
    {
        // Text that does not parse, or an array, yields an empty object, so the checks on it fail
        // cleanly.
        return QJsonDocument::fromJson(m_dir.readFile(QStringLiteral("data/Station7.json"))).object();
    }
    ov::test::TempAppDir m_dir;
    QString m_cwd;
    QString m_name;
};

} // namespace

TEST_F(SetupFile, MissingFileIsCreatedFromTheValuesInMemory)
{
    KUserSetting::ins()->setSortByLayer(false);
    // False stands for "no file to read"; a damaged file gives true in a later test. By the time
    // `init` returns, the file exists with all three sections.
    EXPECT_FALSE(KActionDispatch::ins()->loadSetup());
    KActionDispatch::ins()->init();
    const QJsonObject root = saved();
    for (const char* key : {"userSetting", "deviceConfig", "processParameter"})
        EXPECT_TRUE(root.value(QLatin1String(key)).isObject()) << key;
    EXPECT_EQ(root.value("userSetting").toObject().value("sortByLayer"), QJsonValue(false));
}

TEST_F(SetupFile, SectionsPresentReachTheirOwnersAndMissingOnesChangeNothing)
{
    // Starting from false means the true seen below can only have come from the file.
    KUserSetting::ins()->setSortByLayer(false);
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/Station7.json"), R"({"userSetting": {"sortByLayer": true}})"));
    EXPECT_TRUE(KActionDispatch::ins()->loadSetup());
    EXPECT_TRUE(KUserSetting::ins()->sortByLayer());

    // This file has no `userSetting`, so the value loaded a moment ago must stay true and not fall
    // back to some default.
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
        // The copy is already there after loading, before `deInit` writes over the original. On
        // the second pass a copy from the first is in the way and must be replaced by the new
        // bytes.
        EXPECT_EQ(m_dir.readFile(QStringLiteral("data/Station7.json.bad")), damaged);
        EXPECT_TRUE(KActionDispatch::ins()->deInit());
        EXPECT_TRUE(saved().contains(QStringLiteral("userSetting")));
    }
}

TEST_F(SetupFile, CopyThatCannotBeMadeIsNotReportedAsMade)
{
    // A non-empty folder holds the name of the copy.
    ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("data/Station7.json.bad/inside"))));
    // The folder in the way has content, so it cannot be removed like an empty one to make room
    // for the copy.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/Station7.json"), "{\"userSetting\": "));
    doctest::Messages messages;
    EXPECT_TRUE(KActionDispatch::ins()->loadSetup());
    // Stops the test if there is no warning, since `front()` on an empty list is undefined. The
    // damage is still reported, only without the words saying that a copy was saved.
    ASSERT_EQ(messages.warnings().size(), 1);
    EXPECT_FALSE(messages.warnings().front().contains(QStringLiteral("已另存为")))
        << qPrintable(messages.warnings().front());
}

TEST_F(SetupFile, UnwritableFileReportsFailure)
{
    // A folder where the file should be: it cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("data/Station7.json"))));
    doctest::Messages messages;
    EXPECT_FALSE(KActionDispatch::ins()->saveSetup());
    // Counted before `loadSetup` runs, so the single warning belongs to the failed save.
    EXPECT_EQ(messages.warnings().size(), 1);
    EXPECT_FALSE(KActionDispatch::ins()->loadSetup());
}

namespace {

// Seventeen layer objects, as the curve manager keeps them; `empty` encodes nothing.
class Curves : public KCurveStore {
public:
    QJsonArray layers;
    int decodes = 0;
    bool empty = false;
    Curves()
    {
        // Each layer carries its own index, which makes a lost or swapped layer visible in a
        // comparison.
        for (int i = 0; i < 17; ++i)
            layers.append(
                QJsonObject{{"freqVelocity", QJsonObject{{"vs", QJsonArray{i}}}}, {"powerVelocity", QJsonObject{}}});
    }
    void encode(QJsonArray& root) const override
    {
        if (!empty) {
            for (const QJsonValue& v : layers)
                root.append(v);
        }
    }
    void decode(const QJsonArray& root) override
    {
        // Takes over whatever it is given without checking it, so a `decodes` count still at 0
        // shows that a bad file was turned away before reaching the store.
        layers = root;
        ++decodes;
    }
};

class CurvePointsFile : public SetupFile {
protected:
    void SetUp() override
    {
        SetupFile::SetUp();
        // The provider hands out a pointer to a member of this fixture, so it has to be cleared in
        // `TearDown`, before the fixture is destroyed.
        KCurveStore::setProvider([this]() -> KCurveStore* { return &m_curves; });
    }
    void TearDown() override
    {
        KCurveStore::setProvider({});
        SetupFile::TearDown();
    }
    static QString curveFile() { return QStringLiteral("data/cursePoints.ocps"); }
    Curves m_curves;
};

} // namespace

TEST_F(CurvePointsFile, StartUpReadsAndShutdownWritesTheSeventeenLayers)
{
    EXPECT_EQ(KActionDispatch::cursePointsFileName(), m_dir.file(curveFile()));
    QJsonArray stored;
    for (int i = 0; i < 17; ++i)
        stored.append(QJsonObject{{"freqVelocity", QJsonObject{{"vs", QJsonArray{100 + i}}}}});
    ASSERT_TRUE(m_dir.writeFile(curveFile(), QJsonDocument(stored).toJson()));
    KActionDispatch::ins()->init();
    EXPECT_EQ(m_curves.decodes, 1);
    EXPECT_EQ(m_curves.layers, stored);

    // Changed after loading, so shutdown has to encode the current state and cannot just leave the
    // old file in place.
    m_curves.layers[3] = QJsonObject{{"powerVelocity", QJsonObject{{"ps", QJsonArray{7}}}}};
    EXPECT_TRUE(KActionDispatch::ins()->deInit());
    EXPECT_EQ(m_dir.readFile(curveFile()), QJsonDocument(m_curves.layers).toJson(QJsonDocument::Indented));
    EXPECT_TRUE(saved().contains(QStringLiteral("deviceConfig")));

    // The same two steps as slots.
    m_curves.layers[0] = QJsonObject();
    EXPECT_TRUE(KActionDispatch::ins()->saveAllLayerCurse());
    // Emptied so that the 17 layers can only come back from the file. Layer 0 was saved as an
    // empty object and still keeps its place in the array.
    m_curves.layers = QJsonArray();
    KActionDispatch::ins()->loadAllLayerCurse();
    EXPECT_EQ(m_curves.layers.size(), 17);
    EXPECT_EQ(m_curves.layers.at(0), QJsonValue(QJsonObject()));
}

TEST_F(CurvePointsFile, EmptyEncodingLeavesTheFileAndStillSavesTheSetup)
{
    ASSERT_TRUE(m_dir.writeFile(curveFile(), "[{\"kept\": 1}]"));
    m_curves.empty = true;
    EXPECT_TRUE(KActionDispatch::ins()->deInit());
    // Byte for byte the old content: an empty encoding must not replace stored curves with an
    // empty array.
    EXPECT_EQ(m_dir.readFile(curveFile()), QByteArray("[{\"kept\": 1}]"));
    EXPECT_TRUE(saved().contains(QStringLiteral("userSetting")));
}

TEST_F(CurvePointsFile, MissingOrDamagedFileKeepsTheCurvesAndADamagedOneIsKept)
{
    KActionDispatch::ins()->loadAllLayerCurse();
    EXPECT_EQ(m_curves.decodes, 0);

    // The first text breaks off; the second is valid JSON but an object where an array is needed.
    // Both count as damaged, and neither reaches the store.
    for (const QByteArray& damaged : {QByteArray("[{\"freqVelocity\": "), QByteArray("{\"freqVelocity\": {}}")}) {
        ASSERT_TRUE(m_dir.writeFile(curveFile(), damaged));
        doctest::Messages messages;
        KActionDispatch::ins()->loadAllLayerCurse();
        EXPECT_EQ(m_curves.decodes, 0);
        EXPECT_EQ(messages.warnings().size(), 1);
        EXPECT_EQ(m_dir.readFile(curveFile() + ".bad"), damaged);
    }
}

TEST_F(CurvePointsFile, UnwritableFileIsReportedAndTheSetupStillSaved)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(m_dir.file(curveFile() + "/inside")));
    doctest::Messages messages;
    // True although the curves could not be written; the slot called next reports that failure
    // itself. Each of the two attempts adds one warning.
    EXPECT_TRUE(KActionDispatch::ins()->deInit());
    EXPECT_FALSE(KActionDispatch::ins()->saveAllLayerCurse());
    EXPECT_EQ(messages.warnings().size(), 2);
    EXPECT_TRUE(QFileInfo(m_dir.file(curveFile())).isDir());
    EXPECT_TRUE(saved().contains(QStringLiteral("processParameter")));
}
