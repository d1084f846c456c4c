#pragma once
// One command channel to a motion card. This build has no card link, so a channel never
// opens and every exchange reports "not connected".

#include <QObject>
#include <QString>

class MotionControlManager : public QObject {
    Q_OBJECT
public:
    explicit MotionControlManager(int cardNo, QObject* parent = nullptr);

    int cardNo() const { return m_cardNo; }
    bool isOpen() const { return m_open; }
    // Returns false: no card is reachable here.
    bool open();
    void close();

private:
    int m_cardNo;
    bool m_open = false;
};
