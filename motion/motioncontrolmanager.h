#pragma once
// Link-level half of a card command channel: the connection data of one card slot, the
// buffer flags, and the exchanges through the bound card link library, serialised by the
// channel's own lock.

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>

class MotionControlManager {
public:
    MotionControlManager();
    virtual ~MotionControlManager();
    MotionControlManager(const MotionControlManager&) = delete;
    MotionControlManager& operator=(const MotionControlManager&) = delete;

    virtual bool setConfig(int card, int linkType, const char* ip, int port);
    virtual bool setAxisCodes(const char* text);
    // Binds the library, then configures the slot; false when either fails.
    virtual bool configLink();
    virtual bool open();
    // "save", both motion buffers closed, the slot closed. The open flag stays.
    virtual bool saveAndClose();
    virtual bool open2();
    virtual bool saveAndClose2();
    // False at once when the buffer is open already. Waits 100 ms after the exchange.
    virtual bool openBuffer();
    virtual bool closeBuffer();
    virtual bool openBuffer2();
    virtual bool closeBuffer2();
    virtual bool getResponseRaw(char* reply, int size, const char* command);
    virtual bool getResponseInto(char* reply, int size, const QString& command);
    // The main exchange: reply and error keep the caller's texts on failures that carry
    // no text of their own (closed channel, receive failed).
    virtual bool GetResponse(const QString& command, QString& reply, QString& error);
    // True when the exchange went through and the card did not answer "[ERR]".
    virtual bool sendCommand(const QString& command);
    virtual bool loadCorrectionFile(const char* path, int table);
    virtual bool fileDownload(const char* path);
    virtual bool fileUpload(const char* path, int mask);
    // Downloads the text without its terminating NUL.
    virtual bool dataDownload(const char* data);
    // The block comes from the library: hand it back with CardLinkApi::ins().mcc_data_free.
    virtual bool dataUpload(void** buffer, int* size, int mask);
    virtual bool sendLine(const QString& line);
    virtual int getGalvoBufferCount1();
    virtual int getGalvoBufferCount2();
    virtual bool isGalvoBufferBusy(int buffer);
    virtual bool isMotionBufferBusy(int buffer);
    virtual bool isGalvoBufferFull();
    virtual bool isGalvoBufferEmpty();
    virtual bool getAxisPosition(int axis, double* position) = 0;
    virtual bool moveToXY(double x, double y) = 0;
    virtual bool moveTo(int axis, double position) = 0;
    virtual bool jog(int axis, bool positive);
    virtual bool moveStep(int axis, double step) = 0;
    virtual bool killAxis(int axis);
    // "a", then 1500 ms for the drives to come up.
    virtual bool activate();
    virtual bool stopAxis(int axis);
    virtual bool saveCurrentXY(double* x, double* y) = 0;
    virtual bool setSavedXY(double x, double y) = 0;
    virtual bool getSavedXY(double* x, double* y) = 0;
    virtual bool stopAxisWait(int axis, int ms);
    virtual bool gpinRead(int16_t* value, int port);
    virtual bool gpoutRead(int16_t* value, int port);
    virtual bool gpoutWrite(int value, int port);
    virtual bool l32exinRead(int32_t* value, int port);
    virtual bool l32exoutWrite(int32_t value, int port);
    virtual bool l32exoutRead(int32_t* value, int port);
    virtual bool h24exinRead(int32_t* value, int port);
    virtual bool h24exoutWrite(int32_t value, int port);
    virtual bool isOpen() const { return m_open; }
    // A card that did not answer in time at shutdown: the channel counts as closed from now on,
    // so what follows sends it nothing (and waits neither for it nor for its lock).
    void giveUp()
    {
        m_givenUp = true;
        m_open = false;
        m_secondOpen = false;
    }
    bool givenUp() const { return m_givenUp; }
    virtual bool isBufferOpen() const { return m_bufferOpen; }
    virtual bool isBuffer2Open() const { return m_buffer2Open; }

    int cardNumber() const { return m_card; }
    // The last exchange could not reach the card (sending or receiving failed after the link
    // library's own repair); any answer of the card clears it.
    bool linkLost() const { return m_linkLost; }

protected:
    // One request and its reply; the caller holds m_lock. Returns the library's code
    // (-1 when the library is not bound).
    int exchangeLocked(const char* command, char* reply, int size);
    // The same, taking the lock.
    int exchange(const char* command, char* reply, int size);
    int galvoBufferCount(int buffer, bool flag);
    // Takes the link state from a library result: -1 and -4 lost, 0 and -3 answered.
    void noteLink(int code);

    QMutex m_lock; // one request/reply pair of this card at a time

private:
    bool bufferExchange(const char* command);

    std::atomic<int> m_card{1};
    int m_linkType = 0;
    int m_port = 0;
    char m_ip[20] = {0};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_bufferOpen{false};
    std::atomic<bool> m_secondOpen{false};
    std::atomic<bool> m_givenUp{false};
    std::atomic<bool> m_buffer2Open{false};
    std::atomic<bool> m_linkLost{false};
    char m_axisCodes[2][4] = {{0}, {0}};
    char m_replyArea[1024] = {0};
};
