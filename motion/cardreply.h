#pragma once
// Readers of card replies. Each tells through ok whether a number was there: an
// acknowledgement ("[CNC]", "[ERR]"), an empty text or a blank reads as 0 and not ok.

#include <QString>

struct CardReply {
    // Flags ("M%d05"): the leading decimal digits.
    static int flag(const QString& reply, bool* ok = nullptr);
    // Words, variables and counts: the whole text as a decimal integer (32-bit words
    // written unsigned wrap into int).
    static int integer(const QString& reply, bool* ok = nullptr);
    // Positions: a real number; not finite is no number.
    static double real(const QString& reply, bool* ok = nullptr);

    // "@G%d<PR" / "@M%d<PR": first field the count, "B" anywhere means still executing.
    struct BufferState {
        int count = 0;
        bool countValid = false;
        bool busy = false;
    };
    static BufferState bufferState(const QString& reply);

    // "#%dMI": "MSTS:%d PCMD:%d PACT:%d VCMD:%lf VACT:%lf".
    struct MotorInfo {
        bool valid = false;
        int status = 0;
        int commanded = 0;
        int actual = 0;
        double commandedVelocity = 0;
        double actualVelocity = 0;
        bool positiveLimit() const { return status & (1 << 0); }
        bool negativeLimit() const { return status & (1 << 1); }
        bool enabled() const { return status & (1 << 5); }
        bool followingError() const { return status & (1 << 8); }
        bool driveAlarm() const { return status & (1 << 10); }
    };
    static MotorInfo motorInfo(const QString& reply);
};
