#pragma once
// Standard modal boxes that any thread may show: the box runs on the GUI thread (through
// the prompt service) while the calling thread waits for it.

#include <QMessageBox>
#include <QObject>
#include <QString>

class TMessageBox : public QObject {
    Q_OBJECT
public:
    TMessageBox(const QString& title, const QString& text);
    TMessageBox(const QString& title, const QString& text, int buttons);

    static void information(const QString& title, const QString& text);
    static void warning(const QString& title, const QString& text);
    // The button chosen in this call's box; NoButton when no box could be shown.
    static int critical(const QString& title, const QString& text, int buttons);

    // Non-blocking: the object moves to the GUI thread, shows its box there and deletes
    // itself after the box was answered.
    void postInformation();
    void postWarning();
    void postCritical();

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    int buttons() const { return m_buttons; }

private slots:
    void onInformation();
    void onWarning();
    void oncritical();

private:
    void post(const char* slot);

    QString m_title;
    QString m_text;
    int m_buttons = 0;
};
