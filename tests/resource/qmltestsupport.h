#pragma once
// What the QML dialog tests share: the warnings raised from a QML file while a test runs,
// and finding an item below another.

#include <QQuickItem>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace qmltest {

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

} // namespace qmltest
