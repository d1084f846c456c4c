// One barcode read against the reader, PLC and MES agent peers: the verdict and code words,
// the station check and the record file.
#include "base/ovclock.h"
#include "common/testsupport.h"
#include "line/codereader.h"
#include "line/merodril.h"
#include "line/plccomm.h"
#include "motion/motionfixture.h"
#include "tests/peers/mespeer.h"
#include "tests/peers/plcpeer.h"
#include "tests/peers/readerpeer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using ov::peer::MesAnswer;
using ov::peer::ReaderAnswer;
using Lines = std::vector<std::string>;

namespace {

// Expected frame for writing one word, with the register as both first and last address. The
// register number has three digits, which the zeros pad to five: "490" and "0100" give
// %01#WDD00490004900100** and a carriage return.
std::string wd(const std::string& dt, const std::string& word) { return "%01#WDD00" + dt + "00" + dt + word + "**\r"; }

// Runs the reader object against three local peers. The reader, PLC and agent clients are shared
// objects that outlive a test, so SetUp points them at this test's peers and clears the reader's
// set, and TearDown puts back the port, the check, the set, the clock and the working directory.
// Tests queue peer answers first, then call read(), then look at what the peers received.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_reader.start());
        ASSERT_TRUE(m_plc.start());
        ASSERT_TRUE(m_mes.start());
        ASSERT_TRUE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_plc.port())));
        // Closed after the endpoint changes, so that a connection left from an earlier test is not
        // used for this one.
        PlcComm::ins()->Close();
        ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_mes.port())));
        r()->setAddress(QStringLiteral("127.0.0.1"));
        r()->setPort(m_reader.port());
        r()->setTraceCheck(false);
        r()->clearSet();
        m_cwd = QDir::currentPath();
        // The folder has to exist before it can become the working directory.
        QDir().mkpath(m_app.dataDir());
        QDir::setCurrent(m_app.dataDir());
        // Capture starts last, so messages from the set-up above do not count.
        m_log = std::make_unique<motiontest::LogCapture>();
    }
    void TearDown() override
    {
        m_log.reset();
        // The working directory belongs to the whole process, so it is moved back before m_app
        // goes away.
        QDir::setCurrent(m_cwd);
        r()->setPort(2002);
        r()->setTraceCheck(false);
        r()->clearSet();
        PlcComm::ins()->Close();
        ov::Clock::ins().setReal();
    }
    static codeReader* r() { return codeReader::ins(); }
    // Starts one read and waits for its end, so the peers' logs and the reader's state can be
    // checked afterwards. A failed assertion here leaves only this helper, not the calling test.
    void read()
    {
        r()->onClickConnect();
        ASSERT_TRUE(r()->wait(20000));
    }
    Lines plc() const { return m_plc.requests(); }
    QString csv() const { return QString::fromLocal8Bit(m_app.readFile(QStringLiteral("data/code.csv"))); }

    ov::test::TempAppDir m_app;
    QString m_cwd;
    ov::peer::ReaderPeer m_reader;
    ov::peer::PlcPeer m_plc;
    ov::peer::MesPeer m_mes;
    std::unique_ptr<motiontest::LogCapture> m_log;
};

const std::string kCode = "ABCDEFGHIJ0123456789"; // 20 characters

std::string hexOf(const std::string& s)
{
    std::string out;
    char b[3];
    // Unsigned, because a negative char would be widened and print more than two digits.
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out;
}

} // namespace

TEST(CodeReaderText, TheCodeFillsDT470ToDT479Exactly)
{
    // Ten registers of two characters take 40 hex digits: AB fills four and zeros the other 36.
    EXPECT_EQ(codeReader::plcText("AB"), "4142" + QString(36, QLatin1Char('0')));
    EXPECT_EQ(codeReader::plcText(QByteArray("\xC3", 1)).left(2), "C3");
    // 25 characters are cut to 20. The expected text is 40 fours with each 44 turned into 41, the
    // code of A.
    EXPECT_EQ(codeReader::plcText(QByteArray(25, 'A')),
              QString(40, QLatin1Char('4')).replace(QRegularExpression("44"), "41"));
    EXPECT_EQ(codeReader::csvField("A1"), "A1");
    EXPECT_EQ(codeReader::csvField("A,\"B"), "\"A,\"\"B\"");
    // A line break of either kind inside a code would start a new row.
    EXPECT_EQ(codeReader::csvField("A\rB"), "\"A\rB\"");
    EXPECT_EQ(codeReader::csvField("A\nB"), "\"A\nB\"");
    // A code that a spreadsheet would take for a formula is written as text.
    const std::pair<const char*, const char*> formulas[] = {
        {"=1+2", "\"'=1+2\""},
        {"+41", "\"'+41\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"=HYPERLINK(\"x\",1)", "\"'=HYPERLINK(\"\"x\"\",1)\""},
        {"A=1", "A=1"},
    };
    // A leading =, +, - or @ brings an apostrophe and quotes; in A=1 the sign is not first, so the
    // field stays as it is.
    for (const auto& f : formulas)
        EXPECT_EQ(codeReader::csvField(QString::fromUtf8(f.first)), QString::fromUtf8(f.second)) << f.first;
}

TEST_F(ReaderTest, ThreeNoReadsAreAFailedRead)
{
    // No answer is queued, so each of the three starts comes back without a code.
    read();
    EXPECT_EQ(m_reader.requests(), (Lines{"start", "start", "start"}));
    const auto t = m_reader.times();
    EXPECT_GE(t[1] - t[0], 95);
    EXPECT_GE(t[2] - t[1], 95);
    EXPECT_EQ(plc(), Lines{"%01#WDD00490004900200**\r"});
    EXPECT_EQ(r()->getCodeString(), "NoRead");
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("读码失败!")));
    // Without a code there is nothing to ask the agent about.
    EXPECT_TRUE(m_mes.requests().empty());
}

TEST_F(ReaderTest, WithoutTheCheckTheCodeGoesToThePlcWithoutARecord)
{
    // The line end is not part of the code: neither the PLC frame nor getCodeString has it below.
    m_reader.addText(kCode + "\r\n");
    read();
    ASSERT_EQ(m_reader.requests(), Lines{"start"});
    // The verdict word goes out before the code. The code's frame opens with < instead of %, and
    // 20 characters fill its 40 digits without padding.
    EXPECT_EQ(plc(), (Lines{wd("490", "0100"), "<01#WDD0047000479" + hexOf(kCode) + "**\r"}));
    EXPECT_EQ(hexOf(kCode).size(), 40u);
    EXPECT_EQ(r()->getCodeString(), QString::fromStdString(kCode));
    EXPECT_FALSE(QFile::exists(m_app.file("data/code.csv")));
    EXPECT_TRUE(r()->RCodes().isEmpty());
    // The agent was asked anyway.
    ASSERT_EQ(m_mes.requests().size(), 1u);
    EXPECT_EQ(m_mes.requests()[0].query[0].second, kCode);
}

TEST_F(ReaderTest, ACheckedReadPassesOnlyWhenTheAgentSaysSo)
{
    r()->setTraceCheck(true);
    // The comma makes the record quote the field, while RCodes keeps the bare code.
    m_reader.addText("C,1\r\n");
    m_mes.addAnswer({200, "{\"pass\":true}", 0, false});
    read();
    EXPECT_EQ(plc().front(), wd("490", "0100"));
    EXPECT_EQ(r()->RCodes(), QStringList{"C,1"});
    EXPECT_EQ(r()->curReadTime().size(), 1);
    EXPECT_TRUE(csv().endsWith(QStringLiteral(",\"C,1\"\n"))) << csv().toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,").match(csv()).hasMatch());

    const std::pair<MesAnswer, const char*> refusals[] = {{{200, "{\"pass\":false}", 0, false}, "pass false"},
                                                          {{500, "", 0, false}, "agent down"}};
    for (const auto& f : refusals) {
        // Cleared so that the comparison below sees only the words of this read.
        m_plc.clearLog();
        m_reader.addText("C2\r\n");
        m_mes.addAnswer(f.first);
        read();
        EXPECT_EQ(plc(), Lines{wd("490", "0200")}) << f.second;
    }
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("读码NG")));
    // Neither refusal added a code; the one from the passed read is still alone in the set.
    EXPECT_EQ(r()->RCodes().size(), 1);

    // The set takes four; the read after the fourth starts a new one.
    r()->clearSet();
    for (int i = 0; i < 5; ++i) {
        m_reader.addText("P" + std::to_string(i) + "\r\n");
        m_mes.addAnswer({200, "{\"pass\":true}", 0, false});
        read();
        // The full set stays readable after the fourth read; it is the fifth that empties it and
        // leaves P4 alone.
        if (i == 3) {
            EXPECT_EQ(r()->RCodes(), (QStringList{"P0", "P1", "P2", "P3"}));
        }
    }
    EXPECT_EQ(r()->RCodes(), QStringList{"P4"});
    EXPECT_EQ(r()->curReadTime().size(), 1);
}

TEST_F(ReaderTest, AnOverfullSetOrAnUnwritableRecordEndsTheReadLogged)
{
    r()->setTraceCheck(true);
    // Five codes are put in directly, since passed reads start a new set after four.
    r()->setRCodes({"1", "2", "3", "4", "5"});
    r()->setCurReadTime({"t"});
    m_reader.addText("Q1\r\n");
    m_mes.addAnswer({200, "{\"pass\":true}", 0, false});
    read();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("条码数量超过4,异常结束")));
    EXPECT_EQ(r()->getCodeString(), "");
    // Emptied so that the next read gets as far as writing the record.
    r()->clearSet();

    // Opening a folder for writing fails whatever rights the user has, which a read-only file
    // would not ensure.
    QDir().mkpath(m_app.file("data/code.csv")); // a folder where the file should be
    m_reader.addText("Q2\r\n");
    m_mes.addAnswer({200, "{\"pass\":true}", 0, false});
    read();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("打开code.csv失败")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("读码内容保存失败!")));
}

TEST_F(ReaderTest, ExchangeFailuresAreLogged)
{
    // Speeds up the clock so that waiting on the silent reader does not hold up the test; TearDown
    // sets it back.
    ov::Clock::ins().setScaled(1000);
    // The three attempts end differently: silence, a closed connection, then no queued answer,
    // which gives the NoRead. Together they send one failure word.
    m_reader.addAnswer({ReaderAnswer::Kind::Silence, ""});
    m_reader.addAnswer({ReaderAnswer::Kind::Close, ""});
    read();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("[ERR][RCode::GetResponse]")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("[ERR][RCode::GetResponse]connection lost!")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral(" 收到返回结果:NoRead")));
    EXPECT_EQ(plc(), Lines{wd("490", "0200")});

    // With the peer stopped the connection itself fails, and the PLC must still be told 0200.
    m_reader.stop();
    m_plc.clearLog();
    read();
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("读码器连接异常,重新连接...")));
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("读码器连接失败!错误:")));
    // The exclamation mark is the full-width one, unlike in the other messages, and has to stay so
    // to match.
    EXPECT_TRUE(m_log->has(QtInfoMsg, QStringLiteral("连接失败！")));
    EXPECT_EQ(plc(), Lines{wd("490", "0200")});
}

TEST_F(ReaderTest, CameraSkipList)
{
    r()->setExCam(QString());
    // An empty name adds neither an entry nor a separator.
    r()->onClickAddCam(QString());
    EXPECT_EQ(r()->exCam(), "");
    r()->onClickAddCam(QStringLiteral("相机A"));
    EXPECT_EQ(r()->exCam(), QStringLiteral("相机A"));
    r()->onClickAddCam(QStringLiteral("CamB"));
    EXPECT_EQ(r()->exCam(), QStringLiteral("相机A;CamB"));
    r()->onClickexCam();
    // The list is saved as UTF-8, so the Chinese name must survive the round trip.
    EXPECT_EQ(QString::fromUtf8(m_app.readFile(QStringLiteral("data/exCam.txt"))), QStringLiteral("相机A;CamB"));
    // The list lives in the shared reader object and TearDown does not clear it.
    r()->setExCam(QString());
}
