// The MES trace client through its exported functions, resolved by name, against the MES
// agent peer.
#include "base/ovclock.h"
#include "line/merodril.h"
#include "motion/motionfixture.h"
#include "tests/peers/mespeer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

using ov::peer::MesAnswer;
using ov::peer::MesPeer;

namespace {

using InitialFn = int (*)();
using SendFn = int (*)(QStringList, QStringList*);
using CheckFn = int (*)(QStringList, TraceCheckResult*);
using LastErrFn = int (*)(QString*);

// The lookup searches the symbols visible in the running process and gives null for a name that is
// not exported, which is why callers assert on the pointers. The cast checks nothing, so F must
// match the real signature exactly.
template <class F>
F resolve(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Each value names its own position, "v0" up to "v(n-1)", so a field in the posted record shows
// which list entry it was filled from.
QStringList items(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("v%1").arg(i);
    return out;
}

// Each test gets its own agent and points the shared client at it. The exported functions are
// called through the looked-up pointers, the way a caller that knows only their names would use
// them.
class MesTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test calls a null
        // pointer or talks to an agent that did not start.
        ASSERT_TRUE(m_peer.start());
        ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_peer.port())));
        m_le = resolve<SendFn>("MR_SendTrace_vb_bc_le");
        m_qc = resolve<SendFn>("MR_SendTrace_vb_bc_qc");
        m_check = resolve<CheckFn>("MR_TraceCheck");
        m_lastErr = resolve<LastErrFn>("GetLastErr");
        ASSERT_TRUE(m_le && m_qc && m_check && m_lastErr);
    }
    // Resetting the clock here lets a test speed it up and leave early on a failed assertion
    // without slowing or speeding the tests after it.
    void TearDown() override { ov::Clock::ins().setReal(); }
    QString lastError()
    {
        QString t;
        m_lastErr(&t);
        return t;
    }
    MesPeer m_peer;
    SendFn m_le = nullptr;
    SendFn m_qc = nullptr;
    CheckFn m_check = nullptr;
    LastErrFn m_lastErr = nullptr;
};

} // namespace

// The return codes alone do not tell what happened: a repeated initialise and a repeated finish
// both return 0, and just the last error text shows that there was nothing to do.
TEST(MesExports, InitialAndFinishKeepTheirObjects)
{
    auto initial = resolve<InitialFn>("MR_API_Initial");
    auto finish = resolve<InitialFn>("MR_API_Finish");
    auto lastErr = resolve<LastErrFn>("GetLastErr");
    auto check = resolve<CheckFn>("MR_TraceCheck");
    auto le = resolve<SendFn>("MR_SendTrace_vb_bc_le");
    ASSERT_TRUE(initial && finish && lastErr && check && le);
    // A fresh process: the client comes into being at its first call.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The threadsafe style starts the test program anew for this statement, so no earlier call can
    // have set the error text. The child reports the comparison through its exit code, and _Exit
    // ends it without running static destructors.
    EXPECT_EXIT(
        {
            QString first;
            resolve<LastErrFn>("GetLastErr")(&first);
            std::_Exit(first == QLatin1String("Inital_Extern_shared_str") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    QString t;
    EXPECT_EQ(initial(), 0);
    lastErr(&t);
    EXPECT_EQ(t, QStringLiteral("//3、镭VB码，上传镭码数据接口对象已存在，初始化失败"));
    // The first call releases the object. The second finds it gone, still returns 0, and leaves
    // the text checked below.
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(finish(), 0);
    lastErr(&t);
    EXPECT_EQ(t, QStringLiteral("3、镭VB码，上传镭码数据接口对象已释放，释放失败"));
    TraceCheckResult r;
    QStringList ids;
    // Between finish and the next initialise, calls return 1. The upload gets its full 23 values,
    // so the failure comes from the released object and not from the count.
    EXPECT_EQ(check(QStringList{"A"}, &r), 1);
    EXPECT_EQ(le(items(23), &ids), 1);
    lastErr(&t);
    EXPECT_TRUE(t.contains(QStringLiteral("已释放"))) << t.toStdString();
    // The client is shared by the whole process, so it is made again for the tests that follow.
    EXPECT_EQ(initial(), 0);
}

TEST_F(MesTraceTest, UploadsPostTheRecordAsSortedIndentedJson)
{
    // The list starts with a marker to show that a rejected call leaves the output alone, while a
    // successful one replaces it rather than appending.
    QStringList ids{"old"};
    // Each form insists on its exact count, 23 for le and 14 for qc. One value too few is refused
    // before anything is sent, so the agent has seen no request.
    EXPECT_EQ(m_le(items(22), &ids), 1);
    EXPECT_EQ(ids, QStringList{"old"});
    EXPECT_EQ(lastError(), QStringLiteral("3.Trace镭码_vb_bc_le：要发送的数据格式不是23个不正确"));
    EXPECT_EQ(m_qc(items(13), &ids), 1);
    EXPECT_EQ(lastError(), QStringLiteral("3.Trace镭码_vb_bc_qc：要发送的数据格式不是14个不正确"));
    EXPECT_TRUE(m_peer.requests().empty());

    m_peer.addAnswer({200, "{\"id\":\"abc\"}", 0, false});
    EXPECT_EQ(m_le(items(23), &ids), 0);
    EXPECT_EQ(ids, QStringList{"abc"});
    ASSERT_EQ(m_peer.requests().size(), 1u);
    const ov::peer::MesRequest req = m_peer.requests()[0];
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, "/v2/logs");
    EXPECT_EQ(req.headers.at("content-type"), "application/json");
    const QByteArray body = QByteArray::fromStdString(req.body);
    // The agent gets indented JSON, four spaces a level, and not the compact form.
    EXPECT_TRUE(body.startsWith("{\n    \"data\": {\n        \"insight\": {\n")) << req.body;
    // Keys are sorted by character code, which puts capitals before small letters: the S of
    // STATION_STRING comes before the b of batch_number.
    EXPECT_LT(body.indexOf("\"STATION_STRING\""), body.indexOf("\"batch_number\""));
    EXPECT_LT(body.indexOf("\"data\""), body.indexOf("\"serials\""));
    const QJsonObject doc = QJsonDocument::fromJson(body).object();
    const QJsonObject insight = doc["data"].toObject()["insight"].toObject();
    // The order of the values is the contract with callers. The first becomes the serial, v10 the
    // station, v12 the fixture, v18 the vendor and the last, v22, the project code.
    EXPECT_EQ(doc["serials"].toObject()["mr_ss"].toString(), "v0");
    EXPECT_EQ(insight["test_station_attributes"].toObject()["station_id"].toString(), "v10");
    EXPECT_EQ(insight["uut_attributes"].toObject()["fixture_id"].toString(), "v12");
    EXPECT_EQ(insight["uut_attributes"].toObject()["machine_vendor"].toString(), "v18");
    EXPECT_EQ(doc["data"].toObject()["properties"].toObject()["Project_Code"].toString(), "v22");

    // A reply without an id still counts as success, and the list then holds one empty string.
    m_peer.addAnswer({200, "{}", 0, false});
    EXPECT_EQ(m_qc(items(14), &ids), 0);
    EXPECT_EQ(ids, QStringList{""});
    const QJsonObject qc = QJsonDocument::fromJson(QByteArray::fromStdString(m_peer.requests()[1].body)).object();
    // The short record has no properties block, and its last value, v13, lands in machine_vendor,
    // which the long form fills from v18.
    EXPECT_FALSE(qc["data"].toObject().contains("properties"));
    EXPECT_EQ(qc["data"].toObject()["insight"].toObject()["uut_attributes"].toObject()["machine_vendor"].toString(),
              "v13");
}

TEST_F(MesTraceTest, UploadFailuresEndInTheirErrorTexts)
{
    QStringList ids;
    // Callers see the same text for an empty reply and for a status of 500, even when that one has
    // a body. Only a 200 whose body is not JSON gets the second text.
    const struct {
        MesAnswer answer;
        const char* error;
    } cases[] = {{{200, "", 0, false}, "3.Trace镭码_vb_bc_le回复为空。"},
                 {{500, "{\"id\":\"x\"}", 0, false}, "3.Trace镭码_vb_bc_le回复为空。"},
                 {{200, "xyz", 0, false}, "3.Trace镭码_vb_bc_le:无效的JSON响应数据"}};
    for (const auto& c : cases) {
        m_peer.addAnswer(c.answer);
        EXPECT_EQ(m_le(items(23), &ids), 1) << c.error;
        EXPECT_EQ(lastError(), QString::fromUtf8(c.error));
    }
    // The clock is sped up only for the silent case. At a factor of 100, a 10000 ms wait takes
    // about a tenth of a second.
    ov::Clock::ins().setScaled(100);
    m_peer.addAnswer({200, "{}", 0, true});
    const qint64 start = ov::steadyMs();
    EXPECT_EQ(m_le(items(23), &ids), 1);
    // steadyMs follows the scaled clock, so the difference can be compared with the limit
    // directly. It must not be smaller, which would mean that the call gave up early.
    EXPECT_GE(ov::steadyMs() - start, MERODril::kRequestMs);
    EXPECT_EQ(lastError(), QStringLiteral("3.Trace镭码_vb_bc_le回复为空。"));
}

TEST_F(MesTraceTest, FailedRequestsLogWhatTheAgentAnsweredOrThatItDidNot)
{
    motiontest::LogCapture log;
    QStringList ids;
    m_peer.addAnswer({500, "{\"error\":\"no such station\"}", 0, false});
    EXPECT_EQ(m_qc(items(14), &ids), 1);
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("HTTP状态 500, 回复: {\"error\":\"no such station\"}")));
    // No answer is queued for this call, so the peer gives its default, status 200 with an empty
    // object.
    EXPECT_EQ(m_qc(items(14), &ids), 0);
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("3.Trace镭码_vb_bc_qc上传成功, HTTP状态 200, 回复: {}")));

    // A check the agent leaves unanswered timed out; the exported text stays the empty reply's.
    ov::Clock::ins().setScaled(100);
    m_peer.addAnswer({200, "{}", 0, true});
    TraceCheckResult r;
    EXPECT_EQ(m_check(QStringList{"S1"}, &r), 1);
    EXPECT_EQ(lastError(), QStringLiteral("5、Trace卡站接口回复为空"));
    EXPECT_TRUE(log.has(QtWarningMsg, QStringLiteral("5、卡站接口请求超时 (10000 ms)")));
    // The log and the error text differ on purpose of the check: the caller reads "empty reply",
    // but the log must name the time-out and not claim that a reply came.
    EXPECT_FALSE(log.has(QtInfoMsg, QStringLiteral("5、卡站接口回复为空")));
}

TEST_F(MesTraceTest, TheStationCheckSendsTheSerialWholeAndParsesTheReply)
{
    TraceCheckResult r;
    m_peer.addAnswer({200, "{\"pass\":true,\"control_id\":[\"c1\",2],\"processes\":[]}", 0, false});
    // The serial contains a plus, an ampersand and an equals sign. Unless they are encoded, the
    // ampersand would split it into a third query item and the plus could be read as a space.
    EXPECT_EQ(m_check(QStringList{"A+B&serial_type=x"}, &r), 0);
    const ov::peer::MesRequest req = m_peer.requests().back();
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.path, "/v2/process_control");
    ASSERT_EQ(req.query.size(), 2u);
    EXPECT_EQ(req.query[0], (std::pair<std::string, std::string>{"serial", "A+B&serial_type=x"}));
    EXPECT_EQ(req.query[1], (std::pair<std::string, std::string>{"serial_type", "mr_ss"}));
    EXPECT_EQ(r.pass, QStringList{"true"});
    // A missing list is reported as a text in the list itself, and the call still succeeds.
    EXPECT_EQ(r.choice_ids, QStringList{"choice_ids字段不存在"});
    // Entries that are not strings are dropped: from "c1" and 2 only "c1" remains.
    EXPECT_EQ(r.control_id, QStringList{"c1"});

    // The first process is complete, the second lacks its after object and the third has nothing
    // but an id, so the reply is sound JSON that breaks off partway through the list.
    m_peer.addAnswer(
        {200,
         "{\"pass\":false,\"choice_ids\":[],\"control_id\":[],\"processes\":[{\"id\":\"1\",\"name\":\"a\","
         "\"pass\":true,\"event\":\"e\",\"after\":{\"got\":\"g\",\"want\":\"w\"}},{\"id\":\"2\",\"name\":\"b\","
         "\"pass\":false,\"event\":\"f\"},{\"id\":\"3\"}]}",
         0, false});
    EXPECT_EQ(m_check(QStringList{"S1"}, &r), 1);
    EXPECT_EQ(lastError(), QStringLiteral("5、Trace卡站接口:无效的after响应数据"));
    // What was read before the error stays in the result: six fields for the first process, four
    // for the second, none for the third. After a return of 1 the result may therefore be partly
    // filled.
    ASSERT_EQ(r.processes.size(), 2);
    EXPECT_EQ(r.processes[0], (QStringList{"1", "a", "true", "e", "g", "w"}));
    EXPECT_EQ(r.processes[1], (QStringList{"2", "b", "false", "f"}));

    // A JSON array parses well, but the reply has to be an object, so "[1]" ends in the same text
    // as broken JSON.
    const std::pair<MesAnswer, const char*> failures[] = {
        {{200, "", 0, false}, "5、Trace卡站接口回复为空"},
        {{200, "[1]", 0, false}, "5、Trace卡站接口:无效的JSON响应数据"}};
    for (const auto& f : failures) {
        m_peer.addAnswer(f.first);
        EXPECT_EQ(m_check(QStringList{"S1"}, &r), 1);
        EXPECT_EQ(lastError(), QString::fromUtf8(f.second));
    }
    EXPECT_EQ(m_check(QStringList{"a", "b"}, &r), 1);
    EXPECT_EQ(lastError(), QStringLiteral("Trace卡站接口：要发送的数据格式不是1个不正确"));
}

TEST_F(MesTraceTest, CallsFromTwoThreadsKeepTheirOwnResults)
{
    // The agent passes serial A1 and refuses B2, each answer a little late.
    m_peer.setResponder([](const ov::peer::MesRequest& r) {
        // The query is tested for emptiness first, because its first item is read right after.
        const bool a = !r.query.empty() && r.query[0].second == "A1";
        return MesAnswer{
            200, a ? "{\"pass\":true,\"choice_ids\":[\"A1\"]}" : "{\"pass\":false,\"choice_ids\":[\"B2\"]}", 5, false};
    });
    // Both workers count into this, so it has to be atomic.
    std::atomic<int> wrong{0};
    auto worker = [&](const QString& serial, const QString& pass) {
        for (int i = 0; i < 10; ++i) {
            TraceCheckResult r;
            // A refusal is still a successful exchange: B2 expects a return of 0 with pass
            // "false". Since each answer carries its serial, a reply handed to the wrong thread
            // shows up at once.
            if (m_check(QStringList{serial}, &r) != 0 || r.pass != QStringList{pass}
                || r.choice_ids != QStringList{serial})
                ++wrong;
        }
    };
    std::thread a(worker, QStringLiteral("A1"), QStringLiteral("true"));
    std::thread b(worker, QStringLiteral("B2"), QStringLiteral("false"));
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
    // Two threads with ten checks each make 20 requests, so none was lost or sent twice.
    EXPECT_EQ(m_peer.requests().size(), 20u);
}
