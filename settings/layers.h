#pragma once
// The drawing's layers (pens): every per-layer table holds one entry for each.

namespace ov {

constexpr int kLayerCount = 64;

} // namespace ov
