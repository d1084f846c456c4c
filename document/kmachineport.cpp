/*
 * Holds the installed port in an atomic pointer, without owning it.
 */
#include "document/kmachineport.h"

#include <atomic>

namespace {
std::atomic<KMachinePort*> g_port{nullptr};
}

KMachinePort* KMachinePort::current() { return g_port.load(); }

void KMachinePort::install(KMachinePort* port) { g_port.store(port); }
