// Failures on the road of a drilling job: the camera finds no mark on the sheet.
#include "base/kpromptservice.h"
#include "document/kdrawingdocument.h"
#include "drilling/cuttingthreadcontorls.h"
#include "settings/extendedparameter.h"
#include "tests/e2e/roadfixture.h"
#include "tests/e2e/roadsheet.h"
#include "vision/kmarklocatoraction.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

using e2e::Hole;
using e2e::RoadTest;

namespace {

class FailRoad : public RoadTest {
protected:
    // The program installs its own message handler at start-up: the test's capture goes on top
    // of it for the test's length.
    void SetUp() override
    {
        RoadTest::SetUp();
        m_trace = std::make_unique<ov::test::MessageCapture>();
    }
    void TearDown() override
    {
        m_trace.reset();
        RoadTest::TearDown();
    }

    // A sheet with holes on layer 1 and two alignment marks that the operator moves to the
    // mark layer 0 and takes into the mark table; layer 1 is drilled by head 1 in drilling mode
    // two, the contours of layer 2 are not drilled, the marks are captured before the job and
    // the job's end goes to the line.
    void prepareJob()
    {
        const std::vector<Hole> holes{{20, 20, 1}, {40, 20, 2}, {30, 40, 1}};
        ASSERT_TRUE(m_dir->writeFile(QStringLiteral("sheet.dxf"),
                                     e2e::sheetDxf(holes, QRectF(0, 0, 60, 60), {{5, 5}, {55, 55}})));
        QObject* hub = context("actionDispatch");
        call(hub, "openFile", {m_dir->file(QStringLiteral("sheet.dxf")), false});
        call(hub, "selectLayer", {3});
        call(hub, "setLayerIndex", {0});
        call(hub, "selectLayer", {0});
        call(context("markLocator"), "addMarkPoint");
        ASSERT_EQ(KMarkLocatorAction::ins()->CoorVec().size(), 2);

        QObject* device = context("deviceConfig");
        device->setProperty("cutRangeLeft", -100.0);
        device->setProperty("cutRangeBottom", -100.0);
        device->setProperty("cutRangeRight", 1000.0);
        device->setProperty("cutRangeTop", 1000.0);
        call(context("galvoDrillMode"), "setMode", {1});
        QObject* params = context("galvoDrillParams");
        call(params, "setPenOn", {2, 0, false});
        call(params, "saveParam");
        ExtendedParameter::ins()->setBUseSeek(true);
        ExtendedParameter::ins()->setUsePLCSignal(true);
    }

    // The start button with head 1; the GUI thread is timed while the job runs: the longest
    // gap between two turns of its event loop.
    qint64 runJob()
    {
        QObject* ctrl = context("cutThreadCtrl");
        auto* job = qobject_cast<CuttingThreadContorls*>(ctrl);
        EXPECT_TRUE(job);
        if (!job)
            return -1;
        QElapsedTimer since;
        qint64 longest = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
        call(ctrl, "startFourLaserHeadDrill", {true, false, false, false});
        since.start();
        beat.start(10);
        EXPECT_TRUE(waitFor([job] { return job->isFinished(); }, 90000));
        beat.stop();
        return longest;
    }

    // Every galvo or laser line of every card request, packets split.
    bool anyLaserOn() const
    {
        for (const e2e::CardLine& l : cardLines()) {
            if (l.text.find("M1D") != std::string::npos || l.text.find("M3D") != std::string::npos
                || l.text.find("MO,1") != std::string::npos)
                return true;
        }
        return false;
    }
    // Whether the first card's output word was ever written with the job's end bit.
    bool endSignalled() const
    {
        for (const std::string& l : linesTo(1)) {
            int word = 0;
            if (std::sscanf(l.c_str(), "*GPOUT1=%d", &word) == 1 && (word & 0x8000))
                return true;
        }
        return false;
    }

    std::unique_ptr<ov::test::MessageCapture> m_trace;
};

} // namespace

TEST_F(FailRoad, NoMarkInTheCameraDrillsNothingAndTellsTheOperator)
{
    prepareJob();
    if (HasFatalFailure())
        return;
    m_camera.clearScene(); // the glass shows no mark
    clearCardLines();
    const qint64 gap = runJob();

    EXPECT_TRUE(m_trace->has(QtInfoMsg, QStringLiteral("抓靶失败,本次不加工")))
        << m_trace->lines(QtInfoMsg).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_trace->has(QtWarningMsg, QStringLiteral("个mark点识别失败")));
    // Not one hole: no laser-on word, no modulation, no end of job for the line.
    EXPECT_FALSE(anyLaserOn());
    EXPECT_FALSE(endSignalled());
    EXPECT_FALSE(m_trace->has(QtInfoMsg, QStringLiteral("加工结束后发信号")));
    // The operator is told which cell was left undrilled.
    QCoreApplication::processEvents();
    QMessageBox* notice = KPromptService::ins()->notice(CuttingThreadContorls::ins());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("加工未完成, 未加工的阵列单元: (0,0)"));
    // The program answered all the while, and the next job may start.
    EXPECT_LT(gap, 1000);
    EXPECT_FALSE(CuttingThreadContorls::ins()->isRunning());
    EXPECT_FALSE(anyLaserOn());
}
