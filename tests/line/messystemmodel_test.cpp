// The trace model: its station rows, its JSON files, the upload choice by model code, and the
// upload of a read code against the MES agent peer.
#include "base/ovclock.h"
#include "common/testsupport.h"
#include "line/codereader.h"
#include "line/merodril.h"
#include "line/messystemmodel.h"
#include "motion/motionfixture.h"
#include "tests/peers/mespeer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The model and the code reader are process-wide singletons, so a value one test leaves behind is
// what the next one starts from. TearDown puts back what the tests share, and a test that touches
// anything else resets it itself at its end.
class TraceModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old working directory is kept before the switch because TearDown returns to it. The
        // data directory is made first, since setCurrent fails on a directory that does not exist.
        m_cwd = QDir::currentPath();
        QDir().mkpath(m_app.dataDir());
        QDir::setCurrent(m_app.dataDir());
        m->onInit();
        // Capturing starts after onInit, so what the model logs while it initialises cannot
        // satisfy a check in a test body.
        m_log = std::make_unique<motiontest::LogCapture>();
    }
    void TearDown() override
    {
        m_log.reset();
        // The process has to leave the temporary directory here, because m_app is destroyed with
        // the fixture only after TearDown has run.
        QDir::setCurrent(m_cwd);
        // These are the values the tests expect at their start: "1" in row 0, and the long station
        // id that must survive a partial reload. onInit then runs again with them in place.
        m->setHead_id("1");
        m->setStation_id("Site_LineID_MachineID_StationName");
        m->onInit();
        codeReader::ins()->clearSet();
    }
    QString info(int row) const { return m->data(m->index(row), MESSystemModel::InfoStrRole).toString(); }
    // The uploads run off the GUI thread; this waits until no record is left with the agent.
    bool uploaded() const
    {
        // Both conditions are needed, as a record can be pending with no upload running while it
        // waits for a retry. The result is false when 20 seconds pass first, so callers assert on
        // it.
        return ov::test::waitUntil([this] { return m->pendingTraces() == 0 && !m->uploading(); }, 20000);
    }

    MESSystemModel* m = MESSystemModel::ins();
    ov::test::TempAppDir m_app;
    QString m_cwd;
    std::unique_ptr<motiontest::LogCapture> m_log;
};

} // namespace

namespace {

// The part serials of the records the agent was sent, in order.
QStringList postedSerials(const ov::peer::MesPeer& agent)
{
    // The list gets one entry per request, so a record sent twice appears twice. A body without
    // data at serials/mr_ss adds an empty string and is not skipped.
    QStringList s;
    for (const auto& r : agent.requests())
        s << QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
                 .object()["serials"]
                 .toObject()["mr_ss"]
                 .toString();
    return s;
}

} // namespace

TEST_F(TraceModelTest, SixStationRowsAndTheirEdits)
{
    ASSERT_EQ(m->rowCount(), 6);
    const char* titles[] = {"head_id", "fixture_id", "line_id", "software_name", "station_id", "software_version"};
    for (int i = 0; i < 6; ++i) {
        // Rows count from 0 but the index shown counts from 1, so row 0 reads "1" and row 5 reads
        // "6".
        EXPECT_EQ(m->data(m->index(i), MESSystemModel::IndexRole).toString(), QString::number(i + 1));
        EXPECT_EQ(m->data(m->index(i), MESSystemModel::InfoTitleRole).toString(), titles[i]);
    }
    EXPECT_EQ(info(0), "1");
    EXPECT_EQ(info(3), "VTRMarking");
    // A role outside the model's own gives an invalid QVariant, even for a row that exists.
    EXPECT_FALSE(m->data(m->index(0), Qt::DisplayRole).isValid());

    // An edit takes three steps: choose the row, set the text, then commit with setData2. Row 4 is
    // station_id in the titles above, so the commit must reach both the property and the row's
    // text.
    m->setNCurrentRow(4);
    m->setCurInfoStr("ST-9");
    m->setData2();
    EXPECT_EQ(m->station_id(), "ST-9");
    EXPECT_EQ(info(4), "ST-9");
    // The spy is made after the valid edit, so it counts only what the next commit emits. Row 6 is
    // one past the last row, and committing there must change nothing and signal nothing.
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    m->setNCurrentRow(6);
    m->setData2();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m->getTraceDataInfoStr(4), "ST-9");
    // A row outside the table reads as an empty string.
    EXPECT_EQ(m->getTraceDataInfoStr(9), "");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("data测试:")));
}

TEST_F(TraceModelTest, TheRecordFiles)
{
    // A serial is set first to show that the saved file does not carry it: mr_ss is written as "20
    // digit", while head_id comes from the model.
    m->setMr_ss("SERIAL-1");
    m->saveToJson();
    const QJsonObject saved = QJsonDocument::fromJson(m_app.readFile("data/Trace2.json")).object();
    EXPECT_EQ(saved["serials"].toObject()["mr_ss"].toString(), "20 digit");
    EXPECT_EQ(
        saved["data"].toObject()["insight"].toObject()["test_station_attributes"].toObject()["head_id"].toString(),
        "1");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("Trace数据保存成功")));

    // Saving writes Trace2.json but loading reads Trace.json, so a reload directly after a save
    // still finds nothing to read.
    m->reloadJson();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("未读取成功")));
    m_app.writeFile("data/Trace.json",
                    R"({"data":{"insight":{"test_station_attributes":{"head_id":"7"}}},"serials":{"mr_ss":"M1"}})");
    m->reloadJson();
    // Only the fields present in the file are replaced. head_id goes from "1" to "7" in the
    // property and in row 0, while station_id, absent from the file, keeps its value.
    EXPECT_EQ(m->head_id(), "7");
    EXPECT_EQ(info(0), "7");
    EXPECT_EQ(m->mr_ss(), "M1");
    EXPECT_EQ(m->station_id(), "Site_LineID_MachineID_StationName");
    // TearDown does not reset mr_ss, so without this line "M1" would stay in the singleton for
    // later tests.
    m->setMr_ss("FVH0000000000000SAMPLE");
}

TEST_F(TraceModelTest, UploadsByModelCode)
{
    // With no configuration file yet, the answer is not to upload.
    EXPECT_FALSE(m->anayIsSend("xxAB12yy"));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("不存在")));
    m_app.writeFile("data/trace/traceConfig.ini", "[General]\nAB12=1\nCD34=0\n");
    // A key matches anywhere inside the code: "xxAB12yy" contains AB12, whose value 1 means
    // upload. "xxZZyy" contains neither key, and CD34 is found but its value 0 turns the upload
    // off.
    EXPECT_TRUE(m->anayIsSend("xxAB12yy"));
    EXPECT_FALSE(m->anayIsSend("xxZZyy"));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("配置文件未找到该型号:xxZZyy")));
    EXPECT_FALSE(m->anayIsSend("CD34"));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("查询到的value:0")));

    ov::peer::MesPeer agent;
    ASSERT_TRUE(agent.start());
    // The port is known only once the peer has started, so the endpoint is set after start().
    ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(agent.port())));
    m->sendTrace(1); // no read yet
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("不上传")));
    // Head numbers count from 1 and the lists from 0, so head 1 takes the first code and the first
    // read time.
    codeReader::ins()->setRCodes({"AB12+X+Y"});
    codeReader::ins()->setCurReadTime({"2026-01-05 08:00:00"});
    m->sendTrace(1);
    ASSERT_TRUE(uploaded());
    // Exactly one request also proves that the sendTrace call made before the read posted nothing.
    ASSERT_EQ(agent.requests().size(), 1u);
    // The unit serial is the part before the first plus sign, "AB12" out of "AB12+X+Y", whereas
    // mr_ss carries the whole code.
    EXPECT_EQ(m->unit_serial_number(), "AB12");
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(agent.requests()[0].body)).object();
    const QJsonObject ta = doc["data"].toObject()["insight"].toObject()["test_attributes"].toObject();
    EXPECT_EQ(doc["serials"].toObject()["mr_ss"].toString(), "AB12+X+Y");
    EXPECT_EQ(ta["unit_serial_number"].toString(), "AB12");
    EXPECT_EQ(ta["uut_start"].toString(), "2026-01-05 08:00:00");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("trace 上传结果ret:")));

    QSignalSpy done(m, &MESSystemModel::agentTestDone);
    m->test2();
    m->test();
    // The results arrive through the signal, so the test waits for both before it looks at the
    // requests. Index 0 is the upload above, and the two calls add indexes 1 and 2.
    ASSERT_TRUE(ov::test::waitUntil([&] { return done.count() == 2; }));
    EXPECT_EQ(done.at(0).at(0).toInt(), 0);
    ASSERT_EQ(agent.requests().size(), 3u);
    EXPECT_EQ(agent.requests()[2].method, "GET");
    // Like mr_ss, this property is outside what TearDown restores.
    m->setUnit_serial_number("FVH0000000000000SAMPLE");
}

TEST_F(TraceModelTest, AJobUploadsTheReadsOfItsHeadsOnce)
{
    m_app.writeFile("data/trace/traceConfig.ini", "[General]\nJOB7=1\n");
    ov::peer::MesPeer agent;
    ASSERT_TRUE(agent.start());
    ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(agent.port())));
    const auto serials = [&] { return postedSerials(agent); };
    // The position in the list is the head: head 1 has JOB7-A, head 2 JOB7-B and head 3 JOB7-C.
    // Head 4 would need a fourth entry, so it is passed over.
    codeReader::ins()->setRCodes({"JOB7-A", "JOB7-B", "JOB7-C"});
    codeReader::ins()->setCurReadTime({"2026-01-05 08:00:00", "2026-01-05 08:00:01", "2026-01-05 08:00:02"});
    // Head 2 did not work, head 4 has no read.
    m->sendJobTraces({1, 3, 4});
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(serials(), QStringList({"JOB7-A", "JOB7-C"}));
    // A later job reports only reads not yet reported: head 2's now, then a new read of head 1.
    m->sendJobTraces({1, 2, 3, 4});
    ASSERT_TRUE(uploaded());
    // Heads 1 and 3 work again here with the same code and time as before, so only JOB7-B is
    // added.
    EXPECT_EQ(serials(), QStringList({"JOB7-A", "JOB7-C", "JOB7-B"}));
    // Only head 1 gets a new code and a new time. The other two pairs are repeated unchanged,
    // which marks them as reads already reported.
    codeReader::ins()->setRCodes({"JOB7-D", "JOB7-B", "JOB7-C"});
    codeReader::ins()->setCurReadTime({"2026-01-05 09:00:00", "2026-01-05 08:00:01", "2026-01-05 08:00:02"});
    m->sendJobTraces({1, 2, 3, 4});
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(serials(), QStringList({"JOB7-A", "JOB7-C", "JOB7-B", "JOB7-D"}));
    // The client is a singleton too, and the peer's port ends with this test, so the default is
    // put back for whatever runs next.
    MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), MERODril::kDefaultPort);
}

TEST_F(TraceModelTest, AFailedUploadWaitsAndGoesAgainInOrderUntilTheAgentTakesIt)
{
    m_app.writeFile("data/trace/traceConfig.ini", "[General]\nJOB8=1\n");
    ov::peer::MesPeer agent;
    ASSERT_TRUE(agent.start());
    ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(agent.port())));
    const auto serials = [&] { return postedSerials(agent); };
    // The agent refuses the first record: it waits, and the one after it waits behind it.
    agent.addAnswer({500, "{\"error\":\"database busy\"}", 0, false});
    // The second time is used again for the next job, so that JOB8-B counts there as the same read
    // and is not queued twice.
    const QStringList times{"2026-01-05 08:00:00", "2026-01-05 08:00:01"};
    // This form is handed the codes and times directly, so the code reader plays no part in the
    // test.
    m->sendJobTraces({1, 2}, {"JOB8-A", "JOB8-B"}, times);
    // uploaded() would not do here, since it needs an empty queue and the refused record stays in
    // it. A scheduled retry is the sign that the attempt has ended.
    ASSERT_TRUE(ov::test::waitUntil([&] { return m->retryScheduled(); }, 20000));
    EXPECT_FALSE(m->uploading());
    EXPECT_EQ(serials(), QStringList({"JOB8-A"}));
    // Both records still count as pending: JOB8-A was refused and JOB8-B was never sent.
    EXPECT_EQ(m->pendingTraces(), 2);
    EXPECT_TRUE(m->retryScheduled());
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("HTTP状态 500")));
    EXPECT_TRUE(m_log->has(QtWarningMsg, QStringLiteral("database busy")));

    // The next job sends them first, in order, then its own; each once.
    m->sendJobTraces({1, 2}, {"JOB8-C", "JOB8-B"}, {"2026-01-05 09:00:00", times[1]});
    ASSERT_TRUE(uploaded());
    // JOB8-A appears twice, once refused and once taken. JOB8-B follows once although two jobs
    // named it, and JOB8-C comes last.
    EXPECT_EQ(serials(), QStringList({"JOB8-A", "JOB8-A", "JOB8-B", "JOB8-C"}));
    EXPECT_EQ(m->pendingTraces(), 0);
    EXPECT_FALSE(m->retryScheduled());
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("上传成功, HTTP状态 200, 回复: {}")));

    // Without a next job the timer sends it again (a minute in three seconds).
    ov::Clock::ins().setScaled(20);
    agent.addAnswer({200, "", 0, true}); // an agent that does not answer in time
    m->sendJobTraces({1}, {"JOB8-D"}, {"2026-01-05 10:00:00"});
    EXPECT_EQ(m->pendingTraces(), 1);
    // At twenty times the speed the 10000 ms time-out passes in about half a second. Waiting for
    // its message first makes sure the first attempt failed before the retry is awaited.
    ASSERT_TRUE(ov::test::waitUntil(
        [&] { return m_log->has(QtWarningMsg, QStringLiteral("3.Trace镭码_vb_bc_qc上传超时 (10000 ms)")); }, 20000));
    ASSERT_TRUE(uploaded());
    // The clock is shared by the process, and this fixture's TearDown does not set it back.
    ov::Clock::ins().setReal();
    EXPECT_EQ(serials(), QStringList({"JOB8-A", "JOB8-A", "JOB8-B", "JOB8-C", "JOB8-D", "JOB8-D"}));
    EXPECT_FALSE(m->retryScheduled());
    MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), MERODril::kDefaultPort);
}

TEST_F(TraceModelTest, TheWindowsAgentCallsReturnWhileTheAgentIsSilent)
{
    m_app.writeFile("data/trace/traceConfig.ini", "[General]\nJOB9=1\n");
    ov::peer::MesPeer agent;
    ASSERT_TRUE(agent.start());
    ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(agent.port())));
    // The agent takes each request and never answers.
    agent.setResponder([](const ov::peer::MesRequest&) { return ov::peer::MesAnswer{200, "", 0, true}; });
    // The spy has to exist before the first call, or an early result would be missed.
    QSignalSpy done(m, &MESSystemModel::agentTestDone);
    // Each call is back while the agent still holds the request before it.
    m->test2();
    // Once the agent holds the request of test2, the two calls that follow have to queue behind an
    // exchange that cannot finish.
    ASSERT_TRUE(agent.waitForRequests(1, 20000));
    m->test();
    m->sendJobTraces({1}, {"JOB9-A"}, {"2026-01-05 11:00:00"});
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(m->uploading());
    EXPECT_EQ(m->pendingTraces(), 1);
    // The agent going away ends the exchanges: their results come back, in order, and the
    // record waits for its retry.
    agent.stop();
    ASSERT_TRUE(ov::test::waitUntil([&] { return done.count() == 2 && m->retryScheduled(); }, 40000));
    // A result of 1 reports a failed exchange, where the answered calls in the upload test gave 0.
    EXPECT_EQ(done.at(0).at(0).toInt(), 1);
    EXPECT_EQ(done.at(1).at(0).toInt(), 1);
    EXPECT_FALSE(m->uploading());
    EXPECT_EQ(m->pendingTraces(), 1);
    // Only the request of test2 ever reached this agent. The other two exchanges were still
    // waiting their turn when it stopped.
    EXPECT_EQ(agent.requests().size(), 1u);
    // An agent that answers takes it at the next job's end.
    ov::peer::MesPeer back;
    ASSERT_TRUE(back.start());
    ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(back.port())));
    // An empty head list adds no record, yet it still starts the queue, so JOB9-A goes out without
    // waiting for the retry timer.
    m->sendJobTraces({});
    ASSERT_TRUE(uploaded());
    EXPECT_EQ(postedSerials(back), QStringList({"JOB9-A"}));
    EXPECT_FALSE(m->retryScheduled());
    MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), MERODril::kDefaultPort);
}
