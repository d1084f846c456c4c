#pragma once
// The whole program on the road: the real start-up in a temporary application directory with
// the card link library beside it, the QML main window loaded on the software scene graph, and
// every device a peer on 127.0.0.1 - two motion cards with their stages, the line PLC, the
// barcode reader, the MES agent and a simulated camera behind the fake camera library. The
// tests drive the program as an operator does (QML calls on the loaded objects) and as the
// line does (the PLC's data registers).

#include "app/ovshell.h"
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"
#include "tests/peers/mespeer.h"
#include "tests/peers/plcpeer.h"
#include "tests/peers/readerpeer.h"
#include "tests/peers/simcamera.h"
#include "tests/vision/visionfixture.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// One request a card received, in the order of all cards' requests.
struct CardLine {
    int card = 0;      // 1 or 2
    long long seq = 0; // across both cards
    std::string text;
    double stageX = 0; // card 1's platform (motors 1 and 2, mm) when the request arrived
    double stageY = 0;
    long long ms = 0; // the process clock then
};

class RoadTest : public ::testing::Test {
protected:
    // The camera's pixels and scale, and where it looks from the stage (camera offset).
    static constexpr int kImageWidth = 1280;
    static constexpr int kImageHeight = 960;
    static constexpr double kPixelsPerMm = 200;
    static constexpr double kPulsesPerMm = 1000;
    // The process clock runs this much faster than real time (settle and dwell times).
    static constexpr double kClockScale = 10;

    void SetUp() override;
    void TearDown() override;

    // Hooks for a suite's own set-up before the program starts (files in the app dir).
    virtual void beforeStartUp() {}

    // The program's objects.
    QQuickWindow* window() const;
    QQuickItem* named(const QString& name) const;
    // A context object of the QML engine by its name ("cutThreadCtrl", "PlcPoll", ...).
    QObject* context(const char* name) const;
    // Clicks the named button of the main window (its clicked signal, as a press ends).
    void click(const QString& name);
    // Calls an invokable or a slot by name, as QML does; fails the test when there is none.
    QVariant call(QObject* target, const char* method, const QVariantList& args = {});

    // Waits, with the event loop running, until pred holds or timeoutMs (real) passed.
    static bool waitFor(const std::function<bool()>& pred, int timeoutMs);

    // Card traffic: every request of both cards in arrival order, link requests left out.
    std::vector<CardLine> cardLines() const;
    std::vector<std::string> linesTo(int card) const;
    long long lastSeq() const;
    void clearCardLines();

    ov::peer::CardPeer& peer(int card) { return *m_peers[size_t(card - 1)]; }
    ov::peer::CardStage& stage(int card) { return *m_stages[size_t(card - 1)]; }

    // The program's information and warning messages (its message handler's), in order.
    QStringList messages() const;
    bool saw(const QString& part) const { return !messages().filter(part).isEmpty(); }

    // Prompts the program asked: boxes answered with OK, file dialogs with fileAnswer.
    QStringList promptTexts() const;
    void setFileAnswer(const QString& path);

    // Every message by level, from the end of start-up to the test's end.
    std::unique_ptr<ov::test::MessageCapture> m_trace;
    std::unique_ptr<ov::test::TempAppDir> m_dir;
    std::unique_ptr<OvShell> m_shell;
    std::unique_ptr<ov::peer::CardPeer> m_peers[2];
    std::unique_ptr<ov::peer::CardStage> m_stages[2];
    ov::peer::PlcPeer m_plc;
    ov::peer::ReaderPeer m_reader;
    ov::peer::MesPeer m_mes;
    std::unique_ptr<FakeMvs> m_fakeCameras;
    ov::peer::SimCamera m_camera{kImageWidth, kImageHeight, kPixelsPerMm};

private:
    void recordLine(int card, const std::string& text);

    QString m_cwd;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
    mutable QMutex m_mx;
    std::vector<CardLine> m_lines;
    long long m_seq = 0;
    QStringList m_prompts;
    QString m_fileAnswer;
    QStringList m_messages;
    QList<QMetaObject::Connection> m_sinkConnections;
};

} // namespace e2e
