// The curve sets: 17 layer objects out, element i back into layer i.
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kcurvestore.h"
#include "marking/kcursemanager.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

TEST(CurseManager, EncodesSeventeenLayersAndDecodesByPosition)
{
    KCurseManager* m = KCurseManager::ins();
    EXPECT_EQ(KCurveStore::current(), m);

    QJsonArray out{ "kept" };
    m->encode(out);
    ASSERT_EQ(out.size(), 18); // appended, not cleared
    const QJsonObject layer0 = out[1].toObject();
    EXPECT_EQ(layer0.keys(), QStringList({ "freqVelocity", "powerVelocity" }));
    EXPECT_EQ(layer0.value("freqVelocity").toObject().keys(),
              QStringList({ "currentIndex", "fs", "isAbsShow", "showType", "vs" }));
    EXPECT_EQ(layer0.value("powerVelocity").toObject().keys(),
              QStringList({ "currentIndex", "isAbsShow", "ps", "showType", "vs" }));

    const QJsonObject custom{ { "freqVelocity", QJsonObject{ { "vs", QJsonArray{ 1, 2 } }, { "fs", QJsonArray{ 3, 4 } } } },
                              { "powerVelocity", QJsonObject{ { "vs", QJsonArray{ 5 } } } } };
    m->decode(QJsonArray{ QJsonObject(), custom });
    QJsonObject back{ { "other", 1 } };
    m->encodeOne(1, back);
    EXPECT_EQ(back.value("freqVelocity"), custom.value("freqVelocity"));
    EXPECT_EQ(back.value("powerVelocity"), custom.value("powerVelocity"));
    EXPECT_EQ(back.value("other").toInt(), 1);
    m->decodeOne(17, custom); // outside the layers: ignored
    m->decodeOne(-1, custom);
    QJsonArray all;
    m->encode(all);
    EXPECT_EQ(all.size(), 17);
}

TEST(CurseManager, CurvePointsFileCarriesTheSeventeenLayersAcrossARestart)
{
    KCurseManager* m = KCurseManager::ins();
    QJsonArray before;
    m->encode(before);
    ovtest::TempAppDir dir;
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(dir.dataDir()));
    ASSERT_TRUE(QDir::setCurrent(dir.dataDir()));

    const QJsonObject layer5{ { "freqVelocity", QJsonObject{ { "vs", QJsonArray{ 10, 20 } }, { "fs", QJsonArray{ 1, 2 } } } },
                              { "powerVelocity", QJsonObject{ { "vs", QJsonArray{ 10 } }, { "ps", QJsonArray{ 50 } } } } };
    m->decodeOne(5, layer5);
    EXPECT_TRUE(KActionDispatch::ins()->deInit());
    const QJsonArray written = QJsonDocument::fromJson(dir.readFile(QStringLiteral("data/cursePoints.ocps"))).array();
    ASSERT_EQ(written.size(), 17);
    EXPECT_EQ(written.at(5).toObject(), layer5);

    m->decode(before);
    KActionDispatch::ins()->init();
    QJsonObject back;
    m->encodeOne(5, back);
    EXPECT_EQ(back, layer5);

    m->decode(before);
    QDir::setCurrent(cwd);
}
