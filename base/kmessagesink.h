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

    // A message as the System and Alarm panes show it: the catalogue's "Messages" entry of
    // the whole text, or of the pattern it matches (values such as numbers and names stand
    // as %1, %2... and come back exactly as written). The daily log keeps the original.
    // Any thread; a text no entry holds comes back as it is.
    static QString paneText(const QString& text);

signals:
    void notifyMessage(const QString& text);
    void notifyWarning(const QString& text, int code);

private:
    KMessageSink() = default;
};
