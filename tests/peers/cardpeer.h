#pragma once
// A motion card on 127.0.0.1 (or a pty): the link framing, bulk transfers, IO words and
// scripted misbehaviour, with a record of every request it receives.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ov::peer {

struct CardRequest {
    int connection = 0;      // 1, 2, ... in accept order; 0 for the pty
    bool framed = false;     // came with a "%d%" header
    int digit = -1;          // the header's digit, -1 when bare
    std::string text;        // request text without its NUL; "!R" for a download packet
    int bulkSize = -1;       // data bytes of a "!R" packet, else -1
    bool overlapped = false; // arrived while another request was still unanswered
};

// One scripted reaction to the requests whose text equals (or starts with) match.
struct CardScript {
    enum class Action {
        Reply,       // send reply (with its NUL unless raw)
        Split,       // send the answer in `segments` pieces
        Silence,     // never answer
        CloseBefore, // close the connection, request not processed
        ResetBefore, // reset (RST) the connection, request not processed
        CloseAfter,  // process, keep the answer for "%GLCR", close without sending it
        ResetAfter,  // the same with a reset
        StaleDigit,  // send `staleFrames` frames with the previous digit, then the answer
        WrongDigit,  // answer with another digit only
        NoHeader     // answer a framed request bare
    };
    std::string match;
    bool prefix = false;
    int times = 1; // -1 always
    Action action = Action::Reply;
    std::optional<std::string> reply; // replaces the card's own answer when set
    bool raw = false;                 // reply bytes as given, no NUL added
    int segments = 2;
    int staleFrames = 1;
    int delayMs = 0; // before the answer
};

// Seeded faults on framed requests: what happens to the next reply or connection. One draw
// per framed request that no script takes; at most one fault per request.
struct CardFaults {
    enum Kind {
        DropReply,   // executed, the answer kept for "%GLCR" and not sent
        StaleBefore, // a copy of the previous answer goes out first
        StaleAfter,  // a late copy of the answer follows it
        SplitReply,  // the answer in two writes
        ResetBefore, // the connection is reset, the request not executed
        ResetAfter,  // executed, the answer kept, the connection reset without it
        Kinds
    };
    std::uint64_t seed = 1;
    std::array<double, Kinds> percent{}; // chance per framed request
    static const char* name(int kind);   // "drop", "stale-before", ...
    // "seed=7,drop=0.5,reset-before=1": chances in per cent; nullopt for a bad text.
    static std::optional<CardFaults> parse(const std::string& text);
};

struct CorrectionTable {
    int table = -1;
    int rows = 0;
    int cols = 0;
    std::vector<std::vector<int>> x, y; // rows x cols counts
    std::vector<std::vector<double>> z; // the Z table, its own square size; empty unless the table has [Z]
};

class CardPeer {
public:
    struct Options {
        int port = 0; // 0 picks a free port
        int npv = 2;  // the version answered to "%GNPV"
        bool pty = false;
    };
    // Handler for text requests no script took (the link and bulk requests excepted), asked
    // before the card's IO words and the default "[CNC]"; returns an answer without its NUL,
    // or nullopt to go on. It runs on a connection's thread without the peer's lock, so it
    // may call the peer (set IO words, add scripts); it must be thread-safe itself.
    using Handler = std::function<std::optional<std::string>(const CardRequest&)>;

    CardPeer();
    explicit CardPeer(Options options);
    ~CardPeer();
    CardPeer(const CardPeer&) = delete;
    CardPeer& operator=(const CardPeer&) = delete;

    bool start();
    void stop();
    int port() const { return m_port; }
    std::string ptyPath() const { return m_ptyPath; }

    // Link behaviour
    void setNpvAnswer(std::optional<std::string> answer); // nullopt: "%GNPV" gets no answer
    void addScript(CardScript script);
    void clearScripts();
    void setHandler(Handler handler);
    void setReplyDelayMs(int ms); // every answer waits this long (widens overlap windows)
    // Faults from now on (nullopt: none); the counts below start afresh. While a plan is set
    // the peer counts every request it executes, by text (the version query and "%GLCR" left
    // out).
    void setFaults(std::optional<CardFaults> faults);
    std::array<long long, CardFaults::Kinds> faultCounts() const;
    std::map<std::string, int> executions() const;
    void goOffline(); // resets every connection and stops listening
    bool goOnline();  // listens again on the same port

    // Card state
    // The block served for a mask; announced replaces the size told in "[!U]".
    void setUploadBlock(int mask, std::string bytes, std::optional<long long> announced = std::nullopt);
    void setUploadPiece(int bytes, int gapMs = 1); // "!S" answers go out in pieces
    void setRfPackets(std::set<int> packets);      // 1-based packet numbers answered "[!RF]"
    void setCpwmBusy(bool busy);
    void setIoWord(const std::string& name, int word, long long value); // e.g. "GPRIN", "L32EXOUT"
    long long ioWord(const std::string& name, int word) const;
    std::vector<std::string> blocks() const; // completed downloads, in order
    void clearBlocks();
    std::optional<CorrectionTable> table() const;

    // Record
    void setRecording(bool on);
    std::vector<CardRequest> requests() const;
    size_t requestCount() const;
    void clearRecord();
    bool waitForRequests(size_t count, int timeoutMs) const;
    bool waitFor(const std::function<bool(const std::vector<CardRequest>&)>& pred, int timeoutMs) const;
    int overlaps() const;
    int connectionCount() const;

    static std::optional<CorrectionTable> parseTable(const std::string& text);

private:
    struct Conn;
    struct Outcome;
    void acceptLoop();
    void serve(std::shared_ptr<Conn> c);
    bool readRequest(Conn& c, CardRequest& req, std::string& payload);
    Outcome process(const CardRequest& req, const std::string& payload);
    std::string builtIn(const CardRequest& req, const std::string& payload, bool& raw, bool& upload);
    bool openListener(int port);
    static bool isProtocol(const CardRequest& req);

    Options m_opt;
    int m_port = 0;
    std::string m_ptyPath;
    int m_listen = -1;
    int m_ptyMaster = -1;
    int m_ptySlave = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_offline{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mx;
    mutable std::condition_variable m_cv;
    std::vector<std::shared_ptr<Conn>> m_conns;
    std::vector<std::thread> m_threads;
    int m_nextConn = 1;

    std::optional<std::string> m_npvAnswer;
    std::vector<CardScript> m_scripts;
    Handler m_handler;
    int m_delayMs = 0;
    std::optional<CardFaults> m_faults;
    std::mt19937_64 m_rng;
    std::array<long long, CardFaults::Kinds> m_faultCounts{};
    std::map<std::string, int> m_executions;

    std::map<int, std::string> m_upload;
    std::map<int, long long> m_announced;
    int m_uploadPacket = 4096;
    int m_uploadMask = 0;
    int m_piece = 0;
    int m_pieceGapMs = 1;
    std::set<int> m_rf;
    bool m_cpwmBusy = false;
    std::map<std::string, std::map<int, long long>> m_io;
    bool m_downloading = false;
    long long m_dlSize = 0;
    int m_dlPacket = 4096;
    int m_dlPackets = 0;
    std::string m_dlData;
    std::vector<std::string> m_blocks;
    std::optional<CorrectionTable> m_table;
    std::string m_lastFrame;

    bool m_recording = true;
    std::vector<CardRequest> m_record;
    int m_pending = 0;
    int m_overlaps = 0;
};

} // namespace ov::peer
