// A first job from the windows: a fresh application directory, the two card peers started as
// the README says, and the real main window driven only through its controls - mouse clicks,
// typed text, and the answers of the file dialogs and password prompts through the prompt
// service - in every language the program offers.
#include "app/ovshell.h"
#include "base/kmessagesink.h"
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/kgalvodrillmode.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"
#include "tests/e2e/roadtraffic.h"
#include "tests/resource/qmltestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineF>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace e2e;

namespace {

// The interface languages of the language menu, by their index.
const char* const kLanguages[] = {"SimplifiedChinese", "English", "TraditionalChinese"};

// The passwords the operator sets at the first start, by the role's name in the prompt.
struct Role {
    const char* name;
    const char* password;
};
const Role kRoles[] = {{"管理员", "admin-pw"}, {"技术员", "tech-pw"}, {"操作员", "op-pw"}};

// The drawing: two circles and a square on layer "1", in the platform's working range (the
// walk puts them on pen 2).
struct Outline {
    bool circle;
    QPointF centre;
    double size; // radius or half side
};
const Outline kOutlines[] = {{true, {20, 20}, 3}, {true, {40, 25}, 1.5}, {false, {30, 40}, 4}};

QByteArray drawingDxf()
{
    QByteArray d = "0\nSECTION\n2\nENTITIES\n";
    for (const Outline& o : kOutlines) {
        if (o.circle) {
            d += QStringLiteral("0\nCIRCLE\n8\n1\n10\n%1\n20\n%2\n30\n0\n40\n%3\n")
                     .arg(o.centre.x())
                     .arg(o.centre.y())
                     .arg(o.size)
                     .toUtf8();
            continue;
        }
        d += "0\nLWPOLYLINE\n8\n1\n90\n4\n70\n1\n";
        const double h = o.size;
        const QPointF c = o.centre;
        const QPointF corners[] = {c + QPointF(-h, -h), c + QPointF(h, -h), c + QPointF(h, h), c + QPointF(-h, h)};
        for (const QPointF& p : corners)
            d += QStringLiteral("10\n%1\n20\n%2\n").arg(p.x()).arg(p.y()).toUtf8();
    }
    d += "0\nENDSEC\n0\nEOF\n";
    return d;
}

// The interface catalogue of a language read from its source file: what a text reads as in the
// language. The panes translate a message in the catalogue's "Messages" context: whole, or by an
// entry whose %1, %2... stand for the values the message carries.
class Catalogue {
public:
    explicit Catalogue(int language)
    {
        if (language != 1 && language != 2)
            return;
        QFile f(ov::test::sourceDir()
                + (language == 1 ? QStringLiteral("/src/resource/translations/en_US.ts")
                                 : QStringLiteral("/src/resource/translations/zh_TW.ts")));
        if (!f.open(QIODevice::ReadOnly))
            return;
        QXmlStreamReader xml(&f);
        QString context;
        QString source;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation") && !source.isEmpty()) {
                const QString t = xml.readElementText();
                if (!t.isEmpty()) {
                    if (!m_any.contains(source))
                        m_any.insert(source, t);
                    if (context == QLatin1String("Messages"))
                        m_messages.insert(source, t);
                    if (context == QLatin1String("Messages") && source.contains(value()))
                        m_patterns.push_back({pattern(source), t});
                }
                source.clear();
            }
        }
    }
    // A message as the System and Alarm panes show it.
    QString message(const QString& text) const
    {
        if (m_messages.contains(text))
            return m_messages.value(text);
        for (const auto& p : m_patterns) {
            const QRegularExpressionMatch m = p.first.match(text);
            if (!m.hasMatch())
                continue;
            QString out = p.second;
            for (int n = m.lastCapturedIndex(); n >= 1; --n)
                out.replace(QStringLiteral("%") + QString::number(n), m.captured(n));
            return out;
        }
        return text;
    }
    // An interface text of any context, its %1, %2... left in.
    QString of(const QString& source) const { return m_any.value(source, source); }

private:
    static QRegularExpression value() { return QRegularExpression(QStringLiteral("%[1-9]")); }
    static QRegularExpression pattern(const QString& source)
    {
        QStringList parts = source.split(value());
        for (QString& p : parts)
            p = QRegularExpression::escape(p);
        return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral("(.+?)"))));
    }
    QHash<QString, QString> m_messages;
    QHash<QString, QString> m_any;
    std::vector<std::pair<QRegularExpression, QString>> m_patterns;
};

// One card peer process, as the README starts it, with its record of what it was sent.
class PeerProcess {
public:
    // On port (0: any free one), its buffers running at rate lines a second (0: the peer's own).
    bool start(const QString& record, int port = 0, int rate = 0)
    {
        m_record = record;
        m_process.setProgram(ov::test::binDir() + QStringLiteral("/ov-card-peer"));
        QStringList args{QStringLiteral("--port"), QString::number(port), QStringLiteral("--stage"),
                         QStringLiteral("--record"), record};
        if (rate > 0)
            args << QStringLiteral("--rate") << QString::number(rate);
        m_process.setArguments(args);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        if (!ov::test::waitUntil([this] { return m_process.canReadLine(); }, 5000))
            return false;
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The card is gone at once: its process killed, its links closed.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    ~PeerProcess() { stop(); }
    int port() const { return m_port; }
    // What the card was sent, in order; card is the number the lines get.
    std::vector<CardLine> lines(int card) const
    {
        std::vector<CardLine> out;
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        long long seq = 0;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QList<QByteArray> parts = raw.split('\t');
            if (parts.size() < 4)
                continue;
            CardLine l;
            l.card = card;
            l.seq = ++seq;
            l.ms = parts[0].toLongLong();
            l.stageX = parts[1].toDouble() / 1000;
            l.stageY = parts[2].toDouble() / 1000;
            l.text = raw.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3).toStdString();
            out.push_back(l);
        }
        return out;
    }

private:
    QProcess m_process;
    QString m_record;
    int m_port = 0;
};

class OperatorRoad : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qputenv("QT_QUICK_BACKEND", "software");
        m_cwd = QDir::currentPath();
        m_dir = std::make_unique<ov::test::TempAppDir>();
        // The card link's lock files of this test's own (parallel tests do not wait on them).
        m_hadLock = qEnvironmentVariableIsSet("CARDLINK_LOCK_FILE");
        m_oldLock = qgetenv("CARDLINK_LOCK_FILE");
        qputenv("CARDLINK_LOCK_FILE", QFile::encodeName(m_dir->file(QStringLiteral("MCC_PIPE.lock"))));
        // The program's directory as the build leaves it: the card library beside the program.
        ASSERT_TRUE(QFile::copy(ov::test::binDir() + QStringLiteral("/libcardlink.so"),
                                m_dir->file(QStringLiteral("libcardlink.so"))));
        ASSERT_TRUE(m_dir->writeFile(QStringLiteral("work/first.dxf"), drawingDxf()));
        // As the README says for a machine without cards: the cards on this machine from the
        // first start on (their default addresses are off it).
        ASSERT_TRUE(
            m_dir->writeFile(QStringLiteral("data/CardConfig.json"), R"({"cardCommPara": "127.0.0.1|127.0.0.1"})"));
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(m_peers[i].start(m_dir->file(QStringLiteral("card%1.txt").arg(i + 1))))
                << "card peer " << i + 1;
        // The walks of each language run in one process, after the other roads: each begins as a
        // new program does, with the declared settings (the default language and drilling mode)
        // and without a drawing. A start in a new directory reads no file that would set them
        // back; an earlier walk left its language and its drawing, a drilling road its mode.
        for (ov::SettingsHost* s : std::initializer_list<ov::SettingsHost*>{
                 SystemParameter::ins(), ExtendedParameter::ins(), KMarkParameter::ins(), KMarkSetting::ins(),
                 KWorkParamSettings::ins()})
            s->restoreDefaults();
        KGalvoDrillMode::ins()->setMode(0);
        KDrawingDocument::ins()->clear();
        KActionDispatch::ins()->setCurrentfileName(QString());
        KActionDispatch::ins()->markDrawingSaved();
        KPromptService::ins()->setGuiEnded(false);
        KPromptService::ins()->setResponder([this](const KPrompt& p) { return answer(p); });
        // What the program said, as its message handler hands it on (worker threads' by queued calls).
        m_links << QObject::connect(KMessageSink::ins(), &KMessageSink::notifyMessage, [this](const QString& t) {
            QMutexLocker l(&m_mx);
            m_messages << t;
            m_infos << t;
        });
        m_links << QObject::connect(KMessageSink::ins(), &KMessageSink::notifyWarning, [this](const QString& t, int) {
            QMutexLocker l(&m_mx);
            m_messages << t;
        });
    }

    void TearDown() override
    {
        if (m_shell)
            m_shell->shutDown(0);
        m_shell.reset();
        if (qEnvironmentVariableIsSet("E2E_DUMP"))
            dump();
        for (const QMetaObject::Connection& c : m_links)
            QObject::disconnect(c);
        KPromptService::ins()->clearResponder();
        KPromptService::ins()->setGuiEnded(false);
        for (PeerProcess& p : m_peers)
            p.stop();
        if (m_hadLock)
            qputenv("CARDLINK_LOCK_FILE", m_oldLock);
        else
            qunsetenv("CARDLINK_LOCK_FILE");
        QDir::setCurrent(m_cwd);
        m_dir.reset();
    }

    KPromptAnswer answer(const KPrompt& p)
    {
        KPromptAnswer a;
        QMutexLocker l(&m_mx);
        m_prompts << QStringLiteral("%1|%2|%3").arg(int(p.kind)).arg(p.title, p.text);
        if (p.kind == KPrompt::Question || (p.buttons & (QMessageBox::Save | QMessageBox::Discard | QMessageBox::No)))
            m_questions << p.text;
        a.button = QMessageBox::Ok;
        if (p.kind == KPrompt::Text) {
            // A role's initial password; a prompt that names no role confirms the last one.
            a.accepted = true;
            a.text = m_lastPassword;
            for (const Role& r : kRoles)
                if (p.text.contains(QString::fromUtf8(r.name)))
                    a.text = QString::fromUtf8(r.password);
            m_lastPassword = a.text;
            // Nothing to type (a prompt this walk does not know): cancelled, not asked forever.
            a.accepted = !a.text.isEmpty();
            if (!p.masked)
                m_unmasked << p.text;
        } else if (p.kind == KPrompt::OpenFile) {
            a.accepted = !m_fileAnswer.isEmpty();
            a.text = m_fileAnswer;
        } else if (!m_stopJobQuestion.isEmpty() && p.text == m_stopJobQuestion) {
            a.button = m_stopJobAnswer;
            if (a.button == QMessageBox::No && !qEnvironmentVariableIsEmpty("E2E_SHOTS")) {
                // The box as the program shows it; the messages it lets in take the lock.
                l.unlock();
                std::unique_ptr<QMessageBox> box(KPromptService::makeMessageBox(p));
                shot(box.get(), "exit-question");
                return a;
            }
        } else if (p.buttons & QMessageBox::Discard) {
            a.button = QMessageBox::Discard;
        } else if (p.buttons & QMessageBox::No) {
            a.button = QMessageBox::No;
        }
        return a;
    }

    // E2E_SHOTS=<folder> keeps a picture of the box there, by name and language.
    void shot(QWidget* w, const char* name) const
    {
        if (!w || shotPath(name).isEmpty())
            return;
        w->show();
        QCoreApplication::processEvents();
        w->grab().save(shotPath(name));
    }
    void shot(QQuickItem* it, const char* name) const
    {
        if (!it || shotPath(name).isEmpty())
            return;
        const QSharedPointer<QQuickItemGrabResult> r = it->grabToImage();
        bool done = false;
        if (r)
            QObject::connect(r.data(), &QQuickItemGrabResult::ready, [&done] { done = true; });
        if (r && ov::test::waitUntil([&done] { return done; }, 5000))
            r->image().save(shotPath(name));
    }
    QString shotPath(const char* name) const
    {
        const QString folder = qEnvironmentVariable("E2E_SHOTS");
        return folder.isEmpty()
            ? QString()
            : QStringLiteral("%1/%2-%3.png")
                  .arg(folder, QString::fromLatin1(name), QString::fromLatin1(kLanguages[GetParam()]));
    }

    void setFileAnswer(const QString& path)
    {
        QMutexLocker l(&m_mx);
        m_fileAnswer = path;
    }

    QStringList questions() const
    {
        QMutexLocker l(&m_mx);
        return m_questions;
    }

    QStringList prompts() const
    {
        QMutexLocker l(&m_mx);
        return m_prompts;
    }

    void startProgram()
    {
        // The last run's shutdown ended the prompts with its event loop.
        KPromptService::ins()->setGuiEnded(false);
        m_shell = std::make_unique<OvShell>();
        m_shell->startUp();
        ASSERT_FALSE(m_shell->mainWindowFailed());
        ASSERT_TRUE(window());
        // The dialogs that load in the background finish by themselves.
        ASSERT_TRUE(ov::test::waitUntil([this] { return qmltest::dialogsLoaded(window()); }, 30000));
    }

    QQuickWindow* window() const
    {
        if (!m_shell || !m_shell->engine())
            return nullptr;
        const auto roots = m_shell->engine()->rootObjects();
        return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    }

    // E2E_DUMP=1 shows the walk's steps with their times.
    void step(const char* what)
    {
        if (!m_clock.isValid())
            m_clock.start();
        if (qEnvironmentVariableIsSet("E2E_DUMP"))
            std::fprintf(stderr, "STEP %6lld ms %s\n", m_clock.elapsed(), what);
    }

    // A step that a program fault still blocks: the walk goes on by the shortest sound path and
    // the test reports itself skipped with every such fault at its end.
    void blocked(const QString& why)
    {
        if (!m_blocked.contains(why))
            m_blocked << why;
        step(qPrintable(QStringLiteral("BLOCKED: ") + why));
    }

    // File, Exit: the program's event loop ends and it shuts down as the program does.
    void exitProgram()
    {
        bool clicked = false;
        QTimer::singleShot(0, [&] { clicked = menu({QStringLiteral("fileMenu"), QStringLiteral("exit")}); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(30000);
        const int code = m_shell->exec();
        guard.stop();
        m_jobRanAtQuit =
            CuttingThreadContorls::ins()->isRunning() || CuttingThreadContorls::ins()->QThread::isRunning();
        m_shell->shutDown(code);
        m_shell.reset();
        EXPECT_TRUE(clicked);
        EXPECT_EQ(code, 0) << "Exit did not end the program";
    }

    QObject* context(const char* name) const
    {
        return m_shell->engine()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
    }

    // The right panel's Start; waits until the job has run and ended.
    void startJob()
    {
        auto* job = qobject_cast<QThread*>(context("cutThreadCtrl"));
        ASSERT_TRUE(job);
        // A job refused at once may end before a poll sees it run.
        std::atomic<bool> ran{false};
        const QMetaObject::Connection seen = QObject::connect(
            job, &QThread::started, job, [&ran] { ran = true; }, Qt::DirectConnection);
        m_infosAtStart = infos().size();
        const bool clicked = click(QStringLiteral("start"), item(QStringLiteral("mainRight")));
        QObject* markingLoader = findObject(window(), QStringLiteral("id_markingDialog"));
        QObject* marking = markingLoader ? markingLoader->property("item").value<QObject*>() : nullptr;
        m_markingShown = marking && marking->property("visible").toBool();
        const bool began = clicked && ov::test::waitUntil([&] { return ran || job->isRunning(); }, 10000);
        QObject::disconnect(seen);
        ASSERT_TRUE(clicked);
        ASSERT_TRUE(began) << "the job did not start";
        ASSERT_TRUE(
            ov::test::waitUntil([job] { return !job->isRunning() && !job->property("isRunning").toBool(); }, 150000))
            << "the job did not end";
        // Its last messages come by queued calls.
        QCoreApplication::processEvents();
    }

    // The "X" of a dialog.
    bool closeDialog(QQuickItem* d)
    {
        QQuickItem* x = qmltest::findItem(d, [d](QQuickItem* i) {
            return i->parentItem() == d && i->inherits("QQuickAbstractButton") && i->property("text").toString() == "X";
        });
        return x && clickOn(x) && ov::test::waitUntil([d] { return !d->isVisible(); }, 5000);
    }

    void dump()
    {
        for (const QString& p : prompts())
            std::fprintf(stderr, "PROMPT %s\n", qPrintable(p));
        for (const QString& m : messages())
            std::fprintf(stderr, "MSG %s\n", qPrintable(m));
        for (int card = 1; card <= 2; ++card)
            for (const CardLine& l : m_peers[card - 1].lines(card))
                std::fprintf(stderr, "CARD%d %lld %.3f,%.3f %s\n", card, l.ms, l.stageX, l.stageY, l.text.c_str());
    }

    QStringList infos() const
    {
        QMutexLocker l(&m_mx);
        return m_infos;
    }
    int infosAtStart() const { return m_infosAtStart; }

    QStringList messages() const
    {
        QMutexLocker l(&m_mx);
        return m_messages;
    }

    // The login window opens by itself; the role is chosen, the password typed, Enter pressed.
    void login(int role, const char* password)
    {
        QQuickWindow* w = loginWindow();
        ASSERT_TRUE(shown(w)) << "no login window";
        step("login window");
        ASSERT_TRUE(choose(item(QStringLiteral("userCombo"), w), role));
        step("role chosen");
        ASSERT_TRUE(typeInto(item(QStringLiteral("passwordField"), w), QString::fromLatin1(password)));
        step("password typed");
        // Enter in the password field presses Login.
        ASSERT_TRUE(ov::test::waitUntil([w] { return !w->isVisible(); }, 5000)) << "Enter did not log in";
        EXPECT_TRUE(context("adminLogin")->property("users").value<QList<bool>>().value(role));
    }

    // --- Finding and working the controls ---

    // Visual children are mostly QObject children too: each object is looked at once.
    static QObject* findObject(QObject* from, const QString& name)
    {
        QSet<QObject*> seen;
        return findObject(from, name, seen);
    }
    static QObject* findObject(QObject* from, const QString& name, QSet<QObject*>& seen)
    {
        if (!from || seen.contains(from))
            return nullptr;
        seen.insert(from);
        if (from->objectName() == name)
            return from;
        QList<QObject*> next = from->children();
        if (auto* item = qobject_cast<QQuickItem*>(from))
            for (QQuickItem* c : item->childItems())
                next << c;
        if (auto* content = from->property("contentItem").value<QQuickItem*>())
            next << content;
        if (auto* w = qobject_cast<QQuickWindow*>(from))
            next << w->contentItem();
        for (QObject* c : next)
            if (QObject* hit = findObject(c, name, seen))
                return hit;
        return nullptr;
    }

    // Below a dialog or window: its visual descendants only (names like "apply" repeat).
    QQuickItem* item(const QString& name, QObject* from = nullptr) const
    {
        if (auto* w = qobject_cast<QQuickWindow*>(from))
            from = w->contentItem();
        if (auto* below = qobject_cast<QQuickItem*>(from))
            return qmltest::findItem(below, [&name](QQuickItem* i) { return i->objectName() == name; });
        return qobject_cast<QQuickItem*>(findObject(window(), name));
    }

    // The dialog a loader of the main window holds.
    QQuickItem* dialog(const char* loader) const
    {
        QObject* l = findObject(window(), QString::fromLatin1(loader));
        return l ? l->property("item").value<QQuickItem*>() : nullptr;
    }

    QQuickWindow* loginWindow() const
    {
        return qobject_cast<QQuickWindow*>(findObject(window(), QStringLiteral("adminDialog")));
    }

    // Shown, enabled and done with its opening animation (dialogs scale up as they open).
    static bool ready(QQuickItem* it)
    {
        if (!it || !it->isVisible() || !it->isEnabled() || !it->window() || !it->window()->isVisible())
            return false;
        for (QQuickItem* p = it; p; p = p->parentItem())
            if (p->scale() != 1.0 || p->opacity() <= 0)
                return false;
        return it->width() > 0 && it->height() > 0;
    }

    // The point is inside every clipping item above the item (a scrolled page hides the rest).
    static bool unclipped(QQuickItem* it, const QPointF& scenePoint)
    {
        for (QQuickItem* p = it->parentItem(); p; p = p->parentItem())
            if (p->clip() && !p->contains(p->mapFromScene(scenePoint)))
                return false;
        return true;
    }

    // Scrolls the pages above the item with the mouse wheel until its middle shows.
    static void scrollTo(QQuickItem* it)
    {
        for (int round = 0; round < 60; ++round) {
            const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
            if (unclipped(it, c))
                return;
            QQuickItem* page = it->parentItem();
            while (page && !page->inherits("QQuickFlickable"))
                page = page->parentItem();
            if (!page)
                return;
            const QPointF pageCentre = page->mapToScene(QPointF(page->width() / 2, page->height() / 2));
            const int dy = c.y() > pageCentre.y() ? -120 : 120;
            QWheelEvent wheel(pageCentre, page->window()->mapToGlobal(pageCentre.toPoint()), QPoint(), QPoint(0, dy),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // The page reads the wheel's speed from the events' times.
            static ulong stamp = 0;
            stamp += 500;
            wheel.setTimestamp(stamp);
            QCoreApplication::sendEvent(page->window(), &wheel);
            ov::test::waitUntil([page] { return !page->property("moving").toBool(); }, 2000);
        }
    }

    // A left click in the middle of the item, as the mouse gives it to its window.
    bool clickOn(QQuickItem* it)
    {
        if (it)
            scrollTo(it);
        if (!ov::test::waitUntil(
                [it] { return ready(it) && unclipped(it, it->mapToScene(QPointF(it->width() / 2, it->height() / 2))); },
                5000)) {
            ADD_FAILURE() << "not clickable: " << (it ? qPrintable(it->objectName()) : "(none)") << " visible "
                          << (it && it->isVisible()) << " enabled " << (it && it->isEnabled()) << " size "
                          << (it ? it->width() : 0) << "x" << (it ? it->height() : 0);
            return false;
        }
        const QPointF c = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
        QTest::mouseMove(it->window(), c.toPoint());
        QCoreApplication::processEvents();
        QTest::mouseClick(it->window(), Qt::LeftButton, Qt::NoModifier, c.toPoint());
        QCoreApplication::processEvents();
        return true;
    }
    bool click(const QString& name, QObject* from = nullptr)
    {
        QQuickItem* it = item(name, from);
        if (!it)
            ADD_FAILURE() << "no control " << qPrintable(name);
        return it && clickOn(it);
    }

    // Clicks into the field, replaces its text by typing, and ends with Return.
    bool typeInto(QQuickItem* field, const QString& text, bool returnKey = true)
    {
        if (!clickOn(field))
            return false;
        if (!ov::test::waitUntil([field] { return field->hasActiveFocus(); }, 5000)) {
            ADD_FAILURE() << "no focus in " << qPrintable(field->objectName());
            return false;
        }
        QQuickWindow* w = field->window();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        for (const QChar ch : text)
            QTest::keyClick(w, ch.toLatin1());
        if (returnKey)
            QTest::keyClick(w, Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    }

    // Opens the drop-down and clicks its entry `index`.
    bool choose(QQuickItem* combo, int index)
    {
        if (!clickOn(combo))
            return false;
        QObject* popup = combo->property("popup").value<QObject*>();
        if (!popup || !ov::test::waitUntil([popup] { return popup->property("opened").toBool(); }, 5000)) {
            ADD_FAILURE() << "the list of " << qPrintable(combo->objectName()) << " did not open";
            return false;
        }
        QString text;
        QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, index));
        QQuickItem* entry = nullptr;
        ov::test::waitUntil(
            [&] {
                QQuickItem* list = popup->property("contentItem").value<QQuickItem*>();
                entry = qmltest::findItem(list, [&text](QQuickItem* i) {
                    return i->inherits("QQuickAbstractButton") && i->property("text").toString() == text;
                });
                return entry != nullptr;
            },
            5000);
        if (!entry) {
            ADD_FAILURE() << "no entry " << qPrintable(text);
            return false;
        }
        return clickOn(entry)
            && ov::test::waitUntil([combo, index] { return combo->property("currentIndex").toInt() == index; }, 5000);
    }

    // Opens a menu of the menu bar (and submenus on the way) and clicks its entry.
    bool menu(const QStringList& path)
    {
        QObject* bar = findObject(window(), QStringLiteral("menuBar"));
        if (!bar) {
            ADD_FAILURE() << "no menu bar";
            return false;
        }
        for (int k = 0; k < path.size(); ++k) {
            QObject* target = findObject(window(), path[k]);
            if (!target) {
                ADD_FAILURE() << "no menu entry " << qPrintable(path[k]);
                return false;
            }
            if (k == path.size() - 1) {
                auto* entry = qobject_cast<QQuickItem*>(target);
                return clickOn(entry);
            }
            // A menu opens from its item in the bar, or from its entry in the menu above.
            QQuickItem* opener = qmltest::findItem(window()->contentItem(), [target](QQuickItem* i) {
                return i->property("menu").value<QObject*>() == target
                    || i->property("subMenu").value<QObject*>() == target;
            });
            if (!opener) {
                QObject* above = k > 0 ? findObject(window(), path[k - 1]) : nullptr;
                QQuickItem* list = above ? above->property("contentItem").value<QQuickItem*>() : nullptr;
                opener = qmltest::findItem(
                    list, [target](QQuickItem* i) { return i->property("subMenu").value<QObject*>() == target; });
            }
            if (!opener || !clickOn(opener)
                || !ov::test::waitUntil([target] { return target->property("opened").toBool(); }, 5000)) {
                ADD_FAILURE() << "menu " << qPrintable(path[k]) << " did not open";
                return false;
            }
        }
        return true;
    }

    // A Window (the login) shows up and takes input.
    static bool shown(QQuickWindow* w)
    {
        return w && ov::test::waitUntil([w] { return w->isVisible() && w->isExposed(); }, 10000);
    }

    // As the README says, in the language of the walk: the first start sets the passwords and
    // chooses the language, the second start connects both cards from the Cards dialog, opens
    // the drawing, puts it on pen 2 and sets pen 2's drilling parameters.
    void walkToAReadyJob(int language)
    {
        // First start: the passwords of the three roles, each asked and confirmed, masked.
        step("first start");
        startProgram();
        step("started");
        ASSERT_FALSE(HasFatalFailure());
        {
            const QStringList asked = prompts().filter(QStringLiteral("2|"));
            for (const Role& r : kRoles)
                EXPECT_EQ(asked.filter(QString::fromUtf8(r.name)).size(), 2) << r.name << ": asked and confirmed";
            QMutexLocker l(&m_mx);
            EXPECT_TRUE(m_unmasked.isEmpty()) << qPrintable(m_unmasked.join(QLatin1Char('\n')));
        }
        login(0, "admin-pw");
        ASSERT_FALSE(HasFatalFailure());
        step("logged in");
        // The language of the walk, from the Help menu; it takes effect at the next start.
        ASSERT_TRUE(menu(
            {QStringLiteral("helpMenu"), QStringLiteral("languageMenu"), QStringLiteral("language%1").arg(language)}));
        EXPECT_EQ(context("systemParameter")->property("languageIndex").toInt(), language);
        EXPECT_TRUE(prompts().filter(QStringLiteral("cardlink"), Qt::CaseInsensitive).isEmpty())
            << "the card library beside the program was not found";
        // Nothing was drawn yet: Exit asks nothing.
        const int questionsAtFirstExit = questions().size();
        step("exit");
        exitProgram();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(questions().size(), questionsAtFirstExit) << qPrintable(questions().join(QLatin1Char('\n')));

        // Second start, in the chosen language: no passwords asked again.
        const int promptsBefore = prompts().size();
        step("second start");
        startProgram();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(prompts().mid(promptsBefore).filter(QStringLiteral("2|")).isEmpty()) << "passwords asked again";
        EXPECT_TRUE(prompts().mid(promptsBefore).filter(QStringLiteral("cardlink"), Qt::CaseInsensitive).isEmpty());
        const Catalogue catalogue(language);
        EXPECT_EQ(item(QStringLiteral("systemTab"))->property("text").toString(), catalogue.of(QStringLiteral("系统")))
            << "the second start is not in the chosen language";
        login(0, "admin-pw");
        ASSERT_FALSE(HasFatalFailure());

        // The cards: both, each at its peer's address and port, connected, and the set-up applied.
        step("card configuration");
        ASSERT_TRUE(menu({QStringLiteral("deviceMenu"), QStringLiteral("cardSettings")}));
        QQuickItem* cards = dialog("id_cardConfig");
        ASSERT_TRUE(cards && ov::test::waitUntil([cards] { return ready(cards); }, 5000));
        QQuickItem* cardNum = item(QStringLiteral("cardNum"), cards);
        ASSERT_TRUE(cardNum);
        if (cardNum->property("currentIndex").toInt() != 1) {
            ASSERT_TRUE(choose(cardNum, 1));
        }
        QObject* cardManager = context("userCardManager");
        for (int card = 0; card < 2; ++card) {
            SCOPED_TRACE(card + 1);
            ASSERT_TRUE(click(QStringLiteral("tabCard%1").arg(card + 1), cards));
            ASSERT_TRUE(ov::test::waitUntil([cards, card] { return cards->property("card").toInt() == card; }, 5000));
            ASSERT_TRUE(typeInto(item(QStringLiteral("address"), cards), QStringLiteral("127.0.0.1")));
            ASSERT_TRUE(typeInto(item(QStringLiteral("port"), cards), QString::number(m_peers[card].port())));
            ASSERT_TRUE(click(QStringLiteral("connectButton"), cards));
            EXPECT_TRUE(ov::test::waitUntil(
                [cardManager, card] { return cardManager->property("cardConnect").value<QList<bool>>().value(card); },
                10000))
                << "card " << card + 1 << " did not connect";
            // Card 1 drives the platform's X and Y and the Z axes of heads 1 and 2, card 2 those
            // of heads 3 and 4 (roles: none, X, Y, Z).
            const int roles[2][4] = {{1, 2, 3, 3}, {0, 0, 3, 3}};
            for (int axis = 0; axis < 4; ++axis) {
                QQuickItem* role = item(QStringLiteral("role%1").arg(axis), cards);
                ASSERT_TRUE(role);
                if (role->property("currentIndex").toInt() != roles[card][axis]) {
                    ASSERT_TRUE(choose(role, roles[card][axis]));
                }
            }
            ASSERT_TRUE(click(QStringLiteral("applyAxes"), cards));
        }
        ASSERT_TRUE(click(QStringLiteral("apply"), cards));
        ASSERT_TRUE(closeDialog(cards));
        step("cards connected");

        // The drawing, from a DXF file: File, Open vector file, the file chosen in the dialog.
        setFileAnswer(m_dir->file(QStringLiteral("work/first.dxf")));
        ASSERT_TRUE(menu({QStringLiteral("fileMenu"), QStringLiteral("openVector")}));
        ASSERT_TRUE(ov::test::waitUntil([] { return KDrawingDocument::ins()->entities().size() > 0; }, 10000));
        ASSERT_EQ(KDrawingDocument::ins()->entities().size(), int(std::size(kOutlines)))
            << "the drawing was not opened";
        step("drawing opened");

        // The first pen of the strip (pen 0) is never processed: Start refuses, and its box says
        // which pen and why.
        ASSERT_TRUE(click(QStringLiteral("toolSelectAll"), item(QStringLiteral("mainTop"))));
        ASSERT_TRUE(click(QStringLiteral("layer0"), item(QStringLiteral("mainRight"))));
        for (const KEntityHandle& e : KDrawingDocument::ins()->entities())
            EXPECT_EQ(e->layer(), 0);
        step("start on pen 0");
        startJob();
        ASSERT_FALSE(HasFatalFailure());
        {
            QMessageBox* notice = nullptr;
            ov::test::waitUntil([&] { return (notice = KPromptService::ins()->notice(CuttingThreadContorls::ins())); },
                                5000);
            ASSERT_TRUE(notice) << "a start on pen 0 told nothing";
            EXPECT_EQ(
                notice->text(),
                catalogue.of(QStringLiteral("没有加工数据,不允许加工!!")) + QLatin1Char('\n')
                    + catalogue.of(QStringLiteral("笔号0的图形不加工 (笔号0不参与加工, 请给图形选另一个笔号)。")));
            KPromptService::ins()->closeNotice(CuttingThreadContorls::ins());
            // The Marking window that Start opened closes with the refusal.
            QObject* markingLoader = findObject(window(), QStringLiteral("id_markingDialog"));
            QObject* marking = markingLoader ? markingLoader->property("item").value<QObject*>() : nullptr;
            ASSERT_TRUE(marking);
            EXPECT_TRUE(ov::test::waitUntil([marking] { return !marking->property("visible").toBool(); }, 5000))
                << "the Marking window stayed open after a refused start";
        }

        // The shapes go to pen 2: all selected from the tool bar, then pen 2 of the layer strip.
        ASSERT_TRUE(click(QStringLiteral("toolSelectAll"), item(QStringLiteral("mainTop"))));
        ASSERT_EQ(KDrawingDocument::ins()->selectedEntities().size(), int(std::size(kOutlines)));
        ASSERT_TRUE(click(QStringLiteral("layer2"), item(QStringLiteral("mainRight"))));
        for (const KEntityHandle& e : KDrawingDocument::ins()->entities())
            EXPECT_EQ(e->layer(), 2);

        // Pen 2's drilling parameters: Process, Drilling parameters.
        ASSERT_TRUE(menu({QStringLiteral("processMenu"), QStringLiteral("drillParameters")}));
        QQuickItem* params = dialog("id_MultipleProcessing");
        ASSERT_TRUE(params && ov::test::waitUntil([params] { return ready(params); }, 5000));
        EXPECT_EQ(params->property("curLayer").toInt(), 2) << "the dialog does not show the drawing's pen";
        QQuickItem* useLayer = item(QStringLiteral("useLayerIndex"), params);
        ASSERT_TRUE(useLayer);
        if (!useLayer->property("checked").toBool()) {
            ASSERT_TRUE(clickOn(useLayer));
        }
        EXPECT_TRUE(useLayer->property("checked").toBool());
        ASSERT_TRUE(typeInto(item(QStringLiteral("speed"), params), QStringLiteral("321")));
        ASSERT_TRUE(typeInto(item(QStringLiteral("power"), params), QStringLiteral("40")));
        ASSERT_TRUE(typeInto(item(QStringLiteral("freq"), params), QStringLiteral("30")));
        ASSERT_TRUE(typeInto(item(QStringLiteral("jumpSpeed"), params), QStringLiteral("2345")));
        ASSERT_TRUE(click(QStringLiteral("save"), params));
        ASSERT_TRUE(click(QStringLiteral("cancel"), params));
        // Closed before Start is pressed: while it closes it still lies over the right panel.
        ASSERT_TRUE(ov::test::waitUntil([params] { return !params->isVisible(); }, 5000));
        step("layer parameters set");
    }

    std::unique_ptr<ov::test::TempAppDir> m_dir;
    std::unique_ptr<OvShell> m_shell;
    PeerProcess m_peers[2];
    QString m_cwd;
    bool m_hadLock = false;
    QByteArray m_oldLock;
    QElapsedTimer m_clock;
    mutable QMutex m_mx;
    QStringList m_prompts;
    QString m_fileAnswer;
    QStringList m_blocked;
    QString m_lastPassword;
    QStringList m_unmasked;  // password prompts that showed what was typed
    QStringList m_questions; // boxes that ask the operator to choose
    QStringList m_messages;
    QStringList m_infos; // information messages only: the System pane's
    int m_infosAtStart = 0;
    bool m_markingShown = false;
    QList<QMetaObject::Connection> m_links;
    // The question of Exit during a job, as the walk's language reads it, and its answer.
    QString m_stopJobQuestion;
    int m_stopJobAnswer = QMessageBox::No;
    bool m_jobRanAtQuit = false;
};

TEST_P(OperatorRoad, AFirstJobFromTheWindows)
{
    const int language = GetParam();

    walkToAReadyJob(language);
    ASSERT_FALSE(HasFatalFailure());
    const Catalogue catalogue(language);

    // Start, from the right panel; the job runs to its end and says so.
    const int said = messages().size();
    step("start");
    startJob();
    ASSERT_FALSE(HasFatalFailure());
    step("job ended");
    const QStringList jobInfos = infos().mid(infosAtStart());
    EXPECT_TRUE(CuttingThreadContorls::ins()->lastJobCompleted())
        << "the job did not end as complete:\n"
        << qPrintable(messages().mid(said).join(QLatin1Char('\n')));

    // Card 1 marked every outline of the drawing, with the laser on only on the outlines: the
    // platform's place plus the galvo's point, less the platform's base point.
    {
        SCOPED_TRACE("card 1");
        const std::vector<CardLine> lines = m_peers[0].lines(1);
        const GalvoRun run = galvoRun(lines, 1, 1);
        ASSERT_FALSE(run.marks.empty()) << "no marked line reached card 1";
        const QPointF base(context("workParamSettings")->property("fRelZeroX").toDouble(),
                           context("workParamSettings")->property("fRelZeroY").toDouble());
        std::vector<int> marked(std::size(kOutlines), 0);
        for (const Mark& m : run.marks) {
            const QPointF at = QPointF(m.stageX, m.stageY) - base + m.galvo;
            double best = 1e9;
            size_t which = 0;
            for (size_t i = 0; i < std::size(kOutlines); ++i) {
                const Hole h{kOutlines[i].circle, kOutlines[i].centre, kOutlines[i].size};
                const double d = m.centre ? h.distanceToCentre(at, 0, {}) : h.distanceToOutline(at, 0, {});
                if (d < best) {
                    best = d;
                    which = i;
                }
            }
            EXPECT_LE(best, 0.01) << m.text << " at " << at.x() << "," << at.y();
            ++marked[which];
        }
        for (size_t i = 0; i < std::size(kOutlines); ++i)
            EXPECT_GT(marked[i], 0) << "outline " << i << " not marked";
        // Each circle as arcs about its centre, the square through its four corners.
        for (const Outline& o : kOutlines) {
            const auto markedNear = [&](const QPointF& p, bool centre) {
                for (const Mark& m : run.marks)
                    if (m.centre == centre && QLineF(QPointF(m.stageX, m.stageY) - base + m.galvo, p).length() <= 0.01)
                        return true;
                return false;
            };
            if (o.circle) {
                EXPECT_TRUE(markedNear(o.centre, true)) << "no arc about " << o.centre.x() << "," << o.centre.y();
                continue;
            }
            for (const QPointF& d : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)})
                EXPECT_TRUE(markedNear(o.centre + d * o.size, false))
                    << "corner " << (o.centre + d * o.size).x() << "," << (o.centre + d * o.size).y() << " not marked";
        }
        // At the speeds typed for the pen: marking 321 mm/s, jumps 2345 mm/s.
        bool markSpeed = false, jumpSpeed = false;
        for (const CardLine& l : lines) {
            markSpeed = markSpeed || l.text.find("G06D321.000") != std::string::npos;
            jumpSpeed = jumpSpeed || l.text.find("G06D2345.000") != std::string::npos;
        }
        EXPECT_TRUE(markSpeed) << "the pen's marking speed did not reach the card";
        EXPECT_TRUE(jumpSpeed) << "the pen's jump speed did not reach the card";
        // Nothing went to the second head or the second card's heads.
        EXPECT_TRUE(galvoRun(lines, 1, 2).marks.empty());
        const std::vector<CardLine> second = m_peers[1].lines(2);
        EXPECT_TRUE(galvoRun(second, 2, 1).marks.empty());
        EXPECT_TRUE(galvoRun(second, 2, 2).marks.empty());
    }

    // The Marking window closed with the job.
    QObject* markingLoader = findObject(window(), QStringLiteral("id_markingDialog"));
    QObject* marking = markingLoader ? markingLoader->property("item").value<QObject*>() : nullptr;
    ASSERT_TRUE(marking);
    EXPECT_TRUE(m_markingShown) << "the Marking window did not open at Start";
    EXPECT_TRUE(ov::test::waitUntil([marking] { return !marking->property("visible").toBool(); }, 5000))
        << "the Marking window stayed open";

    // The System pane showed the job's messages, in the language of the walk where the
    // catalogue has them.
    {
        const QString pane = item(QStringLiteral("systemText"))->property("text").toString();
        if (qEnvironmentVariableIsSet("E2E_DUMP"))
            std::fprintf(stderr, "SYSTEM PANE\n%s\n", qPrintable(pane));
        QStringList missing;
        for (const QString& m : jobInfos)
            if (!pane.contains(catalogue.message(m)))
                missing << catalogue.message(m);
        EXPECT_TRUE(missing.isEmpty()) << "not in the System pane:\n" << qPrintable(missing.join(QLatin1Char('\n')));
        EXPECT_FALSE(jobInfos.isEmpty());
        // In English the job's own lines read in English.
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fa5}]"));
        QStringList chinese;
        for (const QString& m : jobInfos)
            if (language == 1 && catalogue.message(m).contains(han))
                chinese << m;
        EXPECT_TRUE(chinese.isEmpty()) << "read in Chinese in English:\n"
                                       << qPrintable(chinese.join(QLatin1Char('\n')));
    }
    // The job told its result in the language of the walk.
    {
        QString result = catalogue.of(QStringLiteral("加工完成: %1 个图形, 用时 %2"));
        result = QRegularExpression::escape(result.arg(int(std::size(kOutlines))).arg(QStringLiteral("%2")))
                     .replace(QStringLiteral("\\%2"), QStringLiteral(".+"));
        const QRegularExpression told(QLatin1Char('^') + result + QLatin1Char('$'));
        // A notice of the job's own: nobody answers it.
        QMessageBox* notice = nullptr;
        ov::test::waitUntil([&] { return (notice = KPromptService::ins()->notice(CuttingThreadContorls::ins())); },
                            5000);
        ASSERT_TRUE(notice) << "the job told no result";
        EXPECT_TRUE(told.match(notice->text()).hasMatch())
            << qPrintable(notice->text()) << " is not like " << qPrintable(told.pattern());
    }

    // Exit asks to save the changed drawing (answered No here).
    const int questionsBeforeExit = questions().size();
    step("exit");
    exitProgram();
    ASSERT_EQ(questions().size(), questionsBeforeExit + 1) << "Exit did not ask to save the changed drawing";
    if (language == 1) {
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fa5}]"));
        EXPECT_FALSE(questions().last().contains(han)) << qPrintable(questions().last());
    }

    if (!m_blocked.isEmpty())
        GTEST_SKIP() << "blocked by program faults still being mended:\n"
                     << qPrintable(m_blocked.join(QLatin1Char('\n')));
}

// A card lost in the middle of a job, and Exit while a job runs. Card 1 runs its buffers slowly,
// so each hole takes seconds and the job is still drilling when its card goes.
TEST_P(OperatorRoad, ACardLostMidJobAndExitDuringAJob)
{
    const int language = GetParam();
    constexpr int kSlowRate = 5; // galvo lines a second
    const QString record1 = m_dir->file(QStringLiteral("card1.txt"));
    m_peers[0].stop();
    ASSERT_TRUE(m_peers[0].start(record1, 0, kSlowRate));
    walkToAReadyJob(language);
    ASSERT_FALSE(HasFatalFailure());
    const Catalogue catalogue(language);
    auto* job = CuttingThreadContorls::ins();
    QQuickItem* start = item(QStringLiteral("start"), item(QStringLiteral("mainRight")));
    ASSERT_TRUE(start);
    const auto jobEnded = [job] { return !job->isRunning() && !job->QThread::isRunning(); };
    // Card 1's head drills: the pen's marking speed reached the card after the line seq.
    const auto drilling = [this](long long after) {
        for (const CardLine& l : m_peers[0].lines(1))
            if (l.seq > after && l.text.find("G06D321.000") != std::string::npos)
                return true;
        return false;
    };
    QObject* markingLoader = findObject(window(), QStringLiteral("id_markingDialog"));
    ASSERT_TRUE(markingLoader);

    step("start, card 1 to be lost");
    ASSERT_TRUE(click(QStringLiteral("start"), item(QStringLiteral("mainRight"))));
    ASSERT_TRUE(ov::test::waitUntil([&] { return drilling(0); }, 60000)) << "card 1 got no hole";
    ASSERT_TRUE(job->isRunning());
    const int said = messages().size();
    m_peers[0].kill();
    step("card 1 killed");

    // The job ends as a failure, with a box that names the card, in the walk's language.
    ASSERT_TRUE(ov::test::waitUntil(jobEnded, 60000)) << "the job hangs on the lost card";
    QCoreApplication::processEvents();
    EXPECT_FALSE(job->lastJobCompleted());
    EXPECT_TRUE(job->lastJobFailed());
    QMessageBox* notice = nullptr;
    ov::test::waitUntil([&] { return (notice = KPromptService::ins()->notice(job)); }, 5000);
    ASSERT_TRUE(notice) << "no box for the lost card";
    shot(notice, "card-lost");
    EXPECT_EQ(notice->text(), catalogue.of(QStringLiteral("板卡%1连接丢失(无应答), 加工失败!")).arg(1));
    // Nothing reports the job, or a head of it, as done.
    const QStringList after = messages().mid(said);
    EXPECT_TRUE(after.filter(QStringLiteral("加工完成")).isEmpty()) << qPrintable(after.join(QLatin1Char('\n')));
    // The Marking window closed.
    QObject* marking = markingLoader->property("item").value<QObject*>();
    ASSERT_TRUE(marking);
    EXPECT_TRUE(ov::test::waitUntil([marking] { return !marking->property("visible").toBool(); }, 5000))
        << "the Marking window stayed open";

    // The Cards dialog shows card 1's link as lost, and no job starts meanwhile.
    step("cards dialog, card 1 lost");
    ASSERT_TRUE(menu({QStringLiteral("deviceMenu"), QStringLiteral("cardSettings")}));
    QQuickItem* cards = dialog("id_cardConfig");
    ASSERT_TRUE(cards && ov::test::waitUntil([cards] { return ready(cards); }, 5000));
    ASSERT_TRUE(click(QStringLiteral("tabCard1"), cards));
    QQuickItem* state = item(QStringLiteral("connectText"), cards);
    ASSERT_TRUE(state);
    const QString lost = catalogue.of(QStringLiteral("连接丢失"));
    EXPECT_TRUE(ov::test::waitUntil([&] { return state->property("text").toString() == lost; }, 10000))
        << qPrintable(state->property("text").toString());
    EXPECT_FALSE(start->isEnabled()) << "Start is offered while card 1 is lost";
    shot(window()->contentItem(), "cards-lost");

    // Card 1 back on its port: the link comes back by itself, and Start with it.
    step("card 1 back");
    const int port = m_peers[0].port();
    ASSERT_TRUE(m_peers[0].start(record1, port, kSlowRate));
    EXPECT_TRUE(ov::test::waitUntil([&] { return start->isEnabled(); }, 30000)) << "Start is not offered again";
    EXPECT_NE(state->property("text").toString(), lost);
    ASSERT_TRUE(closeDialog(cards));

    // A second job; Exit while it runs asks, and No leaves it running.
    step("second job");
    m_stopJobQuestion = catalogue.of(QStringLiteral("加工正在进行, 是否停止加工并退出?"));
    m_stopJobAnswer = QMessageBox::No;
    const long long before = m_peers[0].lines(1).empty() ? 0 : m_peers[0].lines(1).back().seq;
    ASSERT_TRUE(click(QStringLiteral("start"), item(QStringLiteral("mainRight"))));
    ASSERT_TRUE(ov::test::waitUntil([&] { return drilling(before); }, 60000)) << "the second job drilled nothing";
    // The File entries that would replace the drawing or its settings are off meanwhile; Exit is not.
    for (const char* name : {"openVector", "openBitmap", "recentFiles", "systemSettings"})
        EXPECT_FALSE(findObject(window(), QString::fromLatin1(name))->property("enabled").toBool()) << name;
    EXPECT_TRUE(findObject(window(), QStringLiteral("exit"))->property("enabled").toBool());
    ASSERT_TRUE(menu({QStringLiteral("fileMenu"), QStringLiteral("exit")}));
    EXPECT_TRUE(ov::test::waitUntil([&] { return questions().contains(m_stopJobQuestion); }, 5000))
        << "Exit during a job did not ask";
    QCoreApplication::processEvents();
    EXPECT_TRUE(job->isRunning()) << "No stopped the job";

    // Yes: the job stops through its own stop and winds down, then the program ends.
    step("exit, yes");
    m_stopJobAnswer = QMessageBox::Yes;
    const long long beforeExit = m_peers[0].lines(1).back().seq;
    exitProgram();
    EXPECT_EQ(questions().filter(m_stopJobQuestion).size(), 2);
    EXPECT_FALSE(m_jobRanAtQuit) << "the program ended under a running job";
    EXPECT_FALSE(job->lastJobCompleted());
    bool axesStopped = false;
    bool modulationOff = false;
    for (const CardLine& l : m_peers[0].lines(1)) {
        if (l.seq <= beforeExit)
            continue;
        axesStopped = axesStopped || l.text == "#1JS";
        modulationOff = modulationOff || l.text == "FLC MO,0";
    }
    EXPECT_TRUE(axesStopped) << "the job's stop did not reach card 1";
    EXPECT_TRUE(modulationOff) << "the job did not wind down";
}

INSTANTIATE_TEST_SUITE_P(Languages, OperatorRoad, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return kLanguages[info.param]; });

} // namespace
