// The card peer's stage, asked directly in the card command language.
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using ov::peer::CardPeer;
using ov::peer::CardStage;

namespace {

// msts starts at -1, so a reply that could not be parsed does not look like a motor with status 0.
struct Info {
    int msts = -1, pcmd = 0, pact = 0;
    double vcmd = 0, vact = 0;
};

// PACT is read as a whole number, which fits only whole positions. With "PACT:99.900000" the scan
// would stop at the dot after three fields, and the count of 5 would fail.
Info motorInfo(CardStage& s, int m)
{
    Info i;
    const std::string r = *s.answer("#" + std::to_string(m) + "MI");
    EXPECT_EQ(std::sscanf(r.c_str(), "MSTS:%d PCMD:%d PACT:%d VCMD:%lf VACT:%lf", &i.msts, &i.pcmd, &i.pact, &i.vcmd,
                          &i.vact),
              5)
        << r;
    return i;
}

// answer() returns no value for a text that the stage leaves to the peer. Turning this into
// "<peer>" lets a test tell it from an actual reply.
std::string ask(CardStage& s, const std::string& t) { return s.answer(t).value_or("<peer>"); }

// The peer is declared first because the stage is built on it; members are destroyed in reverse
// order, so the peer outlives the stage. The first option, false here, is the one that makes
// unknown commands fail.
struct CardStageLanguage : ::testing::Test {
    CardPeer peer;
    CardStage stage{peer, CardStage::Options{false, true}};
};

} // namespace

TEST_F(CardStageLanguage, CardLevelCommands)
{
    // The order matters to the checks after the loop: "&3" is the last coordinate system selected,
    // so 3 must remain, and "save" occurs once.
    for (const char* t : {"save", "reset", "dbg clear", "open buffer", "close buffer", "open buffer2", "close buffer2",
                          "&1", "&2", "&3", "a"})
        EXPECT_EQ(ask(stage, t), "[CNC]") << t;
    EXPECT_EQ(stage.saveCount(), 1);
    EXPECT_EQ(stage.coordinateSystem(), 3);
    EXPECT_TRUE(stage.unknown().empty());

    // The firmware date sits between the last "MCC:" and the next "-"; FPGA carries its features.
    stage.setVersion(20240315, 2.5, 0x1f3);
    for (const char* t : {"ver", "version"}) {
        const std::string v = ask(stage, t);
        const size_t at = v.rfind("MCC:");
        ASSERT_NE(at, std::string::npos) << v;
        EXPECT_EQ(v.substr(at + 4, v.find('-', at) - at - 4), "20240315");
        double fpga = 0;
        unsigned features = 0;
        // The %x stops at the first character that is no hex digit, so the rest of the bracket
        // needs no pattern.
        ASSERT_EQ(std::sscanf(v.c_str() + v.find("FPGA:"), "FPGA:%lf[%x", &fpga, &features), 2) << v;
        EXPECT_EQ(fpga, 2.5);
        EXPECT_EQ(features, 0x1f3u);
    }
    // A second stage on the same peer has its own version data. Without setVersion() it must still
    // report feature bits 5 and 6.
    CardStage fresh(peer);
    const std::string v = ask(fresh, "ver");
    unsigned features = 0;
    double fpga = 0;
    ASSERT_EQ(std::sscanf(v.c_str() + v.find("FPGA:"), "FPGA:%lf[%x", &fpga, &features), 2);
    EXPECT_TRUE(features & (1u << 5));
    EXPECT_TRUE(features & (1u << 6));

    stage.setMotionBufferCount(7);
    EXPECT_EQ(ask(stage, "PR"), "7,I,0,0,S"); // the count leads; the galvo state follows
    stage.setGalvoLevel(1, 5);
    // The third argument shows as a "B" in the reply and does not depend on the count: galvo
    // buffer 2 reports 0 lines and still carries it.
    stage.setGalvoLevel(2, 0, true);
    stage.setMotionLevel(1, 3, true);
    EXPECT_EQ(ask(stage, "@G1<PR").substr(0, 2), "5,");
    EXPECT_EQ(ask(stage, "@G1<PR").find('B'), std::string::npos);
    EXPECT_EQ(ask(stage, "@G2<PR").substr(0, 2), "0,");
    EXPECT_NE(ask(stage, "@G2<PR").find('B'), std::string::npos);
    EXPECT_NE(ask(stage, "@M1<PR").find('B'), std::string::npos);
    EXPECT_EQ(ask(stage, "@M2<PR").substr(0, 2), "0,");
}

// Variable names ignore case, and spaces around "=" are accepted. A whole value reads back without
// decimals, a fraction with six: 12.350 becomes "12.350000".
TEST_F(CardStageLanguage, VariablesAndUnknownCommands)
{
    EXPECT_EQ(ask(stage, "I217 = 4"), "[CNC]");
    EXPECT_EQ(ask(stage, "i217"), "4");
    EXPECT_EQ(ask(stage, "I216=1"), "[CNC]");
    EXPECT_EQ(ask(stage, "i324=0.500000000"), "[CNC]");
    EXPECT_EQ(ask(stage, "I324"), "0.500000");
    EXPECT_EQ(ask(stage, "p110=12.350"), "[CNC]");
    EXPECT_EQ(ask(stage, "P110"), "12.350000");
    EXPECT_EQ(ask(stage, "M43=1"), "[CNC]");
    EXPECT_EQ(ask(stage, "m43"), "1");
    EXPECT_EQ(ask(stage, "I5190"), "0") << "unknown variables read 0";
    EXPECT_EQ(ask(stage, "P999"), "0");

    // IO words stay the peer's own.
    EXPECT_EQ(ask(stage, "*GPOUT1=5"), "<peer>");
    EXPECT_EQ(ask(stage, "*GPRIN1"), "<peer>");

    EXPECT_EQ(ask(stage, "FROB 1"), "[CNC]");
    // The motor number is valid here but the action is not. A lenient stage answers as if the
    // command were good, so only unknown() tells that it was not understood.
    EXPECT_EQ(ask(stage, "#1XYZ"), "[CNC]");
    EXPECT_EQ(stage.unknown(), (std::vector<std::string>{"FROB 1", "#1XYZ"}));
    CardStage strict(peer, CardStage::Options{true, true});
    EXPECT_EQ(ask(strict, "FROB 1"), "[ERR]");
    EXPECT_EQ(ask(strict, "#13j+"), "[ERR]") << "motors are 1-12";
}

// Motors move only inside advance(), which takes milliseconds, so positions after a given time are
// exact and do not depend on how fast the test runs.
TEST_F(CardStageLanguage, MovesRunAtTheMotorSpeed)
{
    EXPECT_EQ(ask(stage, "#1j=1000"), "[CNC]");
    EXPECT_EQ(stage.position(1), 0) << "a motor that was not enabled does not move";
    ask(stage, "a");
    EXPECT_EQ(motorInfo(stage, 1).msts & (1 << 5), 1 << 5);

    ask(stage, "#1->2000X"); // scale 2000 pulses per unit
    EXPECT_EQ(stage.scale(1), 2000);
    ask(stage, "I124=10"); // 10 units/s = 20 pulses/ms
    ask(stage, "#1j=1000");
    EXPECT_EQ(ask(stage, "M107"), "0");
    EXPECT_EQ(ask(stage, "M105"), "0");
    // At 20 pulses per ms, 25 ms cover 500 of the 1000 pulses; the second 25 ms reach the target,
    // and only then do M107 and M105 turn to 1.
    stage.advance(25);
    EXPECT_EQ(ask(stage, "#1P"), "500");
    Info i = motorInfo(stage, 1);
    EXPECT_EQ(i.pcmd, 1000);
    EXPECT_EQ(i.pact, 500);
    stage.advance(25);
    EXPECT_EQ(ask(stage, "#1P"), "1000");
    EXPECT_EQ(ask(stage, "M107"), "1");
    EXPECT_EQ(ask(stage, "M105"), "1");

    // "j:" is relative where "j=" is absolute: 1000 - 1500 = -500. The number after the A is the
    // speed for the move.
    ask(stage, "#1j:-1500A12.500");
    EXPECT_EQ(stage.lastSpeed(1), 12.5);
    EXPECT_EQ(stage.target(1), -500);
    stage.advance(100);
    EXPECT_EQ(ask(stage, "#1P"), "-500");
    ask(stage, "#1J=250.5");
    stage.advance(100);
    EXPECT_EQ(stage.position(1), 250.5);

    // Stop, kill, analog out, jog speed.
    ask(stage, "#1j=100000");
    // After 10 ms the motor is still far from 100000, so the stop interrupts a running move
    // instead of finding one that has finished.
    stage.advance(10);
    ask(stage, "#1J/");
    EXPECT_FALSE(stage.moving(1));
    ask(stage, "#2k");
    EXPECT_EQ(motorInfo(stage, 2).msts & (1 << 5), 0);
    ask(stage, "#2j+");
    EXPECT_FALSE(stage.moving(2)) << "a killed motor stays off until the next \"a\"";
    ask(stage, "a");
    EXPECT_EQ(motorInfo(stage, 2).msts & (1 << 5), 1 << 5);
    EXPECT_EQ(ask(stage, "#3d2.500000"), "[CNC]");
    EXPECT_EQ(ask(stage, "#3D7.5000"), "[CNC]");
    EXPECT_EQ(ask(stage, "#1F=30"), "[CNC]");
}

TEST_F(CardStageLanguage, JogLimitsHomingAndInjectedFaults)
{
    ask(stage, "a");
    ask(stage, "I324=1"); // 1 pulse per ms
    // At 1 pulse per ms the jog from 0 reaches 200 after 200 ms. The 500 ms given run past that,
    // so the motor has to be held at the limit.
    stage.setTravel(3, -100, 200);
    ask(stage, "#3j+");
    stage.advance(500);
    EXPECT_EQ(stage.position(3), 200);
    EXPECT_EQ(motorInfo(stage, 3).msts & 3, 1) << "positive limit";
    ask(stage, "#3j-");
    // The way from 200 to -100 is 300 pulses. After 150 ms the motor is half way and M302 reads 0;
    // after 350 ms it stands at the limit.
    stage.advance(150);
    EXPECT_EQ(ask(stage, "M302"), "0");
    stage.advance(200);
    EXPECT_EQ(stage.position(3), -100);
    EXPECT_EQ(motorInfo(stage, 3).msts & 3, 2) << "negative limit";
    EXPECT_EQ(ask(stage, "M302"), "1");

    stage.setHome(3, 50);
    // Home lies 150 pulses from -100, so the search is still running after 100 ms and done after
    // 200. "HM" leaves the position at 50, while "HMZ" below sets it to 0 at once, without a move.
    ask(stage, "#3HM");
    EXPECT_EQ(ask(stage, "M303"), "0");
    stage.advance(100);
    EXPECT_EQ(ask(stage, "M303"), "0");
    stage.advance(100);
    EXPECT_EQ(ask(stage, "M303"), "1");
    EXPECT_EQ(ask(stage, "#3P"), "50");
    EXPECT_EQ(motorInfo(stage, 3).msts & (1 << 12), 1 << 12) << "on the home switch";
    EXPECT_EQ(motorInfo(stage, 2).msts & (1 << 12), 0) << "a motor without one";

    ask(stage, "#3j-");
    stage.advance(10);
    EXPECT_EQ(motorInfo(stage, 3).msts & (1 << 12), 0) << "off the home switch";
    ask(stage, "#3HMZ");
    EXPECT_EQ(ask(stage, "#3P"), "0");
    stage.setPosition(2, 77);
    ask(stage, "#2hmz");
    EXPECT_EQ(ask(stage, "#2P"), "0");

    stage.setFollowingError(1, true);
    stage.setDriveAlarm(1, true);
    // The whole word is compared: enabled (32), following error (256) and drive alarm (1024) make
    // 1312, with no limit or home bit among them.
    EXPECT_EQ(motorInfo(stage, 1).msts, (1 << 5) | (1 << 8) | (1 << 10));
    EXPECT_EQ(ask(stage, "#1->"), "1000");
}

// With a scripted count the switch is reached after a number of queries instead of a distance, so
// no time has to pass. The jogs start the count although no "a" has enabled the motors.
TEST_F(CardStageLanguage, ScriptedHomingCountsQueriesAndAStopEndsTheSearch)
{
    stage.setLimitAfter(1, 3);
    stage.setHomeAfter(1, 2);
    stage.setLimitAfter(2, -1);
    // A query before the jog must not count: the script says 3, and it is the third query after
    // the jog that answers 1.
    EXPECT_EQ(ask(stage, "M102"), "0"); // no search yet
    ask(stage, "#1j-");
    ask(stage, "#2j-");
    EXPECT_EQ(ask(stage, "M102"), "0");
    EXPECT_EQ(ask(stage, "M102"), "0");
    EXPECT_EQ(ask(stage, "M102"), "1");
    EXPECT_EQ(ask(stage, "M102"), "1");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(ask(stage, "M202"), "0"); // never
    ask(stage, "#1HM");
    EXPECT_EQ(ask(stage, "M103"), "0");
    EXPECT_EQ(ask(stage, "M103"), "1");
    EXPECT_TRUE(stage.homed(1));
    // A stop ends a search: its count starts again with the next jog.
    ask(stage, "#1j-");
    EXPECT_EQ(ask(stage, "M102"), "0");
    ask(stage, "#1J/");
    // One query was counted before the stop. If that count went on, the second of these three
    // would already be the third and read 1.
    EXPECT_EQ(ask(stage, "M102"), "0");
    EXPECT_EQ(ask(stage, "M102"), "0");
    EXPECT_EQ(ask(stage, "M102"), "0");

    // Instant moves: done and in position at once.
    stage.setInstantMoves(true);
    ask(stage, "a");
    ask(stage, "I324=1");
    ask(stage, "#3j=5000");
    EXPECT_EQ(ask(stage, "M307"), "1");
    EXPECT_EQ(ask(stage, "M305"), "1");
    EXPECT_EQ(stage.position(3), 5000);
}

TEST_F(CardStageLanguage, SetMotorInformationAnswersInTheFiveFieldForm)
{
    // The five values are status, PCMD, PACT, VCMD and VACT. A whole PACT prints without decimals,
    // as 250 does below, while the velocities carry six.
    stage.setMotorInfo(2, {33, 7, 99.9, 0, 1.5});
    EXPECT_EQ(ask(stage, "#2MI"), "MSTS:33 PCMD:7 PACT:99.900000 VCMD:0.000000 VACT:1.500000");
    stage.setMotorInfo(2, {0x421, -5, 250, -2.25, 0});
    EXPECT_EQ(ask(stage, "#2MI"), "MSTS:1057 PCMD:-5 PACT:250 VCMD:-2.250000 VACT:0.000000");
    // Other motors and a cleared one answer from the stage again.
    EXPECT_EQ(motorInfo(stage, 1).msts, 0);
    stage.clearMotorInfo(2);
    ask(stage, "a");
    EXPECT_EQ(motorInfo(stage, 2).msts, 1 << 5);
}

TEST(CardStageRecord, ProgramLinesAndQueriesAreToldApart)
{
    // Several cases differ by little: "M6D255" is a program line but "M105" a variable, "G" alone
    // is none, and "@G1PR" lacks the "<" that ends a prefix.
    const std::pair<const char*, bool> cases[] = {
        {"G01X1.000Y2.000", true},
        {"G02N200000000I-1.000J0", true},
        {"M1", true},
        {"M6D255", true},
        {"M21D0", true},
        {"@G1<M1D0", true},
        {"@M2<RE", true},
        {"M105", false},
        {"M40=1", false},
        {"#1j=100", false},
        {"PR", false},
        {"*GPOUT1", false},
        {"open buffer", false},
        {"G", false},
        {"version", false},
        {"@G1PR", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardStage::isProgramLine(c.first), c.second) << c.first;
    CardPeer peer;
    CardStage stage(peer);
    stage.answer("G01X0Y0");
    stage.answer("ver");
    // The stage leaves this word to the peer, yet it is still recorded among the queries.
    stage.answer("*GPRIN1");
    EXPECT_EQ(stage.programLines(), std::vector<std::string>{"G01X0Y0"});
    EXPECT_EQ(stage.queries(), (std::vector<std::string>{"ver", "*GPRIN1"}));
}

TEST_F(CardStageLanguage, GalvoPacketsInEveryFormFillTheirBuffers)
{
    using B = CardStage::Buffer;
    // Prefix with a length field, prefix without one, field without prefix, neither.
    EXPECT_EQ(ask(stage, "@G1<$0036|G04D100|G01X1.000000Y2.000000|"), "[CNC]");
    EXPECT_EQ(ask(stage, "@G2<$G01X1.000000Y0.000000|M1D5|"), "[CNC]");
    EXPECT_EQ(ask(stage, "$0010|G04D1|"), "[CNC]"); // unprefixed: motion buffer 1 at first
    // The selection counts only for packets without a prefix. The next one goes to galvo buffer 2,
    // while "@M2<" after it still reaches motion buffer 2.
    EXPECT_EQ(ask(stage, "BSG2"), "[CNC]");
    EXPECT_EQ(ask(stage, "$G04D2|G04D3|"), "[CNC]");
    EXPECT_EQ(ask(stage, "@M2<$0011|G04D9|"), "[CNC]");
    const auto packets = stage.packets();
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[0].prefix, "@G1<");
    EXPECT_EQ(packets[0].field, 36);
    EXPECT_EQ(packets[0].length, 36);
    EXPECT_EQ(packets[1].field, -1);
    EXPECT_EQ(packets[2].field, 10); // a length that does not match is kept, not refused
    EXPECT_EQ(packets[2].length, 12);
    EXPECT_EQ(packets[3].buffer, B::G2);
    EXPECT_EQ(stage.bufferLines(B::G1), (std::vector<std::string>{"G04D100", "G01X1.000000Y2.000000"}));
    EXPECT_EQ(stage.bufferLines(B::G2), (std::vector<std::string>{"G01X1.000000Y0.000000", "M1D5", "G04D2", "G04D3"}));
    EXPECT_EQ(stage.bufferLines(B::M1), std::vector<std::string>{"G04D1"});
    EXPECT_EQ(stage.bufferLines(B::M2), std::vector<std::string>{"G04D9"});
    EXPECT_EQ(ask(stage, "@G1<PR").substr(0, 2), "2,");
    EXPECT_EQ(ask(stage, "@G2<PR").substr(0, 2), "4,");
    EXPECT_EQ(ask(stage, "PR"), "1,I,0,0,S");
    EXPECT_TRUE(CardStage::isProgramLine("$0010|G04D1|"));

    // A line without its end is refused and queues nothing.
    EXPECT_EQ(ask(stage, "@G1<$0012|G04D1|G04"), "[ERR]");
    EXPECT_EQ(ask(stage, "$G04D1"), "[ERR]");
    EXPECT_EQ(stage.queued(B::G1), 2);

    // Past the capacity a packet is answered "[FUL]" and not taken.
    stage.setBufferCapacity(4);
    EXPECT_EQ(ask(stage, "@G1<$G04D1|G04D1|G04D1|"), "[FUL]");
    EXPECT_EQ(ask(stage, "@G1<$G04D1|G04D1|"), "[CNC]");
    EXPECT_FALSE(stage.packets().back().prefix.empty());

    // After "R" the selected buffer executes at the set rate.
    stage.setExecutionRate(1000);
    EXPECT_EQ(ask(stage, "BSG1"), "[CNC]");
    stage.advance(100);
    EXPECT_EQ(stage.queued(B::G1), 4); // not running yet
    EXPECT_EQ(ask(stage, "R"), "[CNC]");
    stage.advance(2);
    EXPECT_EQ(stage.queued(B::G1), 2);
    stage.advance(10);
    EXPECT_EQ(ask(stage, "@G1<PR").substr(0, 2), "0,");
    EXPECT_EQ(stage.queued(B::G2), 4); // the other buffer was not started

    // Opening a galvo buffer selects it for the bare "R" that follows; closing stops it.
    EXPECT_EQ(ask(stage, "BSM"), "[CNC]");
    EXPECT_EQ(ask(stage, "open gmbuf2"), "GMBUF2 OPEN");
    EXPECT_EQ(ask(stage, "R"), "[CNC]");
    stage.advance(10);
    EXPECT_EQ(stage.queued(B::G2), 0);
    EXPECT_EQ(ask(stage, "close gmbuf"), "[CNC]");
    // Galvo buffer 1 was started earlier; the close ended that as well, so these two lines stay
    // queued until the buffer is opened and started again.
    EXPECT_EQ(ask(stage, "@G1<$G04D1|G04D1|"), "[CNC]");
    stage.advance(10);
    EXPECT_EQ(stage.queued(B::G1), 2);
    EXPECT_EQ(ask(stage, "open gmbuf"), "GMBUF1 OPEN");
    EXPECT_EQ(ask(stage, "R"), "[CNC]");
    stage.advance(10);
    EXPECT_EQ(stage.queued(B::G1), 0);
}
