// Camera operations: the light outputs, positions, offsets and camera moves through card 1 on a
// card peer with its stage, and the station offset file.
#include "base/kpromptservice.h"
#include "calibration/kgalvocali.h"
#include "common/testsupport.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityline.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"
#include "tests/vision/visionfixture.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kcameraoperat.h"
#include "vision/kvisionview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs the tests against a card peer on this machine instead of a real card. The settings and the
// peer are ready after SetUp, but channel 0 is left empty: each test or derived fixture connects
// card 1 itself, so the behaviour without a card can be tested too. What the code under test sent
// is read back through lines().
class CameraLightPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A card library still loaded from earlier goes first, before this test's settings are put
        // in place.
        unloadCardLinkLibrary();
        m_cardLink.emplace(m_dir, "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=2000\n");
        ASSERT_TRUE(m_cardLink->ok());
        ASSERT_TRUE(m_peer.start());
    }
    void TearDown() override
    {
        // The manager is a singleton and outlives the test, so channel 0 gets an empty handle
        // before the peer stops. Otherwise the next test would start with a handle to a port
        // nobody serves.
        UserCardControlManager::ins()->setChannel(0, MccHandle());
        m_peer.stop();
        unloadCardLinkLibrary();
        // The library is unloaded before the settings it was loaded with are taken away, the
        // reverse of SetUp.
        m_cardLink.reset();
    }
    // The requests since the last clearRecord(), in order of arrival. The two queries filtered out
    // here are left out so that tests can compare the whole list exactly.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_peer.requests())
            if (r.text != "%GNPV" && r.text != "%GLCR")
                out.push_back(r.text);
        return out;
    }

    // Declared before m_cardLink, which is built from it, so the folder is also destroyed after
    // it.
    ov::test::TempAppDir m_dir;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
    ov::peer::CardPeer m_peer;
};

} // namespace

TEST_F(CameraLightPeer, OpensThePwmAndSetsTheDutyOfOutputOneOrTwo)
{
    UserCardControlManager::ins()->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer.port()));
    ASSERT_TRUE(UserCardControlManager::ins()->channel(0)->isOpen());
    // Types 1 and 2 pick the output, and the value goes out as the second number, 0 included.
    // Types 0 and 3 lie just outside that range: the opening line is still sent, but no duty
    // follows.
    const struct {
        int type, value;
        std::vector<std::string> sent;
    } cases[] = {
        {1, 40, {"EPWM OPEN", "EPWM 5000,40"}},
        {2, 0, {"EPWM OPEN", "EPWM2 5000,0"}},
        {0, 10, {"EPWM OPEN"}},
        {3, 10, {"EPWM OPEN"}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the exact comparison sees the lines of one call only. This
        // also shows that the opening line is sent again on each call.
        m_peer.clearRecord();
        KCameraOperat::ins()->setPowerLight(c.type, c.value);
        EXPECT_EQ(lines(), c.sent) << c.type;
    }

    // Without card 1 nothing is sent.
    UserCardControlManager::ins()->channel(0)->close();
    m_peer.clearRecord();
    // Channel 0 still holds its handle, only closed, so it is the open state that decides here.
    KCameraOperat::ins()->setPowerLight(1, 0);
    EXPECT_TRUE(lines().empty());
}

namespace {

// Prompts are answered empty while it lives.
struct NoPrompts {
    NoPrompts()
    {
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
    }
    // The prompt service outlives the object, so the responder must not stay behind for later
    // tests.
    ~NoPrompts() { KPromptService::ins()->clearResponder(); }
};

// Card 1 on a card peer with its stage; motors 1 and 2 are the first X and Y axes.
class CameraOperations : public CameraLightPeer {
protected:
    void SetUp() override
    {
        // The base comes first: the stage attaches to the running peer, and the handle needs the
        // peer's port.
        CameraLightPeer::SetUp();
        m_stage = std::make_unique<ov::peer::CardStage>(m_peer);
        m_stage->setInstantMoves(true);
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer.port()));
        ASSERT_TRUE(t->channel(0)->isOpen());
        t->setCardNum(0);
        // One row per card, one motor number per axis, 0 for no motor. updateAxisConfig() follows
        // each change of this table, here and in the tests.
        t->setCardAxisConfig({{1, 2, 3, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        // With 1000 pulses per mm, a target of 12 mm reads as 12000 in the move lines, and a motor
        // position of 12345 reads back as 12.345 mm.
        t->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
        resetVisionView();
    }
    void TearDown() override
    {
        // Everything set below lives in singletons, so axes, positions, relative zero and platform
        // go back to 0 for the next test.
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        t->setXPos(QList<double>(QVector<double>(8, 0.0).toList()));
        t->setYPos(QList<double>(QVector<double>(8, 0.0).toList()));
        t->setCardAxisPos({{0, 0, 0, 0}, {0, 0, 0, 0}});
        KWorkParamSettings::ins()->setFRelZeroX(0);
        KWorkParamSettings::ins()->setFRelZeroY(0);
        ExtendedParameter::ins()->setCurrentPlatform(0);
        resetVisionView();
        // The stage works on m_peer, so it goes before the base stops the peer.
        m_stage.reset();
        CameraLightPeer::TearDown();
    }
    // The move lines only ("#<motor>j=...").
    std::vector<std::string> moves() const
    {
        // Only a lowercase j at the third character counts, which assumes one-digit motor numbers.
        // The "#1J=" lines of moveToCurrentPos() are not matched, so its test compares lines()
        // instead.
        std::vector<std::string> out;
        for (const std::string& l : lines())
            if (l.size() > 3 && l[0] == '#' && l[2] == 'j')
                out.push_back(l);
        return out;
    }
    // Sets the table position held by the manager, in mm, without moving the stage in the peer.
    // Entry 0 is the first X or Y axis; the other seven stay 0.
    static void setTable(double x, double y)
    {
        QList<double> xs = QVector<double>(8, 0.0).toList(), ys = xs;
        xs[0] = x;
        ys[0] = y;
        UserCardControlManager::ins()->setXPos(xs);
        UserCardControlManager::ins()->setYPos(ys);
    }

    // A member rather than a local, so prompts are already answered during SetUp and still are
    // during TearDown.
    NoPrompts m_noPrompts;
    std::unique_ptr<ov::peer::CardStage> m_stage;
};

} // namespace

TEST_F(CameraOperations, PositionsAreReadFromTheFirstXAndYAxes)
{
    KCameraOperat* c = KCameraOperat::ins();
    m_stage->setPosition(1, 12345);
    m_stage->setPosition(2, -5000);
    m_peer.clearRecord();
    // 12345 and -5000 pulses at 1000 per mm give 12.345 and -5 mm. The position comes from the
    // card, with one query per axis, X before Y.
    EXPECT_EQ(c->getCurrentXYPosition(), QPointF(12.345, -5));
    EXPECT_EQ(lines(), (std::vector<std::string>{"#1P", "#2P"}));

    MessageLog messages;
    // Unlike getCurrentXYPosition(), this call keeps the position in pCurrentPos and logs it, with
    // three decimals: -5 appears as -5.000.
    c->getCurrentPos();
    EXPECT_EQ(c->pCurrentPos(), QPointF(12.345, -5));
    EXPECT_EQ(messages.containing(QStringLiteral("KCameraOperat::getCurrentPos():")).size(), 1);
    EXPECT_EQ(messages.containing(QStringLiteral("当前x: 12.345,  当前y: -5.000")).size(), 1);

    // Without axes nothing is asked.
    UserCardControlManager::ins()->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
    UserCardControlManager::ins()->updateAxisConfig();
    m_peer.clearRecord();
    // The stage still stands at 12345 and -5000, so the zeros come from the missing axes and not
    // from the card.
    EXPECT_EQ(c->getCurrentXYPosition(), QPointF(0, 0));
    EXPECT_TRUE(lines().empty());
}

TEST_F(CameraOperations, PixelRatioFromTheTravelAcrossTheImage)
{
    KCameraOperat* c = KCameraOperat::ins();
    KVisionView* v = KVisionView::ins();
    v->setImgWidth(1280);
    v->setImgHeight(960);
    // The start of the travel; the table position set afterwards is its end. The ratio is the
    // image size in pixels divided by the distance between the two.
    c->setPCurrentPos(QPointF(10, 3));
    c->setBVerticalTest(false);
    setTable(3.6, 0);
    ASSERT_TRUE(c->calcPixelRatio());
    // From x = 10 to 3.6 is 6.4 mm, and 1280 / 6.4 = 200. The travel is negative here and positive
    // in the vertical case below, so the direction does not matter.
    EXPECT_DOUBLE_EQ(c->fPixelsPerMMT(), 200.0);
    EXPECT_DOUBLE_EQ(v->pixelsPerMM(), 200.0);

    // The vertical test takes y and the image height instead: from 3 to 6.2 is 3.2 mm, and 960 /
    // 3.2 = 300.
    c->setBVerticalTest(true);
    setTable(0, 3 + 960.0 / 300);
    ASSERT_TRUE(c->calcPixelRatio());
    EXPECT_DOUBLE_EQ(c->fPixelsPerMMT(), 300.0);

    // No travel: refused with a log line, the ratio stays.
    setTable(0, 3);
    MessageLog messages;
    // Start and end are both y = 3, so the divisor would be 0. Both copies of the ratio, in the
    // camera object and in the view, must keep the 300 from before.
    EXPECT_FALSE(c->calcPixelRatio());
    EXPECT_DOUBLE_EQ(c->fPixelsPerMMT(), 300.0);
    EXPECT_DOUBLE_EQ(v->pixelsPerMM(), 300.0);
    EXPECT_EQ(messages.of(QtWarningMsg).size(), 1);
    c->setBVerticalTest(false);
}

TEST_F(CameraOperations, CameraAndStationOffsetsFromThePosition)
{
    KCameraOperat* c = KCameraOperat::ins();
    ExtendedParameter* e = ExtendedParameter::ins();
    KWorkParamSettings::ins()->setFRelZeroX(100);
    KWorkParamSettings::ins()->setFRelZeroY(50);
    // Position minus relative zero gives 5.51234 and 2.2496. Both are rounded to three decimals,
    // not cut: 2.2496 becomes 2.25, where cutting would give 2.249.
    UserCardControlManager::ins()->setCardAxisPos({{105.51234, 52.2496, 0, 0}, {0, 0, 0, 0}});
    c->calcOBSC_Postion();
    // The result is written twice, to the view and to the extended parameters, and the two must
    // agree.
    EXPECT_DOUBLE_EQ(KVisionView::ins()->offsetX(), 5.512);
    EXPECT_DOUBLE_EQ(KVisionView::ins()->offsetY(), 2.25);
    EXPECT_DOUBLE_EQ(e->fOffsetX(), 5.512);
    EXPECT_DOUBLE_EQ(e->fOffsetY(), 2.25);

    // These positions are indexed by axis number: 1 is X, 3 is the Y of platform 0 and 4 the Y of
    // platform 1. Less the relative zero (100, 50) they give 1, 3 and 4, so a wrong Y axis shows
    // at once.
    UserMccControlManager::ins()->setAxisPos({0, 101, 0, 53, 54});
    const struct {
        int platform, station;
        const char *x, *y;
        double dy;
    } cases[] = {
        {0, 1, "fOffsetX1", "fOffsetY1", 3}, {0, 4, "fOffsetX4", "fOffsetY4", 3}, {1, 2, "fOffsetX6", "fOffsetY6", 4}};
    // The offset number is platform * 4 + station: station 2 of platform 1 writes pair 6. The
    // property names are built the same way in the table above.
    for (const auto& k : cases) {
        e->setCurrentPlatform(k.platform);
        c->calcOBSC_Postion(k.station);
        EXPECT_DOUBLE_EQ(e->property(k.x).toDouble(), 1) << k.x;
        EXPECT_DOUBLE_EQ(e->property(k.y).toDouble(), k.dy) << k.y;
    }
    // Station 5 does not exist.
    UserMccControlManager::ins()->setAxisPos({0, 7, 0, 7, 7});
    c->calcOBSC_Postion(5);
    EXPECT_DOUBLE_EQ(e->fOffsetX1(), 1);
    // By the numbering, station 5 of platform 0 would land on pair 5, which belongs to the first
    // station of platform 1. It has to stay untouched.
    EXPECT_DOUBLE_EQ(e->fOffsetX5(), 0);
    for (const char* name : {"fOffsetX1", "fOffsetY1", "fOffsetX4", "fOffsetY4", "fOffsetX6", "fOffsetY6"})
        e->setProperty(name, 0.0);
    e->setFOffsetX(0);
    e->setFOffsetY(0);
    UserMccControlManager::ins()->setAxisPos({0, 0, 0, 0, 0});
}

TEST_F(CameraOperations, MovesBetweenCameraAndScannerUseTheOneCameraOffset)
{
    KCameraOperat* c = KCameraOperat::ins();
    KVisionView* v = KVisionView::ins();
    v->setOffsetX(2);
    v->setOffsetY(1);
    v->setCameraHeight(5);
    ExtendedParameter::ins()->setZ1OriginalPoint(7);
    setTable(10, 20);

    m_peer.clearRecord();
    c->cameraMoveToScanner();
    // The camera offset is added: 10 + 2 and 20 + 1 mm. Z goes to the camera height of 5 mm.
    EXPECT_EQ(moves(), (std::vector<std::string>{"#1j=12000", "#2j=21000", "#3j=5000"}));

    m_peer.clearRecord();
    c->scannerMoveToCamera();
    // Here the offset is subtracted, 10 - 2 and 20 - 1, and Z goes to its original point 7. Both
    // calls start from (10, 20), because the moves do not change the position held by the manager.
    EXPECT_EQ(moves(), (std::vector<std::string>{"#1j=8000", "#2j=19000", "#3j=7000"}));

    // A drawing point: the relative zero, then the camera over it.
    KWorkParamSettings::ins()->setFRelZeroX(100);
    KWorkParamSettings::ins()->setFRelZeroY(50);
    m_peer.clearRecord();
    c->cameraMoveToScanner(3, 4);
    // Zero plus point plus camera offset: 100 + 3 + 2 = 105 and 50 + 4 + 1 = 55. The table
    // position (10, 20) plays no part.
    EXPECT_EQ(moves(), (std::vector<std::string>{"#1j=105000", "#2j=55000", "#3j=5000"}));

    c->setPCurrentPos(QPointF(1.5, 2.25));
    m_peer.clearRecord();
    c->moveToCurrentPos();
    // The stored point is sent as it is, 1.5 mm as 1500.000, although a relative zero and a camera
    // offset are set. Each motor gets its "->" line before the first move goes out.
    EXPECT_EQ(lines(), (std::vector<std::string>{"#1->", "#2->", "#1J=1500.000", "#2J=2250.000"}));

    // The index has no influence; 0 and 7 give the same offset.
    EXPECT_EQ(c->getCCDOffset(0), QPointF(2, 1));
    EXPECT_EQ(c->getCCDOffset(7), QPointF(2, 1));
    ExtendedParameter::ins()->setZ1OriginalPoint(0);
}

TEST(CameraOffsetFile, EveryListKeepsItsNineValuesWithFiveDecimals)
{
    ov::test::TempAppDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.dataDir()));
    ExtendedParameter* e = ExtendedParameter::ins();
    // Nine values, for example 101.123456 to 109.123456 for base 100. The sixth decimal is there
    // to show the rounding.
    auto values = [](double base) {
        QList<double> l;
        for (int n = 1; n <= 9; ++n)
            l.append(base + n + 0.123456);
        return l;
    };
    // Each row adds 10, so no value occurs twice across lists, rows and places. A list saved under
    // another list's key would therefore be noticed.
    auto table = [&](double base, int rows) {
        QList<QList<double>> t;
        for (int r = 0; r < rows; ++r)
            t.append(values(base + 10 * r));
        return t;
    };
    e->setFWork1_OffsetX_Throry(values(100));
    e->setFWork1_OffsetY_Throry(values(200));
    e->setFWork1_OffsetX_Eight(table(300, 4));
    e->setFWork1_OffsetY_Eight(table(400, 4));
    e->setFWork2_OffsetX_Eight(table(500, 4));
    e->setFWork2_OffsetY_Eight(table(600, 4));
    e->setFWork1_OffsetX_Cut(table(700, 1));
    e->setFWork1_OffsetY_Cut(table(800, 1));
    KCameraOperat::ins()->saveOffset8();
    const QByteArray text = dir.readFile(QStringLiteral("data/workOffset.ini"));
    // Row 1 of the first X table is written as group work2: 300 + 10 + 1 = 311, with .123456
    // rounded to .12346.
    EXPECT_TRUE(text.contains("[work2_fOffsetX]\nwork2_fOffsetX1=311.12346")) << text.constData();
    EXPECT_TRUE(text.contains("work2_fOffsetX3=313.12346"));
    EXPECT_TRUE(text.contains("[work1_fOffsetX_theroy]"));
    EXPECT_TRUE(text.contains("work1_fOffsetY_theroy9=209.12346"));
    // The same scheme for the second Y table: row 2, ninth value, 600 + 20 + 9 = 629.
    EXPECT_TRUE(text.contains("work3_2fOffsetY9=629.12346"));
    EXPECT_TRUE(text.contains("work1_fOffset_CutY9=809.12346"));

    // Sends the values through text with five decimals, as the file does, so that the loaded
    // doubles can be compared exactly.
    auto r5 = [](const QList<double>& l) {
        QList<double> out;
        for (double v : l)
            out.append(QString::asprintf("%.5f", v).toDouble());
        return out;
    };
    // Two lists are overwritten first, so their old values can only come back from the file. The Y
    // theory list is left alone and still changes, from 201.123456 to the rounded 201.12346.
    e->setFWork1_OffsetX_Cut(table(0, 1));
    e->setFWork2_OffsetY_Eight(table(0, 4));
    KCameraOperat::ins()->loadOffset8();
    EXPECT_EQ(e->fWork1_OffsetX_Cut().value(0), r5(values(700)));
    EXPECT_EQ(e->fWork2_OffsetY_Eight().value(3), r5(values(630)));
    EXPECT_EQ(e->fWork1_OffsetY_Throry(), r5(values(200)));

    // Unchanged lists are not assigned again.
    QSignalSpy spy(e, SIGNAL(fWork1_OffsetX_EightChanged()));
    QSignalSpy cut(e, SIGNAL(fWork1_OffsetY_CutChanged()));
    KCameraOperat::ins()->loadOffset8();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cut.count(), 0);

    // A missing key reads as 0.
    ASSERT_TRUE(dir.writeFile(QStringLiteral("data/workOffset.ini"), "[work1_fOffsetX]\nwork1_fOffsetX2=1.5\n"));
    KCameraOperat::ins()->loadOffset8();
    // Only the second key exists. The list still has nine entries, and the lists without a group
    // in the file are set to zeros rather than keeping their old values.
    EXPECT_EQ(e->fWork1_OffsetX_Eight().value(0), (QList<double>{0, 1.5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e->fWork1_OffsetX_Throry(), QList<double>(QVector<double>(9, 0.0).toList()));
    EXPECT_EQ(e->fWork1_OffsetX_Cut().value(0), QList<double>(QVector<double>(9, 0.0).toList()));
    ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("data/workOffset.ini"))));
    // The lists live in a singleton; loading again after the file is gone takes the 1.5 out before
    // other tests run.
    KCameraOperat::ins()->loadOffset8();
}

TEST(CameraOffsetFile, TheoryTransformFromTheFirstFourMarksOfAStation)
{
    ov::test::TempAppDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.dataDir()));
    // There is no fixture here, so a local object answers the prompts until the test ends.
    NoPrompts noPrompts;
    resetVisionView();
    KVisionView::ins()->setOffsetX(1);
    KVisionView::ins()->setOffsetY(2);
    // Theory marks on a square; station 2 measured every mark 0.5 mm off in x.
    QByteArray ini = "[work1_fOffsetX_theroy]\n";
    // The four corners in order around the square, then its centre as fifth mark. The centre
    // serves below as a point to check the transform with.
    const double tx[] = {0, 10, 10, 0, 5}, ty[] = {0, 0, 10, 10, 5};
    for (int n = 1; n <= 5; ++n)
        ini += QByteArray("work1_fOffsetX_theroy") + QByteArray::number(n) + "=" + QByteArray::number(tx[n - 1]) + "\n";
    ini += "[work1_fOffsetY_theroy]\n";
    for (int n = 1; n <= 5; ++n)
        ini += QByteArray("work1_fOffsetY_theroy") + QByteArray::number(n) + "=" + QByteArray::number(ty[n - 1]) + "\n";
    // No Y group is written for this station, so its measured Y offsets read as 0.
    ini += "[work2_fOffsetX]\n";
    for (int n = 1; n <= 9; ++n)
        ini += QByteArray("work2_fOffsetX") + QByteArray::number(n) + "=0.5\n";
    ASSERT_TRUE(dir.writeFile(QStringLiteral("data/workOffset.ini"), ini));
    QTransform t;
    // The index counts from 0, so 1 is station 2. The file is written but not loaded by the test,
    // so the call has to read it itself.
    ASSERT_TRUE(KCameraOperat::ins()->calcTheroyCamerPos(t, 1));
    // A mark is found at theory plus camera offset plus measured offset: x = 5 + 1 + 0.5 = 6.5 and
    // y = 5 + 2 + 0 = 7. The transform takes that point back to (5, 5).
    EXPECT_NEAR(t.map(QPointF(6.5, 7)).x(), 5, 1e-6);
    EXPECT_NEAR(t.map(QPointF(6.5, 7)).y(), 5, 1e-6);
    // With false the transform runs the other way, from theory to the found position.
    ASSERT_TRUE(KCameraOperat::ins()->calcTheroyCamerPos(t, 1, false));
    EXPECT_NEAR(t.map(QPointF(5, 5)).x(), 6.5, 1e-6);
    // The indexes end at 3, so a fifth station is refused.
    EXPECT_FALSE(KCameraOperat::ins()->calcTheroyCamerPos(t, 4));
    ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("data/workOffset.ini"))));
    KCameraOperat::ins()->loadOffset8();
    resetVisionView();
}

// Card 1 answers, its Z never arrives: the test marking goes on until caliTestStop ends it.
class CameraMarkLine : public CameraLightPeer {
protected:
    void SetUp() override
    {
        CameraLightPeer::SetUp();
        KGalvoCali::ins()->setSelectGalvoNumber(0);
    }
    // Called by the tests only after they have tried the call without a card. The scripted "0" is
    // what keeps the marking waiting.
    void withCard()
    {
        UserCardControlManager::ins()->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer.port()));
        m_peer.addScript({"M307", false, -1, ov::peer::CardScript::Action::Reply, std::string("0")});
    }
    // What the process's finished connection does, once the marking thread has ended.
    static bool processEnded()
    {
        KGalvoCali* g = KGalvoCali::ins();
        // The result is returned instead of asserted, so onTestFinished() runs even when the
        // thread has not ended within 10 seconds.
        const bool ended = ov::test::waitUntil([g] { return g->m_markProcess.isFinished(); }, 10000);
        g->onTestFinished();
        return ended;
    }
    void TearDown() override
    {
        KGalvoCali* g = KGalvoCali::ins();
        // Both stop flags are lowered, or the next marking would find itself already told to stop.
        // Shape type and diameter are put back because galvoMarkLine() changes them.
        KAutoMarkPointRecong::ins()->setStopAutoRecong(false);
        g->setCaliTestStop(false);
        g->setCaliTestShapeType(1);
        g->setCaliTestDiameter(20);
        CameraLightPeer::TearDown();
    }
};

TEST_F(CameraMarkLine, OnAWorkerItWaitsForTheTestMarkingAndEndsWhenTheOffsetTestStops)
{
    // The mark-offset test's thread waits in the call.
    KGalvoCali* g = KGalvoCali::ins();
    {
        // Without card 1 there is no test marking to wait for.
        bool result = true;
        // The result starts as the opposite of what is expected, here and in the runs below, so
        // that only the call itself can produce the expected value.
        std::thread worker([&result] { result = KCameraOperat::ins()->galvoMarkLine(); });
        worker.join();
        EXPECT_FALSE(result);
        EXPECT_FALSE(g->testRunning());
        // Made on the worker (when this test runs first), it still belongs to the GUI thread,
        // where its replies by signal are posted.
        EXPECT_EQ(KCameraOperat::ins()->thread(), QCoreApplication::instance()->thread());
    }
    withCard();
    {
        bool result = false;
        std::thread worker([&result] { result = KCameraOperat::ins()->galvoMarkLine(); });
        // The stop waits until the marking is seen running with the line shape. A true result then
        // means a marking that ran and ended, not one that never began.
        const bool marking = ov::test::waitUntil([g] { return g->caliTestShapeType() == 0 && g->testRunning(); }, 5000);
        g->setCaliTestStop(true);
        worker.join();
        // Checked only after the join: a failed ASSERT returns from the test, and a std::thread
        // destroyed while joinable ends the whole program.
        ASSERT_TRUE(marking);
        EXPECT_TRUE(result);
    }
    // The call sets a line (type 0) of size 3 for its marking and leaves both in place afterwards.
    EXPECT_EQ(g->caliTestShapeType(), 0);
    EXPECT_EQ(g->caliTestDiameter(), 3.0);
    EXPECT_TRUE(processEnded());

    // The marking never ends, but the offset test is told to stop.
    KAutoMarkPointRecong::ins()->setStopAutoRecong(true);
    bool stopped = true;
    std::thread worker([&stopped] { stopped = KCameraOperat::ins()->galvoMarkLine(); });
    worker.join();
    EXPECT_FALSE(stopped);
    // The call has given up waiting, but the marking itself still runs. It has to be stopped here
    // before processEnded() can see it finish.
    g->setCaliTestStop(true);
    EXPECT_TRUE(processEnded());
}

TEST_F(CameraMarkLine, OnTheGuiThreadTheWindowKeepsRunningAndHearsTheResult)
{
    KGalvoCali* g = KGalvoCali::ins();
    // Connected before the first call, so no result can be missed. On this thread the return value
    // is false in each case, and the signal carries the real result.
    QSignalSpy finished(KCameraOperat::ins(), &KCameraOperat::galvoMarkLineFinished);
    // Refused without card 1: told by signal all the same.
    EXPECT_FALSE(KCameraOperat::ins()->galvoMarkLine());
    // wait() only notices signals that arrive after it starts, so one already recorded has to be
    // looked for first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    // Taking the entry out empties the spy, which the later checks for a count of 0 depend on.
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());

    withCard();
    EXPECT_FALSE(KCameraOperat::ins()->galvoMarkLine()) << "no result yet: it comes by signal";
    EXPECT_EQ(finished.count(), 0);
    // The event loop runs while the marking goes on; the marking ends.
    int ticks = 0;
    // The timer belongs to this thread and fires only while its event loop runs. Three ticks
    // without a result show that the call did not block the thread.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(10);
    ASSERT_TRUE(ov::test::waitUntil([&ticks] { return ticks >= 3; }, 5000));
    EXPECT_EQ(finished.count(), 0);
    g->setCaliTestStop(true);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_TRUE(processEnded());

    KAutoMarkPointRecong::ins()->setStopAutoRecong(true);
    EXPECT_FALSE(KCameraOperat::ins()->galvoMarkLine());
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());
    // As on the worker, stopping the offset test leaves the marking running, so it is ended
    // separately.
    g->setCaliTestStop(true);
    EXPECT_TRUE(processEnded());
}

TEST_F(CameraOperations, TheCameraGoesToTheOneSelectedShapeAtItsStationOffset)
{
    UserCardControlManager::ins()->setCardConnect({true, false});
    ExtendedParameter* e = ExtendedParameter::ins();
    e->setFOffsetX1(1);
    e->setFOffsetY1(2);
    KWorkParamSettings::ins()->setFRelZeroX(100);
    KWorkParamSettings::ins()->setFRelZeroY(50);
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->clear();
    KEntityHandle line(new KEntityLine(0, 0, 10, 4));
    doc->addEntity(line);
    doc->setEntityFlag(line, KEntity::Selected, true);
    // Kept to be put back at the end, as the speeds belong to the singleton.
    const QList<QList<double>> workSpeeds = UserCardControlManager::ins()->cardAxisWorkSpeed();
    // Eight different speeds, so each line shows which axis and card it came from.
    UserCardControlManager::ins()->setCardAxisWorkSpeed({{41, 42, 43, 44}, {45, 46, 47, 48}});
    m_peer.clearRecord();
    KCameraOperat::ins()->cameraMoveToEnt();
    // The line's centre is (5, 2). With zero and station offset this gives 100 + 5 + 1 = 106 and
    // 50 + 2 + 2 = 54 mm. Z is not moved.
    EXPECT_EQ(moves(), (std::vector<std::string>{"#1j=106000", "#2j=54000"}));
    // The move goes at the work speeds, given to the card before it.
    const std::vector<std::string> sent = lines();
    const auto move = std::find(sent.begin(), sent.end(), "#1j=106000");
    // Makes sure that move - 4 does not reach before the start of the list.
    ASSERT_GE(move - sent.begin(), 4);
    // The four lines directly before the X move carry the speeds of card 1's axes, in mm with
    // three decimals; those of the second card are not among them.
    EXPECT_EQ(std::vector<std::string>(move - 4, move),
              (std::vector<std::string>{"I124=41.000", "I224=42.000", "I324=43.000", "I424=44.000"}));

    // Two selected: the operator is told, and the move goes to the drawing origin.
    KEntityHandle other(new KEntityLine(20, 20, 30, 30));
    doc->addEntity(other);
    doc->setEntityFlag(other, KEntity::Selected, true);
    m_peer.clearRecord();
    KCameraOperat::ins()->cameraMoveToEnt();
    // With the origin in place of a centre, only zero and station offset remain: 101 and 52 mm.
    EXPECT_EQ(moves(), (std::vector<std::string>{"#1j=101000", "#2j=52000"}));
    // The notice is found by its owner, the camera object. ASSERT is needed because the next line
    // dereferences it.
    ASSERT_TRUE(KPromptService::ins()->notice(KCameraOperat::ins()));
    EXPECT_EQ(KPromptService::ins()->notice(KCameraOperat::ins())->text(), QStringLiteral("只能选中一个图形！"));
    KPromptService::ins()->closeNotice(KCameraOperat::ins());
    doc->clear();
    e->setFOffsetX1(0);
    e->setFOffsetY1(0);
    UserCardControlManager::ins()->setCardAxisWorkSpeed(workSpeeds);
    UserCardControlManager::ins()->setCardConnect({false, false});
}

// The typed point of the camera window, from the zero point, plus the offset of the selected
// station of the current platform: platform 2's stations are its own.
TEST_F(CameraOperations, TheTypedPointTakesTheStationOffsetOfTheCurrentPlatform)
{
    KCameraOperat* c = KCameraOperat::ins();
    ExtendedParameter* e = ExtendedParameter::ins();
    KWorkParamSettings::ins()->setFRelZeroX(20);
    KWorkParamSettings::ins()->setFRelZeroY(10);
    e->setCurAxisX(0);
    e->setCurAxisY(1);
    e->setFOffsetX2(1.5);
    e->setFOffsetY2(-0.25);
    e->setFOffsetX6(-3);
    e->setFOffsetY6(2.5);
    // The station index counts from 0. Together with the platform it selects offset pair 2 or, on
    // the second platform, pair 6.
    KGalvoCali::ins()->setSelectGalvoNumber(1); // station 2
    c->setMoveToPointX(30);
    c->setMoveToPointY(-4);
    // Zero plus typed point plus offset. Platform 0: 20 + 30 + 1.5 = 51.5 and 10 - 4 - 0.25 =
    // 5.75. Platform 1: 20 + 30 - 3 = 47 and 10 - 4 + 2.5 = 8.5.
    const struct {
        int platform;
        std::vector<std::string> want; // the targets in pulses, X then Y
    } cases[] = {{0, {"51500", "5750"}}, {1, {"47000", "8500"}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.platform);
        e->setCurrentPlatform(k.platform);
        m_peer.clearRecord();
        c->moveCCDToCurPos();
        // Waits for both moves, as they need not be recorded yet when the call returns.
        EXPECT_TRUE(ov::test::waitUntil([&] { return moves().size() >= 2; }, 5000));
        // Keeps the digits between "#1j=", four characters, and the following A. Without an A, the
        // rest of the line is taken.
        std::vector<std::string> targets;
        for (const std::string& m : moves())
            targets.push_back(m.substr(4, m.find('A') - 4));
        EXPECT_EQ(targets, k.want);
    }
    for (const char* name : {"fOffsetX2", "fOffsetY2", "fOffsetX6", "fOffsetY6"})
        e->setProperty(name, 0.0);
    e->setCurAxisY(0);
    KGalvoCali::ins()->setSelectGalvoNumber(0);
    c->setMoveToPointX(0);
    c->setMoveToPointY(0);
}
