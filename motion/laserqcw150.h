#pragma once
// The QCW150 laser source: framed binary commands written as upper-case hexadecimal text and a
// carriage return, 9600 baud 8N1.
//
// Frame: FE FE FE 68, command (16 bits, FF FF), argument byte, 00, data length n (16 bits),
// n data bytes, CRC-16/MODBUS of the bytes from the command to the data (high byte first), 55.

#include "motion/laserinterface.h"

#include <QByteArray>
#include <QMutex>

namespace qcw150 {

enum Argument : quint8 { SetValues = 0x60, OpenGate = 0x61, CloseGate = 0x62, Accepted = 0xE1, Refused = 0xE2 };

quint16 crc16(const QByteArray& bytes); // CRC-16/MODBUS
QByteArray frame(quint8 argument, const QByteArray& data = QByteArray());
QByteArray gateFrame(bool open);
// Frequency, duty and power as big-endian single-precision values.
QByteArray setFrame(double freq, double duty, double power);
// The frame as written: "%02X" per byte and a carriage return.
QByteArray toText(const QByteArray& frame);
// The argument byte of a well-formed answer (header, length, CRC, trailer checked), -1 else.
int answerArgument(const QByteArray& text);

} // namespace qcw150

class Laser_QCW150 : public LaserInterFace {
public:
    Laser_QCW150() = default;
    ~Laser_QCW150() override;

    bool connect(const QString& port) override;
    bool setGate(bool open) override;
    bool setFreq(double freq) override;
    bool setPower(double power) override;
    bool setDuty(double duty) override;
    int freq() override { return int(m_freq); }
    int power() override { return int(m_power); }
    int duty() override { return int(m_duty); }
    bool setFpd(double freq, double power, double duty) override;
    bool isConnected() override { return m_fd >= 0; }

private:
    void closePort();
    bool writeAll(const QByteArray& bytes);
    // One answer up to its carriage return, within the read time-out.
    QByteArray readAnswer();
    bool sendValues();

    int m_fd = -1;
    double m_freq = 0;
    double m_duty = 0;
    double m_power = 0;
};
