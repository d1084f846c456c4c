#pragma once
// Automatic galvo calibration thread.

#include <QThread>

class KAutoGalvoCali : public QThread {
    Q_OBJECT
public:
    static KAutoGalvoCali* ins();

private:
    KAutoGalvoCali();
};
