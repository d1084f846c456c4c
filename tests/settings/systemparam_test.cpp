// System parameters: the stored section, its conversions and the card version query through
// a recording stand-in for the card table's two channels.
#include "capturedmessages.h"
#include "settings/systemparameter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <map>

namespace {

// The card table's channels as the query sees them: records what is sent, answers as scripted.
struct CardTable {
    // A channel without an entry is answered with a single space, which is how a channel that is
    // not open looks to the query.
    std::map<int, QString> replies; // channel index -> reply
    QStringList sent;               // "channel:command"
    SystemParameter::CardCommandHook hook()
    {
        // The lambda keeps a pointer to this table, so the table must outlive every query made
        // through the hook. The tests declare it before the SystemParameter.
        return [this](int channel, const QString& command) {
            sent << QStringLiteral("%1:%2").arg(channel).arg(command);
            const auto it = replies.find(channel);
            return it == replies.end() ? QStringLiteral(" ") : it->second;
        };
    }
};

} // namespace

TEST(SystemParam, FreshSectionAndRunTimeValues)
{
    SystemParameter p;
    EXPECT_EQ(p.toJson(),
              (QJsonObject{{"pasteOffsetX", 2},
                           {"pasteOffsetY", 2},
                           {"visionType", 0},
                           {"languageIndex", 0},
                           {"softwareName", "OVMark"}}));
    EXPECT_EQ(p.mcc(), 19900101);
    EXPECT_EQ(p.cardProgramNumber(), 2);

    // Run-time values neither reach the file nor are read from it.
    p.fromJson({{"mcc", 20240101}, {"pntType", 1}, {"nCard1VisionType", "x"}});
    p.setPntType(1);
    p.setNCard2VisionType(QStringLiteral("v"));
    EXPECT_EQ(p.mcc(), 19900101);
    EXPECT_TRUE(p.nCard1VisionType().isEmpty());
    EXPECT_EQ(p.toJson().size(), 5);
}

TEST(SystemParam, ReaderConversions)
{
    struct Case {
        QJsonObject section;
        int vision, language;
        QString name;
    };
    // visionType drops the fraction, so 1.9 gives 1 and -1.9 gives -1, while languageIndex takes
    // 1.5 as 0. Numbers beyond int and values of the wrong type become 0 or an empty string, not
    // the default, as softwareName 5 shows.
    const Case cases[] = {
        {{{"visionType", 1.9}}, 1, 0, "OVMark"},
        {{{"visionType", -1.9}}, -1, 0, "OVMark"},
        {{{"visionType", 3e12}}, 0, 0, "OVMark"},
        {{{"visionType", "1"}}, 0, 0, "OVMark"},
        {{{"languageIndex", 1.5}}, 0, 0, "OVMark"},
        {{{"languageIndex", 2}, {"softwareName", "GlassLine"}}, 0, 2, "GlassLine"},
        {{{"softwareName", 5}}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SystemParameter p;
        // Starting at 7 shows that a 0 came from the conversion. Rows without the key go back to
        // 0, the value they expect to find unchanged.
        p.setVisionType(7);
        if (!c.section.contains("visionType"))
            p.setVisionType(0);
        p.fromJson(c.section);
        const std::string trace = QJsonDocument(c.section).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(p.visionType(), c.vision) << trace;
        EXPECT_EQ(p.languageIndex(), c.language) << trace;
        EXPECT_EQ(p.softwareName(), c.name) << trace;
    }

    SystemParameter p;
    QSignalSpy vision(&p, &SystemParameter::visionTypeChanged);
    QSignalSpy paste(&p, &SystemParameter::pasteOffsetXChanged);
    p.fromJson({{"visionType", 1.2}, {"pasteOffsetX", 2}});
    p.fromJson({{"visionType", 1.7}});
    // 1.2 and 1.7 both become 1, so just the step from 0 to 1 notifies; pasteOffsetX was 2
    // already.
    EXPECT_EQ(vision.count(), 1);
    EXPECT_EQ(paste.count(), 0);
}

TEST(SystemParam, VersionQueryReadsTheFirstCardsFirmwareDate)
{
    struct Case {
        const char* reply; // card 1 (nullptr: channel not open)
        const char* text;
        int mcc;
        int program;
    };
    // The text gets a line break before the last MCC: mark, and the number runs from there to the
    // next hyphen or the end, with spaces trimmed. In the third row MCC:1-b is passed over and
    // 20240101 is used. A date that does not parse, such as 2024x0101, gives 0 although the text
    // is still split.
    const Case cases[] = {
        {"ABC MCC:20231001-x", "ABC \nMCC:20231001-x", 20231001, 3},
        {"V1 MCC:20230919-a", "V1 \nMCC:20230919-a", 20230919, 2},
        {"MCC:1-b MCC:20240101-c", "MCC:1-b \nMCC:20240101-c", 20240101, 3},
        {"MCC: 20231231 -x", "\nMCC: 20231231 -x", 20231231, 3},
        {"MCC:20231231", "\nMCC:20231231", 20231231, 3},
        {"firmware 2024", "firmware 2024", 0, 2},
        {"MCC:2024x0101-c", "\nMCC:2024x0101-c", 0, 2},
        {nullptr, " ", 0, 2},
        {"", "", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply ? c.reply : "(not open)");
        CardTable cards;
        // No entry means not open and yields a space as text, whereas an empty reply stays empty.
        if (c.reply)
            cards.replies[0] = QString::fromUtf8(c.reply);
        // Card 2 has a valid date of its own, so a query that took mcc from it would fail every
        // row.
        cards.replies[1] = QStringLiteral("card2 MCC:20220101-z");
        SystemParameter p;
        p.setCardCommandHook(cards.hook());
        CapturedMessages log;
        p.getVersion2();
        EXPECT_EQ(cards.sent, (QStringList{"0:ver", "1:ver"}));
        EXPECT_EQ(p.nCard1VisionType(), QString::fromUtf8(c.text));
        EXPECT_EQ(p.nCard2VisionType(), "card2 \nMCC:20220101-z");
        EXPECT_EQ(p.mcc(), c.mcc);
        EXPECT_EQ(p.cardProgramNumber(), c.program);
        EXPECT_TRUE(log.debugs().contains(QStringLiteral("mcc info: %1").arg(c.mcc)))
            << log.debugs().join('|').toStdString();
    }
}

TEST(SystemParam, UnchangedRepliesNotifyNothingAndNoCardTableMeansNoCard)
{
    CardTable cards;
    cards.replies[0] = QStringLiteral("A MCC:20240101-a");
    cards.replies[1] = QStringLiteral("B");
    SystemParameter p;
    p.setCardCommandHook(cards.hook());
    // The first query brings the object to these values before the spies are attached, so only the
    // repeat is counted.
    p.getVersion2();
    QSignalSpy t1(&p, &SystemParameter::nCard1VisionTypeChanged);
    QSignalSpy t2(&p, &SystemParameter::nCard2VisionTypeChanged);
    QSignalSpy mcc(&p, &SystemParameter::mccChanged);
    p.getVersion2();
    EXPECT_EQ(t1.count() + t2.count() + mcc.count(), 0);

    // Without the motion layer's hook every card counts as not open.
    SystemParameter alone;
    alone.getVersion2();
    EXPECT_EQ(alone.nCard1VisionType(), " ");
    EXPECT_EQ(alone.nCard2VisionType(), " ");
    // The query overwrites the initial 19900101 with 0 when it finds no date.
    EXPECT_EQ(alone.mcc(), 0);
}

TEST(SystemParam, ProgramNumberFollowsTheFirmwareDate)
{
    // The change from 2 to 3 lies between 20230919 and 20230920; 0, the result for a missing date,
    // stays on 2.
    for (auto c : {std::pair<int, int>{19900101, 2}, {0, 2}, {20230919, 2}, {20230920, 3}, {20991231, 3}})
        EXPECT_EQ(SystemParameter::cardProgramNumber(c.first), c.second) << c.first;
}
