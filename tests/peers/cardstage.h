#pragma once
// The card command language on top of CardPeer: card-level commands, I/P/M variables,
// buffer levels, a version text and a simple stage of motors 1-12. Installed as the
// peer's request handler, so scripted replies and IO words stay the peer's.

#include "tests/peers/cardpeer.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ov::peer {

class CardStage {
public:
    struct Options {
        bool strict = false; // unknown commands get "[ERR]" instead of "[CNC]"
        bool driven = false; // the stage clock moves only by advance()
    };
    static constexpr int kMotors = 12;

    explicit CardStage(CardPeer& peer);
    CardStage(CardPeer& peer, Options options);
    ~CardStage(); // removes the handler
    CardStage(const CardStage&) = delete;
    CardStage& operator=(const CardStage&) = delete;

    // The answer to one request text; nullopt leaves it to the peer (IO words, default).
    std::optional<std::string> answer(const std::string& text);

    // Clock
    void advance(int ms);
    // The stage's time source in ms (the program's clock in tests); empty: real time.
    void setClock(std::function<long long()> nowMs);

    // Card state set by the test
    void setVersion(int firmwareDate, double fpga, unsigned features);
    void setMotionBufferCount(int count); // "PR"
    void setGalvoLevel(int buffer, int count, bool busy = false);
    void setMotionLevel(int buffer, int count, bool busy = false);
    void setTravel(int motor, double negativePulses, double positivePulses);
    // The motor's home switch: MSTS bit 12 reads set while the motor stands on it.
    void setHome(int motor, double pulses);
    void setFollowingError(int motor, bool on);
    void setDriveAlarm(int motor, bool on);
    void setPosition(int motor, double pulses);
    // Homing by query count: after "#%dj-" the motor's "M%d02" reads 1 from the k-th query
    // on (the motor then stands at its negative limit), after "#%dHM" its "M%d03" likewise
    // (the motor is homed); k < 0 never. Motors without a count follow the simulation.
    void setLimitAfter(int motor, int queries);
    void setHomeAfter(int motor, int queries);
    // Moves ("j=", "j:") end at once, so move done and in position read 1 right after them.
    void setInstantMoves(bool on);
    // What "#%dMI" answers for a motor in place of the simulation, until cleared: status
    // word, commanded and actual position (pulses; a fraction is sent as such) and the two
    // velocities.
    struct MotorInfo {
        int status = 0;
        long long commanded = 0;
        double actual = 0;
        double commandedVelocity = 0;
        double actualVelocity = 0;
    };
    void setMotorInfo(int motor, const MotorInfo& info);
    void clearMotorInfo(int motor);

    // One-shot faults of the next request whose text equals `request` (scripts of the peer).
    enum class Fault {
        EmptyReply, // answered with an empty text
        ShortInfo,  // a motor-information answer of two fields
        Drop,       // not answered at all; the link repairs it (reconnect, resend)
    };
    void failOnce(const std::string& request, Fault fault);

    // Galvo and motion buffers fed by packets: "@G1<", "@G2<", "@M1<" or "@M2<" (or none:
    // the buffer selected last by "BSG1", "BSG2", "BSM", "open gmbuf" or "open gmbuf2",
    // motion buffer 1 at first), "$", an optional length field "%04d|", then lines each
    // ended by "|". A buffer's level is its set level plus the lines queued in it; after "R"
    // the selected buffer executes its lines at the set rate (a driven stage only as its
    // clock is advanced). "@G1<R" / "@G2<R" run a galvo buffer, "@M1<RM" / "@M2<RM" a
    // motion buffer; a running buffer reads busy ('B') until it has no lines left; closing a
    // galvo buffer stops it and drops its lines.
    enum class Buffer { G1, G2, M1, M2 };
    struct Packet {
        std::string prefix; // "" or "@G1<" …
        Buffer buffer = Buffer::M1;
        int field = -1; // the length field, -1 when absent
        int length = 0; // the packet's real length (field and payload, no prefix)
        std::vector<std::string> lines;
        bool taken = false; // false: answered "[FUL]" or "[ERR]"
    };
    void setBufferCapacity(int lines); // 0: no limit; past it a packet gets "[FUL]"
    void setExecutionRate(double linesPerSecond);
    // The buffer executes from now on as after "R" with it selected.
    void runBuffer(Buffer buffer);
    std::vector<Packet> packets() const;
    std::vector<std::string> bufferLines(Buffer buffer) const; // every line a buffer took
    int queued(Buffer buffer) const;
    static bool parsePacket(const std::string& text, Packet& packet, Buffer selected);

    // What the card saw
    // Every request text by kind: program lines (G and M lines, buffer-addressed lines) and
    // queries (everything else), each in arrival order.
    std::vector<std::string> programLines() const;
    std::vector<std::string> queries() const;
    static bool isProgramLine(const std::string& text);
    int saveCount() const;
    std::vector<std::string> unknown() const;
    double position(int motor) const;
    double target(int motor) const;
    int status(int motor) const;
    bool moving(int motor) const;
    bool homed(int motor) const;
    double scale(int motor) const;
    double lastSpeed(int motor) const;                   // the "A" value of the last move, -1 when none
    std::string variable(const std::string& name) const; // "I124", "P110", "M40"; "0" when unset
    int coordinateSystem() const;

private:
    enum class Run { Idle, Move, JogPlus, JogMinus, Home };
    struct Motor {
        double pos = 0;
        double target = 0;
        Run run = Run::Idle;
        bool enabled = false;
        bool homed = false;
        bool following = false;
        bool alarm = false;
        double neg = -1e9;
        double posLimit = 1e9;
        double home = 0;
        bool hasHome = false; // a home switch at home (setHome)
        double scale = 1000;
        double speedA = -1;
        int jogSpeed = 0;
        double analog = 0;
        std::string letter;
        std::optional<MotorInfo> info;
        std::optional<int> limitAfter;
        std::optional<int> homeAfter;
        int limitQueries = -1; // counting since "j-"; -1 when not seeking
        int homeQueries = -1;  // counting since "HM"
    };
    // The scripted answer of "M<m>02" / "M<m>03", nullopt when the motor has no count.
    std::optional<std::string> scriptedFlag(int motor, int flag);

    std::optional<std::string> motorCommand(const std::string& t);
    std::optional<std::string> bufferCommand(const std::string& t);
    int level(Buffer b) const;
    std::optional<std::string> variableCommand(const std::string& t);
    std::string bufferState(int count, bool busy) const;
    double velocity(int m) const; // pulses per ms
    void stepTo(long long nowMs);
    void step(double ms);
    double readVar(const std::string& key) const;
    int statusOf(const Motor& mo) const;
    std::string unknownCommand(const std::string& t);
    static long long realMs();

    long long nowMs() const;

    CardPeer& m_peer;
    Options m_opt;
    std::function<long long()> m_clock;
    mutable std::mutex m_mx;
    Motor m_motors[kMotors + 1];
    std::map<std::string, double> m_vars; // upper-case names
    long long m_lastMs = 0;
    int m_saves = 0;
    std::vector<std::string> m_unknown;
    std::vector<std::string> m_programLines;
    std::vector<std::string> m_queries;
    int m_fwDate = 20230101;
    double m_fpga = 1.0;
    unsigned m_features = 0x60;
    int m_motionCount = 0;
    int m_galvo[3] = {0, 0, 0};
    bool m_galvoBusy[3] = {false, false, false};
    int m_motion[3] = {0, 0, 0};
    bool m_motionBusy[3] = {false, false, false};
    int m_cs = 1;
    Buffer m_selected = Buffer::M1;
    int m_capacity = 0;
    double m_rate = 0;
    double m_pendingRun[4] = {0, 0, 0, 0};
    bool m_running[4] = {false, false, false, false};
    int m_queued[4] = {0, 0, 0, 0};
    std::vector<std::string> m_bufferLines[4];
    std::vector<Packet> m_packets;
    bool m_instantMoves = false;
};

} // namespace ov::peer
