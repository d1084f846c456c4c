// The card table against two card peers on 127.0.0.1: one axis-state poll pass (sixteen
// exchanges through the channels) beside the same sixteen requests sent straight through the
// link library; the delay the running poll adds to a second thread sending on card 1's
// channel, as a drilling worker does; and how long start-up holds the GUI thread when both
// cards cannot be reached. Each prints both times and their ratio.
#include "cardlink/cardlink.h"
#include "motion/kmotionstate.h"
#include "motion/usercardcontrolmanager.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The application directory: the card link library beside the program, its ini, the lock.
struct AppDir {
    QTemporaryDir dir;
    AppDir()
    {
        qputenv("OVMARK_APP_DIR", QFile::encodeName(dir.path()));
        qputenv("CARDLINK_LOCK_FILE", QFile::encodeName(dir.filePath(QStringLiteral("MCC_PIPE.lock"))));
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        const QString bin = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        QFile::copy(bin + QStringLiteral("/libcardlink.so"), dir.filePath(QStringLiteral("libcardlink.so")));
        // The link's own receive time-out (5000 ms) as the program ships it.
        QFile ini(dir.filePath(QStringLiteral("cardlink.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Net]\nNetProtocolVer=2\n[Log]\nInfoLevelLow=5\n");
    }
    void cardConfig(const QByteArray& json) const
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("data/CardConfig.json")));
        if (f.open(QIODevice::WriteOnly))
            f.write(json);
    }
};

AppDir& app()
{
    static AppDir a;
    return a;
}

// Two cards with their stages, both connected in the card table.
struct TwoCards {
    ov::peer::CardPeer peers[2];
    std::unique_ptr<ov::peer::CardStage> stages[2];
    bool ok = true;
    TwoCards()
    {
        app();
        UserCardControlManager* t = UserCardControlManager::ins();
        for (int i = 0; i < 2; ++i) {
            ok = ok && peers[i].start();
            peers[i].setRecording(false);
            stages[i] = std::make_unique<ov::peer::CardStage>(peers[i]);
            t->setChannel(i, MccHandle::create(i + 1, 1, "127.0.0.1", peers[i].port()));
            ok = ok && t->channel(i)->isOpen();
        }
        t->setCardNum(1);
        t->setCardConnect({true, true});
    }
    ~TwoCards()
    {
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardConnect({false, false});
        for (int i = 0; i < 2; ++i) {
            t->channel(i)->close();
            t->setChannel(i, MccHandle());
        }
    }
};

const char* const kPassTexts[] = {"#1MI", "#2MI", "#3MI", "#4MI", "*GPRIN1", "*GPOUT1", "*L32EXRIN1", "*L32EXOUT1"};

// Passes of the poll through the card table, and the same requests through the library's
// own slots 3 and 4 (to the same cards).
void BM_PollPass(benchmark::State& state)
{
    const int passes = int(state.range(0));
    TwoCards cards;
    bool raw = cards.ok;
    for (int i = 0; i < 2 && raw; ++i)
        raw = mcc_config(3 + i, 1, cards.peers[i].port(), "127.0.0.1") == 0 && mcc_open(3 + i) == 0;
    if (!raw) {
        state.SkipWithError("cannot open the card peers");
        return;
    }
    char reply[512];
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int p = 0; p < passes; ++p)
            KMotionState::ins()->pass();
        const double ours = since(t0);
        t0 = Clock::now();
        for (int p = 0; p < passes; ++p)
            for (int slot = 3; slot <= 4; ++slot)
                for (const char* text : kPassTexts)
                    mcc_get_response(slot, text, reply, sizeof reply);
        const double direct = since(t0);
        state.SetIterationTime(ours);
        state.counters["poll_ms_per_pass"] = ours * 1000 / passes;
        state.counters["direct_ms_per_pass"] = direct * 1000 / passes;
        state.counters["ratio"] = direct > 0 ? ours / direct : 0;
    }
    mcc_close(3);
    mcc_close(4);
    state.SetItemsProcessed(state.iterations() * passes * 16);
}
BENCHMARK(BM_PollPass)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A second thread sending on card 1's channel, alone and while the poll runs its 50 ms passes.
void BM_SenderBesideThePoll(benchmark::State& state)
{
    const int sends = int(state.range(0));
    TwoCards cards;
    if (!cards.ok) {
        state.SkipWithError("cannot open the card peers");
        return;
    }
    const MccHandle card1 = UserCardControlManager::ins()->channel(0);
    const auto sender = [&] {
        double worst = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < sends; ++i) {
            const auto s = Clock::now();
            card1->sendCardCommand(QStringLiteral("#1j:1"));
            worst = std::max(worst, since(s));
        }
        return std::make_pair(since(t0), worst);
    };
    for (auto _ : state) {
        double aloneTotal = 0, aloneWorst = 0, besideTotal = 0, besideWorst = 0;
        std::thread([&] { std::tie(aloneTotal, aloneWorst) = sender(); }).join();
        KMotionState* poll = KMotionState::ins();
        poll->clearStop();
        poll->start(QThread::LowPriority);
        std::thread([&] { std::tie(besideTotal, besideWorst) = sender(); }).join();
        poll->requestStop();
        poll->wait();
        state.SetIterationTime(besideTotal);
        state.counters["alone_us_per_send"] = aloneTotal * 1e6 / sends;
        state.counters["beside_poll_us_per_send"] = besideTotal * 1e6 / sends;
        state.counters["ratio"] = aloneTotal > 0 ? besideTotal / aloneTotal : 0;
        state.counters["alone_worst_ms"] = aloneWorst * 1000;
        state.counters["beside_poll_worst_ms"] = besideWorst * 1000;
    }
    state.SetItemsProcessed(state.iterations() * sends);
}
BENCHMARK(BM_SenderBesideThePoll)
    ->Arg(2000)
    ->Arg(6000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Start-up with both cards unreachable: 0 a closed port on 127.0.0.1, 1 a card that accepts the
// connection and never answers. The time initCards holds its (the GUI) thread, beside a bare
// connect-and-open of both slots through the library.
void BM_InitCardsUnreachable(benchmark::State& state)
{
    const bool silent = state.range(0) == 1;
    ov::peer::CardPeer peer;
    int port = 0;
    if (silent) {
        peer.setNpvAnswer(std::nullopt);
        if (!peer.start()) {
            state.SkipWithError("cannot start the card peer");
            return;
        }
        port = peer.port();
    } else {
        ov::peer::CardPeer gone;
        gone.start();
        port = gone.port();
        gone.stop();
    }
    app().cardConfig(
        QStringLiteral(R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [%1, %1]})").arg(port).toLatin1());
    for (auto _ : state) {
        auto t0 = Clock::now();
        UserCardControlManager::ins()->initCards();
        const double ours = since(t0);
        KMotionState::ins()->requestStop();
        KMotionState::ins()->wait();
        t0 = Clock::now();
        for (int slot = 3; slot <= 4; ++slot) {
            mcc_config(slot, 1, port, "127.0.0.1");
            mcc_open(slot);
        }
        const double direct = since(t0);
        mcc_close(3);
        mcc_close(4);
        state.SetIterationTime(ours);
        state.counters["initCards_s"] = ours;
        state.counters["direct_open_s"] = direct;
        state.counters["ratio"] = direct > 0 ? ours / direct : 0;
        state.counters["connected"] = UserCardControlManager::ins()->cardConnect().count(true);
    }
}
BENCHMARK(BM_InitCardsUnreachable)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication a(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
