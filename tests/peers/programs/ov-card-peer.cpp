// ov-card-peer --port 0|N [--npv 1|2] [--pty] [--stage [--strict] [--rate N] [--travel MM]]
// [--faults SPEC] [--record FILE]: a motion card for manual runs and other processes' tests. With --stage it
// speaks the card command language with a simulated stage in real time, set up as a machine is:
// its buffers run at N lines per second, moves go at 50 units per second until the program sets
// a speed, and every motor has its negative limit 10 units below its home and travels MM units
// above it, so a homing run ends. Tests that build a stage in process set their own.
// --record appends every command it is sent (the link's own requests left out) to FILE, one per
// line as "<ms>\t<motor 1>\t<motor 2>\t<text>": where the stage was told to take motors 1 and 2
// when it came, in pulses (0 without --stage). --faults injects seeded link faults into framed requests
// (SPEC as "seed=7,drop=0.5,stale-before=0.5,stale-after=0.5,split=0.5,reset-before=0.5,
// reset-after=0.5", per cent) and prints the faults and the executions when it ends. Prints the
// port (or the pty path) and serves until SIGINT/SIGTERM.
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

const char kUsage[] = "usage: %s --port 0|N [--npv 1|2] [--pty] [--stage [--strict] [--rate N] [--travel MM]] "
                      "[--faults SPEC] [--record FILE]\n"
                      "  --port N     TCP port on 127.0.0.1 (0: any free one); the port or the pty path is printed\n"
                      "  --npv 1|2    link protocol version the card answers\n"
                      "  --pty        a serial card on a pseudo terminal instead of TCP\n"
                      "  --stage      the card command language with a simulated stage in real time:\n"
                      "               galvo and motion buffers run once started, at --rate lines per second (%g);\n"
                      "               moves go at 50 units per second until \"I<m>24\" sets a speed;\n"
                      "               each motor's negative limit is 10 units below its home (0) and it travels\n"
                      "               --travel units above it (%g), so \"#<m>j-\" reaches the limit flag M<m>02\n"
                      "               and \"#<m>HM\" the home flag M<m>03: a homing run ends\n"
                      "  --strict     unknown commands answer \"[ERR]\"\n"
                      "  --faults SPEC  seeded link faults, e.g. seed=7,drop=0.5,stale-before=0.5 (per cent)\n"
                      "  --record FILE  appends each command sent as <ms> TAB <motor 1> TAB <motor 2> TAB <text>,\n"
                      "               the motors' targets in pulses when it came\n";

constexpr double kDefaultRate = 20000; // galvo vectors per second, as a card runs them
constexpr double kDefaultTravel = 3100;
constexpr double kDefaultSpeed = 50;
constexpr double kLimitBelowHome = 10;
constexpr double kUnitPulses = 1000; // the stage's pulses per unit until the program defines a motor

} // namespace

int main(int argc, char** argv)
{
    ov::peer::CardPeer::Options opt;
    ov::peer::CardStage::Options stageOpt;
    bool withStage = false;
    double rate = kDefaultRate;
    double travel = kDefaultTravel;
    std::optional<ov::peer::CardFaults> faults;
    const char* recordPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            opt.port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--npv") && i + 1 < argc)
            opt.npv = std::atoi(argv[++i]) == 1 ? 1 : 2;
        else if (!std::strcmp(argv[i], "--pty"))
            opt.pty = true;
        else if (!std::strcmp(argv[i], "--stage"))
            withStage = true;
        else if (!std::strcmp(argv[i], "--strict"))
            stageOpt.strict = true;
        else if (!std::strcmp(argv[i], "--rate") && i + 1 < argc && (rate = std::atof(argv[++i])) > 0)
            continue;
        else if (!std::strcmp(argv[i], "--travel") && i + 1 < argc && (travel = std::atof(argv[++i])) > 0)
            continue;
        else if (!std::strcmp(argv[i], "--record") && i + 1 < argc)
            recordPath = argv[++i];
        else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(kUsage, argv[0], kDefaultRate, kDefaultTravel);
            return 0;
        } else if (!std::strcmp(argv[i], "--faults") && i + 1 < argc
                   && (faults = ov::peer::CardFaults::parse(argv[++i])))
            continue;
        else {
            std::fprintf(stderr, kUsage, argv[0], kDefaultRate, kDefaultTravel);
            return 2;
        }
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr); // the peer's threads inherit the mask
    ov::peer::CardPeer peer(opt);
    if (!peer.start()) {
        std::fprintf(stderr, "cannot start the card peer\n");
        return 1;
    }
    peer.setRecording(false);
    peer.setFaults(faults);
    std::unique_ptr<ov::peer::CardStage> stage;
    if (withStage) {
        stage = std::make_unique<ov::peer::CardStage>(peer, stageOpt);
        stage->setExecutionRate(rate);
        for (int m = 1; m <= ov::peer::CardStage::kMotors; ++m) {
            stage->setTravel(m, -kLimitBelowHome * kUnitPulses, travel * kUnitPulses);
            stage->setHome(m, 0);
            stage->answer("I" + std::to_string(m) + "24=" + std::to_string(kDefaultSpeed));
        }
    }
    // Each line is flushed as it is written: a reader sees what the card got so far.
    std::FILE* record = recordPath ? std::fopen(recordPath, "a") : nullptr;
    if (recordPath && !record) {
        std::fprintf(stderr, "cannot open %s\n", recordPath);
        return 1;
    }
    std::mutex recordMx;
    if (record) {
        ov::peer::CardStage* s = stage.get();
        peer.setHandler([&record, &recordMx, s](const ov::peer::CardRequest& r) -> std::optional<std::string> {
            {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                std::lock_guard<std::mutex> l(recordMx);
                std::fprintf(record, "%lld\t%.3f\t%.3f\t%s\n", static_cast<long long>(ms), s ? s->target(1) : 0.0,
                             s ? s->target(2) : 0.0, r.text.c_str());
                std::fflush(record);
            }
            return s ? s->answer(r.text) : std::nullopt;
        });
    }
    if (opt.pty)
        std::printf("%s\n", peer.ptyPath().c_str());
    else
        std::printf("%d\n", peer.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    peer.stop();
    peer.setHandler({});
    stage.reset();
    if (record)
        std::fclose(record);
    if (faults) {
        // "faults drop=N ... executed=N repeated=N": requests executed, texts executed more than once.
        const auto counts = peer.faultCounts();
        std::printf("faults");
        for (int k = 0; k < ov::peer::CardFaults::Kinds; ++k)
            std::printf(" %s=%lld", ov::peer::CardFaults::name(k), counts[size_t(k)]);
        long long executed = 0, repeated = 0;
        for (const auto& [text, n] : peer.executions()) {
            executed += n;
            repeated += n > 1;
        }
        std::printf(" executed=%lld repeated=%lld\n", executed, repeated);
        std::fflush(stdout);
    }
    return 0;
}
