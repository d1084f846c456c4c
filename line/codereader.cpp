/*
 * Reads one barcode per start of the thread: run() asks the reader over a line socket, up to three
 * times, strips the line end, has the trace check judge the code and writes verdict and code to
 * the PLC. Codes that the check passes join a set kept with their times and are appended to a CSV
 * file. The set and the last result are shared with callers on other threads under m_setLock,
 * while m_exchangeLock keeps one request and its reply together on the socket.
 */
#include "line/codereader.h"

#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "line/mrtrace.h"
#include "line/plcpollingthread.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>

#include <cstring>

namespace {
QString exCamPath() { return QStringLiteral("exCam.txt"); } // in the data directory, the current one
} // namespace

codeReader* codeReader::ins()
{
    static codeReader instance;
    return &instance;
}

codeReader::codeReader()
{
    qDebug().noquote() << QStringLiteral("codeReader....");
    QFile f(exCamPath());
    if (f.open(QIODevice::ReadOnly))
        m_exCam = QString::fromUtf8(f.readAll());
}

codeReader::~codeReader()
{
    // run() uses the socket and the locks, so the thread has to end before the members go. The
    // interruption is looked at only between tries, so the wait lasts until the exchange in
    // progress is over.
    requestInterruption();
    wait();
}

namespace {
// The properties of a read that are not configuration.
const char* const kNotStored[] = {"exCam", "RCodes", "curReadTime"};
} // namespace

void codeReader::fromJson(const QJsonObject& o)
{
    QJsonObject section = o;
    // Live data is taken out first, so a configuration cannot replace the current set or the
    // camera list loaded from exCam.txt. toJson() drops the same three keys.
    for (const char* key : kNotStored)
        section.remove(QLatin1String(key));
    ov::readSection(this, section, &QThread::staticMetaObject);
}

QJsonObject codeReader::toJson() const
{
    QJsonObject section = ov::writeSection(this, &QThread::staticMetaObject);
    for (const char* key : kNotStored)
        section.remove(QLatin1String(key));
    return section;
}

QStringList codeReader::RCodes() const
{
    QMutexLocker l(&m_setLock);
    return m_codes;
}

QStringList codeReader::curReadTime() const
{
    QMutexLocker l(&m_setLock);
    return m_times;
}

void codeReader::setRCodes(const QStringList& codes)
{
    {
        QMutexLocker l(&m_setLock);
        if (m_codes == codes)
            return;
        m_codes = codes;
    }
    // Emitted after the lock is released: a QMutex is not recursive, and a directly connected slot
    // that calls RCodes() would block on it for good.
    emit RCodesChanged();
}

void codeReader::setCurReadTime(const QStringList& times)
{
    {
        QMutexLocker l(&m_setLock);
        if (m_times == times)
            return;
        m_times = times;
    }
    emit curReadTimeChanged();
}

void codeReader::clearSet()
{
    {
        // Both lists are emptied under one lock because entry i of one belongs to entry i of the
        // other. The signals follow even when the set was already empty.
        QMutexLocker l(&m_setLock);
        m_codes.clear();
        m_times.clear();
    }
    emit RCodesChanged();
    emit curReadTimeChanged();
}

// Empty from the start of a read until finishRead() stores a text; after a failed read that text
// may be the reader's own "NoRead".
QString codeReader::getCodeString() const
{
    QMutexLocker l(&m_setLock);
    return m_lastResult;
}

void codeReader::onClickConnect()
{
    if (!isRunning())
        start();
}

void codeReader::onClickexCam()
{
    // QSaveFile replaces the old list only in commit(), so a failed write leaves the previous
    // exCam.txt in place.
    QSaveFile f(exCamPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(exCam().toUtf8()) < 0 || !f.commit())
        qWarning().noquote() << QStringLiteral("exCam.txt not written:") << f.errorString();
}

void codeReader::onClickAddCam(const QString& str)
{
    if (str.isEmpty())
        return;
    setExCam(exCam().isEmpty() ? str : exCam() + QLatin1Char(';') + str);
}

void codeReader::onReadyRead()
{
    for (QByteArray chunk = m_socket.readAvailable(); !chunk.isEmpty(); chunk = m_socket.readAvailable())
        qInfo().noquote() << QStringLiteral("读码器数据:") + QString::fromUtf8(chunk);
}

// size must be at least 1, for the terminator. A failed connection or an empty reply leaves the
// buffer untouched, which is why run() clears it before each try.
bool codeReader::GetResponse(const QString& command, char* buffer, int size)
{
    QMutexLocker l(&m_exchangeLock);
    QString host;
    int port = 0;
    {
        // Address and port are copied under one lock so that they belong together; it is released
        // before the connection attempt, which can take a while.
        std::lock_guard<std::recursive_mutex> g(settingsLock());
        host = address();
        port = this->port();
    }
    if (!m_socket.isConnected()) {
        qInfo().noquote() << QStringLiteral("读码器连接异常,重新连接...");
        m_socket.close();
        m_connected = false;
        QString error;
        // The range is tested before the cast to quint16, which would turn 65537 into port 1.
        if (port <= 0 || port > 65535 || !m_socket.connectTo(host, quint16(port), kConnectMs, &error)) {
            qInfo().noquote()
                << QStringLiteral("读码器连接失败!错误:%1").arg(error.isEmpty() ? QStringLiteral("bad port") : error);
            qInfo(QT_TRANSLATE_NOOP("Messages", "连接失败！"));
            return false;
        }
        m_connected = true;
    }
    // A late answer to an earlier command would otherwise be taken for the reply to this one.
    m_socket.discardPending();
    if (!m_socket.writeAll(command.toUtf8())) {
        qInfo().noquote() << QStringLiteral("[ERR][RCode::GetResponse]connection lost!");
        return false;
    }
    qInfo().noquote() << QStringLiteral("已发送命令:") + command;
    QByteArray got;
    ov::LineSocket::Wait w = m_socket.waitReadable(kReplyMs);
    // The first bytes may take kReplyMs; after them a gap of 50 ms ends the reply, so one without
    // a line feed is still accepted.
    while (w == ov::LineSocket::Wait::Data) {
        got += m_socket.readAvailable();
        if (got.contains('\n'))
            break;
        // The rest of a line may still be on its way.
        w = m_socket.waitReadable(50);
    }
    if (got.isEmpty()) {
        if (w == ov::LineSocket::Wait::Timeout) {
            // A reader that never answers: the next try starts on a fresh connection.
            m_socket.close();
            qInfo().noquote() << QStringLiteral("[ERR][RCode::GetResponse]no reply!");
        } else {
            qInfo().noquote() << QStringLiteral("[ERR][RCode::GetResponse]connection lost!");
        }
        return false;
    }
    const int lf = got.indexOf('\n');
    if (lf >= 0)
        got.truncate(lf + 1);
    const int n = qMin(got.size(), size - 1);
    std::memcpy(buffer, got.constData(), size_t(n));
    buffer[n] = '\0';
    qInfo().noquote() << QStringLiteral(" 收到返回结果:") + QString::fromUtf8(buffer);
    if (std::strncmp(buffer, "NoRead", 6) != 0)
        return true;
    qInfo().noquote() << QStringLiteral("读码失败!");
    return false;
}

QString codeReader::plcText(const QByteArray& code)
{
    // "AB1" becomes "414231" followed by 34 zeros. 40 digits hold 20 bytes; of a longer code the
    // first 20 are kept.
    QString hex;
    for (char c : code)
        hex += QString::asprintf("%02X", static_cast<unsigned char>(c));
    if (hex.size() > kCodeHexChars) {
        qWarning().noquote() << QStringLiteral("code longer than DT470-DT479, cut:") << QString::fromUtf8(code);
        hex.truncate(kCodeHexChars);
    }
    return hex.leftJustified(kCodeHexChars, QLatin1Char('0'));
}

QString codeReader::csvField(const QString& text)
{
    // A spreadsheet takes a leading "=", "+", "-" or "@" for a formula; the apostrophe makes
    // the field text.
    const bool formula = !text.isEmpty() && QStringLiteral("=+-@").contains(text.front());
    if (!formula && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    // The apostrophe goes in before the quotes are doubled and the field is wrapped: =1+1 gives
    // "'=1+1", and 5"x gives "5""x".
    QString quoted = formula ? QLatin1Char('\'') + text : text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int codeReader::addRCodeToCsv(const QString& codeStr, const QString& curTime)
{
    qInfo().noquote() << QStringLiteral("向csv添加数据");
    const QString dir = ov::appDir() + QStringLiteral("/data/");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("code.csv");
    qInfo().noquote() << QStringLiteral("文本目录:") + path;
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text)) {
        qInfo().noquote() << QStringLiteral("打开code.csv失败");
        return -1;
    }
    // Only the code passes through csvField(); the time is written as it is and must hold no comma
    // or line break, which the format used in run() meets.
    const QByteArray line = (curTime + QLatin1Char(',') + csvField(codeStr) + QLatin1Char('\n')).toLocal8Bit();
    if (f.write(line) != line.size()) {
        qInfo().noquote() << QStringLiteral("打开code.csv失败");
        return -1;
    }
    return 0;
}

void codeReader::finishRead(const QString& result)
{
    {
        QMutexLocker l(&m_setLock);
        m_lastResult = result;
    }
    qInfo().noquote() << QStringLiteral("读码结果:") + result;
}

void codeReader::run()
{
    {
        QMutexLocker l(&m_setLock);
        m_lastResult.clear();
    }
    // A full set of four stays visible until the next read starts, and is emptied here.
    if (RCodes().size() == kSetSize && curReadTime().size() == kSetSize)
        clearSet();
    bool checked = false;
    {
        std::lock_guard<std::recursive_mutex> g(settingsLock());
        checked = traceCheck();
    }
    char buffer[256];
    bool read = false;
    for (int i = 0; i < kTries && !read && !isInterruptionRequested(); ++i) {
        std::memset(buffer, 0, sizeof buffer);
        read = GetResponse(QStringLiteral("start"), buffer, int(sizeof buffer));
        if (!read)
            ov::sleepMs(100);
    }
    // The code without its line end: that is what the PLC, the agent and the record get.
    QByteArray code(buffer);
    while (code.endsWith('\n') || code.endsWith('\r'))
        code.chop(1);
    const QString codeText = QString::fromUtf8(code);
    PlcPollingThread plc;
    if (!read) {
        // The verdict word is "0200" for a failed or refused read and "0100" for a pass.
        plc.writePLCDT(QStringLiteral("490"), QStringLiteral("0200"));
        finishRead(codeText);
        return;
    }
    const QString hex = plcText(code);
    qInfo().noquote() << QStringLiteral("转换在结果:") + hex;
    qDebug().noquote() << QStringLiteral("tran:") + hex;
    // When no verdict comes back, pass.value(0) is an empty string, which differs from "true", so
    // a checked part is refused.
    TraceCheckResult result;
    const int ret = MR_TraceCheck(QStringList{codeText}, &result);
    if (!checked) {
        // With the check switched off the PLC gets the pass word and the code, but the code joins
        // neither the set nor the CSV file.
        plc.writePLCDT(QStringLiteral("490"), QStringLiteral("0100"));
        ov::sleepMs(50);
        plc.writePLCLongDT(QStringLiteral("470"), QStringLiteral("479"), hex.toLatin1().constData());
        qInfo().noquote() << QStringLiteral("跳过校验 ok");
    } else if (ret != 0 || result.pass.value(0) != QLatin1String("true")) {
        // A refused part must not pass: the check's own verdict counts, not only the exchange.
        plc.writePLCDT(QStringLiteral("490"), QStringLiteral("0200"));
        qInfo().noquote() << QStringLiteral("读码NG");
    } else {
        plc.writePLCDT(QStringLiteral("490"), QStringLiteral("0100"));
        ov::sleepMs(50);
        plc.writePLCLongDT(QStringLiteral("470"), QStringLiteral("479"), hex.toLatin1().constData());
        if (RCodes().size() > kSetSize && !curReadTime().isEmpty()) {
            qInfo().noquote() << QStringLiteral("条码数量超过4,异常结束");
            return;
        }
        const QString time = ov::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        {
            // Code and time are appended under one lock, so their indexes keep matching; the
            // signals wait until it is released.
            QMutexLocker l(&m_setLock);
            m_codes << codeText;
            m_times << time;
        }
        emit RCodesChanged();
        emit curReadTimeChanged();
        if (addRCodeToCsv(codeText, time) != 0)
            qInfo().noquote() << QStringLiteral("读码内容保存失败!");
    }
    finishRead(codeText);
}
