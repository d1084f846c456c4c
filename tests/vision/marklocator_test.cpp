// The mark locator: marks picked in the drawing, the mark table, template settings, recognition
// on the simulated camera over the card peer's stage, the external vision, and the placement.
#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "calibration/kgalvocali.h"
#include "document/kdrawingdocument.h"
#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "marking/kcutter.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/peers/visionpeer.h"
#include "tests/vision/visionfixture.h"
#include "vision/cameraoffset.h"
#include "vision/kcameraoperat.h"
#include "vision/kcontourview.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kpembavision.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <thread>

namespace {

// Counts the queued calls an object receives, by the thread that runs them.
class GuiThreadCalls : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A call queued to an object arrives as a MetaCall event, and the filter runs in the
        // thread that delivers it, so the current thread tells where the call is executed.
        if (event->type() == QEvent::MetaCall)
            ++(QThread::currentThread() == qApp->thread() ? onGuiThread : elsewhere);
        // Returning false lets the event go on to the object; the filter counts and holds nothing
        // back.
        return false;
    }
    int onGuiThread = 0;
    int elsewhere = 0;
};

// Starts each test with an empty drawing, a fresh table and no marks. The locator, the table and
// the document are singletons, so state would otherwise pass from one test to the next.
class MarkLocator : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        KDrawingDocument::ins()->clear();
        KMarkLocationModel::ins()->init();
        locator()->setFourPoint(false);
        locator()->setNSelectRow(0);
        locator()->setNCurrentRow(0);
        locator()->resetMarkPoint();
        // Runs the calls queued by the reset now, so that none of them changes the table in the
        // middle of the test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The reset comes before the drawing is cleared, while the entities whose mark flag it
        // takes back are still in the document.
        locator()->resetMarkPoint();
        QCoreApplication::processEvents();
        KDrawingDocument::ins()->clear();
        VisionTest::TearDown();
    }
    static KMarkLocatorAction* locator() { return KMarkLocatorAction::ins(); }
    static KMarkLocationModel* table() { return KMarkLocationModel::ins(); }
    // A cell without a value reads as an empty string, which is how the tests recognise an unused
    // row.
    static QString cell(int row, int role) { return table()->data(table()->index(row), role).toString(); }
    // Adds an entity the way addMarkPoint looks for it. The selection is set through the document,
    // and after the entity has been added to it.
    static KEntityHandle addSelected(KEntity* entity, int layer = 0)
    {
        KEntityHandle e(entity);
        e->setLayer(layer);
        KDrawingDocument::ins()->addEntity(e);
        KDrawingDocument::ins()->setEntityFlag(e, KEntity::Selected, true);
        return e;
    }
    // A small circle whose centre becomes the theoretical position of the mark.
    static KEntityHandle addMark(double x, double y) { return addSelected(new KEntityCircle(x, y, 0.5, 0, false)); }
};

} // namespace

TEST_F(MarkLocator, SelectedLayerZeroEntitiesBecomeMarksOnce)
{
    const KEntityHandle circle = addMark(3, 4);
    // Selected as well, but on layer 2, so it must not become a mark.
    addSelected(new KEntityLine(0, 0, 10, 0), 2);
    locator()->addMarkPoint();
    // The table follows through the event loop, so the cells are read after the queued calls have
    // run.
    QCoreApplication::processEvents();
    ASSERT_EQ(locator()->getMarkCount(), 1);
    EXPECT_EQ(locator()->CoorVec().first(), (MarkPoint{3, 4}));
    // The flag on the entity is what keeps a second addMarkPoint from taking the same circle
    // again.
    EXPECT_EQ(circle->userExtension().value(QStringLiteral("MarkAdd")).toInt(), 1);
    EXPECT_TRUE(locator()->isAdd());
    EXPECT_EQ(cell(0, KMarkLocationModel::Index), QStringLiteral("1"));
    EXPECT_EQ(cell(0, KMarkLocationModel::Theory), QStringLiteral("(3.000,4.000)"));
    // The measured position stays at zero until a recognition fills it in.
    EXPECT_EQ(cell(0, KMarkLocationModel::Actual), QStringLiteral("(0.000,0.000)"));

    locator()->addMarkPoint();
    EXPECT_EQ(locator()->getMarkCount(), 1);

    locator()->resetMarkPoint();
    QCoreApplication::processEvents();
    EXPECT_EQ(locator()->getMarkCount(), 0);
    EXPECT_FALSE(locator()->isAdd());
    EXPECT_EQ(circle->userExtension().value(QStringLiteral("MarkAdd")).toInt(), 0);
    // The reset empties the cells but keeps the table at its starting number of rows.
    EXPECT_EQ(table()->rowCount(), KMarkLocationModel::kStartRows);
    EXPECT_EQ(cell(0, KMarkLocationModel::Index), QString());
    // The reset took the flag off the circle, which is still selected, so it can become a mark
    // again.
    locator()->addMarkPoint();
    EXPECT_EQ(locator()->getMarkCount(), 1);
    EXPECT_TRUE(locator()->haveMark());
}

TEST_F(MarkLocator, MovesBetweenMarksStopAtTheEnds)
{
    MessageLog messages;
    // On an empty list each of the four moves logs the same message and does nothing else, which
    // makes four lines.
    for (auto move : {&KMarkLocatorAction::moveToFirstPoint, &KMarkLocatorAction::moveToLastPoint,
                      &KMarkLocatorAction::moveToNextPoint, &KMarkLocatorAction::moveToPrevPoint})
        (locator()->*move)();
    EXPECT_EQ(messages.containing(QStringLiteral("Mark点数据列表无数据，此操作不生效")).size(), 4);
    EXPECT_FALSE(locator()->CheckDataList());

    addMark(1, 1);
    addMark(2, 2);
    locator()->addMarkPoint();
    messages.clear();
    // Rows count from 0, so with two marks the last one is row 1; a step beyond either end leaves
    // the row where it is.
    locator()->moveToLastPoint();
    EXPECT_EQ(locator()->nCurrentRow(), 1);
    locator()->moveToNextPoint();
    EXPECT_EQ(locator()->nCurrentRow(), 1);
    locator()->moveToFirstPoint();
    EXPECT_EQ(locator()->nCurrentRow(), 0);
    locator()->moveToPrevPoint();
    EXPECT_EQ(locator()->nCurrentRow(), 0);
    locator()->moveToNextPoint();
    EXPECT_EQ(locator()->nCurrentRow(), 1);
    // Over the five moves since the log was cleared, each end is reported once.
    EXPECT_EQ(messages.containing(QStringLiteral("移动到最后一个Mark点")).size(), 1);
    EXPECT_EQ(messages.containing(QStringLiteral("移动到第一个Mark点")).size(), 1);
}

TEST_F(MarkLocator, TemplateSettingsOfAMark)
{
    KContourView* contours = KContourView::ins();
    ExtendedParameter* e = ExtendedParameter::ins();
    // The place of a template's name in this list is the index into the settings lists below:
    // "mark_line" is at 1, so it takes gamma 1.5, tolerance 30 and the other values written at 1.
    e->setTemplateNameSource([] { return KContourView::ins()->contourNames(); });
    contours->setContourNames({QStringLiteral("mark1"), QStringLiteral("mark_line")});
    // The settings singleton keeps its values beyond the test; these copies are written back at
    // the end.
    const QList<double> saved[] = {e->gamma(), e->tolerance(), e->exposure(), e->rangH(), e->rangW(), e->powerlight()};
    QList<double> g = e->gamma(), t = e->tolerance(), x = e->exposure(), h = e->rangH(), w = e->rangW();
    g[1] = 1.5;
    t[1] = 30;
    x[1] = 0.25;
    h[1] = 0.6;
    w[1] = 0.7;
    e->setGamma(g);
    e->setTolerance(t);
    e->setExposure(x);
    e->setRangH(h);
    e->setRangW(w);
    KVisionView* v = KVisionView::ins();

    // A name ending in "_line" gives type 4, another name from the contour list gives 2, and a
    // name that is not in the list gives 0.
    const struct {
        QString name;
        int kind;
    } cases[] = {{QStringLiteral("mark_line"), 4}, {QStringLiteral("mark1"), 2}, {QStringLiteral("other"), 0}};
    for (const auto& c : cases) {
        locator()->addTemplate(0, c.name);
        // 9 is none of the expected types, so a call that sets nothing would show.
        v->setTypeIndex(9);
        locator()->setCamerParm(0);
        EXPECT_EQ(contours->currentName(), c.name);
        EXPECT_EQ(v->typeIndex(), c.kind) << c.name.toStdString();
    }
    locator()->addTemplate(0, QStringLiteral("mark_line"));
    locator()->setCamerParm(0);
    EXPECT_EQ(v->gamma(), 1.5);
    EXPECT_EQ(v->tolerance(), 30);
    EXPECT_EQ(v->exposure(), 0.25);
    EXPECT_EQ(v->rangeH(), 0.6);
    EXPECT_EQ(v->rangeW(), 0.7);
    EXPECT_TRUE(locator()->getVisionType_Line());

    // The external vision: the name only.
    KVisionProxy::ins()->setVisionType(1);
    locator()->addTemplate(0, QStringLiteral("mark1"));
    v->setTypeIndex(9);
    locator()->setCamerParm(0);
    EXPECT_EQ(contours->currentName(), QStringLiteral("mark1"));
    EXPECT_EQ(v->typeIndex(), 9);
    KVisionProxy::ins()->setVisionType(0);

    // A model past the settings' lists applies nothing; a mark past nine has no template.
    QStringList many = QVector<QString>(20).toList();
    many << QStringLiteral("mark_far");
    contours->setContourNames(many);
    locator()->addTemplate(0, QStringLiteral("mark_far"));
    // A value of its own, to show that the call leaves gamma alone when the lists have no entry
    // for the template. The type is still set, because the name is known.
    v->setGammaSetting(2.2);
    locator()->setCamerParm(0);
    EXPECT_EQ(v->gamma(), 2.2);
    EXPECT_EQ(v->typeIndex(), 2);
    contours->setContourNames({QStringLiteral("mark1")});
    locator()->setCamerParm(12);
    EXPECT_EQ(contours->currentName(), QString());
    EXPECT_EQ(v->typeIndex(), 0);

    // The capture worker selects a mark's settings off the GUI thread: the preview's repaint
    // reaches the item on the GUI thread, through its event loop.
    contours->setContourNames({QStringLiteral("mark1"), QStringLiteral("mark_line")});
    locator()->addTemplate(0, QStringLiteral("mark_line"));
    // Delivers repaints queued by the steps above before the filter goes on, so the counts belong
    // to the worker's call alone.
    QCoreApplication::processEvents();
    GuiThreadCalls calls;
    contours->installEventFilter(&calls);
    std::thread worker([] { locator()->setCamerParm(0); });
    // Once the worker has ended its writes can be read here. The gamma is checked before the event
    // loop turns: the settings take effect directly in the worker and just the repaint is queued.
    worker.join();
    EXPECT_EQ(v->gamma(), 1.5);
    EXPECT_TRUE(ov::test::waitUntil(
        [&calls] {
            // The test itself runs on the GUI thread, so the queued repaint is delivered only if
            // the wait turns the event loop.
            QCoreApplication::processEvents();
            return calls.onGuiThread > 0;
        },
        2000));
    EXPECT_EQ(calls.elsewhere, 0);
    contours->removeEventFilter(&calls);

    // Puts the saved lists back in the order in which they were stored above.
    e->setGamma(saved[0]);
    e->setTolerance(saved[1]);
    e->setExposure(saved[2]);
    e->setRangH(saved[3]);
    e->setRangW(saved[4]);
    contours->setContourNames({});
    e->setTemplateNameSource(nullptr);
}

TEST_F(MarkLocator, TheTableTakesCellsOfItsFourRolesInExistingRows)
{
    // The roles start just above Qt::UserRole, which is 256; "formwork" is the cell that holds the
    // template name.
    EXPECT_EQ(table()->roleNames(),
              (QHash<int, QByteArray>{{257, "Index"}, {258, "Theory"}, {259, "Actual"}, {260, "formwork"}}));
    QSignalSpy changed(table(), &QAbstractItemModel::dataChanged);
    // Neither write takes effect: the first leaves the role at its default, which is none of the
    // four, and the second names a row the table does not have.
    table()->setMarkLocationData(3, QStringLiteral("x"));
    table()->setMarkLocationData(16, QStringLiteral("x"), 258);
    EXPECT_EQ(changed.count(), 0);
    table()->setMarkLocationData(3, QStringLiteral("mark1"), 260);
    ASSERT_EQ(changed.count(), 1);
    // The signal covers the rows from 0 to the changed one, not the changed row alone.
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 3);
    EXPECT_EQ(cell(3, 260), QStringLiteral("mark1"));
    // Role 2 is Qt::EditRole; a role outside the four gives an invalid value.
    EXPECT_FALSE(table()->data(table()->index(3), 2).isValid());
}

TEST_F(MarkLocator, TheSideFileLoadsMarksUpToTheFirstGap)
{
    const QString path = m_dir.file(QStringLiteral("job.ini"));
    {
        // Leaving this scope destroys the QSettings object, which writes the entries to the file
        // before it is opened again.
        QSettings file(path, QSettings::IniFormat);
        // An entry holds the theoretical x and y, the measured x and y, and the template name,
        // which may be empty as in the second entry.
        file.setValue(QStringLiteral("/MarkLocator/MarkLocato1"), QStringLiteral("1.5,2.5,0,0,mark1"));
        file.setValue(QStringLiteral("/MarkLocator/MarkLocato2"), QStringLiteral("3,4,0,0,"));
        file.setValue(QStringLiteral("/MarkLocator/MarkLocato4"), QStringLiteral("7,8,0,0,mark4"));
    }
    QSettings file(path, QSettings::IniFormat);
    locator()->readSideFile(file);
    // Entry 3 is missing, so reading stops after two marks and entry 4 is not loaded although it
    // is in the file.
    ASSERT_EQ(locator()->getMarkCount(), 2);
    EXPECT_EQ(locator()->CoorVec()[1], (MarkPoint{3, 4}));
    EXPECT_EQ(locator()->templateList().first(), QStringLiteral("mark1"));
    EXPECT_EQ(cell(0, KMarkLocationModel::Theory), QStringLiteral("(1.500,2.500)"));
    EXPECT_EQ(cell(0, KMarkLocationModel::formwork), QStringLiteral("mark1"));

    // Writing uses six decimals and also removes entries left over from a longer list: with two
    // marks, the old entry 4 has to go.
    locator()->writeSideFile(file);
    EXPECT_EQ(file.value(QStringLiteral("/MarkLocator/MarkLocato1")).toString(),
              QStringLiteral("1.500000,2.500000,0.000000,0.000000,mark1"));
    EXPECT_FALSE(file.contains(QStringLiteral("/MarkLocator/MarkLocato4")));
}

TEST_F(MarkLocator, AutomaticPositioningStartsOnce)
{
    KCallRecorder::ins()->clear();
    KCallRecorder::ins()->setEnabled(true);
    locator()->autoPosion();
    // The first call has set visionRunning, so this one must not start the marking process again.
    locator()->autoPosion();
    EXPECT_EQ(KCutter::ins()->markMode(), QStringLiteral("autoVision"));
    EXPECT_TRUE(locator()->visionRunning());
    EXPECT_EQ(KCallRecorder::ins()->calls().filter(QStringLiteral("KMarkProcess::start")),
              QStringList({QStringLiteral("KMarkProcess::start autoVision")}));
    KCallRecorder::ins()->setEnabled(false);
    KCallRecorder::ins()->clear();
    // Nothing ends the run in this test, so the running flag and the mark mode are put back by
    // hand.
    locator()->setVisionRunning(false);
    KCutter::ins()->setMarkMode(QStringLiteral("idle"));
}

namespace {

// The locator with card 1 on a card peer whose stage the simulated camera follows.
class LocatorStage : public MarkLocator {
protected:
    // Joins three frames: the drawing, the stage with the drawing's zero at m_base, and the
    // camera, which sits m_camera away from the working point.
    void SetUp() override
    {
        MarkLocator::SetUp();
        useSimulatedCamera(m_cam);
        KVisionView* v = KVisionView::ins();
        // A failed assertion inside start() would merely leave start(); the macro makes SetUp stop
        // as well, so nothing runs on a card that is not up.
        ASSERT_NO_FATAL_FAILURE(m_card.start(m_dir, m_cam));
        v->setOffsetX(m_camera.x());
        v->setOffsetY(m_camera.y());
        KWorkParamSettings::ins()->setFRelZeroX(m_base.x());
        KWorkParamSettings::ins()->setFRelZeroY(m_base.y());
        // The simulated view is shifted against the offset set above. The two have to agree, or
        // each recognition would be wrong by the difference.
        m_cam.setViewDisplacement(-m_camera.x(), -m_camera.y());
    }
    void TearDown() override
    {
        m_card.stop();
        KWorkParamSettings::ins()->setFRelZeroX(0);
        KWorkParamSettings::ins()->setFRelZeroY(0);
        // Clears the axis positions kept for both cards, so that later tests do not start from
        // where this stage stood.
        UserCardControlManager::ins()->setCardAxisPos({{0, 0, 0, 0}, {0, 0, 0, 0}});
        MarkLocator::TearDown();
    }
    bool arrived(const QPointF& target)
    {
        // The stage moves in its own time, so the position is polled until it is within 0.001 of
        // the target; a stage that stops elsewhere makes this false.
        return ov::test::waitUntil([&] { return QLineF(ov::stagePosition(), target).length() < 0.001; });
    }
    // Marks in the drawing, and on the glass shifted by `shift`.
    void placeMarks(const QList<QPointF>& marks, const QPointF& shift)
    {
        // The drawing gets the mark at its nominal place and the glass gets it shifted: a mark at
        // (20, 10) with the shift (0.3, -0.2) lies at (120.3, 59.8) on the stage.
        for (const QPointF& m : marks) {
            addMark(m.x(), m.y());
            const QPointF glass = m_base + m + shift;
            m_cam.addCircle(glass.x(), glass.y(), 1.0);
        }
        // Called once after the loop, so the rows of the mark table follow the order of `marks`.
        locator()->addMarkPoint();
    }
    // Brings the camera over mark `row` (with the deviation so far) and recognises it.
    bool measure(int row)
    {
        locator()->setNSelectRow(row);
        const MarkPoint m = locator()->CoorVec()[row];
        // The target is computed before the move and the recognition, since the recognition
        // changes the deviation that goes into it.
        const QPointF target = ov::cameraStageFor(QPointF(m.x, m.y) + m_base + locator()->holeDeviation(), m_camera);
        // Takes plain drawing coordinates; the base, the deviation and the camera offset contained
        // in `target` are added on the way to the stage.
        KCameraOperat::ins()->cameraMoveToScanner(m.x, m.y);
        // Recognition runs only once the stage has arrived, as a picture taken on the way would
        // give a wrong position.
        return arrived(target) && locator()->execRecognition(false);
    }

    const QPointF m_camera{2, 1};
    const QPointF m_base{100, 50};
    // Declared before m_card and so destroyed after it, because the card's stage works with this
    // camera.
    ov::peer::SimCamera m_cam{1280, 960, 200};
    PeerCard m_card;
};

} // namespace

TEST_F(LocatorStage, RecognitionRecordsTheDrawingPositionWithoutDrift)
{
    const QPointF shift(0.3, -0.2);
    placeMarks({{20, 10}, {40, 10}}, shift);
    // The first mark is approached without any deviation, so the camera sees it off centre by the
    // shift.
    ASSERT_TRUE(measure(0));
    KMarkLocatorAction::MatrixRow row = locator()->matrixRow(0);
    // Columns 2 and 3 hold the measured position in drawing coordinates: 20 + 0.3 = 20.3 and 10 -
    // 0.2 = 9.8, without the base.
    EXPECT_NEAR(row[2], 20.3, 0.01);
    EXPECT_NEAR(row[3], 9.8, 0.01);
    EXPECT_NEAR(locator()->holeDeviation().x(), 0.3, 0.01);
    EXPECT_NEAR(locator()->holeDeviation().y(), -0.2, 0.01);
    // List 1 holds the measured points and list 0 the theoretical ones, which a recognition leaves
    // alone.
    EXPECT_NEAR(locator()->pointLists()[1][0].x(), 20.3, 0.01);
    EXPECT_EQ(locator()->pointLists()[0][0], QPointF(20, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(0, KMarkLocationModel::Actual), QString::asprintf("(%.3f,%.3f)", row[2], row[3]));

    // The next mark with the deviation added: the camera stands right over it, and the
    // deviation stays what it is.
    ASSERT_TRUE(measure(1));
    row = locator()->matrixRow(1);
    // The mark now lies in the middle of the picture, and 40 + 0.3 has to come out. A deviation
    // counted twice would give 40.6, one lost after centring 40.0.
    EXPECT_NEAR(row[2], 40.3, 0.01);
    EXPECT_NEAR(row[3], 9.8, 0.01);
    EXPECT_NEAR(locator()->holeDeviation().x(), 0.3, 0.01);
    EXPECT_NEAR(locator()->holeDeviation().y(), -0.2, 0.01);

    // Nothing in view: nothing recorded, and the operator is told.
    m_cam = ov::peer::SimCamera(1280, 960, 200);
    m_cam.followStage(m_card.stage.get(), 1, 2, 1000, 1000);
    m_cam.setViewDisplacement(-m_camera.x(), -m_camera.y());
    const QPointF deviation = locator()->holeDeviation();
    std::vector<KPrompt> asked;
    // Keeps the prompts and gives a default answer in place of the operator.
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        asked.push_back(p);
        return KPromptAnswer();
    });
    locator()->setNSelectRow(0);
    locator()->recongMark();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("识别失败"));
    // Compared exactly: a failed recognition must leave the deviation and the earlier measurement
    // as they were.
    EXPECT_EQ(locator()->holeDeviation(), deviation);
    EXPECT_NEAR(locator()->matrixRow(0)[2], 20.3, 0.01);
}

TEST_F(LocatorStage, PlacementOnlyFromMarksMeasuredInThisRun)
{
    const QPointF shift(0.3, -0.2);
    // Two marks on each edge of a 40 x 20 rectangle: bottom, right, top, left.
    placeMarks({{10, 0}, {30, 0}, {40, 5}, {40, 15}, {30, 20}, {10, 20}, {0, 15}, {0, 5}}, shift);
    KGalvoCali* g = KGalvoCali::ins();
    MessageLog messages;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(measure(i));
    // In four-point mode the first four marks must have been measured. With three there is no
    // placement, just one warning.
    locator()->setFourPoint(true);
    locator()->applyResult(0, 1);
    // applyResult counts its first argument from 0 and getDstPolygonInfo from 1, so the result of
    // (0, 1) is found at (1, 1).
    EXPECT_EQ(g->getDstPolygonInfo(1, 1).offsetX, 0.0);
    EXPECT_EQ(messages.of(QtWarningMsg).size(), 1);

    ASSERT_TRUE(measure(3));
    locator()->applyResult(0, 1);
    // All marks are shifted by the same amount, so the placement is that shift with no rotation.
    EXPECT_NEAR(g->getDstPolygonInfo(1, 1).offsetX, 0.3, 0.01);
    EXPECT_NEAR(g->getDstPolygonInfo(1, 1).offsetY, -0.2, 0.01);
    EXPECT_NEAR(g->getDstPolygonInfo(1, 1).angle, 0, 0.05);

    // The edges need all eight.
    locator()->setFourPoint(false);
    // Four measured marks were enough before; without four-point mode the same four give no
    // placement.
    locator()->applyResult(1, 2);
    EXPECT_EQ(g->getDstPolygonInfo(2, 2).offsetX, 0.0);
    for (int i = 4; i < 8; ++i)
        ASSERT_TRUE(measure(i));
    locator()->applyResult(1, 2);
    EXPECT_NEAR(g->getDstPolygonInfo(2, 2).offsetX, 0.3, 0.01);
    EXPECT_NEAR(g->getDstPolygonInfo(2, 2).offsetY, -0.2, 0.01);
    // The size is logged once in the whole test, although two placements succeeded.
    EXPECT_EQ(messages.containing(QStringLiteral("识别大小为 :")).size(), 1);

    // A reset clears the placements and what was measured.
    locator()->resetMarkPoint();
    EXPECT_EQ(g->getDstPolygonInfo(2, 2).offsetX, 0.0);
}

TEST_F(LocatorStage, TheExternalVisionAnswersForACaptureAndStopReachesTheJogs)
{
    ov::peer::VisionPeer peer;
    // The old connection goes first, so that the next request connects to this peer.
    KPembaVision::ins()->disconnectServer();
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(peer.port()));
    KVisionProxy::ins()->setVisionType(1);
    placeMarks({{1, 1}, {2, 2}, {3, 3}}, QPointF());
    peer.reply("P1_EDGE3", "[OK]X0.5Y-0.25A0");
    MessageLog messages;
    double x = 0, y = 0;
    const auto lists = locator()->pointLists();
    // Row 2 is asked for as "P1_EDGE3": rows count from 0 and the edges in the command from 1.
    ASSERT_TRUE(locator()->execRecognition2(2, x, y, 0, 1));
    EXPECT_EQ(peer.requests().back(), "P1_EDGE3");
    // The reply is an offset from the mark, not a position: 3 + 0.5 = 3.5 and 3 - 0.25 = 2.75.
    EXPECT_DOUBLE_EQ(x, 3.5);
    EXPECT_DOUBLE_EQ(y, 2.75);
    EXPECT_EQ(locator()->holeDeviation(), QPointF(0.5, -0.25));
    EXPECT_EQ(messages.containing(QStringLiteral("-----------视觉识别结果坐标:")).size(), 1);
    // The point lists are the in-process recognition's.
    EXPECT_EQ(locator()->pointLists(), lists);

    peer.reply("P1_EDGE1", "[NG]");
    // Values that a failed recognition must not touch; the measured column of the mark stays 0 as
    // well.
    x = y = 9;
    EXPECT_FALSE(locator()->execRecognition2(0, x, y, 0, 1));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(locator()->matrixRow(0)[2], 0.0);
    KPembaVision::ins()->disconnectServer();
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), 3000);
    KVisionProxy::ins()->setVisionType(0);

    // Stands in for the recognition and notes whether the stop reached it.
    struct Stop : RecognitionStopPort {
        void setRecogStop(bool stop) override { stopped = stop; }
        bool stopped = false;
    } port;
    KMarkLocatorAction::setRecognitionStopPort(&port);
    // Forgets the commands sent so far, so that the list below holds what stopAutoPosion sends.
    m_card.peer.clearRecord();
    locator()->stopAutoPosion();
    // The port is a local object, so the locator must let go of the pointer before the test
    // returns.
    KMarkLocatorAction::setRecognitionStopPort(nullptr);
    EXPECT_TRUE(port.stopped);
    std::vector<std::string> sent;
    for (const auto& r : m_card.peer.requests())
        if (r.text.find("JS") != std::string::npos)
            sent.push_back(r.text);
    // The jog stop goes to axes 1 to 3 in this order; other commands sent meanwhile are filtered
    // out.
    EXPECT_EQ(sent, (std::vector<std::string>{"#1JS", "#2JS", "#3JS"}));
}
