// The card version query of the system parameters over real card channels: card 1 and
// card 2 each on their own card peer, reached through the same kind of channel list the
// card table hands to the query.
#include "motionfixture.h"
#include "settings/systemparameter.h"

#include <QList>
#include <QSignalSpy>

#include <memory>

using motiontest::ChannelTest;
using motiontest::LogCapture;
using ov::peer::CardScript;
using Strings = std::vector<std::string>;

namespace {

CardScript verReply(const std::string& text)
{
    CardScript s;
    s.match = "ver";
    s.times = -1;
    s.reply = text;
    return s;
}

// The card table's routing: entry `channel` of the list, " " for a missing entry.
SystemParameter::CardCommandHook channelList(QList<MccHandle> list)
{
    return [list](int channel, const QString& command) {
        if (channel < 0 || channel >= list.size() || !list.at(channel))
            return QStringLiteral(" ");
        return list.at(channel)->sendCardCommand(command);
    };
}

// "ver" requests a peer received, link requests left out.
Strings sentTo(const ov::peer::CardPeer& peer)
{
    Strings out;
    for (const auto& r : peer.requests())
        if (r.text != "%GNPV" && r.text != "%GLCR")
            out.push_back(r.text);
    return out;
}

} // namespace

class SystemParamVersionPeer : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        // Short enough that a silent card costs little, long enough for a loaded machine.
        writeIni(400);
        m_peer2 = std::make_unique<ov::peer::CardPeer>();
        ASSERT_TRUE(m_peer2->start());
    }
    void TearDown() override
    {
        if (m_peer2)
            m_peer2->stop();
        m_peer2.reset();
        ChannelTest::TearDown();
    }
    MccHandle card2() { return MccHandle::create(2, 1, "127.0.0.1", m_peer2->port()); }
    void clearBoth()
    {
        m_peer->clearRecord();
        m_peer2->clearRecord();
    }

    // A fresh object, so the process-wide one keeps the card table's hook.
    SystemParameter m_params;
    std::unique_ptr<ov::peer::CardPeer> m_peer2;
};

TEST_F(SystemParamVersionPeer, FirstCardsReplyGivesTextsDateAndProgramNumber)
{
    MccHandle c1 = connect(1);
    MccHandle c2 = card2();
    ASSERT_TRUE(c1->isOpen());
    ASSERT_TRUE(c2->isOpen());
    m_peer2->addScript(verReply("B2 MCC:20220101-z"));
    m_params.setCardCommandHook(channelList({c1, c2}));

    struct Case {
        const char* reply; // card 1; nullptr: the card's own version text
        const char* text;
        int mcc;
        int program;
    };
    const Case cases[] = {
        {"ABC MCC:20231001-x", "ABC \nMCC:20231001-x", 20231001, 3},
        {"V1 MCC:20230919-a", "V1 \nMCC:20230919-a", 20230919, 2},
        {"V0 MCC:20230918-a", "V0 \nMCC:20230918-a", 20230918, 2},
        {"MCC:1-b MCC:20240101-c", "MCC:1-b \nMCC:20240101-c", 20240101, 3},
        {"MCC:2024x0101-c", "\nMCC:2024x0101-c", 0, 2},
        {"MCC:-c", "\nMCC:-c", 0, 2},
        {"firmware 2024", "firmware 2024", 0, 2},
        {nullptr, "OVSIM \nMCC:20230920-SIM FPGA:1.500000[3]", 20230920, 3},
    };
    m_stage->setVersion(20230920, 1.5, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(card's own text)");
        m_peer->clearScripts();
        if (c.reply)
            m_peer->addScript(verReply(c.reply));
        clearBoth();
        LogCapture log;
        m_params.getVersion2();

        EXPECT_EQ(sent(), Strings{"ver"});
        EXPECT_EQ(sentTo(*m_peer2), Strings{"ver"});
        EXPECT_EQ(m_params.nCard1VisionType(), QString::fromUtf8(c.text));
        EXPECT_EQ(m_params.nCard2VisionType(), QStringLiteral("B2 \nMCC:20220101-z"));
        EXPECT_EQ(m_params.mcc(), c.mcc);
        EXPECT_EQ(m_params.cardProgramNumber(), c.program);
        EXPECT_TRUE(log.debugs().contains(QStringLiteral("mcc info: %1").arg(c.mcc)))
            << log.debugs().join('|').toStdString();

        // Asking again with the same replies changes nothing.
        QSignalSpy t1(&m_params, &SystemParameter::nCard1VisionTypeChanged);
        QSignalSpy t2(&m_params, &SystemParameter::nCard2VisionTypeChanged);
        QSignalSpy mcc(&m_params, &SystemParameter::mccChanged);
        m_params.getVersion2();
        EXPECT_EQ(t1.count() + t2.count() + mcc.count(), 0);
    }
}

TEST_F(SystemParamVersionPeer, FirstCardNotOpenKeepsTheSecondCardsReply)
{
    ov::peer::CardPeer gone;
    ASSERT_TRUE(gone.start());
    const int port = gone.port();
    gone.stop();
    MccHandle c1 = MccHandle::create(1, 1, "127.0.0.1", port);
    ASSERT_FALSE(c1->isOpen());
    MccHandle c2 = card2();
    m_peer2->addScript(verReply("B2 MCC:20240101-z"));
    m_params.setCardCommandHook(channelList({c1, c2}));
    QSignalSpy mcc(&m_params, &SystemParameter::mccChanged);

    m_params.getVersion2();
    EXPECT_EQ(m_params.nCard1VisionType(), QStringLiteral(" "));
    EXPECT_EQ(m_params.nCard2VisionType(), QStringLiteral("B2 \nMCC:20240101-z"));
    EXPECT_EQ(m_params.mcc(), 0) << "the second card's date is not the program's";
    EXPECT_EQ(mcc.count(), 1);
    EXPECT_EQ(m_params.cardProgramNumber(), 2);
}

TEST_F(SystemParamVersionPeer, SilentOrClosedCardsGiveEmptyTexts)
{
    CardScript hush;
    hush.match = "ver";
    hush.times = -1;
    hush.action = CardScript::Action::Silence;
    m_peer->addScript(hush);
    MccHandle c1 = connect(1);
    MccHandle c2 = card2();
    ASSERT_TRUE(c1->isOpen());
    ASSERT_TRUE(c2->isOpen());
    m_peer2->addScript(verReply("B2 MCC:20240101-z"));
    m_params.setCardCommandHook(channelList({c1, c2}));

    // Card 1 open but silent: a failed exchange, no date.
    m_params.getVersion2();
    EXPECT_EQ(m_params.nCard1VisionType(), QString());
    EXPECT_EQ(m_params.nCard2VisionType(), QStringLiteral("B2 \nMCC:20240101-z"));
    EXPECT_EQ(m_params.mcc(), 0);
    EXPECT_EQ(m_params.cardProgramNumber(), 2);

    // Card 1 answers again, card 2's connection goes away under its open channel.
    m_peer->clearScripts();
    m_peer->addScript(verReply("A1 MCC:20240301-a"));
    m_peer2->goOffline();
    m_params.getVersion2();
    EXPECT_EQ(m_params.nCard1VisionType(), QStringLiteral("A1 \nMCC:20240301-a"));
    EXPECT_EQ(m_params.nCard2VisionType(), QString());
    EXPECT_EQ(m_params.mcc(), 20240301);
    EXPECT_EQ(m_params.cardProgramNumber(), 3);
}
