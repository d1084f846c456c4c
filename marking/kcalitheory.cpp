/*
 * Publishes one sink pointer through an atomic; the caller keeps ownership of it.
 */
#include "marking/kcalitheory.h"

#include <atomic>

namespace {
std::atomic<CaliTheorySink*> g_sink{nullptr};
}

namespace ov {
CaliTheorySink* caliTheorySink() { return g_sink; }
void setCaliTheorySink(CaliTheorySink* sink) { g_sink = sink; }
} // namespace ov
