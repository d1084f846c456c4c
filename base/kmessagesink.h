#pragma once
// The message handler's outlet towards the interface. The drawing view lives above this
// folder, so it connects its own notifyMessage/notifyWarning signals to these (a direct
// signal-to-signal connection keeps the emitting thread, as if the handler emitted on the
// view itself).

#include <QObject>
#include <QString>

class KMessageSink : public QObject {
    Q_OBJECT
public:
    static KMessageSink* ins();

signals:
    void notifyMessage(const QString& text);
    void notifyWarning(const QString& text, int code);

private:
    KMessageSink() = default;
};
