// Card link throughput over loopback: exchanges and downloads through libcardlink.so against a
// minimal card server and against the card peer, beside the bound of plain TCP writes of the
// same bytes. First a side-by-side table: ours and plain TCP on the same server, in alternating
// rounds so that the load of the machine falls on both alike (ratio = plain time / ours).
#include "cardlink/cardlink.h"
#include "tests/peers/cardpeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Fills buf up to at least n bytes in total, counting what it already holds, and keeps whatever
// recv delivers beyond that. The surplus stays in buf for the next call, so a client that wants a
// fresh reply clears buf first. Returns false when the other end closes or recv fails.
bool readN(int fd, std::string& buf, size_t n)
{
    char tmp[16384];
    while (buf.size() < n) {
        const ssize_t k = recv(fd, tmp, sizeof tmp, 0);
        if (k <= 0)
            return false;
        buf.append(tmp, size_t(k));
    }
    return true;
}

// send may take part of the data, so the loop goes on from done until the whole string is out.
// MSG_NOSIGNAL turns a write to a closed connection into a false return instead of a SIGPIPE that
// would end the process.
bool writeAll(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Switches off Nagle's algorithm: the exchanges are small writes that wait for an answer, and a
// segment held back for an earlier ACK would be counted as link time.
void noDelay(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The least a card does: version answer, framed or bare "[CNC]", download packets "[!R]".
class MiniServer {
public:
    explicit MiniServer(int npv) : m_npv(npv)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still zero, so the kernel picks a free port, which getsockname reads back
        // below. listen runs before the constructor returns, so a client can connect right away.
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 8);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] {
            for (;;) {
                const int c = accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    return;
                noDelay(c);
                std::lock_guard<std::mutex> g(m_mx);
                m_conns.push_back(c);
                m_threads.emplace_back([this, c] { serve(c); });
            }
        });
    }
    // Stops in a fixed order. Shutting the listening socket makes accept fail, and after the join
    // nothing adds to m_conns or m_threads any more. Shutting the connections then wakes the serve
    // threads out of recv. The descriptors are closed last, after those threads have ended, so
    // that no number is reused while a thread still reads from it.
    ~MiniServer()
    {
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_accept.join();
        {
            std::lock_guard<std::mutex> g(m_mx);
            for (int c : m_conns)
                shutdown(c, SHUT_RDWR);
        }
        for (auto& t : m_threads)
            t.join();
        for (int c : m_conns)
            close(c);
    }
    int port() const { return m_port; }

private:
    // Answers one connection until it closes. A command is text up to a NUL, except the packets of
    // a running download, which are raw bytes counted by length. buf carries unread bytes from one
    // pass to the next, and a three-byte header such as "%1%" is repeated in front of the answer.
    void serve(int fd)
    {
        std::string buf;
        long long remaining = 0;
        int packet = 4096;
        for (;;) {
            if (!readN(fd, buf, 1))
                return;
            size_t pos = 0;
            std::string header;
            if (buf[0] == '%') {
                if (!readN(fd, buf, 3))
                    return;
                // The version query "%GNPV" also starts with '%' but has no header, so the second
                // byte decides.
                if (buf[1] != 'G') {
                    header = buf.substr(0, 3);
                    pos = 3;
                }
            }
            // Packet data has no terminator, so its end comes from the announced sizes. After
            // "!D65536-4093" a packet holds 4093 - 2 = 4091 data bytes: sixteen full ones make
            // 65456, and the seventeenth brings the last 80.
            if (remaining > 0) {
                if (!readN(fd, buf, pos + 2))
                    return;
                if (buf[pos] == '!' && buf[pos + 1] == 'R') {
                    const size_t n = size_t(std::min<long long>(remaining, packet - 2));
                    if (!readN(fd, buf, pos + 2 + n))
                        return;
                    buf.erase(0, pos + 2 + n);
                    remaining -= (long long)n;
                    // Length 5 takes in the literal's closing NUL, which ends the answer on the
                    // wire.
                    if (!writeAll(fd, header + std::string("[!R]", 5)))
                        return;
                    continue;
                }
            }
            size_t z;
            // Asking for one byte more than buf holds forces another recv, until the terminator
            // has arrived.
            while ((z = buf.find('\0', pos)) == std::string::npos)
                if (!readN(fd, buf, buf.size() + 1))
                    return;
            const std::string text = buf.substr(pos, z - pos);
            buf.erase(0, z + 1);
            std::string answer = "[CNC]";
            if (text == "%GNPV")
                answer = "NPV" + std::to_string(m_npv);
            else if (text.compare(0, 2, "!D") == 0) {
                // atoll stops at the '-', which leaves the total size; the number behind the dash
                // is the packet size including the two bytes "!R".
                remaining = std::atoll(text.c_str() + 2);
                packet = std::atoi(text.c_str() + text.find('-') + 1);
                answer = "[!D]";
            }
            if (!writeAll(fd, header + answer + std::string(1, '\0')))
                return;
        }
    }

    int m_npv;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_accept;
    // Guards m_conns and m_threads against the accept thread; once that thread is joined they are
    // read without it.
    std::mutex m_mx;
    std::vector<int> m_conns;
    std::vector<std::thread> m_threads;
};

// Temporary app dir with cardlink.ini and the lock file, for the whole program.
struct Env {
    std::string dir;
    Env()
    {
        // mkdtemp writes the final name into its argument, so this has to be a writable array.
        char tmpl[] = "/tmp/cardlink-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("OVMARK_APP_DIR", dir.c_str(), 1);
        setenv("CARDLINK_LOCK_FILE", (dir + "/MCC_PIPE.lock").c_str(), 1);
    }
    ~Env()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void ini(int npv) const
    {
        std::ofstream f(dir + "/cardlink.ini");
        f << "[Net]\nNetProtocolVer=" << npv << "\n[Log]\nInfoLevelLow=5\nLogFile=" << dir << "/cardlink.log\n";
    }
};

Env& env()
{
    static Env e;
    return e;
}

// The mcc calls do not take the protocol version; it goes through cardlink.ini, which is rewritten
// before the slot is configured and opened.
bool openSlot(int slot, int port, int npv)
{
    env().ini(npv);
    return mcc_config(slot, 1, port, "127.0.0.1") == 0 && mcc_open(slot) == 0;
}

// The server side under test: minimal server or card peer.
struct Server {
    // One of the two pointers is set, by usePeer, and port() picks the one that is there.
    std::unique_ptr<MiniServer> mini;
    std::unique_ptr<ov::peer::CardPeer> peer;
    Server(bool usePeer, int npv)
    {
        if (usePeer) {
            peer = std::make_unique<ov::peer::CardPeer>(ov::peer::CardPeer::Options{0, npv, false});
            peer->start();
            peer->setRecording(false);
        } else {
            mini = std::make_unique<MiniServer>(npv);
        }
    }
    int port() const { return peer ? peer->port() : mini->port(); }
};

// Runs once per benchmark thread, thread i on slot i + 1, with the static server shared by them.
// Thread 0 does the setup and the teardown; the timed loop starts and ends on a barrier across the
// threads, so no exchange runs before the slots are open or after they are closed.
void exchange(benchmark::State& state, bool usePeer)
{
    const int npv = int(state.range(0));
    static std::unique_ptr<Server> server;
    const int slot = 1 + state.thread_index();
    if (state.thread_index() == 0) {
        server = std::make_unique<Server>(usePeer, npv);
        for (int s = 1; s <= state.threads(); ++s)
            if (!openSlot(s, server->port(), npv))
                state.SkipWithError("cannot open the slot");
    }
    char reply[64];
    for (auto _ : state) {
        if (mcc_get_response(slot, "#1P", reply, sizeof reply) != 0) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // Slots are closed while the server still runs.
        for (int s = 1; s <= state.threads(); ++s)
            mcc_close(s);
        server.reset();
    }
}

void BM_ExchangeMinimal(benchmark::State& state) { exchange(state, false); }
void BM_ExchangePeer(benchmark::State& state) { exchange(state, true); }
// Arg is the protocol version. Real time is used because most of an exchange is waiting, which CPU
// time leaves out.
BENCHMARK(BM_ExchangeMinimal)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(BM_ExchangeMinimal)->Arg(1)->Arg(2)->Threads(2)->UseRealTime();
BENCHMARK(BM_ExchangePeer)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(BM_ExchangePeer)->Arg(1)->Arg(2)->Threads(2)->UseRealTime();

// Bound: a plain client writing the same request bytes, reading the same reply bytes.
int plainConnect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    noDelay(fd);
    return fd;
}

void BM_PlainEcho(benchmark::State& state)
{
    const int npv = int(state.range(0));
    MiniServer server(npv);
    const int fd = plainConnect(server.port());
    // The explicit lengths include the NUL: 3 + 3 + 1 = 7 with the header, 3 + 1 = 4 without. The
    // replies "%1%[CNC]" and "[CNC]" come to 9 and 6 in the same way.
    const std::string request = npv == 2 ? std::string("%1%#1P", 7) : std::string("#1P", 4);
    const size_t replyLen = npv == 2 ? 9 : 6;
    std::string buf;
    for (auto _ : state) {
        writeAll(fd, request);
        buf.clear();
        if (!readN(fd, buf, replyLen)) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    close(fd);
}
BENCHMARK(BM_PlainEcho)->Arg(1)->Arg(2)->UseRealTime();

void download(benchmark::State& state, bool usePeer)
{
    const int size = int(state.range(0));
    Server server(usePeer, 2);
    if (!openSlot(1, server.port(), 2)) {
        state.SkipWithError("cannot open the slot");
        return;
    }
    const std::string data(size_t(size), 'p');
    for (auto _ : state) {
        if (mcc_data_download(1, data.data(), size, nullptr, nullptr) != 0) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    mcc_close(1);
}

void BM_DownloadMinimal(benchmark::State& state) { download(state, false); }
void BM_DownloadPeer(benchmark::State& state) { download(state, true); }
BENCHMARK(BM_DownloadMinimal)->Arg(64 << 10)->Arg(4 << 20)->UseRealTime();
BENCHMARK(BM_DownloadPeer)->Arg(64 << 10)->Arg(4 << 20)->UseRealTime();

// Bound: the same request and NPV2 packets written stop-and-wait by a plain client.
void BM_PlainDownload(benchmark::State& state)
{
    const int size = int(state.range(0));
    MiniServer server(2);
    const int fd = plainConnect(server.port());
    std::string buf;
    // Header, "!R" and 4091 data bytes make 4096 on the wire. The "-4093" announced below leaves
    // out the three header bytes, which the server strips before counting.
    std::string packet = "%1%!R" + std::string(4091, 'p');
    for (auto _ : state) {
        writeAll(fd, "%1%!D" + std::to_string(size) + "-4093" + std::string(1, '\0'));
        buf.clear();
        readN(fd, buf, 8);
        for (int done = 0; done < size; done += 4091) {
            const int n = std::min(4091, size - done);
            // The last packet is cut to the rest: for 64 KiB that is 5 + 80 = 85 bytes. Both kinds
            // of answer, "%1%[!D]" and "%1%[!R]", are 8 bytes with the NUL.
            writeAll(fd, n == 4091 ? packet : packet.substr(0, size_t(5 + n)));
            buf.clear();
            if (!readN(fd, buf, 8)) {
                state.SkipWithError("plain download failed");
                break;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
    close(fd);
}
BENCHMARK(BM_PlainDownload)->Arg(64 << 10)->Arg(4 << 20)->UseRealTime();

// ---- side by side ----

// One client of a row: ours (a slot of the library) or plain TCP, on a server of its own.
struct Client {
    bool ours;
    int npv;
    int slot;
    int fd = -1;
    std::string request;
    size_t replyLen;
    std::string buf;
    Client(bool o, int n, int s, int port) : ours(o), npv(n), slot(s)
    {
        request = n == 2 ? std::string("%1%#1P", 7) : std::string("#1P", 4);
        replyLen = n == 2 ? 9 : 6;
        if (ours) {
            if (!openSlot(slot, port, npv))
                std::fprintf(stderr, "cannot open slot %d\n", slot), std::exit(1);
        } else {
            fd = plainConnect(port);
        }
    }
    ~Client()
    {
        if (ours)
            mcc_close(slot);
        else
            close(fd);
    }
    // One exchange; the reply text without header and terminator.
    std::string once()
    {
        if (ours) {
            char reply[64];
            if (mcc_get_response(slot, "#1P", reply, sizeof reply) != 0)
                return "<failed>";
            return reply;
        }
        buf.clear();
        if (!writeAll(fd, request) || !readN(fd, buf, replyLen))
            return "<failed>";
        // Skips the header, so that "%1%[CNC]" gives "[CNC]" and compares equal to the library's
        // reply.
        return buf.substr(npv == 2 ? 3 : 0, 5);
    }
    void run(int n)
    {
        for (int i = 0; i < n; ++i)
            once();
    }
};

// Wall time of one round divided by n, the exchanges per client. With two clients at 3000 each, a
// round of 0.15 s gives 50 us per pair. A single client runs on the calling thread and needs no
// thread start.
double roundSeconds(std::vector<std::unique_ptr<Client>>& clients, int n)
{
    const auto t0 = std::chrono::steady_clock::now();
    if (clients.size() == 1) {
        clients[0]->run(n);
    } else {
        std::vector<std::thread> threads;
        // c refers to an element of clients, which stays valid because the threads are joined
        // before the return.
        for (auto& c : clients)
            threads.emplace_back([&c, n] { c->run(n); });
        for (auto& t : threads)
            t.join();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void sideBySideRow(const char* name, int npv, int cards)
{
    // Declared before the clients and therefore destroyed after them, so slots and sockets close
    // while their server still runs.
    std::vector<std::unique_ptr<MiniServer>> servers;
    std::vector<std::unique_ptr<Client>> ours, plain;
    for (int c = 0; c < cards; ++c) {
        servers.push_back(std::make_unique<MiniServer>(npv));
        ours.push_back(std::make_unique<Client>(true, npv, 1 + c, servers.back()->port()));
        plain.push_back(std::make_unique<Client>(false, npv, 0, servers.back()->port()));
    }
    for (int c = 0; c < cards; ++c) {
        // One untimed exchange per client shows that both sides get the same answer; a failed one
        // returns "<failed>" and stops the program here.
        const std::string a = ours[size_t(c)]->once(), b = plain[size_t(c)]->once();
        if (a != b || a != "[CNC]") {
            std::fprintf(stderr, "%s: ours answered [%s], plain TCP [%s]\n", name, a.c_str(), b.c_str());
            std::exit(1);
        }
    }
    constexpr int kRounds = 15, kPerRound = 3000;
    std::vector<double> o, p;
    for (int r = 0; r < kRounds; ++r) {
        p.push_back(roundSeconds(plain, kPerRound));
        o.push_back(roundSeconds(ours, kPerRound));
    }
    std::sort(o.begin(), o.end());
    std::sort(p.begin(), p.end());
    // An odd number of rounds has a true middle: index 7 of 15 sorted values. Plain 20 us against
    // ours 25 us prints 0.80x, so a value below 1 means the library is slower.
    const double mo = o[kRounds / 2], mp = p[kRounds / 2];
    std::printf("%-34s %10.2f us %10.2f us %7.2fx   (fastest rounds %.2f / %.2f us)\n", name, mo * 1e6, mp * 1e6,
                mp / mo, o[0] * 1e6, p[0] * 1e6);
}

void sideBySide()
{
    std::printf("%-34s %13s %13s %8s\n", "exchange \"#1P\" -> \"[CNC]\"", "ours", "plain TCP", "ratio");
    sideBySideRow("one card NPV1", 1, 1);
    sideBySideRow("one card NPV2", 2, 1);
    sideBySideRow("two cards on two threads NPV1", 1, 2);
    sideBySideRow("two cards on two threads NPV2", 2, 2);
    std::printf("(median per exchange of alternating rounds; two cards: wall time per pair of exchanges)\n\n");
    // Brings the table out before the benchmarks start, also when stdout is a buffered pipe.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so the loop below sees what is left.
    benchmark::Initialize(&argc, argv);
    // --no-table: only the selected benchmarks, e.g. one side alone under a profiler.
    bool table = true;
    for (int i = 1; i < argc; ++i)
        table = table && std::strcmp(argv[i], "--no-table") != 0;
    if (table)
        sideBySide();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
