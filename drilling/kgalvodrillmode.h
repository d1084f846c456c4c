#pragma once
// The galvo drilling mode (0 = mode one, 1 = mode two).

#include <QObject>

class KGalvoDrillMode : public QObject {
    Q_OBJECT
public:
    static KGalvoDrillMode* ins();

    Q_INVOKABLE int mode() const { return m_mode; }
    // Stored without a change notification.
    Q_INVOKABLE void setMode(int mode) { m_mode = mode; }

private:
    KGalvoDrillMode();
    int m_mode = 0;
};
