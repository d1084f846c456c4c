#pragma once
// The barcode reader thread.

#include <QThread>

class codeReader : public QThread {
    Q_OBJECT
public:
    static codeReader* ins();

private:
    codeReader();
};
