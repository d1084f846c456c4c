#pragma once
// The PLC link.

#include <QObject>

class PLCTcpSocket : public QObject {
    Q_OBJECT
public:
    static PLCTcpSocket* ins();

private:
    PLCTcpSocket();
};
