// The PLC peer against MEWTOCOL-COM itself: hand-built frames over a raw socket.
#include "rawclient.h"
#include "tests/peers/plcpeer.h"

#include <gtest/gtest.h>

using ov::peer::PlcPeer;
using ov::peer::PlcScript;

namespace {

// The frame with its block check in place of "**".
std::string checked(const std::string& text) { return text + PlcPeer::blockCheck(text) + "\r"; }

class PlcProtocolPeer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_peer.start()); }
    std::string exchange(const std::string& frame)
    {
        linetest::RawClient c(m_peer.port());
        EXPECT_TRUE(c.ok());
        c.send(frame);
        return c.readUntil("\r");
    }
    PlcPeer m_peer;
};

} // namespace

TEST(PlcBlockCheck, PublishedExampleAndWordTexts)
{
    EXPECT_EQ(PlcPeer::blockCheck("%01#RT"), "01");
    EXPECT_EQ(PlcPeer::wordText(101), "6500");
    EXPECT_EQ(PlcPeer::wordText(0x1234), "3412");
}

TEST_F(PlcProtocolPeer, ReadsAndWritesDataRegistersWithBothHeaders)
{
    m_peer.setWord(303, 0x0F05);
    m_peer.setWord(304, 1);
    // Reply words low byte first, with the block check computed over the reply text.
    EXPECT_EQ(exchange("%01#RDD0030300304**\r"), checked("%01$RD050F0100"));
    EXPECT_EQ(exchange(checked("%01#WDD004000040165000100")), checked("%01$WD"));
    EXPECT_EQ(m_peer.word(400), 101);
    EXPECT_EQ(m_peer.word(401), 1);

    // A block beyond the short header's length goes with "<".
    std::string words;
    for (int i = 0; i < 91; ++i)
        words += PlcPeer::wordText(uint16_t(i));
    EXPECT_EQ(exchange("<01#WDD0040000490" + words + "**\r"), checked("<01$WD"));
    EXPECT_EQ(m_peer.word(490), 90);
    EXPECT_EQ(exchange("<01#RDD0040000490**\r"), checked("<01$RD" + words));
    EXPECT_EQ(m_peer.log().size(), 4u);
    EXPECT_EQ(m_peer.log()[0].reply, checked("%01$RD050F0100"));
}

TEST_F(PlcProtocolPeer, RefusesBadFramesWithTheirErrorCodes)
{
    const struct {
        std::string frame;
        std::string code;
    } cases[] = {
        {"%01#RDD0030300303FF\r", "40"},         // wrong block check
        {"%01#RDD00303**\r", "41"},              // address cut short
        {"%01#RCS0030300303**\r", "42"},         // command not served
        {"%01#RDR0030300303**\r", "60"},         // not the "D" area
        {"%01#RDD0030400303**\r", "61"},         // start above end
        {"%01#WDD0040000400XY00**\r", "61"},     // not hex
        {"%01#WDD004000040065000100**\r", "61"}, // a word too many
        {"%01#WDD0040000401650**\r", "61"},      // a word short
    };
    for (const auto& c : cases) {
        const std::string reply = exchange(c.frame);
        EXPECT_EQ(reply, checked("%01!" + c.code)) << c.frame;
    }
    std::string words;
    for (int i = 0; i < 91; ++i)
        words += "0000";
    EXPECT_EQ(exchange("%01#WDD0040000490" + words + "**\r"), checked("%01!41"));
    EXPECT_EQ(m_peer.word(400), 0);
}

TEST_F(PlcProtocolPeer, ScriptsSplitsSilenceAndCloses)
{
    m_peer.setWord(300, 0x0201);
    m_peer.addScript({"%01#RDD0030000300**\r", false, 1, PlcScript::Action::Split, "", 3, 5, 0, ""});
    linetest::RawClient c(m_peer.port());
    c.send("%01#RDD0030000300**\r");
    EXPECT_EQ(c.readUntil("\r"), checked("%01$RD0102"));

    m_peer.addScript({"%01#RDD0030000300**\r", false, 1, PlcScript::Action::Silence, "", 2, 0, 0, ""});
    c.send("%01#RDD0030000300**\r");
    EXPECT_EQ(c.readFor(100), "");
    m_peer.addScript({"%01#RDD0030000300**\r", false, 1, PlcScript::Action::Error, "42", 2, 0, 0, ""});
    c.send("%01#RDD0030000300**\r");
    EXPECT_EQ(c.readUntil("\r"), checked("%01!42"));
    m_peer.addScript({"%01#WDD", true, 1, PlcScript::Action::CloseAfter, "", 2, 0, 0, ""});
    c.send("%01#WDD00400004006500**\r");
    c.readFor(200);
    EXPECT_TRUE(c.closed());
    EXPECT_EQ(m_peer.word(400), 101); // processed, not answered

    // A reply changed on the way keeps the check of what was sent.
    m_peer.addScript({"%01#RDD0030000300**\r", false, 1, PlcScript::Action::Corrupt, "", 2, 0, 0, "", 6, '9'});
    linetest::RawClient d(m_peer.port());
    d.send("%01#RDD0030000300**\r");
    EXPECT_EQ(d.readUntil("\r"), "%01$RD9102" + PlcPeer::blockCheck("%01$RD0102") + "\r");
}
