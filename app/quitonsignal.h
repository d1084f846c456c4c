#pragma once
// SIGTERM and SIGINT end the event loop like a normal quit, so the shutdown sequence runs.
// The handler only writes to a pipe; the GUI thread reads it through a socket notifier.

#include <QObject>

class QSocketNotifier;

class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    // Installs the signal handlers; call before the application object exists, so that a
    // signal arriving during start-up is kept until the event loop can act on it.
    static void installHandlers();

    explicit QuitOnSignal(QObject* parent = nullptr);
    // True once a signal has arrived (also before the event loop ran).
    bool requested() const { return m_requested; }

private:
    void onSignal();
    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};
