#include "motion/motioncontrolmanager.h"

MotionControlManager::MotionControlManager(int cardNo, QObject* parent) : QObject(parent), m_cardNo(cardNo) {}

bool MotionControlManager::open()
{
    m_open = false;
    return false;
}

void MotionControlManager::close() { m_open = false; }
