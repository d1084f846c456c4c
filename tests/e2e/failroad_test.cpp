// Failures on the road of a drilling job: the camera finds no mark, the external vision gives
// no placement, a card stops answering in the middle of a hole.
#include "base/kpromptservice.h"
#include "document/kdrawingdocument.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "drilling/kgalvodrillparametersettings.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "tests/e2e/roadfixture.h"
#include "tests/e2e/roadsheet.h"
#include "tests/peers/visionpeer.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kpembavision.h"
#include "vision/kvisionproxy.h"

#include <QLineF>
#include <QMessageBox>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

using e2e::Hole;
using e2e::RoadTest;

namespace {

class FailRoad : public RoadTest {
protected:
    void TearDown() override
    {
        RoadTest::TearDown();
        // The process's settings objects outlive the program of one test.
        ExtendedParameter::ins()->restoreDefaults();
        KDeviceConfig::ins()->restoreDefaults();
        KGalvoDrillMode::ins()->setMode(0);
        KGalvoDrillParameterSettings::ins()->setTable(GalvoDrillTable());
        KGalvoDrillParameterExchange::ins()->loadParams();
        KMarkLocatorAction::ins()->resetMarkPoint();
        KVisionProxy::ins()->setVisionType(0);
        KPembaVision::ins()->disconnectServer();
        KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), 3000);
    }

    // A sheet with holes on layer 1 and two alignment marks that the operator moves to the
    // mark layer 0 and takes into the mark table; layer 1 is drilled by head 1 in drilling mode
    // two, the contours of layer 2 are not drilled, the marks are captured before the job when
    // `seek` says so, and the job's end goes to the line.
    void prepareJob(bool seek)
    {
        const std::vector<Hole> holes{{20, 20, 1}, {40, 20, 2}, {30, 40, 1}};
        ASSERT_TRUE(m_dir->writeFile(QStringLiteral("sheet.dxf"),
                                     e2e::sheetDxf(holes, QRectF(0, 0, 60, 60), {{5, 5}, {55, 55}})));
        QObject* hub = context("actionDispatch");
        call(hub, "openFile", {m_dir->file(QStringLiteral("sheet.dxf")), false});
        // Marks of an earlier drawing go first.
        call(context("markLocator"), "resetMarkPoint");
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
        ExtendedParameter::ins()->setBUseSeek(seek);
        ExtendedParameter::ins()->setUsePLCSignal(true);
    }

    // The start button with the heads given, until the job has wound down; true when the GUI
    // thread served a queued call while the job was still running. `during` runs meanwhile.
    bool runJob(const QVariantList& heads, const std::function<void()>& during = {})
    {
        QObject* ctrl = context("cutThreadCtrl");
        auto* job = qobject_cast<CuttingThreadContorls*>(ctrl);
        EXPECT_TRUE(job);
        if (!job)
            return false;
        bool answered = false;
        call(ctrl, "startFourLaserHeadDrill", heads);
        QMetaObject::invokeMethod(
            window(), [&answered, job] { answered = job->QThread::isRunning(); }, Qt::QueuedConnection);
        if (during)
            during();
        // A card that does not answer costs the link's time-out and repair on every exchange.
        EXPECT_TRUE(waitFor([job] { return job->isFinished(); }, 150000));
        return answered;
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
    // The galvo lines a card received, direct ones and those of packets, in order.
    std::vector<std::string> galvoLines(int card) const
    {
        std::vector<std::string> out;
        for (const std::string& l : linesTo(card)) {
            ov::peer::CardStage::Packet p;
            if ((l.rfind('$', 0) == 0 || l.rfind("@G", 0) == 0)
                && ov::peer::CardStage::parsePacket(l, p, ov::peer::CardStage::Buffer::G1))
                out.insert(out.end(), p.lines.begin(), p.lines.end());
            else
                out.push_back(l);
        }
        return out;
    }
    // Whether the last laser word of a galvo stream switched the laser on.
    static bool laserLeftOn(const std::vector<std::string>& lines)
    {
        bool on = false;
        for (const std::string& l : lines) {
            if (l.rfind("M1D", 0) == 0 || l.rfind("M3D", 0) == 0)
                on = true;
            else if (l.rfind("M2D", 0) == 0 || l.rfind("M4D", 0) == 0)
                on = false;
        }
        return on;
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
};

} // namespace

TEST_F(FailRoad, NoMarkInTheCameraDrillsNothingAndTellsTheOperator)
{
    prepareJob(true);
    if (HasFatalFailure())
        return;
    m_camera.clearScene(); // the glass shows no mark
    clearCardLines();
    const bool answered = runJob({true, false, false, false});

    EXPECT_TRUE(m_trace->has(QtInfoMsg, QStringLiteral("抓靶失败,本次不加工")))
        << m_trace->lines(QtInfoMsg).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_trace->has(QtWarningMsg, QStringLiteral("个mark点识别失败")));
    // Not one hole: no laser-on word, no modulation, no end of job for the line.
    EXPECT_FALSE(anyLaserOn());
    EXPECT_FALSE(endSignalled());
    EXPECT_FALSE(m_trace->has(QtInfoMsg, QStringLiteral("加工结束后发信号")));
    // The operator is told which cell was left undrilled, and why.
    QCoreApplication::processEvents();
    QMessageBox* notice = KPromptService::ins()->notice(CuttingThreadContorls::ins());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("加工未完成, 未加工的阵列单元: (0,0)\n(0,0): 抓靶失败"));
    // The program answered all the while, and the drilling controller is idle again.
    EXPECT_TRUE(answered);
    EXPECT_FALSE(CuttingThreadContorls::ins()->isRunning());
}

TEST_F(FailRoad, TheExternalVisionsMissingMarkGoesToThePlcsErrorRegisters)
{
    // The external vision program sees both marks but gives no placement for station 1.
    ov::peer::VisionPeer vision;
    vision.reply("P1_EDGE1", "[OK]X0Y0A0");
    vision.reply("P1_EDGE2", "[OK]X0Y0A0");
    vision.reply("P1W1_GR", "[NG]");
    KPembaVision::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(vision.port()));
    context("visionProxy")->setProperty("visionType", 1);
    prepareJob(true);
    if (HasFatalFailure())
        return;
    QSignalSpy dialog(context("PlcPoll"), SIGNAL(openMesgForSeekErr()));
    clearCardLines();
    m_plc.clearLog();
    EXPECT_TRUE(runJob({true, false, false, false}));

    EXPECT_TRUE(m_trace->has(QtInfoMsg, QStringLiteral("[警告]工位1mark点识别超时失败！")));
    EXPECT_TRUE(m_trace->has(QtInfoMsg, QStringLiteral("抓靶失败,本次不加工")));
    // Station 1 failed (DT404), the operator's choice is "continue" (DT441), the dialog opened.
    const std::vector<std::string> plc = m_plc.requests();
    auto wrote = [&plc](const std::string& dt, const std::string& word) {
        const std::string frame = "%01#WDD00" + dt + "00" + dt + word;
        return std::any_of(plc.begin(), plc.end(), [&](const std::string& f) { return f.rfind(frame, 0) == 0; });
    };
    EXPECT_TRUE(wrote("404", "0100"));
    EXPECT_TRUE(wrote("441", "0100"));
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_FALSE(anyLaserOn());
    EXPECT_FALSE(endSignalled());
}

TEST_F(FailRoad, ACardThatStopsAnsweringEndsTheJobAfterTheHoleInHand)
{
    prepareJob(false);
    if (HasFatalFailure())
        return;
    clearCardLines();
    // Heads 1 and 3, one on each card; card 2 answers no galvo packet from the first one on.
    ov::peer::CardScript silent;
    silent.match = "@G1<";
    silent.prefix = true;
    silent.times = -1;
    silent.action = ov::peer::CardScript::Action::Silence;
    peer(2).addScript(silent);
    const bool answered = runJob({true, false, true, false});

    EXPECT_TRUE(m_trace->has(QtWarningMsg, QStringLiteral("钻孔失败,停止加工")))
        << m_trace->lines(QtInfoMsg).join(QLatin1Char('\n')).toStdString();
    QCoreApplication::processEvents();
    QMessageBox* notice = KPromptService::ins()->notice(CuttingThreadContorls::ins());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), QStringLiteral("钻孔失败,停止加工!"));
    // The first hole was the last one started; head 1 finished it and its laser is off.
    EXPECT_TRUE(m_trace->has(QtInfoMsg, QStringLiteral("开始加工第 1 个图形")));
    EXPECT_FALSE(m_trace->has(QtInfoMsg, QStringLiteral("开始加工第 2 个图形")));
    // Card 1's head drew the whole circle of the first hole (r 1) about the field's centre.
    const std::vector<std::vector<QPointF>> strokes = e2e::laserStrokes(galvoLines(1));
    ASSERT_EQ(strokes.size(), 1u);
    for (const QPointF& p : strokes[0])
        EXPECT_NEAR(QLineF(QPointF(), p).length(), 1.0, 0.001) << p.x() << "," << p.y();
    EXPECT_GE(strokes[0].size(), 3u);
    EXPECT_NEAR(strokes[0].front().x(), strokes[0].back().x(), 0.001);
    EXPECT_NEAR(strokes[0].front().y(), strokes[0].back().y(), 0.001);
    EXPECT_FALSE(laserLeftOn(galvoLines(1)));
    EXPECT_FALSE(endSignalled());
    const std::vector<std::string> card1 = linesTo(1);
    EXPECT_NE(std::find(card1.begin(), card1.end(), "FLC MO,0"), card1.end());
    EXPECT_TRUE(answered);
    EXPECT_FALSE(CuttingThreadContorls::ins()->isRunning());
}

TEST_F(FailRoad, AnExitWithASilentCardGivesItUpAfterOneReceiveTimeOut)
{
    // Card 1 takes every request and answers none; card 2 answers.
    ov::peer::CardScript silent;
    silent.prefix = true;
    silent.times = -1;
    silent.action = ov::peer::CardScript::Action::Silence;
    peer(1).addScript(silent);
    const auto heard = [this](int card) {
        std::vector<std::string> texts;
        for (const auto& r : peer(card).requests())
            texts.push_back(r.text);
        return texts;
    };
    for (int card : {1, 2})
        peer(card).clearRecord();
    m_shell->shutDown(0);
    // The shutdown's motor stops waited one receive time-out for card 1, which was then given
    // up: it had no further stop and no kill. Card 2 had its kills.
    const auto count = [](const std::vector<std::string>& lines, const char* text) {
        return std::count(lines.begin(), lines.end(), std::string(text));
    };
    const std::vector<std::string> one = heard(1);
    EXPECT_LE(count(one, "#1JS"), 1);
    for (const char* line : {"#2JS", "#3JS", "#1K", "#2K", "#3K", "#4K"})
        EXPECT_EQ(count(one, line), 0) << line;
    const std::vector<std::string> two = heard(2);
    for (const char* line : {"#1K", "#2K", "#3K", "#4K"})
        EXPECT_EQ(count(two, line), 1) << line;
    EXPECT_TRUE(m_trace->has(QtWarningMsg, QStringLiteral("板卡1无应答, 关机不再等待")));
}
