#pragma once
// Captures the texts of qInfo/qWarning/qDebug for one test (installs a message handler).

#include <QStringList>
#include <QtGlobal>

class CapturedMessages {
public:
    CapturedMessages();
    ~CapturedMessages();
    QStringList infos() const;
    QStringList warnings() const;
    QStringList debugs() const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg);
    QtMessageHandler m_previous;
};
