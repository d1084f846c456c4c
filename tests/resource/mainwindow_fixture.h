#pragma once
// The real main window, started by the program's own start-up in a temporary application
// directory, with the call recorder switched on and every QML warning collected.

#include "app/ovshell.h"
#include "base/kcallrecorder.h"
#include "base/kmessagesink.h"
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "motion/kmotionstate.h"
#include "motion/usercardcontrolmanager.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace mwtest {

inline QStringList& qmlWarnings()
{
    static QStringList w;
    return w;
}

inline QStringList& infoMessages()
{
    static QStringList m;
    return m;
}

namespace detail {
// Visual children are mostly QObject children too: each object is looked at once, or the
// walk doubles with every level of the window.
inline QObject* findObject(QObject* from, const QString& name, QSet<QObject*>& seen)
{
    if (!from || seen.contains(from))
        return nullptr;
    seen.insert(from);
    if (from->objectName() == name)
        return from;
    if (auto* item = qobject_cast<QQuickItem*>(from)) {
        for (QQuickItem* child : item->childItems()) {
            if (QObject* hit = findObject(child, name, seen))
                return hit;
        }
    }
    for (QObject* child : from->children()) {
        if (QObject* hit = findObject(child, name, seen))
            return hit;
    }
    return nullptr;
}
} // namespace detail

inline QObject* findObject(QObject* from, const QString& name)
{
    QSet<QObject*> seen;
    return detail::findObject(from, name, seen);
}

// Calls recorded since the last mark.
class CallMark {
public:
    CallMark() : m_start(KCallRecorder::ins()->calls().size()) {}
    QStringList since() const { return KCallRecorder::ins()->calls().mid(m_start); }

private:
    int m_start;
};

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qputenv("QT_QUICK_BACKEND", "software");
        s_cwd = new QString(QDir::currentPath());
        s_dir = new ov::test::TempAppDir;
        s_dir->writeFile(QStringLiteral("data/users.init"),
                         R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})");
        qmlWarnings().clear();
        // The program's message handler forwards every message to the sink.
        s_warningLink =
            QObject::connect(KMessageSink::ins(), &KMessageSink::notifyWarning, [](const QString& text, int) {
                if (text.contains(QLatin1String(".qml")) || text.contains(QLatin1String("QML")))
                    qmlWarnings() << text;
            });
        infoMessages().clear();
        s_messageLink = QObject::connect(KMessageSink::ins(), &KMessageSink::notifyMessage,
                                         [](const QString& text) { infoMessages() << text; });
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
        // An earlier shell's shutdown in this process ended the prompts.
        KPromptService::ins()->setGuiEnded(false);
        s_shell = new OvShell;
        // Without the card link library, start-up tells the operator once.
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
        s_shell->startUp();
        KPromptService::ins()->clearResponder();
        // Most dialogs load in the background after the first frame; the tests reach any of
        // them directly.
        ASSERT_TRUE(QMetaObject::invokeMethod(window(), "loadAllDialogs"));
        holdCardPoll();
    }

    // The card table's poll writes the card words, the axis positions and the warning text every
    // 50 ms from its own thread; without cards it writes back what it read before. The tests set
    // those values themselves, so the poll is held for the suite (shutdown finds it stopped).
    static void holdCardPoll()
    {
        KMotionState* poll = UserCardControlManager::ins()->motionState();
        poll->requestStop();
        ASSERT_TRUE(poll->wait(5000));
    }
    static void resumeCardPoll()
    {
        KMotionState* poll = UserCardControlManager::ins()->motionState();
        poll->clearStop();
        poll->start(QThread::LowPriority);
    }

    static void TearDownTestSuite()
    {
        s_shell->shutDown(0);
        delete s_shell;
        s_shell = nullptr;
        // The shell's shutdown ends the prompts: later tests of this process still show them.
        KPromptService::ins()->setGuiEnded(false);
        // The next suite of this process collects its own messages, once each.
        QObject::disconnect(s_warningLink);
        QObject::disconnect(s_messageLink);
        KCallRecorder::ins()->setEnabled(false);
        QDir::setCurrent(*s_cwd);
        delete s_dir;
        delete s_cwd;
    }

    void TearDown() override
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(QLatin1Char('\n')).toStdString();
        qmlWarnings().clear();
    }

    static QQuickWindow* window()
    {
        const auto roots = s_shell->engine()->rootObjects();
        return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    }

    static QObject* find(const QString& name) { return findObject(window(), name); }

    // The dialog a loader of the main window holds.
    static QQuickItem* dialog(const char* loaderId)
    {
        QObject* loader = find(QString::fromLatin1(loaderId));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }

    static void emitSignal(QObject* o, const char* signal)
    {
        ASSERT_TRUE(o);
        ASSERT_TRUE(QMetaObject::invokeMethod(o, signal));
        QCoreApplication::processEvents();
    }

    static void click(const QString& name)
    {
        QObject* o = find(name);
        ASSERT_TRUE(o) << name.toStdString();
        emitSignal(o, "clicked");
    }

    // A button inside one dialog (names like "save" repeat across dialogs).
    static void clickIn(QQuickItem* dialog, const char* name)
    {
        QObject* o = findObject(dialog, QString::fromLatin1(name));
        ASSERT_TRUE(o) << name;
        emitSignal(o, "clicked");
    }

    static void typeInto(QObject* field, const QString& text)
    {
        ASSERT_TRUE(field);
        field->setProperty("editText", text);
        QCoreApplication::processEvents();
    }

    static inline OvShell* s_shell = nullptr;
    static inline QMetaObject::Connection s_warningLink;
    static inline QMetaObject::Connection s_messageLink;
    static inline ov::test::TempAppDir* s_dir = nullptr;
    static inline QString* s_cwd = nullptr;
};

} // namespace mwtest
