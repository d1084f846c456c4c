#pragma once
// Waiting for one axis of a card table card to finish its move.

namespace ov {

// Blocks the caller: 20 ms, then until the axis's move is done (at most 60000 ms, result 1),
// then until it is in position (polled every 20 ms, at most 5000 ms more, result 2); 0 when
// both came. card is 1 or 2 (the card table's card index card - 1); 1 when it has no channel.
int waitAxisDone(int card, int axis);

} // namespace ov
