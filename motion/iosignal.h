#pragma once
// The IO pin flags.

#include <QObject>

class IOSignal : public QObject {
    Q_OBJECT
public:
    static IOSignal* ins();

private:
    IOSignal();
};
