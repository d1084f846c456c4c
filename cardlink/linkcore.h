#pragma once
// Internals of libcardlink.so: slot tables, settings, log, lock and the byte transport.

#include <atomic>
#include <cstdarg>
#include <string>
#include <vector>

namespace cardlink {

constexpr int kSlots = 33;
constexpr int kFrameMax = 4096;
constexpr int kNpv2Payload = kFrameMax - 3;

enum Level { Detail = 0, Info = 1, Warning = 2, Error = 3, Critical = 4, Important = 5 };

// ---- settings (cardlink.ini) ----
void loadConfig();
int npvPermission();
int recvTimeoutMs();
std::string comDevice(int comNumber);

// ---- log ----
bool logOn(int level);
void pfLog(int level, const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Bytes made printable for a log line (control bytes as \xNN, NUL as \0).
std::string printable(const char* data, int length);
// "[errno]-[text]".
std::string sysError(int err);

// ---- slots ----
struct Slot {
    // LinkConfig
    int linkType = 0;
    int port = 0;
    char ip[20] = {0};
    bool configured = false;
    std::atomic<bool> opened{false};
    // LinkSession
    int protocolVersion = 0;
    char lastFrame[kFrameMax] = {0};
    int lastFrameLen = 0;
    int seqNo = 0;
    // handles
    int sock = -1;
    int com = -1;
    bool reconnectFirst = false; // NPV1: the card closed the link; reconnect before the next send
    std::vector<char> rx;        // bytes received past the last reply
    // Something may come in that no request waits for (a late or cut reply, a chunk's rest):
    // NPV1 then drops what is waiting before each request. A connection that only ever had
    // whole replies in time skips that look.
    bool unclaimedPossible = false;
    int sockTimeoutMs = 0; // the receive time-out set on the socket, 0 = none
    // A failed reconnect cycle holds the card down: its exchanges fail at once until one
    // receive time-out after the failure, when the next exchange tries once to reconnect.
    bool down = false;
    long long downAt = 0;
    bool downLogged = false;
};

bool validSlot(int n);
Slot& slot(int n);
inline bool isTcp(int n) { return slot(n).linkType == 1; }
inline bool isNpv2(int n) { return isTcp(n) && slot(n).protocolVersion == 2; }
// Bulk packet size of the slot's link.
inline int packetSize(int n) { return isNpv2(n) ? kNpv2Payload : kFrameMax; }

// ---- exchange lock, one per card: a recursive in-process mutex, plus flock on the card's
// lock file for TCP (crossProcess). The file is waited for at most the receive time-out;
// ok() is false then (logged) and the caller fails its exchange. The file is looked up by
// name where the link opens (lookUp) and kept for the exchanges that follow.
class ExchangeLock {
public:
    explicit ExchangeLock(int slotNo, bool crossProcess = true, bool lookUp = false);
    ~ExchangeLock();
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_slot;
    bool m_ok = true;
};
// Checks that the card's lock file can be opened (at TCP open).
bool lockFileUsable(int slotNo);
// The card's lock file: the base (CARDLINK_LOCK_FILE, else MCC_PIPE.lock in the runtime
// directory) with "-<card>" before its ".lock".
std::string lockPath(int slotNo);

// ---- transport ----
enum class ReadMode {
    Text, // up to and including the reply's NUL, at most the size, within the time-out
    Raw   // one receive of what is there
};
int netOpen(int s);
void netClose(int s);
int comOpen(int s);
void comClose(int s);
int linkWrite(int s, const char* data, int length);
int linkRead(int s, char* buffer, int size, ReadMode mode = ReadMode::Text);
// A bare read of the slot's stream (no header), waiting at most timeoutMs; 0 = nothing/closed.
int bareRead(int s, char* buffer, int size, int timeoutMs);
// Drops what is waiting on the link (logged when there was something).
void discardInput(int s);
// True while the card is held down after a failed reconnect cycle: the exchange fails at
// once (logged once per failed cycle under function).
bool linkHeldDown(int s, const char* function);
long long steadyMs();

} // namespace cardlink
