#pragma once
// The galvo drilling mode (0 = mode one, 1 = mode two), kept in the main configuration as
// "galvoDrillMode". A job reads it once at its start.

#include <QObject>

#include <atomic>

class KGalvoDrillMode : public QObject {
    Q_OBJECT
public:
    static KGalvoDrillMode* ins();

public slots:
    int mode() const { return m_mode; }
    // Stored without a change notification.
    void setMode(int mode) { m_mode = mode; }

private:
    KGalvoDrillMode();
    std::atomic<int> m_mode{0};
};
