#pragma once
// Lines that must reach every card at once (stops, the kills of shutdown).

#include "motion/useraxiscontrolmanager.h"

#include <QList>

#include <functional>

namespace ov {

// Runs work for each channel on a thread of its own and returns when all are done: a card
// that does not answer (and its link's repair) holds only its own lines, never another card's.
// One channel runs on the caller's thread.
void toEachCard(const QList<MccHandle>& cards, const std::function<void(const MccHandle&)>& work);

} // namespace ov
