/*
 * Swaps in a process-wide Qt message handler for the lifetime of an object and sorts the texts by
 * type into three lists. The lists are globals because the handler is a plain function without an
 * object, so two live instances would share them. A mutex guards each access, as messages may
 * arrive from any thread.
 */
#include "capturedmessages.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex g_mutex;
QStringList g_info, g_warning, g_debug;
} // namespace

CapturedMessages::CapturedMessages()
{
    // Emptied before the handler goes in, so nothing captured by an earlier instance remains.
    clear();
    m_previous = qInstallMessageHandler(&CapturedMessages::handler);
}

CapturedMessages::~CapturedMessages() { qInstallMessageHandler(m_previous); }

void CapturedMessages::handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    QMutexLocker l(&g_mutex);
    // Whatever is neither info nor debug, critical messages included, counts as a warning. Texts
    // are not passed on to the previous handler.
    if (type == QtInfoMsg)
        g_info << msg;
    else if (type == QtDebugMsg)
        g_debug << msg;
    else
        g_warning << msg;
}

QStringList CapturedMessages::infos() const
{
    QMutexLocker l(&g_mutex);
    return g_info;
}
QStringList CapturedMessages::warnings() const
{
    QMutexLocker l(&g_mutex);
    return g_warning;
}
QStringList CapturedMessages::debugs() const
{
    QMutexLocker l(&g_mutex);
    return g_debug;
}

void CapturedMessages::clear()
{
    QMutexLocker l(&g_mutex);
    g_info.clear();
    g_warning.clear();
    g_debug.clear();
}
