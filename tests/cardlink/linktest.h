#pragma once
// Fixtures of the card link tests: a temporary application directory with cardlink.ini and a
// per-test lock file, a raw client for the peer's own tests, and callback collectors.

#include "cardlink/cardlink.h"
#include "tests/peers/cardpeer.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace linktest {

std::string binDir();

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;

private:
    std::string m_path;
};

// Application directory, cardlink.ini and lock file of one test.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes cardlink.ini; npv 0 leaves NetProtocolVer out. Takes effect at the next mcc_config.
    void writeIni(int npv = 2, int level = 0, const std::string& extra = {});
    std::string log() const { return m_dir.read("cardlink.log"); }
    int countInLog(const std::string& text) const;
    // mcc_config + mcc_open over TCP on the peer; remembers the slot for TearDown.
    int openTcp(int slot, const ov::peer::CardPeer& peer);
    std::vector<std::string> texts(const ov::peer::CardPeer& peer) const;

    TempDir m_dir;
    std::vector<int> m_slots;
    int m_timeoutMs = 300;
};

// Collects the library's callbacks (the callbacks are plain C, so the collector is global).
struct Calls {
    std::vector<std::pair<int, int>> progress;
    std::vector<std::pair<std::string, int>> messages;
    static Calls& ins();
    static void onProgress(int percent, int bytes);
    static void onMessage(const char* text, int level);
    void clear();
    bool hasMessage(const std::string& text, int level) const;
};

// A plain TCP client speaking raw bytes, for testing the peer itself.
class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    bool ok() const { return m_fd >= 0; }
    void send(const std::string& bytes);
    // Bytes up to and including the next NUL (or until timeout).
    std::string readToNul(int timeoutMs = 2000);
    std::string readExactly(size_t n, int timeoutMs = 2000);
    // Whatever arrives within timeoutMs.
    std::string readFor(int timeoutMs);
    bool closedByPeer(int timeoutMs = 2000); // EOF or reset seen

private:
    int m_fd = -1;
    std::string m_buf;
    bool fill(int timeoutMs);
    bool m_eof = false;
};

inline std::string z(const std::string& s) { return s + std::string(1, '\0'); }

} // namespace linktest
