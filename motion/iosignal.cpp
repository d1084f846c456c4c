#include "motion/iosignal.h"

#include <QThread>

IOSignal* IOSignal::ins()
{
    static IOSignal instance;
    return &instance;
}

IOSignal::IOSignal() = default;

void IOSignal::setOutPin(int i, bool on)
{
    switch (i) {
    case 0: setOutPin10(on); break;
    case 1: setOutPin11(on); break;
    case 2: setOutPin13(on); break;
    case 3: setOutPin14(on); break;
    case 4: setOutPin15(on); break;
    default: break;
    }
}

void IOSignal::postOutPin(int i, bool on)
{
    if (QThread::currentThread() == thread())
        setOutPin(i, on);
    else
        QMetaObject::invokeMethod(
            this, [this, i, on] { setOutPin(i, on); }, Qt::QueuedConnection);
}
