// ov-card-peer --port 0|N [--npv 1|2] [--pty] [--stage [--strict]]: a motion card for manual runs
// and other processes' tests. With --stage it speaks the card command language with a simulated
// stage in real time. Prints the port (or the pty path) and serves until SIGINT/SIGTERM.
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    ovpeer::CardPeer::Options opt;
    ovpeer::CardStage::Options stageOpt;
    bool withStage = false;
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
        else {
            std::fprintf(stderr, "usage: %s --port 0|N [--npv 1|2] [--pty] [--stage [--strict]]\n", argv[0]);
            return 2;
        }
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr); // the peer's threads inherit the mask
    ovpeer::CardPeer peer(opt);
    if (!peer.start()) {
        std::fprintf(stderr, "cannot start the card peer\n");
        return 1;
    }
    peer.setRecording(false);
    std::unique_ptr<ovpeer::CardStage> stage;
    if (withStage)
        stage = std::make_unique<ovpeer::CardStage>(peer, stageOpt);
    if (opt.pty)
        std::printf("%s\n", peer.ptyPath().c_str());
    else
        std::printf("%d\n", peer.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    peer.stop();
    stage.reset();
    return 0;
}
