/*
 * Exchanges text commands with a motion card through the card link library and keeps a local copy
 * of the axis set-up; a small panel beside it works through a channel of its own. SetPara fills
 * the tables of motors, scales and limits, Config passes the address to the library, and Open then
 * opens the card, defines the axes and reads the stored zeros back. Text commands share one lock,
 * so that a reply belongs to the command just sent. Some motion calls take an index into the motor
 * table and others a motor number, which must not be mixed.
 */
#include "motion/mcctestbasic.h"

#include "base/ovclock.h"
#include "motion/cardcommand.h"
#include "motion/cardlinkbinding.h"
#include "motion/cardreply.h"
#include "motion/motorcommand.h"
#include "motion/variablecommand.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kTcp = 1;
constexpr int kReplySize = 1024;
} // namespace

// ---- basic transport ----

MCC_TEST_BASIC::MCC_TEST_BASIC() = default;
MCC_TEST_BASIC::~MCC_TEST_BASIC() = default;

// Only stores the values and sends nothing to the card. The type number is tested first because
// the static_cast below cannot check the record itself.
bool MCC_TEST_BASIC::SetPara(const TMCCPara* para)
{
    if (!para || para->nType != 2)
        return false;
    const auto* p = static_cast<const TMCCBasicPara*>(para);
    std::memcpy(m_motor, p->nMotor, sizeof m_motor);
    for (int i = 0; i < 3; ++i) {
        m_ppu[i] = p->fPulsePerUnit[i];
        // Limits are kept in pulses: 300 units at 1000 pulses per unit become 300000. A later
        // change of the scale must therefore recompute them.
        m_posLimit[i] = p->fPositiveLimit[i] * m_ppu[i];
        m_negLimit[i] = p->fNegativeLimit[i] * m_ppu[i];
    }
    m_axisValue[0] = p->fAxisValue[0];
    m_axisValue[1] = p->fAxisValue[1];
    std::memcpy(m_axisCode, p->szAxisCode, sizeof m_axisCode);
    std::memset(m_ip, 0, sizeof m_ip);
    // At most 19 bytes are copied into the cleared array, so the text stays zero-terminated even
    // if the source fills its whole field.
    std::memcpy(m_ip, p->szIp, std::min(sizeof m_ip - 1, ::strnlen(p->szIp, sizeof p->szIp)));
    m_port = p->nPort;
    m_workMode = p->nWorkMode;
    m_card = p->nCardNo;
    return true;
}

bool MCC_TEST_BASIC::SetAxisCodes(const char* text)
{
    if (!text)
        return false;
    // The text fills the table row by row: "XYZWXY" puts XYZW in the first row and XY in the
    // second. More than eight characters are cut off, and unused places are zero.
    const size_t n = std::min(std::strlen(text), sizeof m_axisCode);
    std::memset(m_axisCode, 0, sizeof m_axisCode);
    std::memcpy(m_axisCode, text, n);
    return true;
}

// The library is loaded here for card 1 only. With another card number the call succeeds only if
// the library function is already available.
bool MCC_TEST_BASIC::Config()
{
    // An already bound library counts as bound.
    if (m_card == 1) {
        const int bound = loadCardLinkLibrary();
        if (bound != 0 && bound != -2)
            return false;
    }
    const CardLinkCall api;
    return api.mcc_config && api.mcc_config(m_card, kTcp, m_port, m_ip) == 0;
}

// The common path for text commands. True means that the library call returned 0; what the reply
// says is left for the caller to judge. On failure *reply keeps its old value.
bool MCC_TEST_BASIC::exchange(const QString& command, QString* reply)
{
    const CardLinkCall api;
    if (!api.mcc_get_response)
        return false;
    char buffer[kReplySize] = {0};
    // Held for the call only: the buffer is local, so converting it afterwards needs no
    // protection.
    QMutexLocker l(&m_lock);
    if (api.mcc_get_response(m_card, command.toLatin1().constData(), buffer, kReplySize) != 0)
        return false;
    if (reply)
        *reply = QString::fromLatin1(buffer);
    return true;
}

// Sends the axis definitions that follow from the stored parameters, so SetPara has to come first
// if the defaults don't fit. It reports no result.
void MCC_TEST_BASIC::defineAxes()
{
    // In these modes motor slots 4 and 5 become a second X and Y pair, which shares the scales of
    // the first.
    if (m_workMode == 2 || m_workMode == 7) {
        exchange(MotorCommand::axisDefine(m_motor[4], int(m_ppu[0]), "X2"));
        exchange(MotorCommand::axisDefine(m_motor[5], int(m_ppu[1]), "Y2"));
    }
    if (m_workMode == 2 || m_workMode == 4 || m_workMode == 6 || m_workMode == 7) {
        exchange(VariableCommand::setMotorParam(5, 2, 1));
        exchange(VariableCommand::setMotorParam(6, 2, 1));
    }
    const char* letters[] = {"X", "Y", "Z", "W"};
    // The fourth axis takes its scale from m_axisValue, as m_ppu has three entries only. The cast
    // below drops the fraction: 1000.7 is sent as 1000.
    const double scales[] = {m_ppu[0], m_ppu[1], m_ppu[2], m_axisValue[0]};
    for (int i = 0; i < 4; ++i)
        exchange(MotorCommand::axisDefine(m_motor[i], int(scales[i]), letters[i]));
}

// Index 0 reads the saved zero and any other value the second zero; the same index selects the row
// of m_zero.
bool MCC_TEST_BASIC::readZero(int which)
{
    const int x = which == 0 ? VariableCommand::savedZero(1) : VariableCommand::secondZero(1);
    const int y = which == 0 ? VariableCommand::savedZero(2) : VariableCommand::secondZero(2);
    QString rx, ry;
    if (!exchange(VariableCommand::pVar(x), &rx) || !exchange(VariableCommand::pVar(y), &ry))
        return false;
    bool okX = false, okY = false;
    const double vx = CardReply::real(rx, &okX);
    const double vy = CardReply::real(ry, &okY);
    // Both numbers are stored or neither, so the pair never mixes an old coordinate with a new
    // one.
    if (okX && okY) {
        m_zero[which][0] = vx;
        m_zero[which][1] = vy;
    }
    return okX && okY;
}

// True means that the card itself was opened. The set-up commands and zero reads that follow don't
// change the answer; a zero that can't be read keeps its earlier value.
bool MCC_TEST_BASIC::Open()
{
    {
        // The block ends this object's life before exchange creates another one.
        const CardLinkCall api;
        if (!api.mcc_open || api.mcc_open(m_card) != 0)
            return false;
    }
    ov::sleepMs(30);
    exchange(CardCommand::closeGalvoBuffer(1));
    ov::sleepMs(50);
    exchange(CardCommand::coordinateSystem(1));
    defineAxes();
    readZero(0);
    readZero(1);
    // From here on GetBufferCount really asks the card.
    m_initialised = true;
    return true;
}

// The save and the buffer close need a working link, so they go out before mcc_close. The
// initialised flag is cleared even when the close fails.
bool MCC_TEST_BASIC::Close()
{
    exchange(CardCommand::save());
    CloseBuffer();
    const CardLinkCall api;
    m_initialised = false;
    return api.mcc_close && api.mcc_close(m_card) == 0;
}

bool MCC_TEST_BASIC::OpenBuffer()
{
    // An open buffer counts as success and no second open command is sent.
    if (m_bufferOpen)
        return true;
    const bool ok = exchange(CardCommand::openBuffer(1));
    ov::sleepMs(100);
    m_bufferOpen = ok;
    return ok;
}

// Sends the command whatever the flag says, and clears the flag even on failure, so the next
// OpenBuffer sends its command again.
bool MCC_TEST_BASIC::CloseBuffer()
{
    const bool ok = exchange(CardCommand::closeBuffer(1));
    m_bufferOpen = false;
    return ok;
}

// Writes straight into the caller's buffer and passes the command bytes unconverted, but takes the
// same lock as exchange.
bool MCC_TEST_BASIC::GetResponse(char* reply, int size, const char* command)
{
    const CardLinkCall api;
    if (!api.mcc_get_response || !reply || size <= 0 || !command)
        return false;
    QMutexLocker l(&m_lock);
    return api.mcc_get_response(m_card, command, reply, size) == 0;
}

bool MCC_TEST_BASIC::SendCommand(const char* command) { return command && exchange(QString::fromLatin1(command)); }
bool MCC_TEST_BASIC::SendCommand(const QString& command) { return exchange(command); }

bool MCC_TEST_BASIC::LoadCorFile(const char* path, int table)
{
    const CardLinkCall api;
    return api.mcc_gm_load_corfile && path && api.mcc_gm_load_corfile(m_card, path, table, nullptr, nullptr) == 0;
}

bool MCC_TEST_BASIC::FileDownload(const char* path)
{
    const CardLinkCall api;
    return api.mcc_file_download && path && api.mcc_file_download(m_card, path, nullptr, nullptr) == 0;
}

bool MCC_TEST_BASIC::FileUpload(const char* path, int mask)
{
    const CardLinkCall api;
    return api.mcc_file_upload && path && api.mcc_file_upload(m_card, path, mask, nullptr, nullptr) == 0;
}

bool MCC_TEST_BASIC::SendLine(const char* line)
{
    const CardLinkCall api;
    return api.mcc_send_line && line && api.mcc_send_line(m_card, line) == 0;
}

// 0 can also mean that Open hasn't run or that the exchange failed, so it doesn't prove an empty
// buffer.
int MCC_TEST_BASIC::GetBufferCount()
{
    if (!m_initialised)
        return 0;
    QString reply;
    return exchange(CardCommand::motionBufferCount(), &reply) ? CardReply::integer(reply) : 0;
}

bool MCC_TEST_BASIC::DataDownload(const char* data)
{
    const CardLinkCall api;
    // The length comes from strlen, so the data must be zero-terminated and ends at its first zero
    // byte.
    return api.mcc_data_download && data
        && api.mcc_data_download(m_card, data, int(std::strlen(data)), nullptr, nullptr) == 0;
}

bool MCC_TEST_BASIC::DataUpload(void** buffer, int* size, int mask)
{
    const CardLinkCall api;
    return api.mcc_data_upload && buffer && size
        && api.mcc_data_upload(m_card, buffer, size, mask, nullptr, nullptr) == 0;
}

// Takes an axis index from 0 to 3, looks up its motor and divides the pulses by the scale: 25000
// pulses at 1000 per unit give 25. *units is written only on success.
bool MCC_TEST_BASIC::GetAxisPosition(int axis, double* units)
{
    if (axis < 0 || axis > 3 || !units)
        return false;
    const double ppu = axis < 3 ? m_ppu[axis] : m_axisValue[0];
    QString reply;
    bool ok = false;
    // A scale of 0 is refused before the division. The fourth axis starts with 0, so it can't be
    // read until SetPara has supplied a value.
    if (ppu == 0 || !exchange(MotorCommand::position(m_motor[axis]), &reply))
        return false;
    const double pulses = CardReply::real(reply, &ok);
    if (ok)
        *units = pulses / ppu;
    return ok;
}

// Y isn't asked when X fails; if only Y fails, *x has already been written.
bool MCC_TEST_BASIC::GetXYPosition(double* x, double* y) { return GetAxisPosition(0, x) && GetAxisPosition(1, y); }

bool MCC_TEST_BASIC::GetAllPositions(double* four)
{
    if (!four)
        return false;
    bool all = true;
    // The read stands left of &&, so a failed axis doesn't keep the later ones from being read.
    // The entry of a failed axis stays as it was.
    for (int i = 0; i < 4; ++i)
        all = GetAxisPosition(i, &four[i]) && all;
    return all;
}

// Two separate motor commands, and the second is sent even if the first failed. False can
// therefore still mean that one axis moves.
bool MCC_TEST_BASIC::MoveXY(double x, double y)
{
    const bool first = exchange(MotorCommand::moveReal(m_motor[0], MotorCommand::Absolute, x * m_ppu[0]));
    const bool second = exchange(MotorCommand::moveReal(m_motor[1], MotorCommand::Absolute, y * m_ppu[1]));
    return first && second;
}

bool MCC_TEST_BASIC::MoveToXY(const double* xy) { return xy && MoveXY(xy[0], xy[1]); }

// Takes a motor number and pulses, not an axis index and units.
bool MCC_TEST_BASIC::MoveAxis(int motor, int pulses) { return exchange(MotorCommand::moveTo(motor, pulses)); }

bool MCC_TEST_BASIC::JogAxis(int motor, int mode, int pulses)
{
    if (mode == 0)
        return exchange(MotorCommand::moveTo(motor, pulses));
    // pulses plays no part in a jog; only the sign of mode counts.
    return exchange(MotorCommand::jogCode(motor, mode > 0));
}

bool MCC_TEST_BASIC::MoveAxisUnits(int axis, double units, bool relative)
{
    if (axis < 0 || axis > 2)
        return false;
    QString reply;
    bool ok = false;
    // The position is read for absolute moves too, so neither kind of move starts when the card
    // can't report it.
    if (!exchange(MotorCommand::position(m_motor[axis]), &reply))
        return false;
    const double now = CardReply::real(reply, &ok);
    if (!ok)
        return false;
    // With the axis at 20000 pulses, 1000 pulses per unit and units = 5, a relative move aims at
    // 25000 and an absolute one at 5000.
    const double target = (relative ? now : 0) + units * m_ppu[axis];
    // Compared in pulses, and a target exactly on a limit is allowed. Both limits are 0 until
    // SetPara runs, so before that only target 0 passes.
    if (target > m_posLimit[axis] || target < m_negLimit[axis]) {
        qWarning("轴%d目标超出行程: %f", axis + 1, target);
        return false;
    }
    // A relative move sends the distance, not the target computed for the check.
    return exchange(MotorCommand::moveReal(m_motor[axis], relative ? MotorCommand::Relative : MotorCommand::Absolute,
                                           units * m_ppu[axis]));
}

bool MCC_TEST_BASIC::KillAxis(int motor) { return exchange(MotorCommand::kill(motor, MotorCommand::Lower)); }

bool MCC_TEST_BASIC::Activate()
{
    const bool ok = exchange(CardCommand::activate());
    // Blocks the calling thread for 1.5 seconds, even when the command failed.
    ov::sleepMs(1500);
    return ok;
}

bool MCC_TEST_BASIC::StopAxis(int motor) { return exchange(MotorCommand::stop(motor)); }

// -1 is also a possible value of a variable, so the result alone can't tell the two apart.
int MCC_TEST_BASIC::ReadVariable(char letter, int number)
{
    QString reply;
    if (!exchange(VariableCommand::variable(letter, number), &reply))
        return -1;
    bool ok = false;
    const int v = CardReply::integer(reply, &ok);
    return ok ? v : -1;
}

// Takes the present position as a zero pair, in machine units rather than pulses. If the position
// can't be read, the old zero stays.
bool MCC_TEST_BASIC::capture(int which)
{
    double x = 0, y = 0;
    if (!GetXYPosition(&x, &y))
        return false;
    return which == 0 ? SetZero1(x, y) : SetZero2(x, y);
}

bool MCC_TEST_BASIC::CaptureZero1() { return capture(0); }
bool MCC_TEST_BASIC::CaptureZero2() { return capture(1); }

// The local copy changes first and keeps the new values even if a write to the card fails. Both
// writes are tried in any case.
bool MCC_TEST_BASIC::SetZero1(double x, double y)
{
    m_zero[0][0] = x;
    m_zero[0][1] = y;
    const bool first = exchange(VariableCommand::setPVar(VariableCommand::savedZero(1), x));
    const bool second = exchange(VariableCommand::setPVar(VariableCommand::savedZero(2), y));
    return first && second;
}

bool MCC_TEST_BASIC::SetZero2(double x, double y)
{
    m_zero[1][0] = x;
    m_zero[1][1] = y;
    const bool first = exchange(VariableCommand::setPVar(VariableCommand::secondZero(1), x));
    const bool second = exchange(VariableCommand::setPVar(VariableCommand::secondZero(2), y));
    return first && second;
}

// Answers from the local copy without asking the card. Either pointer may be null if that
// coordinate isn't wanted.
bool MCC_TEST_BASIC::GetZero1(double* x, double* y)
{
    if (x)
        *x = m_zero[0][0];
    if (y)
        *y = m_zero[0][1];
    return true;
}

bool MCC_TEST_BASIC::GetZero2(double* x, double* y)
{
    if (x)
        *x = m_zero[1][0];
    if (y)
        *y = m_zero[1][1];
    return true;
}

bool MCC_TEST_BASIC::StopAll()
{
    bool all = true;
    for (int motor : m_motor) {
        // StopAxis comes before &&, so all eight motors get their stop even after one has failed.
        all = StopAxis(motor) && all;
        ov::sleepMs(10);
    }
    return all;
}

// Unlike plain SetPara, this also sends the new axis definitions, so it belongs after Open.
bool MCC_TEST_BASIC::SetParaFromBase(const TMCCPara* para)
{
    if (!SetPara(para))
        return false;
    defineAxes();
    return true;
}

// This call and the port calls below take the value first and the word second, while the library
// expects the word before the value.
bool MCC_TEST_BASIC::GpinRead(int16_t* value, int word)
{
    const CardLinkCall api;
    return api.mcc_gpin_read && value && api.mcc_gpin_read(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::GpoutRead(int16_t* value, int word)
{
    const CardLinkCall api;
    return api.mcc_gpout_read && value && api.mcc_gpout_read(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::GpoutWrite(int value, int word)
{
    const CardLinkCall api;
    return api.mcc_gpout_write && api.mcc_gpout_write(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::L32exinRead(int32_t* value, int word)
{
    const CardLinkCall api;
    return api.mcc_l32exin_read && value && api.mcc_l32exin_read(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::L32exoutRead(int32_t* value, int word)
{
    const CardLinkCall api;
    return api.mcc_l32exout_read && value && api.mcc_l32exout_read(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::L32exoutWrite(int32_t value, int word)
{
    const CardLinkCall api;
    return api.mcc_l32exout_write && api.mcc_l32exout_write(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::H24exinRead(int32_t* value, int word)
{
    const CardLinkCall api;
    return api.mcc_h24exin_read && value && api.mcc_h24exin_read(m_card, word, value) == 0;
}

bool MCC_TEST_BASIC::H24exoutWrite(int32_t value, int word)
{
    const CardLinkCall api;
    return api.mcc_h24exout_write && api.mcc_h24exout_write(m_card, word, value) == 0;
}

// ---- test panel ----

TestMotionControlManager::TestMotionControlManager() = default;
TestMotionControlManager::~TestMotionControlManager() = default;

// The new channel is built from the present address and port before the assignment destroys an
// earlier one. The name hides QObject::connect inside this class.
void TestMotionControlManager::connect()
{
    m_channel = std::make_unique<UserAxisControlManager>(1, 1, address.toLatin1().constData(), port);
}

// The channel object stays after closing, so later calls still reach it rather than the null
// branch.
void TestMotionControlManager::close()
{
    if (m_channel)
        m_channel->saveAndClose();
}

// Without a channel the answer is an empty string.
QString TestMotionControlManager::getResponse(const QString& strCmd)
{
    return m_channel ? m_channel->getResponseLogged(strCmd) : QString();
}

void TestMotionControlManager::setSpeed(int axis, double value)
{
    if (m_channel)
        m_channel->sendCardCommand(VariableCommand::jogSpeed3(axis, value));
}

void TestMotionControlManager::testButton(const QString& _value)
{
    qInfo().noquote() << _value;
    bool ok = false;
    const double v = _value.toDouble(&ok);
    if (ok && std::isfinite(v))
        setSpeed(1, v);
}

void TestMotionControlManager::moveToXYPos()
{
    if (m_channel)
        m_channel->moveToXY(fXMoveToPos(), fYMoveToPos());
}

void TestMotionControlManager::oneAxisMove()
{
    // The selection counts from 0 and the channel's axes from 1, so selection 0 moves axis 1.
    if (m_channel)
        m_channel->moveTo(nSelectAxisNum() + 1, fOneAxisMoveValue());
}

void TestMotionControlManager::oneAxisStopMove()
{
    if (m_channel)
        m_channel->stopAxis(nSelectAxisNum() + 1);
}

void TestMotionControlManager::getXYZWPosition()
{
    if (!m_channel)
        return;
    // The order must match axes 1 to 4, as the loop picks the setter by axis - 1.
    void (TestMotionControlManager::*setters[])(const double&) = {
        &TestMotionControlManager::setFXPos, &TestMotionControlManager::setFYPos, &TestMotionControlManager::setFZPos,
        &TestMotionControlManager::setFWPos};
    for (int axis = 1; axis <= 4; ++axis) {
        double p = 0;
        // The member pointer is taken out of the table before the call: gcc 12's bounds check
        // miscompiles a call through an indexed table (scripts/repro/gcc12-pmf-bounds.cpp).
        const auto set = setters[axis - 1];
        // An axis that can't be read keeps its last shown position.
        if (m_channel->getAxisPosition(axis, &p))
            (this->*set)(p);
    }
}

void TestMotionControlManager::getOneAxisPosition()
{
    const int axis = nSelectAxisNum() + 1;
    double p = 0;
    // The channel is tested before it is used, and the range test leaves axis 4 as the only case
    // for the default branch below.
    if (!m_channel || axis < 1 || axis > 4 || !m_channel->getAxisPosition(axis, &p))
        return;
    switch (axis) {
    case 1: setFXPos(p); break;
    case 2: setFYPos(p); break;
    case 3: setFZPos(p); break;
    default: setFWPos(p); break;
    }
}

bool TestMotionControlManager::upLoadFile()
{
    // encodeName turns the path into the platform's file name encoding. A missing channel is
    // reported as a failed upload.
    const bool ok = m_channel && m_channel->fileUpload(QFile::encodeName(uploadPath).constData(), 5);
    qInfo(ok ? "文件加载成功!" : "文件上传失败!");
    return ok;
}
