// The bench transport and the test panel of the card layer against the card peer.
#include "motion/cardlinkbinding.h"
#include "motion/mcctestbasic.h"
#include "motionfixture.h"

#include <QFile>

using Strings = std::vector<std::string>;
using ov::peer::CardStage;

namespace {

// Overrides nothing, so every call in the test below lands in the base class.
struct Untouched : HIMCCBase {};

// Parameters for a transport to the local peer. Axis 0 may travel from -10 to 100 units, the
// limits on which the move test relies.
TMCCBasicPara record(int port, int mode = 0)
{
    TMCCBasicPara p;
    std::snprintf(p.szIp, sizeof p.szIp, "127.0.0.1");
    p.nPort = port;
    p.nWorkMode = mode;
    p.fAxisValue[0] = 500;
    p.fPositiveLimit[0] = 100;
    p.fNegativeLimit[0] = -10;
    return p;
}

QString str(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(CardTransportBase, EveryDefaultAnswersFalseOrNothing)
{
    Untouched b;
    TMCCBasicPara p;
    char reply[8] = {0};
    double v = 0;
    EXPECT_FALSE(b.SetPara(&p));
    EXPECT_FALSE(b.Config());
    EXPECT_FALSE(b.Open());
    EXPECT_FALSE(b.GetResponse(reply, 8, "ver"));
    EXPECT_FALSE(b.SendCommand("a"));
    EXPECT_FALSE(b.GetAxisPosition(0, &v));
    EXPECT_FALSE(b.MoveAxisUnits(0, 1, false));
    EXPECT_FALSE(b.StopAll());
    EXPECT_EQ(b.GetBufferCount(), 0);
    EXPECT_EQ(b.ReadVariable('M', 1), 0);
    EXPECT_EQ(b.GetPulsePerUnitX(), 0);
}

class CardTestClasses : public motiontest::ChannelTest {};

TEST_F(CardTestClasses, BasicTransportOpensWithItsAxisDefinitionsAndReadsTheZeros)
{
    MCC_TEST_BASIC t;
    TMCCPara plain;
    // A plain TMCCPara is refused just as null is: the transport takes only its own, wider record.
    EXPECT_FALSE(t.SetPara(&plain));
    EXPECT_FALSE(t.SetPara(nullptr));
    EXPECT_EQ(t.Name(), QStringLiteral("MCC_TEST_BASIC"));
    EXPECT_EQ(t.CardNo(), 1);

    // The same object is set up, opened and closed in both modes. Mode 2 adds the four lines for
    // axes 5 and 6 before the common axis definitions.
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        const TMCCBasicPara p = record(m_peer->port(), mode);
        ASSERT_TRUE(t.SetPara(&p));
        EXPECT_EQ(t.Port(), m_peer->port());
        EXPECT_EQ(t.Ip(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(t.WorkMode(), mode);
        // The zeros are read while opening, so the card must hold them beforehand. P110 is X of
        // the first zero and P220 is Y of the second.
        m_stage->answer("P110=1.5");
        m_stage->answer("P220=-2");
        ASSERT_TRUE(t.Config());
        // Drops what Config() caused, so the list below is the work of Open() alone.
        clearSent();
        ASSERT_TRUE(t.Open());
        Strings expected{"close gmbuf", "&1"};
        if (mode == 2)
            expected.insert(expected.end(), {"#5->1000X2", "#6->1000Y2", "I502=1", "I602=1"});
        expected.insert(expected.end(),
                        {"#1->1000X", "#2->1000Y", "#3->1000Z", "#4->500W", "P110", "P210", "P120", "P220"});
        EXPECT_EQ(sent(), expected);
        EXPECT_TRUE(t.Initialised());
        double x = 0, y = 0;
        t.GetZero1(&x, &y);
        EXPECT_EQ(x, 1.5);
        t.GetZero2(&x, &y);
        EXPECT_EQ(y, -2);
        EXPECT_TRUE(t.Close());
    }
}

TEST_F(CardTestClasses, MovesStayInTheTravelAndVariablesReadAsIntegers)
{
    MCC_TEST_BASIC t;
    const TMCCBasicPara p = record(m_peer->port());
    ASSERT_TRUE(t.SetPara(&p));
    ASSERT_TRUE(t.Config());
    ASSERT_TRUE(t.Open());
    m_stage->setPosition(1, 20000); // 20 units
    clearSent();
    // From position 20 the targets are 150, 20 + 85 = 105 and -11, all outside -10 to 100. Each
    // refused move has asked for the position with "#1P" but sends no jog line.
    EXPECT_FALSE(t.MoveAxisUnits(0, 150, false));
    EXPECT_FALSE(t.MoveAxisUnits(0, 85, true)); // 105 beyond +100
    EXPECT_FALSE(t.MoveAxisUnits(0, -11, false));
    EXPECT_EQ(sent(), (Strings{"#1P", "#1P", "#1P"}));
    clearSent();
    // The last argument selects a relative move. At 1000 counts per unit, 50 becomes "#1j=50000";
    // -5 leads from 20 to 15, inside the travel, and goes out as "#1j:-5000".
    EXPECT_TRUE(t.MoveAxisUnits(0, 50, false));
    EXPECT_TRUE(t.MoveAxisUnits(0, -5, true));
    EXPECT_EQ(sent(), (Strings{"#1P", "#1j=50000.0000", "#1P", "#1j:-5000.0000"}));

    m_stage->answer("M40=7");
    EXPECT_EQ(t.ReadVariable('M', 40), 7);
    ov::peer::CardScript s;
    s.match = "P9";
    s.reply = std::string("[ERR]");
    m_peer->addScript(s);
    // An error reply reads as -1, so a caller cannot tell it from a variable that really holds -1.
    EXPECT_EQ(t.ReadVariable('P', 9), -1);

    // IO words go through the link's own calls.
    EXPECT_TRUE(t.GpoutWrite(0x15, 1));
    int16_t out = 0;
    EXPECT_TRUE(t.GpoutRead(&out, 1));
    EXPECT_EQ(out, 0x15);
    EXPECT_EQ(m_peer->ioWord("GPOUT", 1), 0x15);
    m_peer->setIoWord("GPRIN", 1, 0x81);
    int16_t in = 0;
    EXPECT_TRUE(t.GpinRead(&in, 1));
    EXPECT_EQ(in, 0x81);
    // 0x10001 needs more than 16 bits, so a word cut short on the way would come back as 1.
    EXPECT_TRUE(t.L32exoutWrite(0x10001, 1));
    int32_t ex = 0;
    EXPECT_TRUE(t.L32exoutRead(&ex, 1));
    EXPECT_EQ(ex, 0x10001);

    EXPECT_TRUE(t.Close());
    EXPECT_EQ(t.ReadVariable('M', 40), -1); // the slot is closed
    EXPECT_EQ(t.GetBufferCount(), 0);
}

TEST_F(CardTestClasses, TestPanelConnectsToItsAddressAndKeepsFailedReadsOut)
{
    TestMotionControlManager m;
    EXPECT_EQ(m.address, QStringLiteral("192.6.6.6"));
    EXPECT_EQ(m.port, 5000);
    EXPECT_EQ(m.uploadPath, QStringLiteral("D:/work/lastCnc.txt"));
    EXPECT_EQ(m.fXMoveToPos(), 88);
    EXPECT_EQ(m.fYMoveToPos(), 120);
    EXPECT_EQ(m.fOneAxisMoveValue(), 100);

    // The default address is not the peer's, so both fields must be set before connect().
    m.address = QStringLiteral("127.0.0.1");
    m.port = m_peer->port();
    m.connect();
    ASSERT_TRUE(m.channel() && m.channel()->isOpen());
    for (int a = 1; a <= 4; ++a)
        m_stage->setPosition(a, a * 1500);
    // One empty reply for axis 2: Y has to keep the -7 set next and not drop to 0. The fault is
    // used up by that read, so the later one gets the real 3000 counts, 3 units.
    m_stage->failOnce("#2P", CardStage::Fault::EmptyReply);
    m.setFYPos(-7);
    m.getXYZWPosition();
    EXPECT_DOUBLE_EQ(m.fXPos(), 1.5);
    EXPECT_DOUBLE_EQ(m.fYPos(), -7);
    EXPECT_DOUBLE_EQ(m.fZPos(), 4.5);
    EXPECT_DOUBLE_EQ(m.fWPos(), 6);
    // The selected axis counts from 0, so 1 is Y, which the card calls axis 2.
    m.setNSelectAxisNum(1);
    m.getOneAxisPosition();
    EXPECT_DOUBLE_EQ(m.fYPos(), 3);

    clearSent();
    // A number is sent with three decimals. Text that is no number sends nothing, which leaves one
    // line from two calls.
    m.testButton(QStringLiteral("12.5"));
    m.testButton(QStringLiteral("fast"));
    EXPECT_EQ(sent(), Strings{"i124=12.500"});

    motiontest::LogCapture log;
    m.uploadPath = m_app->file(QStringLiteral("lastCnc.txt"));
    m_peer->setUploadBlock(5, "G01X1Y1\n");
    EXPECT_TRUE(m.upLoadFile());
    EXPECT_TRUE(log.has(QtInfoMsg, str("文件加载成功!")));
    EXPECT_TRUE(QFile::exists(m.uploadPath));
    // The directory does not exist, so the file cannot be created and the upload has to report
    // failure.
    m.uploadPath = m_app->file(QStringLiteral("missing/dir/lastCnc.txt"));
    EXPECT_FALSE(m.upLoadFile());
    EXPECT_TRUE(log.has(QtInfoMsg, str("文件上传失败!")));
    m.close();
}
