/*
 * Plays the motion controller behind a CardPeer: it installs a handler there and answers text
 * requests from a model of motors, variables and four line buffers. A request is first recorded,
 * then the model is stepped up to the current time unless the stage is driven, and then the text
 * is tried as a fixed command, a buffer command, a level query, a motor command and a variable, in
 * that order. What none of them takes is kept as unknown. Connection threads and the public
 * setters and getters share the state under m_mx, while the private helpers expect that lock to be
 * held already. Setters preset levels, limits, faults and motor replies, and getters show what
 * arrived and where the model stands.
 */
#include "tests/peers/cardstage.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ov::peer {

namespace {

// The cast to unsigned char matters because toupper is undefined for negative char values.
std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strips spaces only; a tab stays and makes a number unreadable when it trails.
std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ')
        ++a;
    while (b > a && s[b - 1] == ' ')
        --b;
    return s.substr(a, b - a);
}

// A whole decimal number (sign, digits, optional fraction/exponent).
bool real(const std::string& s, double& v)
{
    const std::string t = trim(s);
    if (t.empty())
        return false;
    char* e = nullptr;
    v = std::strtod(t.c_str(), &e);
    // strtod must have used up the whole text, so "12A5" fails, and isfinite turns away "inf",
    // "nan" and overflow such as "1e999". v may already be overwritten when the result is false.
    return e == t.c_str() + t.size() && std::isfinite(v);
}

std::string num(double v)
{
    char b[64];
    // Whole values print without a fraction: 1500 gives "1500", 0.5 gives "0.500000". The bound
    // keeps the cast inside the range of long long.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(b, sizeof b, "%lld", (long long)v);
    else
        std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

const char* const kCnc = "[CNC]";

} // namespace

CardStage::CardStage(CardPeer& peer) : CardStage(peer, Options{}) {}

CardStage::CardStage(CardPeer& peer, Options options) : m_peer(peer), m_opt(options)
{
    // The time base is set before the handler is installed, because a request may arrive on a
    // connection thread right after that and step from m_lastMs.
    m_lastMs = realMs();
    m_peer.setHandler([this](const CardRequest& r) { return answer(r.text); });
}

// The handler captures `this`, so it is taken back here. This also means that the peer has to
// outlive the stage.
CardStage::~CardStage() { m_peer.setHandler({}); }

long long CardStage::realMs()
{
    using namespace std::chrono;
    // A steady clock does not jump when the system time is changed. Only differences between two
    // readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Decides only which record a request goes into, not how it is answered. A level query such as
// "@G1<PR" and a bare "M40" therefore land among the program lines, though they are answered as
// queries.
bool CardStage::isProgramLine(const std::string& t)
{
    if (!t.empty() && t[0] == '$')
        return true;
    if (t.size() > 3 && t[0] == '@' && (t[1] == 'G' || t[1] == 'M') && t.find('<') != std::string::npos)
        return true;
    if (t.size() >= 2 && t[0] == 'G' && std::isdigit(static_cast<unsigned char>(t[1])))
        return true;
    // "M1", "M6D255", "M21D0"; "M105" and "M40=1" are variables.
    if (t.size() >= 2 && t[0] == 'M') {
        size_t i = 1;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        // i stands one past the last digit, so 2 to 3 means one or two digits: "M6D255" stops at 2
        // on the 'D', "M105" runs on to 4 and is refused.
        return i >= 2 && i <= 3 && (i == t.size() || t[i] == 'D');
    }
    return false;
}

std::optional<std::string> CardStage::answer(const std::string& text)
{
    const std::string t = text;
    {
        // Recording has its own short lock and comes before any decision, so requests handed back
        // to the peer are recorded too. With several connections, the order of the record may
        // differ from the order of processing.
        std::lock_guard<std::mutex> g(m_mx);
        (isProgramLine(t) ? m_programLines : m_queries).push_back(t);
    }
    // IO words and link-level requests stay the peer's own.
    if (!t.empty() && t[0] == '*')
        return std::nullopt;
    // Held until the answer is ready. The mutex is not recursive, so nothing called from here on
    // may use the public methods that lock it.
    std::lock_guard<std::mutex> g(m_mx);
    // A driven stage moves only through advance(). Otherwise time catches up here, before the
    // request is looked at, so the answer reflects motion up to now.
    if (!m_opt.driven)
        stepTo(nowMs());

    if (t == "a") {
        for (int m = 1; m <= kMotors; ++m)
            m_motors[m].enabled = true;
        return std::string(kCnc);
    }
    if (t == "save") {
        ++m_saves;
        return std::string(kCnc);
    }
    if (t == "reset" || t == "dbg clear" || t == "open buffer" || t == "close buffer" || t == "open buffer2"
        || t == "close buffer2")
        return std::string(kCnc);
    if (t.size() == 2 && t[0] == '&' && t[1] >= '1' && t[1] <= '3') {
        m_cs = t[1] - '0';
        return std::string(kCnc);
    }
    if (t == "ver" || t == "version") {
        char b[160];
        // The date is padded to eight digits and the features are printed in hex, so 31 appears as
        // "[1f]".
        std::snprintf(b, sizeof b, "OVSIM MCC:%08d-SIM FPGA:%f[%x]", m_fwDate, m_fpga, m_features);
        return std::string(b);
    }
    if (auto r = bufferCommand(t))
        return r;
    if (t == "PR") {
        // Commands waiting in the motion buffer, then the galvo state as the scanner reads
        // it: busy (B) or idle (I), a value, the overflow flag, running (R) or stopped (S).
        const bool galvoBusy = m_galvoBusy[1] || (m_running[int(Buffer::G1)] && m_queued[int(Buffer::G1)] > 0);
        // The base is m_motionCount, not the m_motion[1] that level() adds, so "@M1<PR" can report
        // another number. With a count of 5 and 3 lines queued in a running M1, an idle galvo
        // gives "8,I,0,0,R".
        return std::to_string(m_motionCount + m_queued[int(Buffer::M1)]) + (galvoBusy ? ",B" : ",I") + ",0,0,"
            + (m_running[int(Buffer::M1)] ? "R" : "S");
    }
    if (t.size() == 6 && t[0] == '@' && (t[1] == 'G' || t[1] == 'M') && (t[2] == '1' || t[2] == '2')
        && t.compare(3, 3, "<PR") == 0) {
        const int b = t[2] - '0';
        const Buffer buf = t[1] == 'G' ? (b == 1 ? Buffer::G1 : Buffer::G2) : (b == 1 ? Buffer::M1 : Buffer::M2);
        // A running buffer with lines left counts as busy even when the preset flag is off. With
        // an execution rate of 0 it stays busy, since nothing drains.
        const bool draining = m_running[int(buf)] && m_queued[int(buf)] > 0;
        return bufferState(level(buf), (t[1] == 'G' ? m_galvoBusy[b] : m_motionBusy[b]) || draining);
    }
    if (!t.empty() && t[0] == '#') {
        if (auto r = motorCommand(t))
            return r;
        return unknownCommand(t);
    }
    if (auto r = variableCommand(t))
        return r;
    return unknownCommand(t);
}

// The preset level plus the lines queued by packets. Only the queued part drains in step(); the
// preset part stays until it is set again. The literal indices must agree with int(Buffer) used
// elsewhere.
int CardStage::level(Buffer b) const
{
    switch (b) {
    case Buffer::G1: return m_galvo[1] + m_queued[0];
    case Buffer::G2: return m_galvo[2] + m_queued[1];
    case Buffer::M1: return m_motion[1] + m_queued[2];
    default: return m_motion[2] + m_queued[3];
    }
}

// Splits a packet at its '|' marks. "@G1<$0012|G1X5|M6|" gives prefix "@G1<", buffer G1, length 14
// (counted from the '$'), field 12 and the lines "G1X5" and "M6". Without an "@..<" prefix the
// packet goes to the selected buffer. On false, p still holds what was read so far, and
// bufferCommand() records it that way.
bool CardStage::parsePacket(const std::string& t, Packet& p, Buffer selected)
{
    size_t at = 0;
    p = Packet{};
    p.buffer = selected;
    if (t.size() >= 4 && t[0] == '@' && (t[1] == 'G' || t[1] == 'M') && (t[2] == '1' || t[2] == '2') && t[3] == '<') {
        p.prefix = t.substr(0, 4);
        p.buffer = t[1] == 'G' ? (t[2] == '1' ? Buffer::G1 : Buffer::G2) : (t[2] == '1' ? Buffer::M1 : Buffer::M2);
        at = 4;
    }
    if (at >= t.size() || t[at] != '$')
        return false;
    p.length = int(t.size() - at);
    ++at;
    // Taken as the field only when exactly four digits are followed by '|'; otherwise the digits
    // remain part of the first line.
    if (t.size() >= at + 5 && std::isdigit((unsigned char)t[at]) && std::isdigit((unsigned char)t[at + 1])
        && std::isdigit((unsigned char)t[at + 2]) && std::isdigit((unsigned char)t[at + 3]) && t[at + 4] == '|') {
        p.field = std::atoi(t.substr(at, 4).c_str());
        at += 5;
    }
    while (at < t.size()) {
        const size_t bar = t.find('|', at);
        if (bar == std::string::npos)
            return false; // a line without its end
        p.lines.push_back(t.substr(at, bar - at));
        at = bar + 1;
    }
    return true;
}

// Buffer selection, run and the packets; nullopt for other requests.
std::optional<std::string> CardStage::bufferCommand(const std::string& t)
{
    if (t == "BSG1" || t == "BSG2" || t == "BSM") {
        m_selected = t == "BSG1" ? Buffer::G1 : t == "BSG2" ? Buffer::G2 : Buffer::M1;
        return std::string(kCnc);
    }
    if (t == "RL")
        return std::string(kCnc);
    // The callers open a galvo buffer and start it with a bare "R": opening selects it. The card
    // names the buffer it opened; the flying-scan library reads the first letter.
    if (t == "open gmbuf" || t == "open gmbuf2") {
        // Opening changes the selection only; lines already queued and the running flag stay as
        // they are.
        const bool second = t.back() == '2';
        m_selected = second ? Buffer::G2 : Buffer::G1;
        return second ? std::string("GMBUF2 OPEN") : std::string("GMBUF1 OPEN");
    }
    // Closing a galvo buffer drops what it still holds.
    if (t == "close gmbuf" || t == "close gmbuf2") {
        const int b = int(t.back() == '2' ? Buffer::G2 : Buffer::G1);
        m_queued[b] = 0;
        m_running[b] = false;
        // The fraction of a line carried by step() goes too, so it cannot count towards later
        // packets. The history in m_bufferLines is kept.
        m_pendingRun[b] = 0;
        return std::string(kCnc);
    }
    if (t == "R") {
        // The flag stays set after the buffer has run empty, so later packets drain without
        // another "R" until the buffer is closed.
        m_running[int(m_selected)] = true;
        return std::string(kCnc);
    }
    if (t == "@G1<R" || t == "@G2<R" || t == "@M1<RM" || t == "@M2<RM") {
        const Buffer b =
            t[1] == 'G' ? (t[2] == '1' ? Buffer::G1 : Buffer::G2) : (t[2] == '1' ? Buffer::M1 : Buffer::M2);
        m_running[int(b)] = true;
        return std::string(kCnc);
    }
    const size_t dollar = t.find('$');
    // A packet's '$' stands either first or right after a four-character prefix such as "@G1<".
    // npos fails both tests, so text without a '$' leaves here as well.
    if (dollar != 0 && dollar != 4)
        return std::nullopt;
    Packet p;
    if (!parsePacket(t, p, m_selected)) {
        // A malformed packet is recorded and refused, including one with an unknown prefix such as
        // "@G3<$". Other text that merely has a '$' at index 4 goes on to the motor and variable
        // commands.
        if (dollar == 0 || t[0] == '@') {
            m_packets.push_back(p);
            return std::string("[ERR]");
        }
        return std::nullopt;
    }
    const int b = int(p.buffer);
    // A packet is taken whole or not at all, and a capacity of 0 or less means no limit. With
    // capacity 100 and level 95, five lines fit exactly while six get "[FUL]". The refused packet
    // is still recorded, without taken being set here.
    if (m_capacity > 0 && level(p.buffer) + int(p.lines.size()) > m_capacity) {
        m_packets.push_back(p);
        return std::string("[FUL]");
    }
    p.taken = true;
    m_queued[b] += int(p.lines.size());
    // This list only grows: step() lowers the queued count but leaves the lines, so bufferLines()
    // shows everything accepted. It is filled before p is moved away on the next line.
    m_bufferLines[b].insert(m_bufferLines[b].end(), p.lines.begin(), p.lines.end());
    m_packets.push_back(std::move(p));
    return std::string(kCnc);
}

void CardStage::setBufferCapacity(int lines)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_capacity = lines;
}

// A rate of 0 or less stops draining. The model is not stepped first, so on a stage that is not
// driven the new rate also covers the time since the last request. The same holds for a buffer
// started with runBuffer().
void CardStage::setExecutionRate(double linesPerSecond)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_rate = linesPerSecond;
}

void CardStage::runBuffer(Buffer buffer)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_running[int(buffer)] = true;
}

std::vector<CardStage::Packet> CardStage::packets() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_packets;
}

std::vector<std::string> CardStage::bufferLines(Buffer buffer) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_bufferLines[int(buffer)];
}

int CardStage::queued(Buffer buffer) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_queued[int(buffer)];
}

// Recorded in either mode; strict only decides whether the sender is told.
std::string CardStage::unknownCommand(const std::string& t)
{
    m_unknown.push_back(t);
    return m_opt.strict ? "[ERR]" : kCnc;
}

std::string CardStage::bufferState(int count, bool busy) const
{
    // A count of 12 reads "12,0,B" when busy and "12,0" when idle.
    return std::to_string(count) + ",0" + (busy ? ",B" : "");
}

// ---- variables: I<motor><nn>, I<n>, P<n>, M<n>, either case, spaces around "=" ----
std::optional<std::string> CardStage::variableCommand(const std::string& t)
{
    if (t.empty())
        return std::nullopt;
    const char letter = char(std::toupper(static_cast<unsigned char>(t[0])));
    if (letter != 'I' && letter != 'P' && letter != 'M')
        return std::nullopt;
    size_t i = 1;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i;
    if (i == 1)
        return std::nullopt;
    // Letter case is levelled here, so "i124 = 5" and "I124=5" both write the key "I124".
    const std::string key = std::string(1, letter) + t.substr(1, i - 1);
    const std::string rest = trim(t.substr(i));
    if (rest.empty()) {
        // An 'M' key of four or more characters is a motor number followed by a two-digit flag:
        // "M102" is flag 2 of motor 1, "M1202" flag 2 of motor 12. Scripted answers come first,
        // and only for requests; variable() goes straight to readVar() and does not use up a
        // count.
        if (letter == 'M' && key.size() >= 4) {
            const int flag = std::atoi(key.c_str() + key.size() - 2);
            const int m = std::atoi(key.substr(1, key.size() - 3).c_str());
            if (m >= 1 && m <= kMotors && (flag == 2 || flag == 3)) {
                if (auto r = scriptedFlag(m, flag))
                    return r;
            }
        }
        return num(readVar(key));
    }
    if (rest[0] != '=')
        return std::nullopt;
    double v = 0;
    if (!real(rest.substr(1), v))
        return std::string("[ERR]");
    // A write to a motor flag such as "M105" is stored and acknowledged, but readVar() goes on
    // computing that flag from the motor.
    m_vars[key] = v;
    return std::string(kCnc);
}

double CardStage::readVar(const std::string& key) const
{
    if (key[0] == 'M' && key.size() >= 4) {
        const int flag = std::atoi(key.c_str() + key.size() - 2);
        const int m = std::atoi(key.substr(1, key.size() - 3).c_str());
        if (m >= 1 && m <= kMotors && (flag == 2 || flag == 3 || flag == 5 || flag == 7)) {
            const Motor& mo = m_motors[m];
            switch (flag) {
            case 2: return mo.pos <= mo.neg ? 1 : 0;
            case 3: return mo.homed ? 1 : 0;
            // Flag 5 needs the motor to stand still within 0.5 of its target; flag 7 only needs it
            // to stand still.
            case 5: return mo.run == Run::Idle && std::fabs(mo.pos - mo.target) < 0.5 ? 1 : 0;
            default: return mo.run == Run::Idle ? 1 : 0;
            }
        }
    }
    const auto it = m_vars.find(key);
    // A variable that was never written reads as 0, which also makes a motor without a speed move
    // at once.
    return it == m_vars.end() ? 0.0 : it->second;
}

// Answers a limit or home flag by counting queries instead of by position. With setLimitAfter(1,
// 3) and then "#1J-", the first two "M102" give "0" and the third gives "1" and puts the motor on
// its limit. A negative setting answers "0" for good, and 0 answers "1" on the first query.
// nullopt means that no count is set and the real state applies.
std::optional<std::string> CardStage::scriptedFlag(int m, int flag)
{
    Motor& mo = m_motors[m];
    const std::optional<int>& after = flag == 2 ? mo.limitAfter : mo.homeAfter;
    if (!after)
        return std::nullopt;
    int& count = flag == 2 ? mo.limitQueries : mo.homeQueries;
    // A negative counter is not armed: "J-" arms the limit count, "HM" the home count, and a stop
    // disarms both.
    if (count < 0)
        return std::string("0");
    ++count;
    if (*after < 0 || count < *after)
        return std::string("0");
    if (flag == 2) {
        // A limit at or below -1e8 is treated as no limit, and the motor then stops where it is.
        mo.pos = mo.neg > -1e8 ? mo.neg : mo.pos;
    } else {
        mo.homed = true;
        mo.pos = mo.home;
    }
    // The target follows the position and the run ends, so step() does not carry the motor on from
    // here.
    mo.target = mo.pos;
    mo.run = Run::Idle;
    return std::string("1");
}

// ---- motors ----
std::optional<std::string> CardStage::motorCommand(const std::string& t)
{
    size_t i = 1;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i;
    if (i == 1)
        return std::nullopt;
    const int m = std::atoi(t.c_str() + 1);
    const std::string rest = t.substr(i);
    if (rest.compare(0, 2, "->") == 0) {
        // Definitions also accept motor 0; the commands further down start at 1.
        if (m < 0 || m > kMotors)
            return std::nullopt;
        const std::string def = rest.substr(2);
        Motor& mo = m_motors[m];
        if (def.empty())
            return num(mo.scale) + mo.letter;
        size_t j = 0;
        while (j < def.size() && (std::isdigit(static_cast<unsigned char>(def[j])) || def[j] == '.' || def[j] == '-'))
            ++j;
        double scale = 0;
        // "1000X" splits into scale 1000 and letter "X"; "0.5" alone changes the scale and keeps
        // the letter. Nothing is stored until the scale and the letter have both been accepted.
        if (j == 0 || !real(def.substr(0, j), scale))
            return std::nullopt;
        const std::string letter = def.substr(j);
        static const char* const letters[] = {"", "X", "Y", "Z", "J", "W", "X2", "Y2"};
        if (std::find_if(std::begin(letters), std::end(letters), [&](const char* l) { return letter == l; })
            == std::end(letters))
            return std::nullopt;
        if (letter.empty() && def.find('.') == std::string::npos)
            return std::nullopt; // a bare integer is no definition
        mo.scale = scale;
        if (!letter.empty())
            mo.letter = letter;
        return std::string(kCnc);
    }
    if (m < 1 || m > kMotors)
        return std::nullopt;
    Motor& mo = m_motors[m];
    const std::string u = upper(rest);
    if (u == "J+" || u == "J-") {
        // A disabled motor still gets "[CNC]" but stays put. The same goes for homing and moves.
        if (mo.enabled)
            mo.run = u == "J+" ? Run::JogPlus : Run::JogMinus;
        // Arms the scripted limit count whether or not the motor is enabled.
        if (u == "J-" && mo.limitAfter)
            mo.limitQueries = 0;
        return std::string(kCnc);
    }
    if (u == "J/" || u == "JS") {
        mo.run = Run::Idle;
        mo.target = mo.pos;
        mo.limitQueries = -1;
        mo.homeQueries = -1;
        return std::string(kCnc);
    }
    if (u == "K") {
        mo.enabled = false;
        mo.run = Run::Idle;
        mo.target = mo.pos;
        return std::string(kCnc);
    }
    if (u == "HM") {
        if (mo.enabled) {
            mo.homed = false;
            mo.run = Run::Home;
            mo.target = mo.home;
        }
        // With a scripted count, "M<m>03" answers from the count even if step() has already
        // brought the motor home.
        if (mo.homeAfter) {
            mo.homed = false;
            mo.homeQueries = 0;
        }
        return std::string(kCnc);
    }
    if (u == "HMZ") {
        mo.pos = 0;
        mo.target = 0;
        mo.run = Run::Idle;
        return std::string(kCnc);
    }
    if (u == "P")
        return num(mo.pos);
    if (u == "MI" && mo.info) {
        const MotorInfo& in = *mo.info;
        char b[200];
        std::snprintf(b, sizeof b, "MSTS:%d PCMD:%lld PACT:%s VCMD:%lf VACT:%lf", in.status, in.commanded,
                      num(in.actual).c_str(), in.commandedVelocity, in.actualVelocity);
        return std::string(b);
    }
    if (u == "MI") {
        char b[200];
        // velocity() is per millisecond, the reply per second. The sign does not show the
        // direction of travel.
        const double v = mo.run == Run::Idle ? 0.0 : velocity(m) * 1000.0;
        std::snprintf(b, sizeof b, "MSTS:%d PCMD:%d PACT:%d VCMD:%lf VACT:%lf", statusOf(mo), int(mo.target),
                      int(mo.pos), v, v);
        return std::string(b);
    }
    if (u.compare(0, 2, "F=") == 0) {
        double v = 0;
        if (!real(rest.substr(2), v))
            return std::string("[ERR]");
        mo.jogSpeed = int(v);
        return std::string(kCnc);
    }
    // For a bare "#1" u is empty and u[0] is the terminating NUL, so the request falls through to
    // nullopt.
    if (u[0] == 'D') {
        double v = 0;
        if (!real(rest.substr(1), v))
            return std::string("[ERR]");
        mo.analog = v;
        return std::string(kCnc);
    }
    if (u.size() >= 3 && u[0] == 'J' && (u[1] == '=' || u[1] == ':')) {
        std::string value = rest.substr(2);
        // "J=1000A50" gives speed 50 and position 1000. The search runs on an upper-case copy, so
        // 'a' works too, and the index still fits because the length is unchanged.
        const size_t a = upper(value).find('A');
        if (a != std::string::npos) {
            double speed = 0;
            if (!real(value.substr(a + 1), speed))
                return std::string("[ERR]");
            mo.speedA = speed;
            value = value.substr(0, a);
        }
        double p = 0;
        if (!real(value, p))
            return std::string("[ERR]");
        if (mo.enabled) {
            // "J:" counts from the target, not from the position, so two "J:100" in a row add up
            // to 200 even while the first is still running. clamp needs neg to be no greater than
            // posLimit.
            mo.target = std::clamp(u[1] == '=' ? p : mo.target + p, mo.neg, mo.posLimit);
            mo.run = Run::Move;
            if (m_instantMoves) {
                mo.pos = mo.target;
                mo.run = Run::Idle;
            }
        }
        return std::string(kCnc);
    }
    return std::nullopt;
}

// Builds the status word from independent bits: an enabled motor standing at its home inside its
// travel gives 32 + 4096 = 4128. The home bit also needs hasHome, so a motor does not report it
// before setHome().
int CardStage::statusOf(const Motor& mo) const
{
    int s = 0;
    if (mo.pos >= mo.posLimit)
        s |= 1 << 0;
    if (mo.pos <= mo.neg)
        s |= 1 << 1;
    if (mo.enabled)
        s |= 1 << 5;
    if (mo.following)
        s |= 1 << 8;
    if (mo.alarm)
        s |= 1 << 10;
    if (mo.hasHome && std::fabs(mo.pos - mo.home) < 0.5)
        s |= 1 << 12;
    return s;
}

// I<m>24 (units per second) times the motor's scale; 0 moves at once.
double CardStage::velocity(int m) const { return readVar("I" + std::to_string(m) + "24") * m_motors[m].scale / 1000.0; }

void CardStage::stepTo(long long nowMs)
{
    if (nowMs > m_lastMs)
        step(double(nowMs - m_lastMs));
    // Also updated when the clock went back, so that counting resumes from the new reading and no
    // negative time is ever stepped.
    m_lastMs = nowMs;
}

void CardStage::step(double ms)
{
    for (int b = 0; b < 4; ++b) {
        if (!m_running[b] || m_rate <= 0)
            continue;
        // Fractions of a line carry over: at 50 lines per second, 30 ms give 1.5, so one line goes
        // and 0.5 stays; the next 30 ms make 2.0 and two go.
        m_pendingRun[b] += m_rate * ms / 1000;
        const int done = std::min(m_queued[b], int(m_pendingRun[b]));
        m_queued[b] -= done;
        m_pendingRun[b] -= done;
        // An empty buffer keeps no credit; otherwise a long idle time would swallow the next
        // packet at once.
        if (m_queued[b] == 0)
            m_pendingRun[b] = 0;
    }
    for (int m = 1; m <= kMotors; ++m) {
        Motor& mo = m_motors[m];
        if (mo.run == Run::Idle)
            continue;
        // Moves and homing head for the target, jogs for the end of travel.
        double goal = mo.target;
        if (mo.run == Run::JogPlus)
            goal = mo.posLimit;
        else if (mo.run == Run::JogMinus)
            goal = mo.neg;
        const double v = velocity(m);
        // I124 = 20000 with scale 2 gives 40 per ms, so 10 ms cover 400. Without a speed the whole
        // distance is covered in one step.
        const double d = v <= 0 ? std::fabs(goal - mo.pos) : v * ms;
        if (std::fabs(goal - mo.pos) <= d) {
            mo.pos = goal;
            // Matters after a jog, whose target was not the limit: the in-position flag and the
            // next relative move now start from where it stopped.
            mo.target = goal;
            if (mo.run == Run::Home)
                mo.homed = true;
            mo.run = Run::Idle;
        } else {
            mo.pos += goal > mo.pos ? d : -d;
        }
    }
}

void CardStage::setClock(std::function<long long()> nowMs)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_clock = std::move(nowMs);
    // Restarts the time base on the new clock, so the gap between the two clocks is not taken for
    // elapsed time. The clock runs with m_mx held and must not call the stage's locking methods.
    // An empty function brings back the real clock.
    m_lastMs = this->nowMs();
}

long long CardStage::nowMs() const { return m_clock ? m_clock() : realMs(); }

// Leaves m_lastMs alone, so on a stage that is not driven this time comes on top of the clock's.
void CardStage::advance(int ms)
{
    std::lock_guard<std::mutex> g(m_mx);
    step(double(ms));
}

void CardStage::setVersion(int firmwareDate, double fpga, unsigned features)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_fwDate = firmwareDate;
    m_fpga = fpga;
    m_features = features;
}

void CardStage::setMotionBufferCount(int count)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_motionCount = count;
}

void CardStage::setGalvoLevel(int buffer, int count, bool busy)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (buffer == 1 || buffer == 2) {
        m_galvo[buffer] = count;
        m_galvoBusy[buffer] = busy;
    }
}

void CardStage::setMotionLevel(int buffer, int count, bool busy)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (buffer == 1 || buffer == 2) {
        m_motion[buffer] = count;
        m_motionBusy[buffer] = busy;
    }
}

// motor is used as an index unchecked and must be valid. A move under way keeps its target, while
// a jog heads for the new limit at the next step.
void CardStage::setTravel(int motor, double negativePulses, double positivePulses)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_motors[motor].neg = negativePulses;
    m_motors[motor].posLimit = positivePulses;
}

void CardStage::setHome(int motor, double pulses)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_motors[motor].home = pulses;
    m_motors[motor].hasHome = true;
}

void CardStage::setFollowingError(int motor, bool on)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_motors[motor].following = on;
}

void CardStage::setDriveAlarm(int motor, bool on)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_motors[motor].alarm = on;
}

// Moving the target along keeps an idle motor in place and ends a running move at the next step; a
// jog carries on from the new position.
void CardStage::setPosition(int motor, double pulses)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_motors[motor].pos = pulses;
    m_motors[motor].target = pulses;
}

void CardStage::setLimitAfter(int motor, int queries)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (motor >= 1 && motor <= kMotors)
        m_motors[motor].limitAfter = queries;
}

void CardStage::setHomeAfter(int motor, int queries)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (motor >= 1 && motor <= kMotors)
        m_motors[motor].homeAfter = queries;
}

void CardStage::setInstantMoves(bool on)
{
    std::lock_guard<std::mutex> g(m_mx);
    m_instantMoves = on;
}

void CardStage::setMotorInfo(int motor, const MotorInfo& info)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (motor >= 1 && motor <= kMotors)
        m_motors[motor].info = info;
}

void CardStage::clearMotorInfo(int motor)
{
    std::lock_guard<std::mutex> g(m_mx);
    if (motor >= 1 && motor <= kMotors)
        m_motors[motor].info.reset();
}

// The fault goes in as a script of the peer, which is asked before the handler. The stage
// therefore neither records nor executes that one request. The text has to match exactly.
void CardStage::failOnce(const std::string& request, Fault fault)
{
    CardScript s;
    s.match = request;
    s.times = 1;
    switch (fault) {
    case Fault::EmptyReply: s.reply = std::string(); break;
    case Fault::ShortInfo: s.reply = std::string("MSTS:33 PCMD:0"); break;
    case Fault::Drop: s.action = CardScript::Action::Silence; break;
    }
    m_peer.addScript(s);
}

std::vector<std::string> CardStage::programLines() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_programLines;
}

std::vector<std::string> CardStage::queries() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_queries;
}

int CardStage::saveCount() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_saves;
}

std::vector<std::string> CardStage::unknown() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_unknown;
}

double CardStage::position(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_motors[motor].pos;
}

double CardStage::target(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_motors[motor].target;
}

int CardStage::status(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return statusOf(m_motors[motor]);
}

// Does not step the model, so a loop that only polls this sees no progress; a request, or
// advance() on a driven stage, has to come in between.
bool CardStage::moving(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_motors[motor].run != Run::Idle;
}

bool CardStage::homed(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_motors[motor].homed;
}

double CardStage::scale(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_motors[motor].scale;
}

double CardStage::lastSpeed(int motor) const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_motors[motor].speedA;
}

std::string CardStage::variable(const std::string& name) const
{
    std::lock_guard<std::mutex> g(m_mx);
    std::string key = name;
    if (!key.empty())
        key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    return num(readVar(key));
}

int CardStage::coordinateSystem() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return m_cs;
}

} // namespace ov::peer
