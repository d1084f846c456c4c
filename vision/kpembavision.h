#pragma once
// The client of the external vision program: text requests without terminator over one TCP
// connection kept open, each answered by one line within 3 s; "[OK]" at the start accepts.
// Callers come from any thread; one exchange is on the wire at a time, and each caller reads
// only its own reply. After a time-out or a lost connection the socket is dropped, so a late
// reply can never answer the next request; that request reconnects first.

#include "base/blockinglineclient.h"

#include <QList>
#include <QMutex>
#include <QString>

class KPembaVision {
public:
    static constexpr int kReplyLimit = 255;
    static constexpr qint64 kConnectMs = 1000;
    static constexpr qint64 kReplyMs = 3000;

    static KPembaVision* ins();

    // The external program's address (127.0.0.1, 3000 unless set).
    void setEndpoint(const QString& host, quint16 port);

    // One request and its reply (at most 255 bytes, line feed included); true on "[OK]".
    bool exchange(const QString& command, QString& reply);
    bool connectServer();
    void disconnectServer();
    // "X", "Y" and "A" followed by a number each ("GR" when the command is empty). Here and in
    // the two queries below, an offset larger than the stage's work range or an angle beyond a
    // turn fails like a missing number.
    bool parseResult(double& x, double& y, double& a, const QString& command = QString());
    // Triples read left to right ("getResList" when the command is empty).
    bool parseResultList(QList<double>& x, QList<double>& y, QList<double>& a, const QString& command = QString());
    // "X:", "Y:" and "A:" followed by a number each.
    bool getLocatorRes(double& x, double& y, double& a);
    bool startExternalCalibration();
    bool endExternalCalibration();

    // The number right after position `at` (spaces skipped): false for none, NaN or infinity.
    static bool numberAt(const QString& text, int at, double& value, int* end = nullptr);

private:
    KPembaVision();
    bool connectLocked();

    QMutex m_exchangeMutex;
    ov::BlockingLineClient m_client;
};
