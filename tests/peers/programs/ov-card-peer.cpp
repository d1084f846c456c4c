// ov-card-peer --port 0|N [--npv 1|2] [--pty] [--stage [--strict]] [--faults SPEC]: a motion card
// for manual runs and other processes' tests. With --stage it speaks the card command language
// with a simulated stage in real time; --faults injects seeded link faults into framed requests
// (SPEC as "seed=7,drop=0.5,stale-before=0.5,stale-after=0.5,split=0.5,reset-before=0.5,
// reset-after=0.5", per cent) and prints the faults and the executions when it ends. Prints the
// port (or the pty path) and serves until SIGINT/SIGTERM.
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    ov::peer::CardPeer::Options opt;
    ov::peer::CardStage::Options stageOpt;
    bool withStage = false;
    std::optional<ov::peer::CardFaults> faults;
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
        else if (!std::strcmp(argv[i], "--faults") && i + 1 < argc && (faults = ov::peer::CardFaults::parse(argv[++i])))
            continue;
        else {
            std::fprintf(stderr, "usage: %s --port 0|N [--npv 1|2] [--pty] [--stage [--strict]] [--faults SPEC]\n",
                         argv[0]);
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
    if (withStage)
        stage = std::make_unique<ov::peer::CardStage>(peer, stageOpt);
    if (opt.pty)
        std::printf("%s\n", peer.ptyPath().c_str());
    else
        std::printf("%d\n", peer.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    peer.stop();
    stage.reset();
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
