// The road of a drilling job through the real program and the peers: the operator opens a DXF
// of a glass sheet and sets the layers' drilling parameters, the line PLC starts the job, the
// camera finds the sheet's marks, the part's barcode is read for the PLC and the MES check, two
// heads on two cards drill every hole where the marks put the sheet, the PLC sees the end, and
// the part's trace record reaches the MES agent.
#include "calibration/kgalvocali.h"
#include "drilling/cuttingthreadcontorls.h"
#include "line/codereader.h"
#include "line/plcpollingthread.h"
#include "tests/e2e/drilljob.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cmath>

using namespace e2e;

namespace {

class DrillRoad : public DrillJobTest {
protected:
    // The part's barcode, read before the job: the PLC asks for a read, the code goes to the
    // PLC and the MES check, which passes it.
    void readPart(const std::string& code)
    {
        // The part is the first of a new set, whatever the suites before left read.
        codeReader::ins()->clearSet();
        // (Twice: a request the loop serves again before the PLC takes it back reads the same part.)
        m_reader.addText(code + "\r\n");
        m_reader.addText(code + "\r\n");
        m_mes.setResponder([](const ov::peer::MesRequest& r) {
            ov::peer::MesAnswer a;
            a.body = r.method == "GET" ? "{\"pass\":true}" : "{}";
            return a;
        });
        EXPECT_TRUE(context("codeRead")->setProperty("traceCheck", true));
        m_plc.setWord(390, plcWord("0100"));
        ASSERT_TRUE(m_reader.waitForRequests(1, 10000));
        m_plc.setWord(390, 0);
        ASSERT_TRUE(waitFor([&] { return m_plc.word(490) == plcWord("0100"); }, 10000));
        ASSERT_TRUE(waitFor(
            [&] {
                return context("codeRead")->property("RCodes").toStringList().value(0) == QString::fromStdString(code);
            },
            10000));
        EXPECT_EQ(m_plc.word(470), plcWord(hexWord(code, 0)));
    }

    // The trace records the MES agent has had.
    std::vector<ov::peer::MesRequest> tracePosts()
    {
        std::vector<ov::peer::MesRequest> posts;
        for (const auto& r : m_mes.requests())
            if (r.method == "POST" && r.path == "/v2/logs")
                posts.push_back(r);
        return posts;
    }

    static std::string serialOf(const ov::peer::MesRequest& post)
    {
        const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(post.body)).object();
        return record["serials"].toObject()["mr_ss"].toString().toStdString();
    }
};

} // namespace

TEST_F(DrillRoad, TheProgramComesUpWithEveryPeerReachable)
{
    // The start-up reached both cards and loaded the window the operator works in.
    EXPECT_TRUE(context("cutThreadCtrl"));
    EXPECT_FALSE(linesTo(1).empty());
    EXPECT_FALSE(linesTo(2).empty());
    // With the PLC automation off, the request loop is not started: a machine without a PLC
    // sends it nothing.
    ASSERT_FALSE(context("extendedParameter")->property("usePLCSignal").toBool());
    EXPECT_FALSE(PlcPollingThread::ins()->isRunning());
    EXPECT_EQ(m_plc.connectionCount(), 0);
}

TEST_F(DrillRoad, TheSheetIsDrilledWhereItsMarksPutItAndTheLineHearsOfIt)
{
    prepareJob();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        QPointF station;
        double angle;
        QPointF shift;
    } sheets[] = {{QPointF(), 0.5, {0.2, -0.1}}, {kStation3, -0.3, {-0.15, 0.25}}};
    m_camera.clearScene();
    for (const auto& s : sheets)
        placeSheet(s.station, s.angle, s.shift);

    // The PLC: stations 2 and 4 carry no glass. The request loop runs since the PLC
    // automation was switched on.
    m_plc.setWord(303, plcWord("0A00"));
    // The capture request: the stations with glass are captured, then the echo is cleared.
    m_plc.setWord(300, plcWord("6500"));
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == plcWord("6500"); }, 10000)) << "no echo of the capture";
    m_plc.setWord(300, 0);
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == 0; }, 60000)) << "the capture did not end";
    ASSERT_TRUE(waitFor([&] { return !context("seekTarget")->property("isRunning").toBool(); }, 10000));
    ASSERT_EQ(m_plc.word(404), 0) << "a station failed its capture";
    // The placements the capture computed are the sheets', within the vision tolerance.
    for (int station : {0, 1}) {
        SCOPED_TRACE(station);
        const DstPolygonInfo p = KGalvoCali::ins()->getDstPolygonInfo(station * 2, 1);
        EXPECT_NEAR(p.angle, sheets[station].angle, 0.05);
        EXPECT_NEAR(p.offsetX, sheets[station].shift.x(), 0.02);
        EXPECT_NEAR(p.offsetY, sheets[station].shift.y(), 0.02);
    }

    const std::string code = "GL77+SHEET+0001";
    readPart(code);
    ASSERT_FALSE(HasFatalFailure());

    std::vector<ov::peer::MesRequest> posts;
    const auto collectPosts = [&] {
        posts = tracePosts();
        return !posts.empty();
    };

    // A dry run first, which the PLC starts as it starts a job: it runs to its end, and as it
    // processed no part it reports none. (Its end is reported to the MES before the echo is
    // cleared.)
    call(context("cutter"), "setNullCut", {true});
    m_plc.setWord(300, plcWord("C900"));
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == plcWord("C900"); }, 10000)) << "no echo of the dry run";
    m_plc.setWord(300, 0);
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == 0; }, 90000)) << "the dry run did not end";
    ASSERT_TRUE(CuttingThreadContorls::ins()->lastJobCompleted());
    ASSERT_TRUE(CuttingThreadContorls::ins()->lastJobDryRun());
    EXPECT_FALSE(collectPosts()) << "a dry run uploaded a trace record";

    // The start request: the job runs on the stations with glass, and at its end the echo
    // register is cleared, so the PLC knows the request is served.
    clearCardLines();
    m_plc.setWord(300, plcWord("C900"));
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == plcWord("C900"); }, 10000)) << "no echo of the start";
    m_plc.setWord(300, 0);
    QObject* job = context("cutThreadCtrl");
    ASSERT_TRUE(waitFor([&] { return m_plc.word(400) == 0; }, 90000)) << "the job did not end";
    EXPECT_FALSE(job->property("isRunning").toBool());
    EXPECT_TRUE(CuttingThreadContorls::ins()->lastJobCompleted());
    EXPECT_FALSE(CuttingThreadContorls::ins()->lastJobDryRun());

    // Heads 1 and 3 (the stations with glass) drilled every hole of the drawing, each where its
    // station's placement puts it, with the laser on only on the holes' outlines.
    const std::vector<CardLine> lines = cardLines();
    expectDrilled(lines, 1, 1, KGalvoCali::ins()->getDstPolygonInfo(0, 1), 0, QPointF());
    expectDrilled(lines, 3, 2, KGalvoCali::ins()->getDstPolygonInfo(2, 1), 0.2, {1.5, -0.5});
    // Nothing went to the heads of the stations without glass.
    EXPECT_TRUE(galvoRun(lines, 1, 2).marks.empty());
    EXPECT_TRUE(galvoRun(lines, 2, 2).marks.empty());

    // Red light and modulation are off on both cards at the end, and the end pulse went out.
    for (int card : {1, 2}) {
        SCOPED_TRACE(card);
        EXPECT_EQ(lastOf(lines, card, {"FLC MO,"}), "FLC MO,0");
        const std::string rl = lastOf(lines, card, {"FLC RL,"});
        EXPECT_TRUE(rl.empty() || rl == "FLC RL,0") << rl;
    }
    EXPECT_TRUE(endPulse(lines)) << "no end pulse on card 1's output";

    // The completed job uploads the part's trace record: head 1 drilled the part read first.
    ASSERT_TRUE(waitFor(collectPosts, 15000))
        << "no trace record after the job: " << messages().filter(QStringLiteral("上传")).join('|').toStdString();
    waitFor([] { return false; }, 500);
    collectPosts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(serialOf(posts[0]), code);
}

TEST_F(DrillRoad, AJobStartedBeforeTheLastOnesUploadRanStillUploadsIt)
{
    prepareJob();
    ASSERT_FALSE(HasFatalFailure());
    m_camera.clearScene();
    placeSheet(QPointF(), 0.5, {0.2, -0.1});
    const std::string code = "GL77+SHEET+0002";
    readPart(code);
    ASSERT_FALSE(HasFatalFailure());

    CuttingThreadContorls* c = CuttingThreadContorls::ins();
    call(context("cutThreadCtrl"), "startFourLaserHeadDrill", {true, false, false, false});
    ASSERT_TRUE(waitFor([&] { return c->isRunning(); }, 10000));
    // This thread does not turn from here until the next job runs: the job's end and the next
    // start (as the PLC's loop gives it) both come before the upload queued to it.
    const QDeadlineTimer ended(60000);
    while (!c->isFinished() && !ended.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(c->isFinished()) << "the job did not end";
    ASSERT_TRUE(c->lastJobCompleted());
    c->startFourLaserHeadDrill(true, false, false, false);
    const QDeadlineTimer started(10000);
    while (!c->isRunning() && !started.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(c->isRunning()) << "the next job did not start";
    // Stopped before it can complete: the record can only be the first job's.
    c->setStopFlag(true);

    ASSERT_TRUE(waitFor([&] { return !tracePosts().empty(); }, 15000))
        << "the ended job's trace record was skipped: " << messages().join('|').toStdString();
    EXPECT_EQ(serialOf(tracePosts().front()), code);
    ASSERT_TRUE(waitFor([&] { return c->isFinished(); }, 30000));
    EXPECT_FALSE(c->lastJobCompleted());
    EXPECT_EQ(tracePosts().size(), 1u);
}
