/*
 * Turns SIGTERM and SIGINT into an ordinary exit of the event loop. installHandlers() makes a
 * connected socket pair and registers a handler that writes one byte to one end; a QuitOnSignal
 * object watches the other end and calls QCoreApplication::quit(). installHandlers() has to run
 * before the constructor, which otherwise finds no descriptor and stays idle.
 */
#include "app/quitonsignal.h"

#include "base/steptiming.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int& pipeWriteEnd()
{
    static int fd = -1;
    return fd;
}

int& pipeReadEnd()
{
    static int fd = -1;
    return fd;
}

extern "C" void onQuitSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipeWriteEnd(), &c, 1);
    errno = saved;
}

} // namespace

void QuitOnSignal::installHandlers()
{
    if (pipeWriteEnd() >= 0)
        return;
    int fds[2];
    // Both ends are non-blocking: the handler cannot stall on a full buffer, and the drain loop in
    // onSignal() ends once nothing is left.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return;
    pipeWriteEnd() = fds[0];
    pipeReadEnd() = fds[1];
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent)
{
    if (pipeReadEnd() < 0)
        return;
    m_notifier = new QSocketNotifier(pipeReadEnd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::onSignal);
}

void QuitOnSignal::onSignal()
{
    char buf[16];
    while (::read(pipeReadEnd(), buf, sizeof buf) > 0) {}
    ov::logStepTime("main", QStringLiteral("quitSignal"), 0);
    m_requested = true;
    QCoreApplication::quit();
}
