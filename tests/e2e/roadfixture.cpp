/*
 * Brings the whole program up against loopback peers for one test and takes it down again. The
 * peers start first, because their ports go into the files and endpoints the program is given, and
 * the shell starts after them. From then on a card request passes through recordLine, which
 * numbers it and notes the platform's position, and then goes to the stage that answers it.
 * Recorded lines, messages and prompts share one mutex, since callbacks fill them while the test
 * reads copies. TearDown ends the program before the peers it talks to.
 */
#include "tests/e2e/roadfixture.h"

#include "base/kmessagesink.h"
#include "base/ovclock.h"
#include "camera/kadapterhik.h"
#include "drilling/cuttingthreadcontorls.h"
#include "line/codereader.h"
#include "line/merodril.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "line/seektarget.h"
#include "motion/cardlinkbinding.h"
#include "motion/iolisten.h"
#include "motion/usercardcontrolmanager.h"
#include "tests/resource/qmltestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QThread>

#include <cstdio>

namespace e2e {

namespace {

// Each arg() call fills the lowest-numbered marker left, so port1 lands in %1 and port2 in %2:
// ports 5001 and 5002 give "cardCommPort": [5001, 5002]. The 1000 in the subdivide rows has to
// agree with kPulsesPerMm, which turns motor positions back into millimetres.
QByteArray cardConfig(int port1, int port2)
{
    // Card 1: the platform's X and Y, the Z axes of heads 1 and 2; card 2: the Z axes of heads
    // 3 and 4. 1000 pulses per millimetre everywhere.
    return QStringLiteral(R"({
        "cardNum": 1,
        "cardCuttingMode": 0,
        "cardOverMoveMode": 0,
        "cardCommPara": "127.0.0.1|127.0.0.1",
        "cardCommPort": [%1, %2],
        "cardDoubleGalvo": [false, false],
        "cardAxisConfig": [[1, 2, 3, 3], [0, 0, 3, 3]],
        "cardAxisCoordinateSubdivide": [[1000, 1000, 1000, 1000], [1000, 1000, 1000, 1000]],
        "cardAxisWorkSpeed": [[500, 500, 50, 50], [50, 50, 50, 50]],
        "cardAxisVaSpeefTime": [[0.1, 0.1, 0.1, 0.1], [0.1, 0.1, 0.1, 0.1]]
    })")
        .arg(port1)
        .arg(port2)
        .toUtf8();
}

} // namespace

void RoadTest::SetUp()
{
    // Qt takes the scene graph backend only before the first QQuickWindow exists, so this comes
    // ahead of everything that could load QML.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    qputenv("QT_QUICK_BACKEND", "software");
    // Kept so that TearDown can return here before it lets the temporary directory go.
    m_cwd = QDir::currentPath();
    unloadCardLinkLibrary();
    m_dir = std::make_unique<ov::test::TempAppDir>();
    ASSERT_TRUE(m_dir->writeFile(QStringLiteral("data/users.init"),
                                 R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})"));
    m_cardLink.emplace(*m_dir);
    ASSERT_TRUE(m_cardLink->ok());

    // The cards: their stages answer the card language, move at once and run their buffers.
    for (int i = 0; i < 2; ++i) {
        m_peers[i] = std::make_unique<ov::peer::CardPeer>();
        ASSERT_TRUE(m_peers[i]->start());
        m_stages[i] = std::make_unique<ov::peer::CardStage>(*m_peers[i]);
        // The stage reads the same clock that recordLine stamps requests with, so the two sets of
        // times can be compared.
        m_stages[i]->setClock([] { return ov::steadyMs(); });
        m_stages[i]->setInstantMoves(true);
        m_stages[i]->setExecutionRate(20000);
        ov::peer::CardStage* stagePtr = m_stages[i].get();
        // The request is recorded before the stage answers it. With instant moves the other order
        // would note where the platform went, not where it was when the request came. The handler
        // holds a bare pointer to the stage, so it must be cleared before the stage is destroyed.
        m_peers[i]->setHandler([this, i, stagePtr](const ov::peer::CardRequest& r) {
            recordLine(i + 1, r.text);
            return stagePtr->answer(r.text);
        });
    }
    // The ports are known only once both peers have started, so the card configuration can't be
    // written earlier.
    ASSERT_TRUE(
        m_dir->writeFile(QStringLiteral("data/CardConfig.json"), cardConfig(m_peers[0]->port(), m_peers[1]->port())));

    // The line.
    ASSERT_TRUE(m_plc.start());
    ASSERT_TRUE(m_reader.start());
    ASSERT_TRUE(m_mes.start());
    // Both endpoints are process-wide settings that outlive this fixture; TearDown puts the
    // default ports back.
    ASSERT_TRUE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_plc.port())));
    ASSERT_TRUE(MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_mes.port())));
    ASSERT_TRUE(m_dir->writeFile(
        QStringLiteral("data/OVMarkConfig.json"),
        QStringLiteral(R"({"codeReader": {"address": "127.0.0.1", "port": %1}})").arg(m_reader.port()).toUtf8()));

    // The camera: a Hikrobot make through the fake library, looking at the stage of card 1.
    KAdapterHik::setLibraryName(QStringLiteral("MVCameraControl"));
    m_fakeCameras = std::make_unique<FakeMvs>();
    ASSERT_TRUE(m_fakeCameras->loaded()) << "the fake camera library is not on the library path";
    m_fakeCameras->addGige("M1", "1", "");
    m_fakeCameras->useCameras({&m_camera});
    // Motors 1 and 2 of card 1 are the same pair recordLine reads, so the camera's view and the
    // recorded stageX and stageY describe one platform.
    m_camera.followStage(m_stages[0].get(), 1, 2, kPulsesPerMm, kPulsesPerMm);

    KPromptService::ins()->setGuiEnded(false);
    // Prompts get their answer from this function, so no box waits for a person. A file dialog
    // counts as accepted only when a file answer is set; with an empty one it behaves as if it had
    // been cancelled.
    KPromptService::ins()->setResponder([this](const KPrompt& p) {
        KPromptAnswer a;
        QMutexLocker l(&m_mx);
        m_prompts << p.text;
        a.button = QMessageBox::Ok;
        if (p.kind == KPrompt::OpenFile || p.kind == KPrompt::SaveFile) {
            a.accepted = !m_fileAnswer.isEmpty();
            a.text = m_fileAnswer;
        }
        return a;
    });

    // Worker threads' messages reach the sink by queued calls; the sink's signals are direct.
    m_sinkConnections << QObject::connect(KMessageSink::ins(), &KMessageSink::notifyMessage, [this](const QString& t) {
        QMutexLocker l(&m_mx);
        m_messages << t;
    });
    m_sinkConnections << QObject::connect(KMessageSink::ins(), &KMessageSink::notifyWarning,
                                          [this](const QString& t, int) {
                                              QMutexLocker l(&m_mx);
                                              m_messages << t;
                                          });

    // The last point at which a suite can add files for the start-up to read; the peers and their
    // configuration are already in place.
    beforeStartUp();
    // A failed ASSERT inside the hook returns from the hook alone, so SetUp must look for it here
    // or it would start the program on a half-made set-up.
    if (HasFatalFailure())
        return;
    // Set before the shell exists, so that the start-up runs on the fast clock as well. At a scale
    // of 10, a 500 ms dwell takes about 50 ms of real time.
    ov::Clock::ins().setScaled(kClockScale);
    m_shell = std::make_unique<OvShell>();
    m_shell->startUp();
    ASSERT_FALSE(m_shell->mainWindowFailed());
    ASSERT_TRUE(window());
    // The dialogs that load in the background finish by themselves.
    ASSERT_TRUE(ov::test::waitUntil([this] { return qmltest::dialogsLoaded(window()); }, 30000));
    // Channels count from 0 and cards from 1, hence the i + 1 in the message.
    for (int i = 0; i < 2; ++i) {
        const MccHandle c = UserCardControlManager::ins()->channel(i);
        ASSERT_TRUE(c && c->isOpen()) << "card " << i + 1;
    }
    // The program installed its own message handler at start-up: the test's capture goes on
    // top of it for the test's length.
    m_trace = std::make_unique<ov::test::MessageCapture>();
}

void RoadTest::TearDown()
{
    // The capture went on last, on top of the program's handler, so it comes off first, before the
    // shutdown.
    m_trace.reset();
    // E2E_DUMP=1 shows what the program said and what the cards got.
    if (qEnvironmentVariableIsSet("E2E_DUMP")) {
        for (const QString& m : messages())
            std::fprintf(stderr, "MSG %s\n", qPrintable(m));
        for (const CardLine& l : cardLines())
            std::fprintf(stderr, "CARD%d %lld %lld %s\n", l.card, l.seq, l.ms, l.text.c_str());
    }
    // TearDown also runs after a failed assertion in SetUp, so the shell, the stages and the peers
    // may be null here and below.
    if (m_shell) {
        m_shell->shutDown(0);
        m_shell.reset();
        // The road leaves nothing running: the shutdown joined every thread the job, the line
        // and the reader started.
        const std::pair<const char*, QThread*> threads[] = {{"drilling controller", CuttingThreadContorls::ins()},
                                                            {"PLC request loop", PlcPollingThread::ins()},
                                                            {"capture worker", SeekTarget::ins()},
                                                            {"barcode reader", codeReader::ins()},
                                                            {"IO listener", IOListen::ins()}};
        for (const auto& t : threads)
            EXPECT_FALSE(t.second->QThread::isRunning()) << t.first;
    }
    // Cut only after the shutdown, so that messages sent while the program ends are still
    // collected.
    for (const QMetaObject::Connection& c : m_sinkConnections)
        QObject::disconnect(c);
    m_sinkConnections.clear();
    for (int i = 0; i < 2; ++i)
        UserCardControlManager::ins()->setChannel(i, MccHandle());
    // The order matters: the handler goes first because it points to the stage, then the stage
    // because it was built on the peer, and the peer last.
    for (int i = 0; i < 2; ++i) {
        if (m_peers[i])
            m_peers[i]->setHandler({});
        m_stages[i].reset();
        if (m_peers[i])
            m_peers[i]->stop();
        m_peers[i].reset();
    }
    m_plc.stop();
    m_reader.stop();
    m_mes.stop();
    PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), PlcComm::kDefaultPort);
    MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), MERODril::kDefaultPort);
    m_fakeCameras.reset();
    KPromptService::ins()->clearResponder();
    ov::Clock::ins().setReal();
    unloadCardLinkLibrary();
    m_cardLink.reset();
    // Done before m_dir is released, as Windows won't remove a directory that is a process's
    // current one.
    QDir::setCurrent(m_cwd);
    m_dir.reset();
}

// Null while there is no shell or engine, when loading produced no root object, and when the first
// root isn't a window.
QQuickWindow* RoadTest::window() const
{
    if (!m_shell || !m_shell->engine())
        return nullptr;
    const auto roots = m_shell->engine()->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

QQuickItem* RoadTest::named(const QString& name) const { return qmltest::findNamed(window(), name); }

// An unknown name gives an invalid variant and so a null pointer, which call() then reports as a
// test failure.
QObject* RoadTest::context(const char* name) const
{
    if (!m_shell || !m_shell->engine())
        return nullptr;
    return m_shell->engine()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
}

// Emits the signal itself instead of sending mouse events, so the button's position, visibility
// and enabled state play no part. A failed ASSERT leaves only this method; the calling test
// carries on.
void RoadTest::click(const QString& name)
{
    QQuickItem* button = named(name);
    ASSERT_TRUE(button) << name.toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    QCoreApplication::processEvents();
}

QVariant RoadTest::call(QObject* target, const char* method, const QVariantList& args)
{
    EXPECT_TRUE(target) << method;
    if (!target)
        return {};
    // Through the meta-object with QVariant arguments, as the QML engine calls.
    const QMetaObject* mo = target->metaObject();
    // Methods of a derived class have higher indexes than those of its bases, so searching from
    // the end finds the most derived one first. Among overloads with the same number of arguments,
    // the first whose parameter types all accept the values is called.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != method || m.parameterCount() != args.size())
            continue;
        if (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method)
            continue;
        QVariantList converted;
        bool ok = true;
        for (int k = 0; k < args.size(); ++k) {
            QVariant v = args[k];
            // Converts the copy in place to the declared type: an int 3 passed for a double
            // parameter arrives as 3.0.
            if (!v.convert(m.parameterType(k)))
                ok = false;
            converted << v;
        }
        if (!ok)
            continue;
        // QMetaMethod::invoke takes at most ten arguments, and unused ones stay empty. The entries
        // point into converted, which must stay unchanged until the call is over; the direct
        // connection ensures that the call ends before this scope does.
        QGenericArgument a[10];
        for (int k = 0; k < converted.size() && k < 10; ++k)
            a[k] = QGenericArgument(converted[k].typeName(), converted[k].constData());
        // The callee writes its result into storage that must already have the right type. A void
        // method leaves result invalid, and that invalid variant is what the caller gets.
        const int rt = m.returnType();
        QVariant result;
        if (rt != QMetaType::Void && rt != QMetaType::UnknownType)
            result = QVariant(rt, nullptr);
        QGenericReturnArgument r;
        if (result.isValid())
            r = QGenericReturnArgument(result.typeName(), result.data());
        const bool invoked =
            m.invoke(target, Qt::DirectConnection, r, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
        EXPECT_TRUE(invoked) << method;
        // Lets signals and events that the call queued take effect before the test looks at the
        // outcome.
        QCoreApplication::processEvents();
        return result;
    }
    ADD_FAILURE() << "no method " << method << " with " << args.size() << " arguments on "
                  << target->metaObject()->className();
    return {};
}

bool RoadTest::waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    return ov::test::waitUntil(pred, timeoutMs);
}

// The stage is asked before the mutex is taken, so no call into it is made under the lock. A
// position of 125000 pulses becomes 125 mm. Numbering and appending share one lock, which keeps
// m_lines in sequence order; the first number is 1, so 0 stands before every line.
void RoadTest::recordLine(int card, const std::string& text)
{
    double x = 0;
    double y = 0;
    if (m_stages[0]) {
        x = m_stages[0]->position(1) / kPulsesPerMm;
        y = m_stages[0]->position(2) / kPulsesPerMm;
    }
    const long long ms = ov::steadyMs();
    QMutexLocker l(&m_mx);
    m_lines.push_back({card, ++m_seq, text, x, y, ms});
}

std::vector<CardLine> RoadTest::cardLines() const
{
    QMutexLocker l(&m_mx);
    return m_lines;
}

// Takes no lock itself: cardLines() does, and the mutex isn't recursive.
std::vector<std::string> RoadTest::linesTo(int card) const
{
    std::vector<std::string> out;
    for (const CardLine& l : cardLines())
        if (l.card == card)
            out.push_back(l.text);
    return out;
}

long long RoadTest::lastSeq() const
{
    QMutexLocker l(&m_mx);
    return m_seq;
}

// m_seq isn't reset, so a number taken from lastSeq() before the clearing still separates older
// lines from newer ones.
void RoadTest::clearCardLines()
{
    QMutexLocker l(&m_mx);
    m_lines.clear();
}

QStringList RoadTest::messages() const
{
    QMutexLocker l(&m_mx);
    return m_messages;
}

QStringList RoadTest::promptTexts() const
{
    QMutexLocker l(&m_mx);
    return m_prompts;
}

// Stays in force for later file dialogs until it is set again; an empty path makes them cancelled.
void RoadTest::setFileAnswer(const QString& path)
{
    QMutexLocker l(&m_mx);
    m_fileAnswer = path;
}

} // namespace e2e
