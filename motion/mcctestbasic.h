/*
 * Declares parameter records, a transport interface with harmless defaults, one implementation
 * that speaks to a card, and a Qt object for a test panel. A caller fills a TMCCBasicPara, passes
 * it to SetPara, then calls Config and Open; buffer, motion and zero calls follow, and Close ends
 * the session. The implementation remembers scales, limits, zeros and buffer state, so several
 * getters answer without the card. The panel doesn't use this transport: it owns a
 * UserAxisControlManager, made by its connect.
 */
#pragma once
// Bench tools of the card layer, not used by the program: an abstract card transport in the
// shape of the flying-scan library's, its basic implementation over the card link library,
// and a small test panel over one card command channel.

#include "base/ovproperty.h"
#include "motion/useraxiscontrolmanager.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// Base of the transport's parameter records.
struct TMCCPara {
    // Virtual, so that a record can be deleted through a pointer to this base.
    virtual ~TMCCPara() = default;
    // The tag that tells which derived record this is; SetPara of the basic transport refuses 0.
    int nType = 0;
};

// The record the basic transport takes (type 2). Travel limits in machine units.
struct TMCCBasicPara : TMCCPara {
    // Setting the tag here is what makes the cast in SetPara valid. Another record type needs a
    // different number.
    TMCCBasicPara() { nType = 2; }
    // Values 2, 4, 6 and 7 change which lines defineAxes sends.
    int nWorkMode = 0;
    int nCardNo = 1;
    int nLinkType = 1;
    int nPort = 5000;
    // Room for 19 characters and the closing zero.
    char szIp[20] = "192.6.6.6";
    // Slots 0 to 3 hold the motors of X, Y, Z and W; slots 4 and 5 hold those of X2 and Y2 in work
    // modes 2 and 7.
    int nMotor[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    double fPulsePerUnit[3] = {1000, 1000, 1000}; // X, Y, Z
    // The first entry is the W scale in pulses per unit. While it is 0, the W position can't be
    // read.
    double fAxisValue[2] = {0, 0};
    // SetPara multiplies the limits by the scale: 1e6 units at 1000 pulses per unit give 1e9
    // pulses.
    double fPositiveLimit[3] = {1e6, 1e6, 1e6};
    double fNegativeLimit[3] = {-1e6, -1e6, -1e6};
    char szAxisCode[2][4] = {{'X', 'Y', 'Z', 'W'}, {'X', 'Y', 'Z', 'W'}};
};

// Every default body answers false or does nothing.
class HIMCCBase {
public:
    virtual ~HIMCCBase() = default;
    virtual bool SetPara(const TMCCPara*) { return false; }
    virtual bool SetAxisCodes(const char*) { return false; }
    virtual bool Config() { return false; }
    virtual bool Open() { return false; }
    virtual bool Close() { return false; }
    virtual bool OpenBuffer() { return false; }
    virtual bool CloseBuffer() { return false; }
    virtual bool IsBufferOpen() { return false; }
    virtual double GetPulsePerUnitX() { return 0; }
    virtual double GetPulsePerUnitY() { return 0; }
    virtual double GetPulsePerUnitZ() { return 0; }
    virtual bool GetResponse(char*, int, const char*) { return false; }
    // The two overloads belong together: a derived class that declares only one of them hides the
    // other.
    virtual bool SendCommand(const char*) { return false; }
    virtual bool SendCommand(const QString&) { return false; }
    virtual bool LoadCorFile(const char*, int) { return false; }
    virtual bool FileDownload(const char*) { return false; }
    virtual bool FileUpload(const char*, int) { return false; }
    virtual bool SendLine(const char*) { return false; }
    virtual int GetBufferCount() { return 0; }
    virtual bool DataDownload(const char*) { return false; }
    virtual bool DataUpload(void**, int*, int) { return false; }
    virtual bool GetAxisPosition(int, double*) { return false; }
    virtual bool GetXYPosition(double*, double*) { return false; }
    virtual bool GetAllPositions(double*) { return false; }
    virtual bool MoveXY(double, double) { return false; }
    virtual bool MoveAxis(int, int) { return false; }
    virtual bool MoveToXY(const double*) { return false; }
    virtual bool JogAxis(int, int, int) { return false; }
    virtual bool MoveAxisUnits(int, double, bool) { return false; }
    virtual bool KillAxis(int) { return false; }
    virtual bool Activate() { return false; }
    virtual bool StopAxis(int) { return false; }
    // The default is 0, while the basic transport answers -1 on failure.
    virtual int ReadVariable(char, int) { return 0; }
    virtual bool CaptureZero1() { return false; }
    virtual bool CaptureZero2() { return false; }
    virtual bool SetZero1(double, double) { return false; }
    virtual bool SetZero2(double, double) { return false; }
    virtual bool GetZero1(double*, double*) { return false; }
    virtual bool GetZero2(double*, double*) { return false; }
    virtual bool Reserved() { return false; }
    virtual bool StopAll() { return false; }
    virtual bool SetParaFromBase(const TMCCPara*) { return false; }
};

// Implements the interface for one card. Apart from the mutex around text exchanges its state has
// no protection, so flags and tables should be used from one thread. The QMutex member also makes
// it non-copyable.
class MCC_TEST_BASIC : public HIMCCBase {
public:
    MCC_TEST_BASIC();
    ~MCC_TEST_BASIC() override;

    bool SetPara(const TMCCPara* para) override;
    bool SetAxisCodes(const char* text) override;
    bool Config() override;
    bool Open() override;
    bool Close() override;
    bool OpenBuffer() override;
    bool CloseBuffer() override;
    // Reports the flag kept by OpenBuffer and CloseBuffer, without asking the card.
    bool IsBufferOpen() override { return m_bufferOpen; }
    double GetPulsePerUnitX() override { return m_ppu[0]; }
    double GetPulsePerUnitY() override { return m_ppu[1]; }
    double GetPulsePerUnitZ() override { return m_ppu[2]; }
    bool GetResponse(char* reply, int size, const char* command) override;
    bool SendCommand(const char* command) override;
    bool SendCommand(const QString& command) override;
    bool LoadCorFile(const char* path, int table) override;
    bool FileDownload(const char* path) override;
    bool FileUpload(const char* path, int mask) override;
    bool SendLine(const char* line) override;
    int GetBufferCount() override;
    bool DataDownload(const char* data) override;
    bool DataUpload(void** buffer, int* size, int mask) override;
    bool GetAxisPosition(int axis, double* units) override;
    bool GetXYPosition(double* x, double* y) override;
    bool GetAllPositions(double* four) override;
    bool MoveXY(double x, double y) override;
    bool MoveAxis(int motor, int pulses) override;
    bool MoveToXY(const double* xy) override;
    // mode 0: absolute move to `pulses`; above 0 a jog "+", below 0 a jog "-".
    bool JogAxis(int motor, int mode, int pulses) override;
    // Axis index 0-2 (X, Y, Z): within the travel limits only.
    bool MoveAxisUnits(int axis, double units, bool relative) override;
    bool KillAxis(int motor) override;
    bool Activate() override;
    bool StopAxis(int motor) override;
    // -1 when the exchange failed or the reply is no number.
    int ReadVariable(char letter, int number) override;
    bool CaptureZero1() override;
    bool CaptureZero2() override;
    bool SetZero1(double x, double y) override;
    bool SetZero2(double x, double y) override;
    bool GetZero1(double* x, double* y) override;
    bool GetZero2(double* x, double* y) override;
    bool StopAll() override;
    bool SetParaFromBase(const TMCCPara* para) override;

    // The virtual methods from here on aren't part of HIMCCBase, so they can be reached only
    // through this class or one derived from it.
    virtual QString Name() const { return QStringLiteral("MCC_TEST_BASIC"); }
    virtual int WorkMode() const { return m_workMode; }
    virtual int CardNo() const { return m_card; }
    virtual int Port() const { return m_port; }
    virtual QString Ip() const { return QString::fromLatin1(m_ip); }
    // True between a successful Open and the next Close.
    virtual bool Initialised() const { return m_initialised; }
    virtual bool GpinRead(int16_t* value, int word);
    virtual bool GpoutRead(int16_t* value, int word);
    virtual bool GpoutWrite(int value, int word);
    virtual bool L32exinRead(int32_t* value, int word);
    virtual bool L32exoutRead(int32_t* value, int word);
    virtual bool L32exoutWrite(int32_t value, int word);
    virtual bool H24exinRead(int32_t* value, int word);
    virtual bool H24exoutWrite(int32_t value, int word);

private:
    // The reply of one exchange; false when it failed.
    bool exchange(const QString& command, QString* reply = nullptr);
    // Sends the definitions of X, Y, Z and W and, depending on the work mode, the lines for the
    // second pair.
    void defineAxes();
    // which is 0 for the first zero and 1 for the second. It is also the row in m_zero, so other
    // values must not be passed.
    bool readZero(int which);
    bool capture(int which);

    int m_workMode = 0;
    // Goes as the first argument into the library calls, so changing it after Open would address
    // another card.
    int m_card = 1;
    int m_linkType = 1;
    int m_port = 5000;
    char m_ip[20] = {0};
    // Indexed by axis slot; the entries are the motor numbers used in the commands.
    int m_motor[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    double m_ppu[3] = {1000, 1000, 1000};
    double m_axisValue[2] = {0, 0};
    double m_posLimit[3] = {0, 0, 0}; // pulses
    double m_negLimit[3] = {0, 0, 0};
    char m_axisCode[2][4] = {{0}, {0}};
    // First index is the zero, second is X or Y; values are in machine units.
    double m_zero[2][2] = {{0, 0}, {0, 0}};
    // Taken by exchange and GetResponse. It isn't recursive, so calling either of them while
    // holding it would deadlock.
    QMutex m_lock;
    // What the last open or close command left behind, not a state read from the card.
    bool m_bufferOpen = false;
    bool m_initialised = false;
};

// A test panel over one card command channel.
class TestMotionControlManager : public QObject {
    Q_OBJECT
    OV_PROPERTY(double, fXMoveToPos, setFXMoveToPos, 88)
    OV_PROPERTY(double, fYMoveToPos, setFYMoveToPos, 120)
    OV_PROPERTY(double, fOneAxisMoveValue, setFOneAxisMoveValue, 100)
    OV_PROPERTY(int, nSelectAxisNum, setNSelectAxisNum, 0)
    OV_PROPERTY(double, fXPos, setFXPos, 0)
    OV_PROPERTY(double, fYPos, setFYPos, 0)
    OV_PROPERTY(double, fZPos, setFZPos, 0)
    OV_PROPERTY(double, fWPos, setFWPos, 0)
public:
    TestMotionControlManager();
    ~TestMotionControlManager() override;

    // Where connect goes and what upLoadFile writes; set by the caller.
    QString address = QStringLiteral("192.6.6.6");
    // Address and port are read when connect runs; a change takes effect at the next connect.
    int port = 5000;
    QString uploadPath = QStringLiteral("D:/work/lastCnc.txt");

    void connect();
    void close();
    void setSpeed(int axis, double value);
    // Null before the first connect. The panel keeps ownership, and another connect invalidates
    // the pointer.
    UserAxisControlManager* channel() const { return m_channel.get(); }

    Q_INVOKABLE QString getResponse(const QString& strCmd);
    // Reads the text as a number and uses it as the speed of axis 1.
    Q_INVOKABLE void testButton(const QString& _value);
    Q_INVOKABLE void moveToXYPos();
    Q_INVOKABLE void oneAxisMove();
    Q_INVOKABLE void oneAxisStopMove();
    // Refreshes the four position properties; getOneAxisPosition refreshes just the selected one.
    Q_INVOKABLE void getXYZWPosition();
    Q_INVOKABLE void getOneAxisPosition();
    Q_INVOKABLE bool upLoadFile();

private:
    // Empty until connect, so methods that use it must test it first.
    std::unique_ptr<UserAxisControlManager> m_channel;
};
