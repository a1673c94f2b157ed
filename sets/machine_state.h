// The machine and its state, as the system tells them without root.
#pragma once

#include "record.h"

namespace kelbo_sets {

machine read_machine();

// The state now, with the pinned core CPU's governor and clock where the system gives them.
// CHILDREN_CPU_SECONDS is the processor time of the runs so far, which the other processes'
// time (on Windows) leaves out; the first call marks the start of the set.
state read_state(int cpu, double children_cpu_seconds);

// The time of day now in UTC, 2026-12-26T09:10:11Z.
std::string utc_now();

}  // namespace kelbo_sets
