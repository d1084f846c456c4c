#pragma once
// Fixtures of the vision tests: the fake camera library, captured log messages in order, and a
// vision view put back to its start values in a temporary application directory whose "data"
// is the current directory.

#include "common/testsupport.h"
#include "tests/fakemvs/fakemvs.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"
#include "tests/peers/simcamera.h"

#include <QImage>
#include <QJsonObject>
#include <QLibrary>
#include <QPair>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// Every qDebug/qInfo/qWarning text while it exists, in order.
class MessageLog : public ov::test::MessageCapture {
public:
    QStringList of(QtMsgType type) const { return lines(type); }
};

// The fake "libMVCameraControl.so", loaded by name as the adapter loads it.
class FakeMvs {
public:
    FakeMvs();
    ~FakeMvs();
    bool loaded() const { return m_reset != nullptr; }

    int addGige(const char* model, const char* serial, const char* user = "");
    int addUsb3(const char* model, const char* serial, const char* user = "");
    void scriptGrabs(int device, const std::vector<int>& results);
    // Camera `device` shows what cameras[device] renders.
    void useCameras(const std::vector<ov::peer::SimCamera*>& cameras);
    void reset();

    QStringList log() const;
    // The calls of one camera (device number), without the device number.
    QStringList callsOf(int device) const;
    int count(const QString& call) const;
    int openHandles() const;

private:
    static void frameSource(void* context, int device, unsigned char* buffer, unsigned int size);
    QLibrary m_library;
    FakeMvResetFn m_reset = nullptr;
    FakeMvAddDeviceFn m_add = nullptr;
    FakeMvScriptGrabsFn m_script = nullptr;
    FakeMvSetFrameSourceFn m_source = nullptr;
    FakeMvCallLogFn m_log = nullptr;
    FakeMvOpenHandlesFn m_handles = nullptr;
    std::vector<ov::peer::SimCamera*> m_cameras;
};

// A vision view back at its start values, its loop stopped and its adapter gone, with the
// prompt responder cleared.
class VisionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rebuilds the adapter of the current make (the view's reconnect).
    void connect();
    // One GigE camera showing `cam` (1280 x 960 at 200 px/mm), circle recognition of 0.5 mm,
    // connected.
    void useSimulatedCamera(ov::peer::SimCamera& cam);
    // The view's recognition with the process clock held still: the locator's search stops at
    // a time-out of that clock, which a loaded machine would otherwise reach before the search
    // is through. Recognition does not sleep on the clock.
    static void recognizeOnAHeldClock();

    ov::test::TempAppDir m_dir;
    QString m_cwd;
    FakeMvs m_fake;
};

// Card 1 of the card table on a card peer, through the built link library copied into `dir`:
// the card activated, the stage shown by `cam` (motors 1 and 2, 1000 pulses per millimetre) and
// the card table's poll running on a thread of its own, as the program runs it. The jog
// controllers are made before the channel exists, as start-up makes them before any test step.
class PeerCard {
public:
    ~PeerCard() { stop(); }
    // Call inside ASSERT_NO_FATAL_FAILURE: fails when the peer or the channel does not come up.
    void start(ov::test::TempAppDir& dir, ov::peer::SimCamera& cam, bool instantMoves = true);
    // Ends the poll, takes card 1 off the table and stops the peer.
    void stop();

    ov::peer::CardPeer peer;
    std::unique_ptr<ov::peer::CardStage> stage;

private:
    std::thread m_poll;
    std::atomic<bool> m_stopPoll{false};
    bool m_started = false;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
};

// The vision view's settings back at their start values, its result and caches cleared.
void resetVisionView();

// The picture as a vector of bytes, row after row without padding.
std::vector<unsigned char> pixels(const QImage& image);
QImage imageOf(const std::vector<unsigned char>& bytes, int width, int height);
