// Configuration, log, framing and the single-exchange exports against the card peer.
#include "linktest.h"

#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using linktest::LinkTest;
using ov::peer::CardPeer;
using ov::peer::CardScript;
using A = CardScript::Action;

namespace {

// Names as dlsym looks them up, character for character. They carry no C++ mangling, so an export
// that lost its C linkage would not be found.
const char* const kExports[] = {"mcc_buffer_close", "mcc_buffer_getcmdcnt", "mcc_buffer_open",    "mcc_close",
                                "mcc_config",       "mcc_data_download",    "mcc_data_free",      "mcc_data_upload",
                                "mcc_do_cpwm",      "mcc_file_download",    "mcc_file_upload",    "mcc_get_response",
                                "mcc_get_version",  "mcc_gm_load_corfile",  "mcc_gpin_read",      "mcc_gpout_read",
                                "mcc_gpout_write",  "mcc_h24exin_read",     "mcc_h24exout_read",  "mcc_h24exout_write",
                                "mcc_l32exin_read", "mcc_l32exout_read",    "mcc_l32exout_write", "mcc_open",
                                "mcc_send_line"};

// An answer for an exact request text, used once unless times says otherwise. By default the peer
// ends the text with a NUL; raw sends the bytes as given.
CardScript reply(const std::string& match, const std::string& text, int times = 1, bool raw = false)
{
    CardScript s;
    s.match = match;
    s.reply = text;
    s.times = times;
    s.raw = raw;
    return s;
}

// Like reply, but the peer performs an action instead of sending a text. A times of -1 keeps the
// script in force for repeated requests.
CardScript act(const std::string& match, A action, int times = 1)
{
    CardScript s;
    s.match = match;
    s.action = action;
    s.times = times;
    return s;
}

// Each test gets a started peer but opens its links itself, since the ini, the card number or the
// peer's version answer often has to be set first.
class CardLinkExchangePeer : public LinkTest {
protected:
    CardPeer peer;
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(peer.start());
    }
    // The requests after the connect's version query.
    std::vector<ov::peer::CardRequest> commands() const
    {
        std::vector<ov::peer::CardRequest> out;
        for (const auto& r : peer.requests())
            if (r.text != "%GNPV")
                out.push_back(r);
        return out;
    }
};

} // namespace

TEST(CardLinkExports, AllTwentyFiveAndNothingElse)
{
    // RTLD_NOW resolves all symbols while loading, so an undefined one fails here with a message
    // and not in a later call. RTLD_LOCAL keeps the library's names out of the global scope.
    void* h = dlopen((linktest::binDir() + "/libcardlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    for (const char* name : kExports)
        EXPECT_NE(dlsym(h, name), nullptr) << name;
    // Internal helpers, two by plain name and three by the mangled names of functions in namespace
    // cardlink. They must not be visible from outside, where they could clash with a host
    // program's symbols.
    for (const char* hidden :
         {"pf_log", "pf_net_send", "_ZN8cardlink10loadConfigEv", "_ZN8cardlink4slotEi", "_ZN8cardlink5pfLogEiPKcS1_z"})
        EXPECT_EQ(dlsym(h, hidden), nullptr) << hidden;
    dlclose(h);
}

TEST(CardLinkArguments, RefusedBeforeTheLinkIsTouched)
{
    char buf[16];
    // A bad second argument gives -1, while a bad card number or address gives -2.
    EXPECT_EQ(mcc_config(0, 2, 5000, "127.0.0.1"), -1);
    EXPECT_EQ(mcc_config(-1, 1, 5000, "127.0.0.1"), -2);
    EXPECT_EQ(mcc_config(33, 1, 5000, "127.0.0.1"), -2);
    // A host name, five parts, a part of four digits, an empty text and a part above 255: only a
    // dotted address of four parts in range will do.
    for (const char* ip : {"localhost", "1.2.3.4.5", "127.000.000.0001", "", "300.1.1.1"})
        EXPECT_EQ(mcc_config(3, 1, 5000, ip), -2) << ip;
    EXPECT_EQ(mcc_config(3, 1, 5000, nullptr), -2);
    EXPECT_EQ(mcc_open(33), -2);
    EXPECT_EQ(mcc_get_response(33, "x", buf, 16), -2);
    EXPECT_EQ(mcc_get_response(-1, "x", buf, 16), -2);
    EXPECT_EQ(mcc_get_response(3, "x", nullptr, 16), -2);
    EXPECT_EQ(mcc_get_response(3, "x", buf, 0), -2);
    EXPECT_EQ(mcc_get_response(3, nullptr, buf, 16), -2);
    // This call returns a count, and its refusal is -1 where the others give -2.
    EXPECT_EQ(mcc_buffer_getcmdcnt(40), -1);
    mcc_data_free(nullptr);
}

TEST_F(CardLinkExchangePeer, NeverOpenedOrClosedSlotFailsWithoutConnecting)
{
    char buf[16];
    // Configuring stores the address without connecting, and the two calls after it must not
    // connect on their own either.
    ASSERT_EQ(mcc_config(5, 1, peer.port(), "127.0.0.1"), 0);
    EXPECT_EQ(mcc_get_response(5, "x", buf, 16), -1);
    EXPECT_EQ(mcc_send_line(5, "x"), -1);
    EXPECT_EQ(peer.connectionCount(), 0);
    ASSERT_EQ(openTcp(5, peer), 0);
    EXPECT_EQ(mcc_get_response(5, "x", buf, 16), 0);
    mcc_close(5);
    EXPECT_EQ(mcc_get_response(5, "x", buf, 16), -1);
    // Still the one connection made by openTcp: the exchange after the close did not reconnect.
    EXPECT_EQ(peer.connectionCount(), 1);
}

TEST_F(CardLinkExchangePeer, IniRulesAndTheExtendedConfigLine)
{
    struct Case {
        int npv;
        int level;
        const char* expect;
        bool framed;
    };
    // Only an npv of 2 enables framing; 3 and 0 fall back to version 1. Level 0 is Detail and 1 is
    // Info, and values out of range, such as 7 and -1, end up as Info.
    const Case cases[] = {
        {2, 0, "Extended config:NetProtocolVer=[NPV2],InfoLevelLow=[Detail]\n", true},
        {3, 1, "Extended config:NetProtocolVer=[NPV1],InfoLevelLow=[Info]\n", false},
        {0, 7, "Extended config:NetProtocolVer=[NPV1],InfoLevelLow=[Info]\n", false},
        {2, -1, "Extended config:NetProtocolVer=[NPV2],InfoLevelLow=[Info]\n", true},
    };
    char buf[16];
    for (const Case& k : cases) {
        // Emptied on each pass so that the counts below cover this connection alone.
        m_dir.write("cardlink.log", "");
        writeIni(k.npv, k.level);
        peer.clearRecord();
        ASSERT_EQ(openTcp(1, peer), 0);
        EXPECT_EQ(countInLog(std::string("[cardlink.dll][Info][GLOBAL]") + k.expect), 1) << log();
        // Expected in all four cases: the card is asked for its version even where the ini rules
        // framing out, and the answer is then overridden.
        EXPECT_EQ(
            countInLog("[cardlink.dll][Important][pf_net_get_npv]Net protocol version:[NPV2](mcc response:[NPV2])\n"),
            1);
        EXPECT_EQ(countInLog("NPV2 disabled by cardlink.ini,use NPV1(default)...\n"), k.framed ? 0 : 1);
        ASSERT_EQ(mcc_get_response(1, "#1P", buf, 16), 0);
        EXPECT_EQ(commands().back().framed, k.framed);
    }
    // Warning threshold: Info lines are not written.
    m_dir.write("cardlink.log", "");
    writeIni(2, 2);
    // "[Important]" lines pass the threshold that holds back "[Info]"; the single one comes from
    // the version query of this open.
    ASSERT_EQ(openTcp(1, peer), 0);
    EXPECT_EQ(countInLog("[Info]"), 0);
    EXPECT_EQ(countInLog("[Important]"), 1);
}

TEST_F(CardLinkExchangePeer, NoIniMeansNpv1AndInfoOnStderr)
{
    unlink(m_dir.file("cardlink.ini").c_str());
    const std::string errFile = m_dir.file("stderr.txt");
    // Flushed before descriptor 2 is redirected, so earlier buffered text does not end up in the
    // file.
    fflush(stderr);
    const int saved = dup(2);
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    // Descriptor 2 now refers to the file as well, so this one is no longer needed.
    close(fd);
    // Results are kept and checked only after stderr is restored. An ASSERT in between would leave
    // the test with the process's stderr still pointing at the file.
    const int r = openTcp(1, peer);
    char buf[16];
    const int ex = mcc_get_response(1, "#1P", buf, 16);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(ex, 0);
    EXPECT_FALSE(commands().back().framed);
    const std::string err = m_dir.read("stderr.txt");
    EXPECT_NE(err.find("[cardlink.dll][Info][GLOBAL]Extended config:NetProtocolVer=[NPV1],InfoLevelLow=[Info]\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("NPV2 disabled by cardlink.ini,use NPV1(default)...\n"), std::string::npos);
    // Without an ini the threshold is Info, so the Detail lines of the exchange must be absent.
    EXPECT_EQ(err.find("[Detail]"), std::string::npos);
}

TEST_F(CardLinkExchangePeer, VersionAnswers)
{
    // Framing needs the text "NPV" followed by a number of at least 2: "NPV5" qualifies, "XYZ2"
    // has the wrong start and "NPV" has no number. Apart from "NPV5", the link opens unframed and
    // still works.
    const std::pair<std::string, bool> cases[] = {{"NPV5", true}, {"NPV1", false}, {"XYZ2", false}, {"NPV", false}};
    char buf[16];
    for (const auto& [answer, framed] : cases) {
        // Set before opening, because the version is asked for on connecting.
        peer.setNpvAnswer(answer);
        ASSERT_EQ(openTcp(1, peer), 0) << answer;
        ASSERT_EQ(mcc_get_response(1, "#1P", buf, 16), 0);
        EXPECT_EQ(commands().back().framed, framed) << answer;
    }
    peer.setNpvAnswer(std::nullopt); // no answer at all: the open fails after the time-out
    EXPECT_EQ(openTcp(1, peer), -1);
    EXPECT_EQ(countInLog("Get net protocol version failed:recv error!\n"), 1);
}

TEST_F(CardLinkExchangePeer, Npv2DigitsCycleAndPayloadLimit)
{
    ASSERT_EQ(openTcp(1, peer), 0);
    char buf[16];
    // Ten exchanges give nine steps, a full turn of the digits 1 to 9, so the step from 9 back to
    // 1 is included wherever the sequence starts.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(mcc_get_response(1, "#1P", buf, 16), 0);
    auto c = commands();
    ASSERT_EQ(c.size(), 10u);
    for (size_t i = 1; i < c.size(); ++i) {
        EXPECT_GE(c[i].digit, 1);
        EXPECT_LE(c[i].digit, 9);
        EXPECT_EQ(c[i].digit, c[i - 1].digit % 9 + 1);
    }
    const std::string max(4092, 'a'); // 4093 bytes with the NUL
    EXPECT_EQ(mcc_get_response(1, max.c_str(), buf, 16), 0);
    const int sentDigit = commands().back().digit;
    EXPECT_EQ(commands().back().text, max);
    // One character more makes 4094 bytes with the NUL, and the three-byte frame header brings it
    // to 4097, over the 4096 allowed.
    const std::string over(4093, 'a');
    EXPECT_EQ(mcc_get_response(1, over.c_str(), buf, 16), -1);
    EXPECT_EQ(countInLog("The send data is too long!4094+3>4096\n"), 1);
    EXPECT_EQ(mcc_get_response(1, "#1P", buf, 16), 0);
    // If the long command went out with 3, the refused one took 4 and this one must carry 5. The
    // same formula covers the wrap: 8 is followed by a refused 9 and then 1.
    EXPECT_EQ(commands().back().digit, (sentDigit + 1) % 9 + 1); // the refused frame used a digit
}

TEST_F(CardLinkExchangePeer, CommandLengthAndReplyBuffer)
{
    // Unframed there is no header, so the limit is 4095 characters plus the NUL.
    writeIni(1);
    ASSERT_EQ(openTcp(1, peer), 0);
    char buf[64];
    const std::string max(4095, 'c');
    EXPECT_EQ(mcc_get_response(1, max.c_str(), buf, 64), 0);
    EXPECT_EQ(commands().back().text, max);
    // Taken before the two refused commands, to show that neither of them reached the card.
    const size_t before = peer.requestCount();
    EXPECT_EQ(mcc_get_response(1, std::string(4096, 'c').c_str(), buf, 64), -2);
    EXPECT_EQ(mcc_get_response(1, "", buf, 64), -2);
    EXPECT_EQ(peer.requestCount(), before);
    EXPECT_EQ(countInLog("[-2][the cmd text is too long!\n"), 1);
    EXPECT_EQ(countInLog("[-2]empty command!\n"), 1);

    // Replies against a 10-byte buffer, terminator included: exactly full, one byte over, far over.
    struct Case {
        int replyChars;
        int expect;
        std::string copied;
    };
    for (int npv : {1, 2}) {
        writeIni(npv);
        ASSERT_EQ(openTcp(1, peer), 0);
        // Nine characters and the NUL just fill the buffer. From ten on the reply is cut to nine,
        // still terminated, and -3 tells the caller so.
        for (const Case& k : {Case{9, 0, std::string(9, 'r') + '\0'}, Case{10, -3, std::string(9, 'r') + '\0'},
                              Case{29, -3, std::string(9, 'r') + '\0'}}) {
            peer.addScript(reply("long", std::string(size_t(k.replyChars), 'r')));
            // The filling makes a write beyond the tenth byte visible: buf[10] must still be 'x'.
            std::memset(buf, 'x', sizeof buf);
            EXPECT_EQ(mcc_get_response(1, "long", buf, 10), k.expect) << npv << " " << k.replyChars;
            EXPECT_EQ(std::string(buf, 10), k.copied) << npv << " " << k.replyChars;
            EXPECT_EQ(buf[10], 'x');
        }
        // The cut part of the long reply must not turn up as the answer to this command. "long2"
        // does not match the script for "long", so the peer gives its usual "[CNC]".
        EXPECT_EQ(mcc_get_response(1, "long2", buf, 64), 0);
        EXPECT_STREQ(buf, "[CNC]");
    }
}

TEST_F(CardLinkExchangePeer, SendLineAnswers)
{
    writeIni(1);
    ASSERT_EQ(openTcp(1, peer), 0);
    struct Case {
        std::string answer;
        bool raw;
        int expect;
    };
    // Only the exact text "[CNC]" counts as accepted. "[FUL]" has its own code, so a caller can
    // tell a full buffer from a rejected line; anything added after "[CNC]" makes the answer
    // invalid.
    const Case cases[] = {
        {"[CNC]", false, 0},
        {"[FUL]", false, -3},
        {"[ERR]", false, -2},
        {"[CNC]\r\n", true, -2},
        {std::string(59, 'x'), false, -2},
        {"[CNC]x", false, -2},
    };
    for (const Case& k : cases) {
        peer.addScript(reply("G01X1", k.answer, 1, k.raw));
        EXPECT_EQ(mcc_send_line(1, "G01X1"), k.expect) << k.answer;
    }
    EXPECT_EQ(countInLog("[-3]prog buffer is full!\n"), 1);
    // "[ERR]" is logged as an invalid line. The answers that are not understood are logged with
    // their text instead, as the next check shows for the one ending in a carriage return.
    EXPECT_EQ(countInLog("[-2]cnc is invalid:[G01X1]\n"), 1);
    EXPECT_EQ(countInLog("[-2][G01X1]=>[[CNC]\\x0D]\n"), 1);
    EXPECT_EQ(mcc_send_line(1, nullptr), -2);
}

TEST_F(CardLinkExchangePeer, IoWordsCommandsAndValues)
{
    ASSERT_EQ(openTcp(1, peer), 0);
    // The same -1 goes out in two ways: as the unsigned 16-bit value 65535 here and as a signed
    // number for the 32-bit outputs.
    EXPECT_EQ(mcc_gpout_write(1, 1, -1), 0);
    EXPECT_EQ(mcc_l32exout_write(1, 1, -1), 0);
    EXPECT_EQ(mcc_h24exout_write(1, 2, 123456), 0);
    auto c = commands();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].text, "*GPOUT1=65535");
    EXPECT_EQ(c[1].text, "*L32EXOUT1=-1");
    EXPECT_EQ(c[2].text, "*H24EXOUT2=123456");

    peer.setIoWord("GPRIN", 2, 40000); // 16-bit words read back as short
    peer.setIoWord("L32EXRIN", 3, -7);
    peer.setIoWord("H24EXRIN", 4, 0x7fffff);
    short s = 0;
    int v = 0;
    EXPECT_EQ(mcc_gpin_read(1, 2, &s), 0);
    // 40000 does not fit a signed short and reads back as 40000 - 65536 = -25536, so callers must
    // treat the word as a bit pattern.
    EXPECT_EQ(s, short(40000));
    // Reads the word written at the start of the test, so the write has to come first.
    EXPECT_EQ(mcc_gpout_read(1, 1, &s), 0);
    EXPECT_EQ(s, short(-1));
    EXPECT_EQ(mcc_l32exin_read(1, 3, &v), 0);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(mcc_l32exout_read(1, 1, &v), 0);
    EXPECT_EQ(v, -1);
    EXPECT_EQ(mcc_h24exin_read(1, 4, &v), 0);
    EXPECT_EQ(v, 0x7fffff);
    EXPECT_EQ(mcc_h24exout_read(1, 2, &v), 0);
    EXPECT_EQ(v, 123456);
    EXPECT_EQ(commands().back().text, "*H24EXOUT2");

    const size_t before = peer.requestCount();
    EXPECT_EQ(mcc_gpin_read(1, 2, nullptr), -2); // exchanged, then refused
    EXPECT_EQ(mcc_l32exin_read(1, 2, nullptr), -2);
    EXPECT_EQ(peer.requestCount(), before + 2);

    // An answer that is no value gives -2, while a reply that does not fit or does not come gives
    // -1.
    peer.addScript(reply("*GPRIN5", "[ERR]"));
    EXPECT_EQ(mcc_gpin_read(1, 5, &s), -2);
    peer.addScript(reply("*L32EXRIN5", std::string(25, '1'))); // longer than the 20-byte reply buffer
    EXPECT_EQ(mcc_l32exin_read(1, 5, &v), -1);
    CardScript refused = reply("*GPOUT3=", "[ERR]");
    // The command carries the value after the "=", so only its start can be matched.
    refused.prefix = true;
    peer.addScript(refused);
    EXPECT_EQ(mcc_gpout_write(1, 3, 1), -2);
    peer.addScript(act("*H24EXRIN6", A::Silence, -1)); // silent even to the repair's resend
    EXPECT_EQ(mcc_h24exin_read(1, 6, &v), -1);
}

TEST_F(CardLinkExchangePeer, BufferCommandsAndCount)
{
    ASSERT_EQ(openTcp(1, peer), 0);
    EXPECT_EQ(mcc_buffer_open(1), 0);
    EXPECT_EQ(mcc_buffer_close(1), 0);
    auto c = commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].text, "open buffer");
    EXPECT_EQ(c[1].text, "close buffer");
    peer.addScript(reply("open buffer", "[ERR]"));
    EXPECT_EQ(mcc_buffer_open(1), -2);
    // With its NUL this answer is 26 bytes long. An overlong answer gives -3 here, where the read
    // calls give -1.
    peer.addScript(reply("close buffer", std::string(25, 'x')));
    EXPECT_EQ(mcc_buffer_close(1), -3);

    // The number at the start counts and the rest is ignored. A text without one gives -1, and
    // sixty nines stop at the largest int. A negative count is passed through, so " -3" gives -3.
    const std::pair<std::string, int> counts[] = {
        {"12,7,1", 12}, {" -3", -3}, {"abc", -1}, {"[ERR]", -1}, {std::string(60, '9'), 2147483647}};
    for (const auto& [answer, expect] : counts) {
        peer.addScript(reply("PR", answer));
        EXPECT_EQ(mcc_buffer_getcmdcnt(1), expect) << answer;
    }
    peer.setHandler([](const ov::peer::CardRequest& r) -> std::optional<std::string> {
        if (r.text == "version")
            return std::string("MCC 2.5.1");
        return std::nullopt;
    });
    char buf[32];
    EXPECT_EQ(mcc_get_version(1, buf, 32), 0);
    EXPECT_STREQ(buf, "MCC 2.5.1");
}

TEST_F(CardLinkExchangePeer, LogLinesArePrefixedEscapedAndCut)
{
    ASSERT_EQ(openTcp(1, peer), 0);
    char buf[16];
    EXPECT_EQ(mcc_get_response(1, std::string(4092, 'L').c_str(), buf, 16), 0);
    // Four characters, the NUL and the three-byte frame header make the 8 bytes named in the log
    // line.
    peer.addScript(reply("esc", std::string("a\x01\nb")));
    EXPECT_EQ(mcc_get_response(1, "esc", buf, 16), 0);
    const std::string l = log();
    EXPECT_NE(l.find("[cardlink.dll][Detail][pf_net_recv]Recv data ok:[8]-[%"), std::string::npos);
    // Control bytes are written as escapes and the NUL as "\0", so a line feed inside a reply
    // cannot split the log entry.
    EXPECT_NE(l.find("%a\\x01\\x0Ab\\0]\n"), std::string::npos) << l;
    // The long request's line is cut at 4095 characters, the last of them its line feed.
    const std::string head = "[cardlink.dll][Detail][pf_net_send]Send data ok:Len=[4096]";
    const size_t at = l.find(head);
    ASSERT_NE(at, std::string::npos);
    // The next prefix marks the end of the line. Searching for a line feed would not show whether
    // the cut line still has its own.
    const size_t next = l.find("[cardlink.dll]", at + 1);
    EXPECT_EQ(next - at, 4095u);
    EXPECT_EQ(l[next - 1], '\n');
    EXPECT_EQ(l.substr(next - 3, 2), "LL");
    // At the buffer's edge: a send line of a 4023-character command is 4095 characters long
    // and whole; one character more and its closing "]" gives way to the line feed.
    for (const auto& [chars, tail] : {std::pair<int, std::string>{4023, "\\0]\n"}, {4024, "F\\0\n"}}) {
        ASSERT_EQ(mcc_get_response(1, std::string(size_t(chars), 'F').c_str(), buf, 16), 0);
        const std::string all = log();
        const size_t from = all.find(head.substr(0, head.size() - 5) + std::to_string(chars + 4) + "]");
        ASSERT_NE(from, std::string::npos) << chars;
        const size_t end = all.find("[cardlink.dll]", from + 1);
        EXPECT_EQ(end - from, 4095u) << chars;
        EXPECT_EQ(all.substr(end - tail.size(), tail.size()), tail) << chars;
    }
}

TEST_F(CardLinkExchangePeer, LockFilesArePrivateAndNamedByCard)
{
    // The card goes before the base's ".lock"; a base without one gets it appended.
    const std::pair<std::string, std::string> cases[] = {{"MCC_PIPE.lock", "MCC_PIPE-3.lock"}, {"cards", "cards-3"}};
    for (const auto& [base, file] : cases) {
        // Set before the open, so this link takes its lock file from the new base.
        setenv("CARDLINK_LOCK_FILE", m_dir.file(base).c_str(), 1);
        ASSERT_EQ(openTcp(3, peer), 0);
        char buf[16];
        ASSERT_EQ(mcc_get_response(3, "x", buf, 16), 0);
        struct stat sb;
        ASSERT_EQ(stat(m_dir.file(file).c_str(), &sb), 0) << file;
        // Only the permission bits are compared: read and write for the owner, nothing for others.
        EXPECT_EQ(sb.st_mode & 0777, 0600u);
        // The base name itself must not appear as a file; it only serves to build the name for
        // each card.
        EXPECT_NE(stat(m_dir.file(base).c_str(), &sb), 0) << base;
    }
}
