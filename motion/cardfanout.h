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

// The same, each card on a thread of its own, waiting at most waitMs (real time, as the card
// link's time-outs) for all of them. Returns the cards whose work had not ended by then; their
// threads go on with their own copy of the handle and of work, and end with that work.
// done, when given, runs on the thread of the last card to finish (also after the return).
QList<MccHandle> toEachCardWithin(const QList<MccHandle>& cards, int waitMs,
                                  const std::function<void(const MccHandle&)>& work,
                                  const std::function<void()>& done = {});

// The shutdown's form: each card on a thread of its own, waited for at most one receive
// time-out of the card link; a card whose work has not ended by then is given up (logged), so
// the rest of the shutdown sends it nothing and waits for nothing of it.
void toEachCardOrGiveUp(const QList<MccHandle>& cards, const std::function<void(const MccHandle&)>& work);

} // namespace ov
