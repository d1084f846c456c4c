#include "line/codereader.h"

codeReader* codeReader::ins()
{
    static codeReader instance;
    return &instance;
}

codeReader::codeReader() = default;

void codeReader::fromJson(const QJsonObject& o) { ov::readSection(this, o, &QThread::staticMetaObject); }

QJsonObject codeReader::toJson() const { return ov::writeSection(this, &QThread::staticMetaObject); }

void codeReader::onClickConnect()
{
    if (!isRunning())
        start();
}

void codeReader::run() {}
