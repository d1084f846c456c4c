// Mark capture with the in-process vision: the simulated camera follows card 1's stage and
// shows the sheet's crosses, turned and shifted; the station's placement follows the mark count.
#include "base/ovclock.h"
#include "calibration/kgalvocali.h"
#include "calibration/placement.h"
#include "camera/kadapterhik.h"
#include "line/plcpollingthread.h"
#include "machinefixture.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/vision/visionfixture.h"
#include "vision/kcontourview.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

namespace {

// Checks that a capture finds a sheet placement known in advance. SetUp ties the simulated view to
// the stage and configures the vision objects; placeSheet draws the crosses where the displaced
// sheet would have them, but gives the locator the undisplaced drawing positions. The capture then
// has to recover the difference, which the tests read from KGalvoCali by station index and
// platform number. Those objects are shared by the whole process, so TearDown resets them.
// setMarks passes the marks through a temporary settings file with keys counted from 1; an empty
// list gives a file without marks.
void setMarks(const QList<QPointF>& marks)
{
    QTemporaryDir dir;
    QSettings file(dir.filePath(QStringLiteral("side.ini")), QSettings::IniFormat);
    for (int i = 0; i < marks.size(); ++i)
        file.setValue(QStringLiteral("/MarkLocator/MarkLocato%1").arg(i + 1),
                      QStringLiteral("%1,%2,0,0,").arg(marks[i].x()).arg(marks[i].y()));
    KMarkLocatorAction::ins()->readSideFile(file);
}

QPointF turned(const QPointF& p, double degrees)
{
    // Positive angles turn from x towards y: (30, 0) at 0.5 degrees becomes about (29.999, 0.262).
    const double r = degrees * M_PI / 180;
    return {p.x() * std::cos(r) - p.y() * std::sin(r), p.x() * std::sin(r) + p.y() * std::cos(r)};
}

class CameraCapture : public linetest::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_TRUE(m_fake.loaded()) << "the fake camera library is not on the library path";
        // The stop test sleeps 300 real milliseconds inside the settle time, so the clock has to
        // run for real.
        ov::Clock::ins().setReal();
        m_stages[0]->setInstantMoves(true);
        m_cwd = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(m_app->dataDir()));
        QDir::setCurrent(m_app->dataDir());
        KAdapterHik::setLibraryName(QStringLiteral("MVCameraControl"));
        resetVisionView();
        m_fake.addGige("M1", "1", "");
        m_fake.useCameras({&m_cam});
        KVisionView* v = KVisionView::ins();
        v->setImgWidth(1280);
        v->setImgHeight(960);
        // Has to equal the scale given to m_cam, or measured offsets would be wrong by the ratio.
        // At 200 pixels per mm the view covers 6.4 by 4.8 mm.
        v->setPixelsPerMM(200);
        v->setGammaSetting(1.0);
        v->setTypeIndex(1);
        // Cross size and line width match what placeSheet draws.
        v->setCrossSize(1.0);
        v->setLineWidth(0.2);
        v->setOffsetX(m_camera.x());
        v->setOffsetY(m_camera.y());
        v->reconnect();
        m_cam.followStage(m_stages[0].get(), 1, 2, 1000, 1000);
        // Cancels the camera offset added to the stage target. For mark (5, 5) the stage goes to
        // (107, 56) and the view looks at (105, 55), where an undisplaced cross lies.
        m_cam.setViewDisplacement(-m_camera.x(), -m_camera.y());
        KVisionProxy::ins()->setVisionType(0);
        KMarkLocationModel::ins()->init();
        KGalvoCali::ins()->clearDstPolyg();
        KWorkParamSettings::ins()->setFRelZeroX(m_base.x());
        KWorkParamSettings::ins()->setFRelZeroY(m_base.y());
        // Long enough for a frame taken after the move.
        ExtendedParameter::ins()->setCameraStableTime(150);
        ExtendedParameter::ins()->setRecogTime(50);
    }
    void TearDown() override
    {
        // The stop test leaves this flag set on the shared object.
        PlcPollingThread::ins()->setRecogStop(false);
        setMarks({});
        KGalvoCali::ins()->clearDstPolyg();
        KWorkParamSettings::ins()->setFRelZeroX(0);
        KWorkParamSettings::ins()->setFRelZeroY(0);
        ExtendedParameter::ins()->setCameraStableTime(300);
        ExtendedParameter::ins()->setRecogTime(500);
        KVisionView::ins()->setOffsetX(0);
        KVisionView::ins()->setOffsetY(0);
        KVisionView::ins()->stopAndSaveSetup();
        KContourView::ins()->closeDatabase();
        QDir::setCurrent(m_cwd);
        MachineTest::TearDown();
    }
    // The sheet's crosses: the drawing's marks turned by `angle` and shifted.
    void placeSheet(const QList<QPointF>& marks, double angle, const QPointF& shift)
    {
        m_cam.clearScene();
        for (const QPointF& m : marks) {
            // Turning about the drawing's origin before shifting makes the shift itself the
            // expected offset. Mark (30, 0) at 0.5 degrees with shift (0.2, -0.1) lands at about
            // (130.199, 50.162).
            const QPointF glass = m_base + turned(m, angle) + shift;
            m_cam.addCross(glass.x(), glass.y(), 1.0, 0.2, angle);
        }
        setMarks(marks);
    }

    const QPointF m_camera{2, 1};
    const QPointF m_base{100, 50};
    FakeMvs m_fake;
    ov::peer::SimCamera m_cam{1280, 960, 200};
    QString m_cwd;
};

} // namespace

TEST_F(CameraCapture, ThePlacementFollowsTheNumberOfMarks)
{
    const QList<QPointF> corners{{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    const QList<QPointF> edges{{10, 0}, {20, 0}, {30, 5}, {30, 15}, {20, 20}, {10, 20}, {0, 15}, {0, 5}};
    // A single mark cannot show a rotation, so its case uses angle 0.
    const struct {
        const char* name;
        QList<QPointF> marks;
        double angle; // of the sheet, and the placement expected
        const char* log;
    } cases[] = {
        {"one", {{5, 5}}, 0, "一个mark点，仅计算平移值"},
        {"two", {{0, 0}, {30, 0}}, 0.5, "2个mark点，可确定平移旋转"},
        {"four", corners, 0.5, "4个mark点，可确定平移旋转（四个顶点）"},
        {"eight", edges, 0.5, "8个mark点，可确定平移旋转（一条边2个mark点）"},
    };
    const QPointF shift(0.2, -0.1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        placeSheet(c.marks, c.angle, shift);
        m_log->clear();
        ASSERT_TRUE(PlcPollingThread::ins()->seekTargetPlat1(0, m_camera.x(), m_camera.y()))
            << (m_log->warnings() + m_log->infos()).join(QLatin1Char('\n')).toStdString();
        const DstPolygonInfo r = KGalvoCali::ins()->getDstPolygonInfo(0, 1);
        EXPECT_NEAR(r.angle, c.angle, 0.05);
        // 0.02 mm is four pixels at this scale.
        EXPECT_NEAR(r.offsetX, shift.x(), 0.02);
        EXPECT_NEAR(r.offsetY, shift.y(), 0.02);
        EXPECT_TRUE(m_log->has(QtInfoMsg, QString::fromUtf8(c.log)));
        EXPECT_EQ(PlcPollingThread::ins()->captureList(PlcPollingThread::MeasuredMarks).value(0).size(),
                  c.marks.size());
    }

    // Three marks have no method: the station fails rather than going uncorrected.
    KGalvoCali::ins()->clearDstPolyg();
    placeSheet({{0, 0}, {30, 0}, {30, 20}}, 0.5, shift);
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat1(0, m_camera.x(), m_camera.y()));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("mark点数量不支持:")));
    // The record was cleared before this capture, so zero shows that the failure stored nothing.
    EXPECT_EQ(KGalvoCali::ins()->getDstPolygonInfo(0, 1).offsetX, 0.0);
}

TEST_F(CameraCapture, AStopDuringTheSettleTimeEndsTheCaptureBeforeAnyRecognition)
{
    placeSheet({{5, 5}}, 0, QPointF());
    ExtendedParameter::ins()->setCameraStableTime(3000);
    // The capture blocks this thread, so the stop comes from another one, 300 ms into a settle
    // time of 3000.
    std::thread stopper([] {
        QThread::msleep(300);
        PlcPollingThread::ins()->setRecogStop(true);
    });
    EXPECT_FALSE(PlcPollingThread::ins()->seekTargetPlat1(0, m_camera.x(), m_camera.y()));
    stopper.join();
    EXPECT_FALSE(m_log->has(QtInfoMsg, QStringLiteral("次识别...")));
    EXPECT_EQ(KMarkLocatorAction::ins()->testName(), QStringLiteral("自动定位"));
}

TEST_F(CameraCapture, TheAutomaticLocationAimsWithoutTheLastMarksDeviation)
{
    // The first capture leaves the sheet's shift behind as the last mark's deviation; the
    // marking process's location of the same sheet must still measure the whole shift.
    const QPointF shift(0.2, -0.1);
    placeSheet({{5, 5}}, 0, shift);
    ASSERT_TRUE(PlcPollingThread::ins()->seekTargetPlat1(0, m_camera.x(), m_camera.y()));
    // Without a deviation left behind, the second capture would prove nothing.
    ASSERT_NEAR(KMarkLocatorAction::ins()->holeDeviation().x(), shift.x(), 0.02);
    KGalvoCali::ins()->clearDstPolyg();
    ASSERT_TRUE(PlcPollingThread::ins()->seekTargetProcedureSignal(1))
        << (m_log->warnings() + m_log->infos()).join(QLatin1Char('\n')).toStdString();
    const DstPolygonInfo r = KGalvoCali::ins()->getDstPolygonInfo(0, 1);
    // Had the stage been aimed with the old deviation, the cross would sit in the middle of the
    // view and the offset would come out near 0 instead of 0.2.
    EXPECT_NEAR(r.offsetX, shift.x(), 0.02);
    EXPECT_NEAR(r.offsetY, shift.y(), 0.02);
}
