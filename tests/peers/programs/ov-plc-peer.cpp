// ov-plc-peer [--port 0|N]: a line PLC (MEWTOCOL-COM over TCP) for manual runs. Prints the port
// and serves until SIGINT/SIGTERM.
#include "tests/peers/plcpeer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--port 0|N]\n", argv[0]);
            return 2;
        }
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ov::peer::PlcPeer peer;
    if (!peer.start(port)) {
        std::fprintf(stderr, "cannot start the PLC peer\n");
        return 1;
    }
    std::printf("%d\n", peer.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&set, &sig);
    peer.stop();
    return 0;
}
