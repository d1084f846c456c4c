// Texts of the card command language and the readers of card replies.
#include "motion/cardcommand.h"
#include "motion/cardreply.h"
#include "motion/galvocommand.h"
#include "motion/iocommand.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "motion/variablecommand.h"

#include <QLocale>

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Pins the exact characters of the command texts and the way replies are turned into numbers and
// states. One table pairs built texts with expected ones and is checked twice, under the default
// locale and under one with a decimal comma. The reply tests feed fixed strings to the readers and
// check both the value and the report of whether it could be read. No card or connection is
// involved.
struct Text {
    QString built;
    const char* expected;
};

// Builds the texts anew on each call, under whatever default locale is set at that moment. The
// locale test depends on this: a table built once and kept would never be formatted under the
// decimal comma.
std::vector<Text> languageTable()
{
    using M = MotorCommand;
    using V = VariableCommand;
    using I = IoCommand;
    using C = CardCommand;
    // Spacing, letter case and decimals are part of each text: moveReal() rounds 1.23456 to
    // 1.2346, while moveToFixed() writes 2.5 as 2.500. Motor parameters take two digits after the
    // motor number, so motor 10 with parameter 5 gives I1005 and motor 9 gives I905. Several texts
    // leave out the number for the first head or buffer, as in "FLC MO,0" beside "FLC2 MO,0". The
    // laser codes pair up by head: M1 and M2 switch head 1 on and off, M3 and M4 head 2.
    return {
        // card level
        {C::activate(), "a"},
        {C::save(), "save"},
        {C::version(), "ver"},
        {C::versionLong(), "version"},
        {C::debugClear(), "dbg clear"},
        {C::reset(), "reset"},
        {C::motionBufferCount(), "PR"},
        {C::openBuffer(1), "open buffer"},
        {C::closeBuffer(1), "close buffer"},
        {C::openBuffer(2), "open buffer2"},
        {C::closeBuffer(2), "close buffer2"},
        {C::galvoBufferState(1), "@G1<PR"},
        {C::galvoBufferState(2), "@G2<PR"},
        {C::motionBufferState(2), "@M2<PR"},
        {C::coordinateSystem(3), "&3"},
        // motors
        {M::moveTo(1, 12345), "#1j=12345"},
        {M::moveBy(3, -500), "#3j:-500"},
        {M::move(3, M::Relative, -500), "#3j:-500"},
        {M::move(2, M::Absolute, 700, 25.5), "#2j=700A25.500"},
        {M::move(1, M::Relative, -3, 0.0004), "#1j:-3A0.000"},
        {M::moveReal(1, M::Absolute, 1.23456), "#1j=1.2346"},
        {M::moveReal(2, M::Relative, -0.5), "#2j:-0.5000"},
        {M::moveToFixed(3, 2.5), "#3J=2.500"},
        {M::moveToUpper(3, 1200), "#3J=1200"},
        {M::jog(2, true), "#2j+"},
        {M::jog(2, false), "#2j-"},
        {M::jogCode(12, false), "#12j-"},
        {M::stop(1), "#1j/"},
        {M::stop(4, M::Upper), "#4J/"},
        {M::stopJS(3), "#3JS"},
        {M::kill(2), "#2K"},
        {M::kill(11, M::Lower), "#11k"},
        {M::home(4), "#4HM"},
        {M::zeroHere(3), "#3HMZ"},
        {M::zeroHere(2, M::Lower), "#2hmz"},
        {M::position(10), "#10P"},
        {M::motorInfo(1), "#1MI"},
        {M::jogSpeed(1, 30), "#1F=30"},
        {M::analogOut(4, 7.5), "#4D7.5000"},
        {M::analogOutLower(3, 2.5), "#3d2.500000"},
        {M::analogOff(3), "#3d0"},
        {M::axisQuery(9), "#9->"},
        {M::axisDefine(1, 1000, "X"), "#1->1000X"},
        {M::axisDefine(0, 500, "Z"), "#0->500Z"},
        {M::axisDefine(4, 2000, "Y2"), "#4->2000Y2"},
        {M::axisDefineJ(2, 1500), "#2->1500J"},
        {M::axisScale(5, 1234.5678), "#5->1234.568"},
        {M::zBinding(1000, 3), "CSD1Z1000#3"},
        {M::zBinding(-200, 0), "CSD1Z-200#0"},
        // variables
        {V::motorParam(1, 21), "I121"},
        {V::motorParam(10, 5), "I1005"},
        {V::setMotorParam(2, 16, 1), "I216=1"},
        {V::setMotorParamSpaced(2, 17, 4), "I217 = 4"},
        {V::setMotorParamSpaced(4, 17, 0), "I417 = 0"},
        {V::setMotorParam(9, 5, -1), "I905=-1"},
        {V::speed(3, 12.5), "I324=12.500"},
        {V::speedInt(1, 40), "I124=40"},
        {V::jogSpeed(2, 7.25), "i224=7.250000"},
        {V::setMotorParamLower9(3, 24, 0.5), "i324=0.500000000"},
        {V::speedChangeTime(1, 21, 50), "I121=50.000"},
        {V::speedChangeTime(2, 22, 75.125), "I222=75.125"},
        {V::homingSpeed(2, 5), "I225=5.000"},
        {V::softLimitPositive(1, 1500000), "I113=1500000.000000"},
        {V::softLimitNegative(2, 0), "I214=0.000000"},
        {V::cardParam(10), "I10"},
        {V::setCardParam(14, 3), "I14=3"},
        {V::pVar(V::savedZero(1)), "P110"},
        {V::setPVar(V::savedZero(2), -2.25), "P210=-2.2500"},
        {V::setPVar(V::secondZero(1), 3), "P120=3.0000"},
        {V::setPVarLower(V::savedZero(1), 12.3456), "p110=12.346"},
        {V::motorFlag(1, V::InPosition), "M105"},
        {V::motorFlag(10, V::MoveDone), "M1007"},
        {V::motorFlag(4, V::NegativeLimit), "M402"},
        {V::motorFlag(3, V::Homed), "M303"},
        {V::mVar(113), "M113"},
        {V::setMVar(43, 1), "M43=1"},
        // IO words
        {I::gpin(), "*GPRIN1"},
        {I::gpout(), "*GPOUT1"},
        {I::setGpout(13), "*GPOUT1=13"},
        {I::l32exin(), "*L32EXRIN1"},
        {I::l32exout(), "*L32EXOUT1"},
        {I::setL32exout(-1), "*L32EXOUT1=-1"},
        {I::h24exin(2), "*H24EXRIN2"},
        {I::h24exout(), "*H24EXOUT1"},
        {I::setH24exout(5), "*H24EXOUT1=5"},
        // laser PWM
        {LaserCommand::pwmClose(), "SPWM CLOSE"},
        {LaserCommand::pwmClose(2), "SPWM2 CLOSE"},
        // galvo buffers of the drilling worker
        {GalvoCommand::packetHeader('G', 1), "@G1<$0010|"},
        {GalvoCommand::packetHeader('M', 2), "@M2<$0010|"},
        {GalvoCommand::openBuffer(2), "open gmbuf2"},
        {GalvoCommand::closeBuffer(1), "close gmbuf"},
        {GalvoCommand::closeAllGalvo(), "CLOSE GMBUF"},
        {GalvoCommand::closeAllMotion(), "CLOSE BUFFER"},
        {GalvoCommand::addressed(2, GalvoCommand::speedWhole(3000)), "@G2<G06D3000"},
        {GalvoCommand::addressed(1, GalvoCommand::home()), "@G1<G01X0Y0"},
        {GalvoCommand::run(2), "@G2<R"},
        {GalvoCommand::halt(1), "@G1<RE"},
        {GalvoCommand::dwellFine(12.5), "G04D12.500"},
        {GalvoCommand::dwell(100), "G04D100"},
        {GalvoCommand::spiral(2, 0.1, 1, -3.25, 4, 0.5, 1), "G16X2.000Y0.100Z1.000I-3.250J4.000S0.500D1"},
        {GalvoCommand::laserOn(1, 12), "M1D12"},
        {GalvoCommand::laserOn(2, 30), "M3D30"},
        {GalvoCommand::laserOff(2, 100), "M4D100"},
        {GalvoCommand::redLight(2, 0), "FLC2 RL,0"},
        {GalvoCommand::modulation(1, 0), "FLC MO,0"},
        // fibre source and pointer light of the two heads
        {LaserCommand::fibreMode(1, true), "FLC MO,1"},
        {LaserCommand::fibreMode(2, false), "FLC2 MO,0"},
        {LaserCommand::fibreEmission(1, false), "FLC PA,0"},
        {LaserCommand::fibreEmission(2, true), "FLC2 PA,1"},
        {LaserCommand::fibreRedLight(1, true), "FLC RL,1"},
        {LaserCommand::fibreRedLight(2, false), "FLC2 RL,0"},
        {GalvoCommand::sourceOff(2), "FLC2 MO,0"},
        // whole-number galvo lines and head-2 laser switching
        {GalvoCommand::moveWhole(-5, 15), "G01X-5Y15"},
        {GalvoCommand::laserOn(1, 0), "M1D0"},
        {GalvoCommand::laserOff(1, 0), "M2D0"},
        {GalvoCommand::laserOn(2, 0), "M3D0"},
        {GalvoCommand::laserOff(2, 0), "M4D0"},
    };
}

} // namespace

TEST(CardCommandText, ExactTexts)
{
    // Converting to std::string makes the comparison go by content; expected is a bare character
    // pointer.
    for (const Text& t : languageTable())
        EXPECT_EQ(t.built.toStdString(), t.expected);
}

TEST(CardCommandText, DecimalCommaLocaleChangesNothing)
{
    // A default-constructed QLocale takes the current default, which is what has to be restored at
    // the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Proves that the comma is really in force; without it the loop could pass while testing
    // nothing new. A builder that followed the locale would write 25.5 as "25,500" and fail here.
    ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
    for (const Text& t : languageTable())
        EXPECT_EQ(t.built.toStdString(), t.expected);
    // The default locale belongs to the whole process, so later tests would otherwise run with the
    // comma.
    QLocale::setDefault(previous);
}

TEST(CardReplyRead, NumbersAndTheirAbsence)
{
    // Holds what three readers make of one reply. A reader that fails gives 0, so the value alone
    // can't tell a failure from a real zero and the Ok fields are needed.
    struct Case {
        const char* reply;
        int flag;
        bool flagOk;
        int integer;
        bool integerOk;
        double real;
        bool realOk;
    };
    // flag() takes the leading whole number and ignores the rest, while integer() and real() want
    // the entire text to be a number: "-2250.5" gives -2250, a failure and -2250.5. For
    // 4294967295, flag() fails because the value exceeds an int, integer() wraps it to 4294967295
    // - 4294967296 = -1, and real() keeps it. Spaces around a number are accepted. "nan" and "inf"
    // are refused although Qt's own conversion to double accepts them.
    const Case cases[] = {
        {"1", 1, true, 1, true, 1, true},
        {"0", 0, true, 0, true, 0, true},
        {"12346", 12346, true, 12346, true, 12346, true},
        {"-2250.5", -2250, true, 0, false, -2250.5, true},
        {"1 extra", 1, true, 0, false, 0, false},
        {" 13 ", 13, true, 13, true, 13, true},
        {"4294967295", 0, false, -1, true, 4294967295.0, true}, // a 32-bit word sent unsigned
        {"[ERR]", 0, false, 0, false, 0, false},
        {"[CNC]", 0, false, 0, false, 0, false},
        {"", 0, false, 0, false, 0, false},
        {" ", 0, false, 0, false, 0, false},
        {"nan", 0, false, 0, false, 0, false},
        {"inf", 0, false, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        const QString r = QString::fromLatin1(c.reply);
        // Starts as the opposite of the expected result, so a reader that never writes to ok fails
        // the check. For "1" it starts false and must turn true.
        bool ok = !c.flagOk;
        EXPECT_EQ(CardReply::flag(r, &ok), c.flag) << c.reply;
        EXPECT_EQ(ok, c.flagOk) << c.reply;
        ok = !c.integerOk;
        EXPECT_EQ(CardReply::integer(r, &ok), c.integer) << c.reply;
        EXPECT_EQ(ok, c.integerOk) << c.reply;
        ok = !c.realOk;
        EXPECT_EQ(CardReply::real(r, &ok), c.real) << c.reply;
        EXPECT_EQ(ok, c.realOk) << c.reply;
    }
}

TEST(CardReplyRead, BufferStateAndMotorInfo)
{
    // The first field is the count, and a B in the third marks the buffer as busy. The two are
    // independent: this reply has a count of 0 and is still busy.
    CardReply::BufferState b = CardReply::bufferState(QStringLiteral("0,3,B"));
    EXPECT_EQ(b.count, 0);
    EXPECT_TRUE(b.countValid);
    EXPECT_TRUE(b.busy);
    b = CardReply::bufferState(QStringLiteral("5,1,0"));
    EXPECT_EQ(b.count, 5);
    EXPECT_FALSE(b.busy);
    b = CardReply::bufferState(QStringLiteral("[ERR]"));
    // An error reply also gives a count of 0, so code waiting for an empty buffer has to look at
    // countValid before it trusts the number.
    EXPECT_EQ(b.count, 0);
    EXPECT_FALSE(b.countValid);

    CardReply::MotorInfo m = CardReply::motorInfo(QStringLiteral("MSTS:1056 PCMD:0 PACT:0 VCMD:0 VACT:0"));
    // Stops the test here on failure, since the fields mean nothing unless the reply was parsed.
    ASSERT_TRUE(m.valid);
    // The status is read as a decimal number: 1056 = 1024 + 32, and the later 259 = 256 + 2 + 1.
    // The two share no bit, so between them each of the five flags is seen once set and once
    // clear.
    EXPECT_EQ(m.status, 1056);
    EXPECT_TRUE(m.enabled());
    EXPECT_TRUE(m.driveAlarm());
    EXPECT_FALSE(m.positiveLimit());
    EXPECT_FALSE(m.negativeLimit());
    EXPECT_FALSE(m.followingError());

    m = CardReply::motorInfo(QStringLiteral("MSTS:259 PCMD:-1200 PACT:-1187 VCMD:-3.500000 VACT:-3.250000"));
    ASSERT_TRUE(m.valid);
    EXPECT_TRUE(m.positiveLimit());
    EXPECT_TRUE(m.negativeLimit());
    EXPECT_TRUE(m.followingError());
    EXPECT_FALSE(m.enabled());
    EXPECT_FALSE(m.driveAlarm());
    // Commanded and actual values differ in both pairs, so a reader that swapped PCMD with PACT or
    // VCMD with VACT would be caught. The signs must survive as well.
    EXPECT_EQ(m.commanded, -1200);
    EXPECT_EQ(m.actual, -1187);
    EXPECT_DOUBLE_EQ(m.commandedVelocity, -3.5);
    EXPECT_DOUBLE_EQ(m.actualVelocity, -3.25);

    // All five fields are required, in their fixed order and with numeric values: the rows are an
    // empty reply, an error, a reply cut off after PACT, a status that is no number, and one with
    // MSTS and PCMD exchanged.
    for (const char* bad : {"", "[ERR]", "MSTS:1056 PCMD:0 PACT:0", "MSTS:x PCMD:0 PACT:0 VCMD:0 VACT:0",
                            "PCMD:0 MSTS:1056 PACT:0 VCMD:0 VACT:0"})
        EXPECT_FALSE(CardReply::motorInfo(QString::fromLatin1(bad)).valid) << bad;
}
