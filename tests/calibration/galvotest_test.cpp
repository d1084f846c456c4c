// Test marking starts and ends, the measured results taken into the grid, the grid's reset and
// save, the scale from a size test and the test copy of the selection. No card is connected.
#include "base/kcallrecorder.h"
#include "calibfixture.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "entity/kentitypolyline.h"
#include "marking/kcutter.h"
#include "motion/usercardcontrolmanager.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives each test the same small grid: a field of 20 with 3 x 3 nodes at -10, 0 and 10, stored row
// by row from the smallest Y, so index 4 is the centre and index 8 is (10, 10).
class GalvoTests : public GalvoFixture {
protected:
    void SetUp() override
    {
        GalvoFixture::SetUp();
        g->setGalvoCaliRange(20);
        g->setCurrentCaliFile(galvo(QStringLiteral("Z1.txt")));
        g->m_curData.init(20, 500, 3, 3);
        // The measured lists start empty; onClickedGalvoCaliNew fills them with the theory
        // positions, which has to happen before a test edits an entry.
        g->setRealX({});
        g->setRealY({});
        g->setCaliPointIndex(0);
    }
    void TearDown() override
    {
        // The import grid and the axis positions live in singletons, so they are cleared for the
        // next test.
        g->m_importData = CorGridData();
        UserCardControlManager::ins()->setXPos(QVector<double>(UserCardControlManager::kPositions, 0.0).toList());
        UserCardControlManager::ins()->setYPos(QVector<double>(UserCardControlManager::kPositions, 0.0).toList());
        GalvoFixture::TearDown();
    }
    // Finds a node by its theory position. Comparing doubles with == works here because the
    // positions asked for are small whole numbers. With no match the test is marked failed but
    // goes on with a default node, which is static because a reference to it is returned.
    const CorGridNode& node(double x, double y) const
    {
        for (const CorGridNode& n : g->m_curData.m_nodes)
            if (n.theoryX == x && n.theoryY == y)
                return n;
        static CorGridNode none;
        ADD_FAILURE() << "no node at " << x << "," << y;
        return none;
    }

    KGalvoCali* g = KGalvoCali::ins();
};

} // namespace

// The first start takes the head's current axis position as the mark position and launches the
// process. A second kind requested meanwhile changes the cutter's mode but launches nothing, so
// the recorder holds a single call.
TEST_F(GalvoTests, StartsPassTheirKindAndOnlySwitchTheModeWhileATestRuns)
{
    LogCapture log;
    QList<double> xs = QVector<double>(UserCardControlManager::kPositions, 0.0).toList(), ys = xs;
    xs[0] = 125.5;
    ys[0] = -40.25;
    UserCardControlManager::ins()->setXPos(xs);
    UserCardControlManager::ins()->setYPos(ys);
    g->init();
    // Cleared after init, so that the list holds the starts alone.
    KCallRecorder::ins()->clear();

    g->onClickedCaliStart();
    EXPECT_EQ(KAutoGalvoCali::ins()->fMarkPosX(), 125.5);
    EXPECT_EQ(KAutoGalvoCali::ins()->fMarkPosY(), -40.25);
    EXPECT_TRUE(g->testRunning());
    g->onClickedTestSize();
    EXPECT_EQ(KCutter::ins()->markMode(), QStringLiteral("testSize"));
    EXPECT_EQ(KCallRecorder::ins()->calls(), QStringList{"KMarkProcess::start caliMark"});

    // The process's end, through the connection init made.
    // The finished signal comes before the thread stops running: a start waits for both.
    ASSERT_TRUE(ov::test::waitUntil([&] {
        // The process runs on its own thread and its end arrives here as an event, so the
        // condition has to run the event loop or testRunning would stay true.
        QCoreApplication::processEvents();
        return !g->testRunning() && g->m_markProcess.isFinished();
    }));
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("完成")));
    EXPECT_EQ(KCutter::ins()->markMode(), QStringLiteral("idle"));
    EXPECT_FALSE(g->testRunning());
    g->onClickedCaliStart();
    EXPECT_EQ(KCallRecorder::ins()->calls().last(), QStringLiteral("KMarkProcess::start caliMark"));
    g->requestStop();
    EXPECT_TRUE(g->m_markProcess.isStop());
    g->onTestFinished();
}

// Without the head's card a test mark would only wait out its time-outs: it is refused at once.
TEST_F(GalvoTests, ATestMarkWithoutItsCardIsRefusedAtOnce)
{
    LogCapture log;
    g->init();
    KCallRecorder::ins()->clear();
    // Kept for comparison at the end: a refused start must leave the cutter's mode as it was.
    const QString mode = KCutter::ins()->markMode();
    for (int head = 0; head < 4; ++head) {
        SCOPED_TRACE(head);
        // Emptied for each head, so the count of 1 below means one prompt per refusal.
        m_prompts.clear();
        g->setSelectGalvoNumber(head);
        g->onClickedCali2Start();
        EXPECT_FALSE(g->testRunning());
        ASSERT_EQ(m_prompts.size(), 1);
        EXPECT_EQ(m_prompts.front().text, QStringLiteral("板卡未连接, 不能试刻"));
    }
    g->setSelectGalvoNumber(0);
    EXPECT_TRUE(KCallRecorder::ins()->calls().isEmpty()) << "no process was started";
    EXPECT_EQ(KCutter::ins()->markMode(), mode);
    EXPECT_TRUE(log.lines(QtWarningMsg).contains(QStringLiteral("板卡未连接, 不能试刻")));
}

TEST_F(GalvoTests, MeasuredResultsAddToTheCorrectionInForce)
{
    // The node at (10, 10) already carries +0.2 in x.
    g->m_curData.m_nodes[8].actualX = 10.2;
    g->onClickedGalvoCaliNew();
    ASSERT_EQ(g->realX().size(), 9);
    EXPECT_EQ(g->realX()[8], 10); // theory positions to start from
    QList<double> xs = g->realX();
    xs[8] = 10.1;
    g->setRealX(xs);
    ASSERT_TRUE(g->onClickedImportTestResult());
    EXPECT_NEAR(node(10, 10).actualX, 10.3, 1e-12);
    EXPECT_NEAR(node(10, 10).actualY, 10, 1e-12);
    EXPECT_NEAR(node(-10, 0).actualX, -10, 1e-12); // actual = theory stays
    // File rows count from 1, so node index 8 is row 9: theory x and y, then actual x and y, with
    // three decimals.
    EXPECT_TRUE(read("Z1.txt").contains("9,10.000,10.000,10.300,10.000\r\n"));

    // Measured = theory over a grid with actual = theory changes nothing.
    g->m_curData.init(20, 500, 3, 3);
    g->onClickedGalvoCaliNew();
    ASSERT_TRUE(g->onClickedImportTestResult());
    for (const CorGridNode& n : g->m_curData.m_nodes) {
        EXPECT_NEAR(n.actualX, n.theoryX, 1e-12);
        EXPECT_NEAR(n.actualY, n.theoryY, 1e-12);
    }
}

// An import needs one x and one y for each node, a grid of more than one row, and an import grid.
// Where one of these is missing it shows a single warning and leaves both the grid and its file
// alone.
TEST_F(GalvoTests, ImportsThatDoNotFitAreRefused)
{
    LogCapture log;
    g->onClickedGalvoCaliNew();
    g->m_curData.save(g->currentCaliFile());
    const QByteArray saved = read("Z1.txt");
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    // The lambdas work on the singleton when they are called, not when the table is built. They
    // leave 8 x values for 9 nodes, 10 y values, a 1 x 3 grid, and no import grid.
    const Case cases[] = {
        {"short x", [&] { g->setRealX(g->realX().mid(0, 8)); }},
        {"long y", [&] { g->setRealY(g->realY() + QList<double>{1}); }},
        {"grid of one row", [&] { g->m_curData.init(20, 500, 1, 3); }},
        {"no import grid", [&] { g->m_importData = CorGridData(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The grid and lists are rebuilt before each spoil, so a case does not inherit the damage
        // of the one before.
        g->m_curData.init(20, 500, 3, 3);
        g->onClickedGalvoCaliNew();
        c.spoil();
        // Copied after the spoil because one case changes the grid itself; the import is compared
        // with the state it was given.
        const CorGridData before = g->m_curData;
        m_prompts.clear();
        EXPECT_FALSE(g->onClickedImportTestResult());
        ASSERT_EQ(m_prompts.size(), 1);
        EXPECT_EQ(m_prompts[0].icon, KPrompt::Warning);
        EXPECT_EQ(g->m_curData.m_nRows, before.m_nRows);
        EXPECT_EQ(g->m_curData.m_nodes.size(), before.m_nodes.size());
        EXPECT_EQ(read("Z1.txt"), saved);
    }
    EXPECT_FALSE(log.lines(QtWarningMsg).isEmpty());
}

// Going from 3 x 3 to 5 x 5 halves the spacing to 5, and new nodes are interpolated from the old
// offsets. (5, 5) lies amid four old nodes of which the centre alone is off, by 0.5 and -0.5, so
// it gets a quarter of that: 5.125 and 4.875.
TEST_F(GalvoTests, AGridSizeChangeResamplesTheCorrectionAndResetsZ)
{
    g->m_curData.m_nodes[4].actualX = 0.5; // centre
    g->m_curData.m_nodes[4].actualY = -0.5;
    g->m_curData.setZCount(10);
    g->setFZCompensationMin(7);
    g->setCaliPointIndex(1);
    ASSERT_TRUE(g->modifyZValueCorGridCount());
    EXPECT_EQ(g->m_curData.m_nRows, 5);
    EXPECT_EQ(g->m_curData.m_nCols, 5);
    EXPECT_EQ(g->m_curData.m_nCorGridCount, 4);
    EXPECT_EQ(g->z1ValueList(), QVector<int>(2, 0));
    EXPECT_EQ(g->gridCount(), 2);
    EXPECT_EQ(g->curZMaxComp(), 7);
    EXPECT_NEAR(node(5, 5).actualX, 5.125, 1e-12);
    EXPECT_NEAR(node(5, 5).actualY, 4.875, 1e-12);
    // Old nodes that fall on the new grid keep their correction unchanged.
    EXPECT_NEAR(node(0, 0).actualX, 0.5, 1e-12);
    EXPECT_NEAR(node(-10, 10).actualX, -10, 1e-12);
    EXPECT_TRUE(read("Z1.txt").startsWith("20,500,5,5\r\n"));

    // A 1 x 1 grid has no cell to interpolate in: the change is refused and the grid stays as it
    // is.
    g->m_curData.init(20, 500, 1, 1);
    EXPECT_FALSE(g->modifyZValueCorGridCount());
    EXPECT_EQ(g->m_curData.m_nRows, 1);
}

TEST_F(GalvoTests, ResetAsksFirstAndSaveAsWritesWhereTheOperatorChose)
{
    LogCapture log;
    // A size other than 3 x 3, so that the reset can be seen in the row count.
    g->m_curData.init(20, 500, 5, 5);
    KPromptAnswer cancel;
    cancel.button = QMessageBox::Cancel;
    // Answers are queued before the call that raises the prompt. After Cancel the grid keeps its 5
    // rows and no file is written.
    m_answers << cancel;
    g->onClickedCaliReset();
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts[0].text, QStringLiteral("您确定要重置当前校正参数吗?"));
    EXPECT_EQ(m_prompts[0].title, QString());
    EXPECT_EQ(m_prompts[0].buttonTexts.value(QMessageBox::Ok), QStringLiteral("确定"));
    EXPECT_EQ(m_prompts[0].buttonTexts.value(QMessageBox::Cancel), QStringLiteral("取消"));
    EXPECT_EQ(g->m_curData.m_nRows, 5);
    EXPECT_FALSE(QFile::exists(galvo(QStringLiteral("Z1.txt"))));

    KPromptAnswer ok;
    ok.button = QMessageBox::Ok;
    m_answers << ok;
    g->onClickedCaliReset();
    EXPECT_EQ(g->m_curData.m_nRows, 3);
    EXPECT_TRUE(read("Z1.txt").startsWith("20,500,3,3\r\n"));
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("重置校正文件完成")));

    const QString path = m_app.file(QStringLiteral("copy.txt"));
    KPromptAnswer chosen;
    // A file prompt is answered through accepted and text, where the message prompts above use
    // button.
    chosen.accepted = true;
    chosen.text = path;
    m_answers << chosen;
    g->onClickedSaveResultAs();
    EXPECT_EQ(m_prompts.last().kind, KPrompt::SaveFile);
    EXPECT_EQ(m_prompts.last().title, QStringLiteral("另存为..."));
    EXPECT_EQ(m_prompts.last().filter, QStringLiteral("All files (*.txt)"));
    EXPECT_TRUE(QFile::exists(path));
    const QStringList info = log.lines(QtInfoMsg);
    EXPECT_TRUE(info.contains(QStringLiteral("Save ") + path));
    EXPECT_EQ(info.last(), QStringLiteral("save......."));
}

TEST_F(GalvoTests, ScaleFromASizeTest)
{
    struct Case {
        int scale;
        double size, result;
        int wantScale;
        double wantResult;
    };
    // The new scale is scale times size over result, cut to a whole number: 500 * 100 / 99.5 =
    // 502.5 becomes 502, and 500 * 100 / 100.5 = 497.5 becomes 497. The result is then set to the
    // nominal size, so a second click would change nothing. A result of 0 cannot be divided by and
    // leaves both values alone.
    const Case cases[] = {{500, 100, 99.5, 502, 100}, {500, 100, 100.5, 497, 100}, {500, 100, 0, 500, 0}};
    for (const Case& c : cases) {
        g->setCaliScale(c.scale);
        g->setCaliSize(c.size);
        g->setCaliSizeResult(c.result);
        g->onClickedModScale();
        EXPECT_EQ(g->caliScale(), c.wantScale) << c.result;
        EXPECT_EQ(g->caliSizeResult(), c.wantResult);
    }
}

// Two of three entities are selected, so testcalc brings the count from 3 to 5, and a single undo
// has to take both copies away again.
TEST_F(GalvoTests, TestCopyOfTheSelectionIsOneUndoableAdd)
{
    LogCapture log;
    KDrawingDocument* doc = KDrawingDocument::ins();
    doc->clear();
    KActionDispatch::ins()->clear();
    KEntityHandle a(new KEntityPolyline({{0, 0, 0}, {10, 0, 0}}));
    KEntityHandle b(new KEntityPolyline({{1, 1, 0}, {1, 5, 0}}));
    KEntityHandle c(new KEntityPolyline({{3, 3, 0}, {4, 4, 0}}));
    a->setFlag(KEntity::Selected, true);
    b->setFlag(KEntity::Selected, true);
    doc->addEntity(a);
    doc->addEntity(b);
    doc->addEntity(c);
    g->setTestrotateAngle(90);
    g->setTestxOffset(1);
    g->setTestyOffset(2);
    g->testcalc();

    ASSERT_EQ(doc->count(), 5);
    // The copies follow the three originals, so index 3 is the copy of the first selected line.
    const QList<KEntityHandle> all = doc->orderedEntities();
    const auto* copy = dynamic_cast<const KEntityPolyline*>(all[3].data());
    ASSERT_TRUE(copy);
    // (10, 0) turned a quarter about the origin and moved by (1, 2).
    EXPECT_NEAR(copy->vertices()[1].x, 1, 1e-9);
    // A quarter turn takes (10, 0) to (0, 10), and the offset (1, 2) then gives (1, 12). Moving
    // first and turning afterwards would give (-2, 11).
    EXPECT_NEAR(copy->vertices()[1].y, 12, 1e-9);
    EXPECT_EQ(all[3]->layer(), 1);
    EXPECT_TRUE(all[3]->isSelected());
    EXPECT_TRUE(log.lines(QtInfoMsg).contains(QStringLiteral("选中图形： 2")));
    KActionDispatch::ins()->undo();
    EXPECT_EQ(doc->count(), 3);
    doc->clear();
    KActionDispatch::ins()->clear();
    // Angle and offsets belong to the singleton and would otherwise carry over into a later test.
    g->setTestrotateAngle(0);
    g->setTestxOffset(0);
    g->setTestyOffset(0);
}
