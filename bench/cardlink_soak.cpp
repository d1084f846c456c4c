// The card link under seeded link faults: NPV2 exchanges through libcardlink.so against the card
// peer, once with faults at about 6 % (dropped replies, stale copies before and after the
// answer, split replies, resets before and after executing) and once on a clean link, at three
// sizes. Prints both times and their ratio, the faults injected, what the card counted (commands
// run once, lost, run twice) and the exchanges reported failed or answered wrongly.
#include "cardlink/cardlink.h"
#include "tests/peers/cardpeer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRecvTimeoutMs = 100; // each dropped reply costs one

struct Env {
    std::string dir;
    Env()
    {
        char tmpl[] = "/tmp/cardlink-soak-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("OVMARK_APP_DIR", dir.c_str(), 1);
        setenv("CARDLINK_LOCK_FILE", (dir + "/MCC_PIPE.lock").c_str(), 1);
        std::ofstream f(dir + "/cardlink.ini");
        f << "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=" << kRecvTimeoutMs << "\n[Log]\nInfoLevelLow=3\nLogFile=" << dir
          << "/cardlink.log\n";
    }
    ~Env()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Env& env()
{
    static Env e;
    return e;
}

struct Figures {
    double seconds = 0;
    long long failed = 0, wrong = 0, once = 0, lost = 0, twice = 0, other = 0, faults = 0;
    std::array<long long, ov::peer::CardFaults::Kinds> kinds{};
    bool opened = false;
};

Figures soak(int count, const ov::peer::CardFaults& plan)
{
    env();
    Figures f;
    ov::peer::CardPeer peer;
    if (!peer.start())
        return f;
    peer.setRecording(false);
    peer.setHandler([](const ov::peer::CardRequest& r) -> std::optional<std::string> { return "=" + r.text; });
    if (mcc_config(1, 1, peer.port(), "127.0.0.1") != 0 || mcc_open(1) != 0)
        return f;
    f.opened = true;
    peer.setFaults(plan);
    char reply[64];
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string cmd = "S" + std::to_string(i);
        const int r = mcc_get_response(1, cmd.c_str(), reply, sizeof reply);
        f.failed += r != 0;
        f.wrong += r == 0 && reply != "=" + cmd;
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    mcc_close(1);
    f.kinds = peer.faultCounts();
    for (long long k : f.kinds)
        f.faults += k;
    auto runs = peer.executions();
    for (int i = 0; i < count; ++i) {
        const auto it = runs.find("S" + std::to_string(i));
        const int n = it == runs.end() ? 0 : it->second;
        f.once += n == 1;
        f.lost += n == 0;
        f.twice += n > 1;
        if (it != runs.end())
            runs.erase(it);
    }
    f.other = (long long)runs.size();
    return f;
}

void BM_SoakUnderFaults(benchmark::State& state)
{
    const int count = int(state.range(0));
    ov::peer::CardFaults faults;
    faults.seed = 2027;
    faults.percent = {0.3, 1, 2, 1, 1, 1};
    const ov::peer::CardFaults clean; // counts executions, injects nothing
    for (auto _ : state) {
        const Figures base = soak(count, clean);
        const Figures f = soak(count, faults);
        if (!base.opened || !f.opened) {
            state.SkipWithError("cannot open the card peer");
            break;
        }
        state.SetIterationTime(f.seconds);
        state.counters["clean_s"] = base.seconds;
        state.counters["faults_s"] = f.seconds;
        state.counters["ratio"] = base.seconds > 0 ? f.seconds / base.seconds : 0;
        state.counters["faults"] = double(f.faults);
        for (int k = 0; k < ov::peer::CardFaults::Kinds; ++k)
            state.counters[ov::peer::CardFaults::name(k)] = double(f.kinds[size_t(k)]);
        state.counters["once"] = double(f.once);
        state.counters["lost"] = double(f.lost);
        state.counters["twice"] = double(f.twice);
        state.counters["failed"] = double(f.failed + base.failed);
        state.counters["wrong"] = double(f.wrong + base.wrong + f.other + base.other);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SoakUnderFaults)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
