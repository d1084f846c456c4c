/*
 * Talks to a PLC in ASCII register commands over a test socket and keeps the latest words in
 * DTValues. A request names one register and leaves it in curDT; when the reply arrives, curDT
 * decides which slot takes the word. PLCDTstate borrows the same socket and passes its values on
 * to PLCTcpSocket, while PLCReadSignal has its own socket and PLCWriteSignal writes one register
 * in a separate thread.
 */
#include "line/plctcpsocket.h"

#include "base/ovclock.h"
#include "line/linesocket.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "marking/kcutter.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>

#include <unistd.h>
#include <vector>

namespace {

// The number stands twice, as first and last register, so one word is read: "300" gives
// %01#RDD0030000300**. With the fixed 00, dt must have three digits.
QString readFrame(const QString& dt)
{
    return QStringLiteral("%01#RDD00") + dt + QStringLiteral("00") + dt + QStringLiteral("**\r");
}

// The value goes in unchanged, so callers bring it to four characters first: "400" and "0201" give
// %01#WDD00400004000201**.
QString writeFrame(const QString& dt, const QString& value)
{
    return QStringLiteral("%01#WDD00") + dt + QStringLiteral("00") + dt + value + QStringLiteral("**\r");
}

// The position is the slot in DTValues, so this order must match the default DTlist: DT320 gives
// 2. An unlisted name gives -1, which callers must check before indexing.
int watchedIndex(const QString& curDT)
{
    static const QStringList kRegisters{"DT300", "DT303", "DT320", "DT323", "DT340", "DT342", "DT350", "DT390"};
    return kRegisters.indexOf(curDT);
}

} // namespace

PLCTcpSocket* PLCTcpSocket::ins()
{
    static PLCTcpSocket instance;
    return &instance;
}

PLCTcpSocket::PLCTcpSocket() : m_socket(new QTcpSocket(this)), m_state(new PLCDTstate)
{
    qDebug().noquote() << QStringLiteral("PLCTcpSocket  init");
}

PLCTcpSocket::~PLCTcpSocket() { delete m_state; }

bool PLCTcpSocket::isAddress(const QString& text) const { return ov::isHostAddress(text); }

QString PLCTcpSocket::linkHost() const { return PlcComm::host(); }

int PLCTcpSocket::linkPort() const { return PlcComm::port(); }

// Opens no connection; it logs the stored words. regs.value gives an empty name where DTlist is
// shorter than DTValues.
void PLCTcpSocket::plcConnect()
{
    const QStringList values = DTValues();
    const QStringList regs = DTlist();
    for (int i = 0; i < values.size(); ++i)
        qInfo().noquote() << QStringLiteral("DT") + regs.value(i) + QStringLiteral(":") + values.at(i);
    qDebug().noquote() << QStringLiteral("KCutter  isRunning:") << KCutter::ins()->isRunning();
}

// Goes through PlcComm, not the test socket. strCmd is only the part between the header and the
// closing **.
void PLCTcpSocket::sendInfo(const QString& strCmd)
{
    std::vector<char> buffer(PlcPollingThread::kReplyBuffer, 0);
    PlcComm::ins()->SendCommand(QStringLiteral("%01#") + strCmd + QStringLiteral("**\r"), buffer.data(),
                                PlcPollingThread::kReplyBuffer);
    setServerRece(QString::fromLocal8Bit(buffer.data()));
    emit notifyInfo(QString::asprintf("服务器响应 =>: %s", serverRece().toUtf8().constData()));
    qDebug().noquote() << QStringLiteral("**************") + serverRece();
}

// Adds one zero to values of up to three characters: "201" goes out as "0201", "8802" stays. The
// frame is only queued, so callers flush when it must leave at once.
void PLCTcpSocket::writePLCDT(const QString& DTNum, const QString& value)
{
    const QString frame = writeFrame(DTNum, value.size() <= 3 ? QStringLiteral("0") + value : value);
    m_socket->write(frame.toUtf8());
    qDebug().noquote() << QStringLiteral("send info:") + frame;
}

void PLCTcpSocket::readPLCDT(const QString& DTNum)
{
    qDebug().noquote() << QStringLiteral("connect success DT:") + DTNum;
    m_socket->write(readFrame(DTNum).toUtf8());
    setCurDT(QStringLiteral("DT") + DTNum);
}

// Drops the old connection with its unsent data, then blocks until connected or timed out. The
// address comes from the PLCip and PLCport properties, not from PlcComm.
bool PLCTcpSocket::reconnect()
{
    m_socket->abort();
    m_socket->connectToHost(PLCip(), PLCport(), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const bool ok = m_socket->waitForConnected(int(ov::Clock::ins().realMs(kConnectMs)));
    qDebug().noquote() << (ok ? QStringLiteral("connect success") : QStringLiteral("connect false"));
    return ok;
}

// True means the connection was made, not that the PLC accepted the writes. A platform other than
// 1 connects and writes nothing.
bool PLCTcpSocket::clearPlatform(int platform)
{
    if (!reconnect())
        return false;
    if (platform == 1) {
        writePLCDT(QStringLiteral("401"), QStringLiteral("8802"));
        m_socket->flush();
        ov::sleepMs(300);
        writePLCDT(QStringLiteral("406"), QStringLiteral("1020"));
        m_socket->flush();
        ov::sleepMs(300);
    }
    return true;
}

// 1 writes to DT400 and 2 to DT420. Any other number still reconnects and returns true with
// nothing written.
bool PLCTcpSocket::sendCutting(int num)
{
    if (!reconnect())
        return false;
    if (num != 1 && num != 2)
        return true;
    writePLCDT(num == 1 ? QStringLiteral("400") : QStringLiteral("420"), QStringLiteral("201"));
    m_socket->flush();
    ov::sleepMs(300);
    return true;
}

// Does not wait: it checks the stored words once, slot 0 for DT300 and slot 2 for DT320. If both
// hold 0201, the result is 1.
int PLCTcpSocket::waitStartCut()
{
    const QStringList v = DTValues();
    if (v.value(0) == QLatin1String("0201"))
        return 1;
    if (v.value(2) == QLatin1String("0201"))
        return 2;
    return 0;
}

// Each call asks for one register, going round DTlist; with the default list DT390 is followed by
// DT300.
void PLCTcpSocket::onTimeout()
{
    const QStringList regs = DTlist();
    if (regs.isEmpty())
        return;
    // DTlist may have been replaced by a shorter one since the last call.
    if (m_counter >= regs.size())
        m_counter = 0;
    const QString dt = regs.at(m_counter);
    qDebug().noquote() << QStringLiteral("connect success DT:") + dt;
    m_socket->write(readFrame(dt).toUtf8());
    setCurDT(QStringLiteral("DT") + dt);
    if (++m_counter >= regs.size())
        m_counter = 0;
}

void PLCTcpSocket::onReadyRead()
{
    qInfo().noquote() << QStringLiteral("PLCTcpSocket 服务器有反应");
    qDebug().noquote() << QStringLiteral("PLCTcpSocket socket... recv...");
    if (m_socket->bytesAvailable() <= 0)
        return;
    QByteArray bytes;
    while (m_socket->bytesAvailable() > 0)
        bytes += m_socket->readAll();
    const QString reply = QString::fromUtf8(bytes);
    qDebug().noquote() << QStringLiteral("0 Received:") + reply;
    // The size check protects at(3). A good reply has $ there, as in %01$RD0101, with its word at
    // position 6; others leave the stored values untouched.
    if (reply.size() < 4 || reply.at(3) != QLatin1Char('$')) {
        qInfo().noquote() << QStringLiteral("错误请求") + reply.mid(3, 2);
        return;
    }
    const QString word = reply.mid(6, 4);
    const int index = watchedIndex(curDT());
    if (index < 0)
        return;
    QStringList values = DTValues();
    values[index] = word;
    setDTValues(values);
    qDebug().noquote() << QStringLiteral("recv:") + word;
    if (index != 0)
        return;
    // Request word, log text, acknowledgement. The answer is the request plus one: 0301 in DT300
    // is overwritten with 0302.
    static const char* const kRequests[][3] = {{"0101", "启动抓靶流程", "0102"},
                                               {"0501", "平台1 移动至放NG料", "0502"},
                                               {"0301", "平台1 启动清洁流程", "0302"},
                                               {"0701", "平台1 移动至下料点", "0702"}};
    for (const auto& r : kRequests) {
        if (word == QLatin1String(r[0])) {
            qInfo().noquote() << QString::fromUtf8(r[1]);
            writePLCDT(QStringLiteral("300"), QLatin1String(r[2]));
            m_socket->flush();
            return;
        }
    }
    qInfo().noquote() << QStringLiteral("其他流程");
}

void PLCTcpSocket::initPlcCommunication()
{
    if (!m_polling)
        return; // no polling object is given to the test connection
    // Called again while the loop runs, it neither doubles the connections nor restarts it.
    connect(m_polling, &PlcPollingThread::plcStatusUpdated, this, &PLCTcpSocket::handlePlcStatusUpdate,
            Qt::UniqueConnection);
    connect(m_polling, &PlcPollingThread::errorOccurred, this, &PLCTcpSocket::handlePlcError, Qt::UniqueConnection);
    // The polling object's own socket goes to the PLC too; the event loop makes the connection,
    // so the GUI thread does not wait for it.
    QTcpSocket* own = m_polling->pollSocket();
    if (own->state() == QAbstractSocket::UnconnectedState)
        own->connectToHost(PlcComm::host(), PlcComm::port());
    if (!m_polling->isRunning())
        m_polling->start();
}

void PLCTcpSocket::handlePlcStatusUpdate(const QByteArray&) { qInfo().noquote() << QStringLiteral("更新UI或处理状态"); }

void PLCTcpSocket::handlePlcError(const QString&) { qInfo().noquote() << QStringLiteral(" 显示错误或日志记录"); }

// ---- state listener ----

PLCDTstate::~PLCDTstate()
{
    // Destroying a QThread that is still running aborts the program, so the run has to end first.
    wait();
    delete m_socket;
}

// Takes over PLCTcpSocket's test socket, dropping any connection open on it, and connects to
// PlcComm's address.
bool PLCDTstate::connectTest()
{
    QTcpSocket* s = PLCTcpSocket::ins()->testSocket();
    s->abort();
    s->connectToHost(PlcComm::host(), PlcComm::port(), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!s->waitForConnected(int(ov::Clock::ins().realMs(PLCTcpSocket::kConnectMs)))) {
        qDebug().noquote() << QStringLiteral("connect false");
        return false;
    }
    return true;
}

// Makes a new connection for each read; onReadyRead closes it after the reply.
void PLCDTstate::readPLCDT(const QString& DTNum)
{
    if (!connectTest())
        return;
    const QByteArray bytes = readFrame(DTNum).toUtf8();
    PLCTcpSocket::ins()->testSocket()->write(bytes);
    qDebug().noquote() << QStringLiteral("send data:") + QString::fromUtf8(bytes);
    PLCTcpSocket::ins()->setCurDT(QStringLiteral("DT") + DTNum);
    qDebug().noquote() << DTNum + QStringLiteral("write  end");
}

// Puts a zero in front whatever the length, unlike PLCTcpSocket::writePLCDT, so value must have
// three digits.
void PLCDTstate::writePLCDT(const QString& DTNum, const QString& value)
{
    if (!connectTest())
        return;
    const QString frame = writeFrame(DTNum, QStringLiteral("0") + value);
    PLCTcpSocket::ins()->testSocket()->write(frame.toUtf8());
    qDebug().noquote() << QStringLiteral("send info:") + frame;
}

// Stores words as PLCTcpSocket::onReadyRead does, but only logs a DT300 request and writes no
// acknowledgement.
void PLCDTstate::onReadyRead()
{
    qInfo().noquote() << QStringLiteral("服务器有反应");
    qDebug().noquote() << QStringLiteral("state recv");
    QTcpSocket* s = PLCTcpSocket::ins()->testSocket();
    while (s->bytesAvailable() > 0) {
        const QString reply = QString::fromUtf8(s->readAll());
        qDebug().noquote() << QStringLiteral("state Received:") + reply;
        if (reply.size() < 4 || reply.at(3) != QLatin1Char('$')) {
            qInfo().noquote() << QStringLiteral("错误请求") + reply.mid(3, 2);
            continue;
        }
        const QString word = reply.mid(6, 4);
        // Read as decimal: "0101" gives 101, while a word with hex letters gives 0.
        const int n = word.toInt();
        qInfo().noquote() << QStringLiteral("当前返回2:") << n;
        const int index = watchedIndex(PLCTcpSocket::ins()->curDT());
        if (index < 0)
            continue;
        QStringList values = DTValues();
        values[index] = word;
        setDTValues(values);
        if (index == 0) {
            qDebug().noquote() << QStringLiteral("m_DTValues[0]") + word;
            qInfo().noquote() << (n == 101       ? QStringLiteral("启动抓靶流程")
                                      : n == 501 ? QStringLiteral("平台1 移动至放NG料")
                                                 : QStringLiteral("其他流程"));
        }
        if (values != PLCTcpSocket::ins()->DTValues())
            PLCTcpSocket::ins()->setDTValues(values);
    }
    s->disconnectFromHost();
    qDebug().noquote() << QStringLiteral("end...;");
}

void PLCDTstate::run()
{
    qDebug().noquote() << QStringLiteral(" plc state listen.....");
    qDebug().noquote() << QStringLiteral(" plc state listen   end.....");
    // The listener's own socket belongs to this thread's run; nothing uses it afterwards.
    QTcpSocket socket;
    Q_UNUSED(socket);
}

// ---- reader ----

PLCReadSignal* PLCReadSignal::ins()
{
    static PLCReadSignal instance;
    return &instance;
}

PLCReadSignal::PLCReadSignal() : m_socket(new QTcpSocket(this)) {}

// Blocks the caller until the connection stands or the wait runs out; in the latter case no
// request is sent.
void PLCReadSignal::init()
{
    qDebug().noquote() << QStringLiteral("PLCReadSignal::init()");
    PLCReadSignal* r = ins();
    qInfo().noquote() << QStringLiteral("专门检测线程启动");
    qDebug().noquote() << QStringLiteral("read signal run");
    r->m_socket->abort();
    r->m_socket->connectToHost(PlcComm::host(), PlcComm::port(), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!r->m_socket->waitForConnected(int(ov::Clock::ins().realMs(PLCTcpSocket::kConnectMs)))) {
        qDebug().noquote() << QStringLiteral("connect false");
        return;
    }
    r->readPLCDT(QStringLiteral("300"));
}

void PLCReadSignal::readPLCDT(const QString& DTNum)
{
    m_socket->write(readFrame(DTNum).toUtf8());
    m_socket->flush();
    qDebug().noquote() << QStringLiteral("connect success DT:") + DTNum;
}

void PLCReadSignal::onReadyRead()
{
    qDebug().noquote() << QStringLiteral("PLCReadSignal::onReadyRead()");
    if (m_worker && !m_worker->isRunning())
        m_worker->start();
}

// ---- write-signal thread ----

PLCWriteSignal* PLCWriteSignal::ins()
{
    static PLCWriteSignal instance;
    return &instance;
}

// Set DTNum and value first, since run reads them in the new thread. A call during a running write
// starts no second one.
void PLCWriteSignal::writePLCDT()
{
    if (!isRunning())
        start();
}

// The polling object is local and not started as a thread; its writePLCDT is called directly in
// this one. Until it returns, lastResult still gives the previous outcome.
void PLCWriteSignal::run()
{
    PlcPollingThread writer;
    m_result = writer.writePLCDT(DTNum(), value());
}

// The base version is not called, so nothing is queued for nextPendingConnection, and the raw
// descriptor would leak if not closed here.
void MyTcpServer::incomingConnection(qintptr handle) { ::close(int(handle)); }
