#pragma once
// What the QML dialog tests share: the warnings raised from a QML file while a test runs,
// and finding an item below another.

#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>

namespace qmltest {

// While it lives: keeps the info messages and the warnings raised from QML files, from any
// thread, instead of printing them.
class MessageCollector {
public:
    MessageCollector()
    {
        current() = this;
        m_previous = qInstallMessageHandler(handle);
    }
    ~MessageCollector()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;

    QStringList infos() const
    {
        QMutexLocker l(&m_lock);
        return m_infos;
    }
    QStringList qmlWarnings() const
    {
        QMutexLocker l(&m_lock);
        return m_warnings;
    }

private:
    static MessageCollector*& current()
    {
        static MessageCollector* instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        MessageCollector* c = current();
        if (!c)
            return;
        QMutexLocker l(&c->m_lock);
        if (type == QtInfoMsg)
            c->m_infos << msg;
        else if (type != QtDebugMsg && msg.contains(QLatin1String(".qml")))
            c->m_warnings << msg;
    }

    mutable QMutex m_lock;
    QStringList m_infos;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

inline QStringList& warnings()
{
    static QStringList list;
    return list;
}

inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void collectWarnings(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg && msg.contains(QLatin1String(".qml")))
        warnings() << msg;
    if (previousHandler())
        previousHandler()(type, ctx, msg);
}

inline void startCollectingWarnings()
{
    warnings().clear();
    previousHandler() = qInstallMessageHandler(collectWarnings);
}

inline void stopCollectingWarnings() { qInstallMessageHandler(previousHandler()); }

inline QQuickItem* findItem(QQuickItem* from, const std::function<bool(QQuickItem*)>& pred)
{
    if (!from)
        return nullptr;
    if (pred(from))
        return from;
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* hit = findItem(child, pred))
            return hit;
    }
    return nullptr;
}

// The item named `name` below `o`. Repeater pages and pop-up entries are not QObject children
// of a dialog: the search walks visual children, pop-up contents and window contents too.
inline QQuickItem* findNamed(QObject* o, const QString& name, int depth = 0)
{
    if (!o || depth > 64)
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(o);
    if (item && o->objectName() == name)
        return item;
    QList<QObject*> next = o->children();
    if (item)
        for (QQuickItem* c : item->childItems())
            next << c;
    if (auto* content = o->property("contentItem").value<QQuickItem*>())
        next << content;
    if (auto* w = qobject_cast<QQuickWindow*>(o))
        next << w->contentItem();
    for (QObject* c : next)
        if (QQuickItem* found = findNamed(c, name, depth + 1))
            return found;
    return nullptr;
}

// True once every dialog of the main window has loaded (most load in the background after
// the window's first frame).
inline bool dialogsLoaded(QQuickWindow* mainWindow)
{
    QVariant done;
    return mainWindow && QMetaObject::invokeMethod(mainWindow, "allDialogsLoaded", Q_RETURN_ARG(QVariant, done))
        && done.toBool();
}

} // namespace qmltest
