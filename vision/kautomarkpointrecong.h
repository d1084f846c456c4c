#pragma once
// Automatic mark-offset test thread.

#include <QThread>

class KAutoMarkPointRecong : public QThread {
    Q_OBJECT
public:
    static KAutoMarkPointRecong* ins();

private:
    KAutoMarkPointRecong();
};
