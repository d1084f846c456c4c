// Field-of-view flights against the card peer over libcardlink: galvo point lines packed into
// batch frames by the scanner beside one line per exchange (the rate a servo period asks for is
// one line per tick, 10000 lines/s at 100 us), the pause on "[FUL]" beside a frame the card takes
// at once, and card program 3721 built and downloaded beside the bulk transfer of the same bytes.
#include "bench/sidebyside.h"
#include "cardlink/cardlink.h"
#include "flyscan/flyscan2d.h"
#include "tests/peers/cardpeer.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace NS_VEL_VDS2;

namespace {

// The transport over card link slot 1, as the program's is.
class LinkMcc : public HIMCC {
public:
    // Opening and closing do nothing here because Card owns the link's lifetime; this class only
    // forwards commands to a slot that is already open.
    int Open() override { return 1; }
    int Init() override { return 1; }
    void Close() override {}
    int SetPara(const TMCCPara&) override { return 1; }
    int OpenMotorBuffer() override { return 1; }
    void CloseMotorBuffer() override {}
    int IsMotorBufferOpen() override { return 1; }
    int GetPulsePerUnitX() override { return 1000; }
    int GetPulsePerUnitY() override { return 1000; }
    int GetPulsePerUnitZ() override { return 1000; }
    int GetResponse(char* reply, int len, const std::string& cmd) override
    {
        // Clearing the whole buffer first leaves an empty, terminated string if the exchange
        // writes nothing. len must be the buffer's true size.
        std::memset(reply, 0, static_cast<std::size_t>(len));
        // The link reports success as 0 and this interface as 1, so the result is turned round,
        // here and in SendLine.
        return mcc_get_response(1, cmd.c_str(), reply, len) == 0 ? 1 : 0;
    }
    int SendCmd(const std::string& cmd) override
    {
        char r[64];
        return GetResponse(r, sizeof r, cmd);
    }
    int SendLine(const std::string& cmd) override { return mcc_send_line(1, cmd.c_str()) == 0 ? 1 : 0; }
    // These three constants describe a buffer that is permanently empty, so a caller polling them
    // finds no reason to wait.
    int GetBufferCount() override { return 0; }
    int IsBufferFull() override { return 0; }
    int IsBufferEmpty() override { return 1; }
    int GetAxisPos(int, double*) override { return 0; }
    int GetPos(double*, double*, double*, double*) override { return 0; }
    int MoveXY(double, double) override { return 0; }
    int MoveAxis(int, double) override { return 0; }
    int JogAxis(int, int) override { return 0; }
    int MoveAxisRel(int, double) override { return 0; }
    void KillAxis(int) override {}
    void Activate() override {}
    void StopAxis(int) override {}
    int ReadVar(char, int) override { return -1; }
    void CaptureZeroPos(double*, double*) override {}
    // Machine and work coordinates are the same here, which agrees with the zero position of 0, 0
    // below.
    double ToMachineX(double x) override { return x; }
    double ToMachineY(double y) override { return y; }
    double ToWorkX(double x) override { return x; }
    double ToWorkY(double y) override { return y; }
    void GetZeroPos(double* x, double* y) override { *x = *y = 0; }
    int LoadCorFile(const char*, int) override { return 1; }
};

struct Card {
    ov::peer::CardPeer peer;
    std::string dir;
    LinkMcc mcc;
    Card()
    {
        // The process id in the name keeps benchmarks running at the same time out of each other's
        // settings and lock file.
        dir = (std::filesystem::temp_directory_path() / ("fovbench" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(dir);
        setenv("OVMARK_APP_DIR", dir.c_str(), 1);
        setenv("CARDLINK_LOCK_FILE", (dir + "/MCC_PIPE.lock").c_str(), 1);
        std::ofstream(dir + "/cardlink.ini") << "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=2000\n";
        // The order matters: the peer must be started before its port can be passed to mcc_config,
        // and the slot configured before it is opened. The first failure skips the rest and ends
        // the program, since no case can run without the link.
        if (!peer.start() || mcc_config(1, 1, peer.port(), "127.0.0.1") != 0 || mcc_open(1) != 0) {
            std::fprintf(stderr, "card peer not reachable\n");
            std::exit(1);
        }
        // Recording stays off during timing so that the peer does not collect every request;
        // streamCase's check turns it on for its own count.
        peer.setRecording(false);
    }
    ~Card()
    {
        // The link is closed while the peer is still there to answer, and only then is the peer
        // stopped.
        mcc_close(1);
        peer.stop();
        std::error_code ec;
        // This overload reports file errors through ec. A filesystem exception leaving a
        // destructor would end the program.
        std::filesystem::remove_all(dir, ec);
    }
};

Card& card()
{
    // Built on first use and shared by all cases, so there is one peer and one open slot for the
    // whole run.
    static Card c;
    return c;
}

std::vector<std::string> pointLines(long n)
{
    std::vector<std::string> out;
    char b[128];
    for (long i = 0; i < n; ++i) {
        // Point 50 becomes "G88X0.500Y5.000U0.5000V3.0000M1D0". M is 1 on every fiftieth line from
        // the first and 0 on the rest.
        std::snprintf(b, sizeof b, "G88X%.3fY%.3fU%.4fV%.4fM%dD%d", 0.01 * i, 5.0, 0.01 * i, 3.0, i % 50 == 0 ? 1 : 0,
                      0);
        out.push_back(b);
    }
    return out;
}

std::unique_ptr<MCC_VEL_SCANSDG> frameScanner()
{
    std::unique_ptr<MCC_VEL_SCANSDG> s(new MCC_VEL_SCANSDG);
    TVelScanPara p;
    // The scanner gets the transport on slot 1, the same slot the line-by-line side uses, so both
    // sides talk to the same peer.
    p.pMcc = &card().mcc;
    p.bFrameMode = 1;
    p.nCountsPerMM = 100;
    s->SetPara(p);
    return s;
}

sidebyside::Sized streamCase(long n)
{
    auto lines = std::make_shared<std::vector<std::string>>(pointLines(n));
    auto scanner = std::shared_ptr<MCC_VEL_SCANSDG>(frameScanner());
    sidebyside::Sized s;
    s.ours = [lines, scanner] {
        for (const std::string& l : *lines)
            scanner->AddCmd(l.c_str());
        // Sends what remains in a partly filled frame. Without it the last lines would fall
        // outside this pass and its timing.
        scanner->FlushFrame();
    };
    s.theirs = [lines] {
        for (const std::string& l : *lines)
            mcc_send_line(1, l.c_str());
    };
    s.check = [lines, scanner](std::string& summary) {
        Card& c = card();
        c.peer.setRecording(true);
        c.peer.clearRecord();
        for (const std::string& l : *lines)
            scanner->AddCmd(l.c_str());
        scanner->FlushFrame();
        std::size_t framed = 0, frames = 0;
        // Every recorded request counts as a frame, and each "|G88" inside it as one line.
        // Stepping at forward by one past a match lets the search find the next.
        for (const auto& r : c.peer.requests()) {
            ++frames;
            for (std::size_t at = 0; (at = r.text.find("|G88", at)) != std::string::npos; ++at)
                ++framed;
        }
        // The record is emptied between the halves, so that single counts only the line-by-line
        // requests.
        c.peer.clearRecord();
        for (const std::string& l : *lines)
            mcc_send_line(1, l.c_str());
        const std::size_t single = c.peer.requests().size();
        c.peer.setRecording(false);
        c.peer.clearRecord();
        summary = std::to_string(framed) + " lines in " + std::to_string(frames) + " frames, target 10000 lines/s";
        // Both ways must deliver every line: the frames by the lines found in them, the single
        // sends by one request each.
        if (framed != lines->size() || single != lines->size() || scanner->FrameLost())
            return std::string("lines lost");
        return std::string();
    };
    s.items = static_cast<double>(n);
    s.itemName = "lines";
    return s;
}

// A full frame answered "[FUL]" k times before the card takes it.
sidebyside::Sized fullCase(long k)
{
    auto lines = std::make_shared<std::vector<std::string>>(pointLines(60)); // two frames
    auto scanner = std::shared_ptr<MCC_VEL_SCANSDG>(frameScanner());
    auto refuse = [k](bool on) {
        // Old scripts go first, so refusals left over from an earlier pass cannot add to the k of
        // this one.
        card().peer.clearScripts();
        if (!on)
            return;
        ov::peer::CardScript full;
        full.match = "$";
        full.prefix = true;
        full.times = static_cast<int>(k);
        full.reply = "[FUL]";
        card().peer.addScript(full);
    };
    auto send = [lines, scanner] {
        for (const std::string& l : *lines)
            scanner->AddCmd(l.c_str());
        scanner->FlushFrame();
    };
    sidebyside::Sized s;
    // The refusals are set again on each pass because the script is limited to k replies. The
    // other side sends the same lines without a script, so the difference is the cost of being
    // refused.
    s.ours = [refuse, send] {
        refuse(true);
        send();
    };
    s.theirs = [refuse, send] {
        refuse(false);
        send();
    };
    s.check = [scanner, refuse, send](std::string& summary) {
        refuse(true);
        send();
        // Leaves no script behind that could refuse frames in later runs.
        refuse(false);
        summary = "ours answered [FUL] first";
        return scanner->FrameLost() ? std::string("frame lost") : std::string();
    };
    return s;
}

sidebyside::Sized downloadCase(long n)
{
    auto engine = std::make_shared<FlyScan2D>();
    engine->para.scan.fFlyProcDesVel = 100;
    engine->para.layers.layer[0].nFreq = 20000;
    engine->para.layers.layer[0].fPower = 50;
    for (long i = 0; i < n; ++i) {
        TFlyPoint p;
        // X sweeps from -12.345 to 7.654 and starts again every 20000 points, so the field stays
        // bounded however large n is.
        p.fGalvoX = -12.345 + 0.001 * (i % 20000);
        p.fGalvoY = 6.789;
        // nLaser is 1 at points 0, 100, 200, 2 at points 50, 150, 250, and 0 between them.
        p.nLaser = i % 100 == 0 ? 1 : (i % 100 == 50 ? 2 : 0);
        p.nDelay = 120;
        engine->points.push_back(p);
    }
    // Built once in advance, so the other side times the transfer alone while ours builds the
    // program again on every pass.
    auto bytes = std::make_shared<std::string>(engine->BuildCardProgram(engine->points.size(), nullptr));
    sidebyside::Sized s;
    s.ours = [engine] {
        const std::string program = engine->BuildCardProgram(engine->points.size(), nullptr);
        mcc_data_download(1, program.data(), static_cast<int>(program.size()), nullptr, nullptr);
        // Drops the received copy after each pass; otherwise the peer's memory would grow with the
        // number of iterations.
        card().peer.clearBlocks();
    };
    s.theirs = [bytes] {
        mcc_data_download(1, bytes->data(), static_cast<int>(bytes->size()), nullptr, nullptr);
        card().peer.clearBlocks();
    };
    s.check = [engine, bytes](std::string& summary) {
        const std::string program = engine->BuildCardProgram(engine->points.size(), nullptr);
        const int r = mcc_data_download(1, program.data(), static_cast<int>(program.size()), nullptr, nullptr);
        const std::vector<std::string> got = card().peer.blocks();
        card().peer.clearBlocks();
        // to_string writes six decimals and the cut keeps five characters without rounding, so
        // 12.345678 shows as 12.34.
        summary = std::to_string(program.size() / 1000000.0).substr(0, 5) + " MB";
        // The empty test must precede back(). The last block received is compared with the bytes
        // built earlier, so a rebuild that gave different bytes would fail as well.
        if (r != 0 || got.empty() || got.back() != *bytes)
            return std::string("download differs");
        return std::string();
    };
    s.items = static_cast<double>(n);
    s.itemName = "points";
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    sidebyside::add({"g88_frames", "one line per exchange", {1000, 4000, 16000}, streamCase, 0.5});
    // The size here is the number of refusals, not of lines; every pass sends the same 60 lines.
    sidebyside::add({"ful_backoff", "frame taken at once", {1, 2, 4}, fullCase, 0.5});
    sidebyside::add({"program_3721", "bulk download only", {100000, 300000, 1000000}, downloadCase, 1});
    return sidebyside::run(argc, argv);
}
