/*
 * Keeps the gas and periodic-output flags on the object's own thread: a change from another thread
 * is queued to it, so the setters run where the interface reads them. Switching the gas also
 * writes the first card's output word.
 */
#include "motion/iosignal.h"

#include "motion/usercardcontrolmanager.h"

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

void IOSignal::switchGas(bool on)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    // The last polled word is the base and just the gas bit changes, so the other outputs keep
    // their polled state: 0x0014 goes out as 0x1014 when switched on.
    const int word = t->cardOutputState().value(0);
    // The table addresses the first card through head index 1.
    if (t->channel(0))
        t->setcardOutputState(1, on ? word | kGasBit : word & ~kGasBit);
    if (QThread::currentThread() == thread())
        setBUseGasSignal(on);
    else
        QMetaObject::invokeMethod(
            this, [this, on] { setBUseGasSignal(on); }, Qt::QueuedConnection);
}
