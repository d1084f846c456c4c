/*
 * Runs the command channel to one card: it stores the link settings, opens and closes the card and
 * its two buffers, and wraps text commands, file transfers and port access. The usual order is
 * setConfig, configLink, then open or open2; most later calls give up at once if isOpen says no.
 * Text commands meet in exchangeLocked, which runs under m_lock and updates the link state from
 * the result code. sendCommand goes one step further and also treats a refusal in the reply text
 * as a failure.
 */
#include "motion/motioncontrolmanager.h"

#include "base/ovclock.h"
#include "motion/cardcommand.h"
#include "motion/cardlinkbinding.h"
#include "motion/cardreply.h"
#include "motion/motorcommand.h"

#include <QByteArray>
#include <QMutexLocker>

#include <cstring>

namespace {
constexpr int kBufferPauseMs = 100;
constexpr int kActivatePauseMs = 1500;

// Needed because an exchange can return 0 while the reply text is a refusal. Only the first five
// characters are compared.
bool isRefused(const char* reply) { return std::strncmp(reply, "[ERR]", 5) == 0; }
} // namespace

MotionControlManager::MotionControlManager() = default;
MotionControlManager::~MotionControlManager() = default;

// Only stores the settings; configLink hands them to the library. A null ip leaves an empty
// address, and clearing the array first keeps a long one zero-terminated.
bool MotionControlManager::setConfig(int card, int linkType, const char* ip, int port)
{
    m_card = card;
    m_linkType = linkType;
    m_port = port;
    std::memset(m_ip, 0, sizeof m_ip);
    if (ip)
        std::strncpy(m_ip, ip, sizeof m_ip - 1);
    return true;
}

bool MotionControlManager::setAxisCodes(const char* text)
{
    std::memset(m_axisCodes, 0, sizeof m_axisCodes);
    // Characters alternate between the two rows: "XYZW" puts X and Z in the first row and Y and W
    // in the second. At most eight are used, and null text just clears the table.
    for (int i = 0; text && i < 8 && text[i]; ++i)
        m_axisCodes[i % 2][i / 2] = text[i];
    return true;
}

bool MotionControlManager::configLink()
{
    const int bound = loadCardLinkLibrary();
    // -2 is accepted like 0, so configuring again with the library already bound is no error.
    if (bound != 0 && bound != -2)
        return false;
    const CardLinkCall api;
    return api.mcc_config && api.mcc_config(m_card, m_linkType, m_port, m_ip) == 0;
}

bool MotionControlManager::open()
{
    const CardLinkCall api;
    if (api.mcc_open && api.mcc_open(m_card) == 0)
        m_open = true;
    return m_open;
}

// Opens the same card number as open does, but keeps a flag of its own.
bool MotionControlManager::open2()
{
    const CardLinkCall api;
    if (api.mcc_open && api.mcc_open(m_card) == 0)
        m_secondOpen = true;
    return m_secondOpen;
}

// Save and buffer closing go out while the link is still up, and the card is closed last. Only the
// result of that last call is returned.
bool MotionControlManager::saveAndClose()
{
    bufferExchange(CardCommand::save().toLatin1().constData());
    closeBuffer();
    closeBuffer2();
    const CardLinkCall api;
    return api.mcc_close && api.mcc_close(m_card) == 0;
}

// Closes just the second buffer; the first one is left as it is.
bool MotionControlManager::saveAndClose2()
{
    bufferExchange(CardCommand::save().toLatin1().constData());
    closeBuffer2();
    const CardLinkCall api;
    return api.mcc_close && api.mcc_close(m_card) == 0;
}

// Doesn't ask isOpen and doesn't look at the reply text: true means only that the exchange itself
// worked.
bool MotionControlManager::bufferExchange(const char* command)
{
    QMutexLocker lock(&m_lock); // the reply area is shared with sendCommand
    return exchangeLocked(command, m_replyArea, int(sizeof m_replyArea)) == 0;
}

bool MotionControlManager::openBuffer()
{
    // An already open buffer answers false, so false doesn't always mean that the card failed.
    if (m_bufferOpen)
        return false;
    const bool ok = bufferExchange(CardCommand::openBuffer(1).toLatin1().constData());
    // The pause follows a failed command as well.
    ov::sleepMs(kBufferPauseMs);
    m_bufferOpen = ok;
    return ok;
}

bool MotionControlManager::closeBuffer()
{
    if (!m_bufferOpen)
        return false;
    const bool ok = bufferExchange(CardCommand::closeBuffer(1).toLatin1().constData());
    ov::sleepMs(kBufferPauseMs);
    // Cleared whatever the card answered, so openBuffer can be tried again.
    m_bufferOpen = false;
    return ok;
}

// Has its own flag, so both buffers can be open at the same time.
bool MotionControlManager::openBuffer2()
{
    if (m_buffer2Open)
        return false;
    const bool ok = bufferExchange(CardCommand::openBuffer(2).toLatin1().constData());
    ov::sleepMs(kBufferPauseMs);
    m_buffer2Open = ok;
    return ok;
}

bool MotionControlManager::closeBuffer2()
{
    if (!m_buffer2Open)
        return false;
    const bool ok = bufferExchange(CardCommand::closeBuffer(2).toLatin1().constData());
    ov::sleepMs(kBufferPauseMs);
    m_buffer2Open = false;
    return ok;
}

// The caller must hold m_lock. The result is the library's code, or -1 if the function isn't
// available; in that case the link state isn't touched.
int MotionControlManager::exchangeLocked(const char* command, char* reply, int size)
{
    const CardLinkCall api;
    if (!api.mcc_get_response)
        return -1;
    const int r = api.mcc_get_response(m_card, command, reply, size);
    noteLink(r);
    return r;
}

// Codes -1 and -4 mark the link as lost. 0 and -3 clear the mark, since a reply too large for the
// buffer is still a reply. Other codes, such as -2 for a wrong command length, say nothing about
// the link and leave the mark alone.
void MotionControlManager::noteLink(int code)
{
    if (code == -1 || code == -4)
        m_linkLost = true;
    else if (code == 0 || code == -3)
        m_linkLost = false;
}

// Takes the lock itself, so code that already holds it must call exchangeLocked instead.
int MotionControlManager::exchange(const char* command, char* reply, int size)
{
    QMutexLocker lock(&m_lock);
    return exchangeLocked(command, reply, size);
}

bool MotionControlManager::getResponseRaw(char* reply, int size, const char* command)
{
    if (!isOpen())
        return false;
    return exchange(command, reply, size) == 0;
}

bool MotionControlManager::getResponseInto(char* reply, int size, const QString& command)
{
    return getResponseRaw(reply, size, command.toUtf8().constData());
}

// reply is written only on success. error is set for codes -1 to -3 and cleared on success; a
// closed card, an empty command or another code leaves it unchanged. A refusal text comes back as
// an ordinary reply.
bool MotionControlManager::GetResponse(const QString& command, QString& reply, QString& error)
{
    if (!isOpen()) {
        qDebug("GetResponse err");
        return false;
    }
    if (command.isEmpty())
        return false;
    char buf[512];
    std::memset(buf, 0, sizeof buf);
    const int r = exchange(command.toUtf8().constData(), buf, int(sizeof buf));
    switch (r) {
    case 0:
        // strnlen stops at the buffer's end if the reply fills all 512 bytes without a closing
        // zero.
        reply = QString::fromUtf8(buf, int(strnlen(buf, sizeof buf)));
        error = QString();
        return true;
    case -1: error = QStringLiteral("通讯错误"); return false;
    case -2: error = QStringLiteral("输入命令长度不正确"); return false;
    case -3: error = QStringLiteral("输出缓冲区过小"); return false;
    default: return false;
    }
}

bool MotionControlManager::sendCommand(const QString& command)
{
    if (!isOpen() || command.isEmpty())
        return false;
    // Held to the end of the method, because the shared reply area is still read after the
    // exchange.
    QMutexLocker lock(&m_lock);
    // Cleared so that text from an earlier command can't be taken for a refusal of this one.
    std::memset(m_replyArea, 0, sizeof m_replyArea);
    if (exchangeLocked(command.toUtf8().constData(), m_replyArea, int(sizeof m_replyArea)) != 0)
        return false;
    if (isRefused(m_replyArea)) {
        qWarning("板卡%d拒绝命令: %s", int(m_card), qUtf8Printable(command));
        return false;
    }
    return true;
}

bool MotionControlManager::loadCorrectionFile(const char* path, int table)
{
    const CardLinkCall api;
    // Also needs the first buffer to be open, unlike the file transfers below.
    if (!isOpen() || !isBufferOpen() || !path || !api.mcc_gm_load_corfile)
        return false;
    return api.mcc_gm_load_corfile(m_card, path, table, nullptr, nullptr) == 0;
}

bool MotionControlManager::fileDownload(const char* path)
{
    const CardLinkCall api;
    if (!isOpen() || !path || !*path || !api.mcc_file_download)
        return false;
    return api.mcc_file_download(m_card, path, nullptr, nullptr) == 0;
}

bool MotionControlManager::fileUpload(const char* path, int mask)
{
    const CardLinkCall api;
    if (!isOpen() || !path || !*path || !api.mcc_file_upload)
        return false;
    return api.mcc_file_upload(m_card, path, mask, nullptr, nullptr) == 0;
}

bool MotionControlManager::dataDownload(const char* data)
{
    const CardLinkCall api;
    if (!isOpen() || !data || !api.mcc_data_download)
        return false;
    // The length is taken up to the first zero byte, so binary data containing zeros would be cut
    // short.
    return api.mcc_data_download(m_card, data, int(std::strlen(data)), nullptr, nullptr) == 0;
}

bool MotionControlManager::dataUpload(void** buffer, int* size, int mask)
{
    const CardLinkCall api;
    if (!isOpen() || !buffer || !size || !api.mcc_data_upload)
        return false;
    return api.mcc_data_upload(m_card, buffer, size, mask, nullptr, nullptr) == 0;
}

// Sends without collecting a reply text. An empty line is passed on, whereas sendCommand rejects
// one.
bool MotionControlManager::sendLine(const QString& line)
{
    const CardLinkCall api;
    if (!isOpen() || !api.mcc_send_line)
        return false;
    QMutexLocker lock(&m_lock);
    const int r = api.mcc_send_line(m_card, line.toUtf8().constData());
    // "[ERR]" comes back as -2, which is an answer too.
    noteLink(r == -2 ? 0 : r);
    return r == 0;
}

// 0 stands for an empty buffer as well as for a closed card or a failed query.
int MotionControlManager::galvoBufferCount(int buffer, bool flag)
{
    if (!isOpen() && !flag)
        return 0;
    char reply[1024] = {0};
    if (!getResponseRaw(reply, int(sizeof reply), CardCommand::galvoBufferState(buffer).toLatin1().constData()))
        return 0;
    return CardReply::bufferState(QString::fromUtf8(reply)).count;
}

int MotionControlManager::getGalvoBufferCount1() { return galvoBufferCount(1, isBufferOpen()); }
int MotionControlManager::getGalvoBufferCount2() { return galvoBufferCount(2, isBuffer2Open()); }

// A failed query counts as busy, so a caller that waits for the end doesn't take a lost reply for
// a finished run. A closed card counts as not busy.
bool MotionControlManager::isGalvoBufferBusy(int buffer)
{
    if (!isOpen())
        return false;
    char reply[256] = {0};
    if (!getResponseRaw(reply, int(sizeof reply), CardCommand::galvoBufferState(buffer).toLatin1().constData()))
        return true;
    return CardReply::bufferState(QString::fromUtf8(reply)).busy;
}

// Follows the same rule as the galvo query: failed means busy, closed means idle.
bool MotionControlManager::isMotionBufferBusy(int buffer)
{
    if (!isOpen())
        return false;
    char reply[256] = {0};
    if (!getResponseRaw(reply, int(sizeof reply), CardCommand::motionBufferState(buffer).toLatin1().constData()))
        return true;
    return CardReply::bufferState(QString::fromUtf8(reply)).busy;
}

// Full begins at 13 entries; a count of 12 still answers false.
bool MotionControlManager::isGalvoBufferFull() { return isOpen() && getGalvoBufferCount1() > 12; }
bool MotionControlManager::isGalvoBufferEmpty() { return isOpen() && getGalvoBufferCount1() == 0; }

bool MotionControlManager::jog(int axis, bool positive)
{
    return isOpen() && sendCommand(MotorCommand::jogCode(axis, positive));
}

bool MotionControlManager::killAxis(int axis) { return isOpen() && sendCommand(MotorCommand::kill(axis)); }

bool MotionControlManager::activate()
{
    if (!isOpen())
        return false;
    const bool ok = sendCommand(CardCommand::activate());
    // Blocks for the whole pause even if the card refused; a closed card returns above without
    // waiting.
    ov::sleepMs(kActivatePauseMs);
    return ok;
}

bool MotionControlManager::stopAxis(int axis) { return isOpen() && sendCommand(MotorCommand::stop(axis)); }

// Waits a fixed time after the command and doesn't check whether the axis has come to rest.
bool MotionControlManager::stopAxisWait(int axis, int ms)
{
    if (!isOpen())
        return false;
    const bool ok = sendCommand(MotorCommand::stop(axis));
    ov::sleepMs(ms);
    return ok;
}

// value comes before port here, but the library takes the port first; the other port calls swap
// them in the same way.
bool MotionControlManager::gpinRead(int16_t* value, int port)
{
    const CardLinkCall api;
    return isOpen() && value && api.mcc_gpin_read && api.mcc_gpin_read(m_card, port, value) == 0;
}

bool MotionControlManager::gpoutRead(int16_t* value, int port)
{
    const CardLinkCall api;
    return isOpen() && value && api.mcc_gpout_read && api.mcc_gpout_read(m_card, port, value) == 0;
}

bool MotionControlManager::gpoutWrite(int value, int port)
{
    const CardLinkCall api;
    // Keeps the low 16 bits without a sign: -1 is sent as 65535 and 65537 as 1.
    return isOpen() && api.mcc_gpout_write && api.mcc_gpout_write(m_card, port, int(uint16_t(value))) == 0;
}

bool MotionControlManager::l32exinRead(int32_t* value, int port)
{
    const CardLinkCall api;
    return isOpen() && value && api.mcc_l32exin_read && api.mcc_l32exin_read(m_card, port, value) == 0;
}

bool MotionControlManager::l32exoutWrite(int32_t value, int port)
{
    const CardLinkCall api;
    // The full 32-bit value goes out, sign included, without the narrowing done in gpoutWrite.
    return isOpen() && api.mcc_l32exout_write && api.mcc_l32exout_write(m_card, port, value) == 0;
}

bool MotionControlManager::l32exoutRead(int32_t* value, int port)
{
    const CardLinkCall api;
    return isOpen() && value && api.mcc_l32exout_read && api.mcc_l32exout_read(m_card, port, value) == 0;
}

bool MotionControlManager::h24exinRead(int32_t* value, int port)
{
    const CardLinkCall api;
    return isOpen() && value && api.mcc_h24exin_read && api.mcc_h24exin_read(m_card, port, value) == 0;
}

bool MotionControlManager::h24exoutWrite(int32_t value, int port)
{
    const CardLinkCall api;
    // The value isn't masked here; all 32 bits are handed to the library.
    return isOpen() && api.mcc_h24exout_write && api.mcc_h24exout_write(m_card, port, value) == 0;
}
