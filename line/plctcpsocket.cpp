#include "line/plctcpsocket.h"

PLCTcpSocket* PLCTcpSocket::ins()
{
    static PLCTcpSocket instance;
    return &instance;
}

PLCTcpSocket::PLCTcpSocket() = default;
