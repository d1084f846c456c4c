#pragma once
// The command channel of one motion card: axis motion in machine units, the saved XY
// reference, IO words and the text exchange that every card user of the program goes
// through. Shared as MccHandle.

#include "motion/motioncontrolmanager.h"

#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class UserAxisControlManager : public MotionControlManager {
public:
    // Configures and opens the card's link slot at once; read isOpen afterwards.
    UserAxisControlManager(int card, int linkType, const char* ip, int port);
    // A channel of the card number only, not connected yet (setConfig, configLink, open).
    explicit UserAxisControlManager(int card);
    ~UserAxisControlManager() override;

    int cardNo() const { return m_nCardNo; }

    bool getAxisPosition(int axis, double* position) override;
    bool moveToXY(double x, double y) override;
    bool moveTo(int axis, double position) override;
    bool moveStep(int axis, double step) override;
    bool saveCurrentXY(double* x, double* y) override;
    bool setSavedXY(double x, double y) override;
    bool getSavedXY(double* x, double* y) override;

    // " " when not connected, "" when the exchange failed, else the card's reply.
    QString sendCardCommand(const QString& command);
    // The reply, or the error text; both logged.
    QString getResponseLogged(const QString& command);
    // One step of a sequence: a pause (logical ms) before the command.
    struct SequenceStep {
        QString command;
        int pauseBeforeMs = 0;
    };
    // Sends the commands in order while holding the channel's lock for the whole sequence, so
    // that no other sender's command comes in between. The replies as sendCardCommand gives
    // them; nothing is sent (and every reply is " ") when the channel is not open.
    QStringList sendCardSequence(const QList<SequenceStep>& steps);
    // Pulses per machine unit of the axis on this card; 0 for a card other than 1 or 2.
    double getAxisSubdivide(int axis);
    bool isInPosition(int axis);
    bool isMoveDone(int axis);
    QString getMotorInfo(int axis);
    // IO words; ok tells whether the card gave a number (the result is 0 otherwise).
    int getInputState(bool* ok = nullptr);
    int getOutputState(bool* ok = nullptr);
    int getExInputState(bool* ok = nullptr);
    int getExOutputState(bool* ok = nullptr);
    bool setOutputState(int value);
    bool setExOutputState(int value);
    // Read-modify-write of one output bit under the channel lock; nothing is written when
    // the word could not be read.
    bool setOutputPinState(int pin, bool on);
    bool setExOutputPinState(int pin, bool on);
    bool setAxisScale(int axis, double scale);
    bool reconnect();

    // Compatibility with the card table: closes the slot when the channel is open.
    void close();

private:
    // The axis position in machine units, unrounded; false when it could not be read.
    bool readPosition(int axis, double* units);
    // Pulses of a distance on an axis; false when the factor or the result is unusable.
    bool toPulses(int axis, double units, int* pulses);
    bool setBit(bool extension, int pin, bool on);
    int readWord(const QString& command, bool* ok);
    bool replyAccepted(const QString& reply) const;

    int m_nCardNo = 1;
    int m_linkType = 1;
    char m_ip[20] = {0};
    int m_port = 0;
    mutable QMutex m_savedLock;
    double m_savedX = 0;
    double m_savedY = 0;
};

using MccHandle = QSharedPointer<UserAxisControlManager>;
