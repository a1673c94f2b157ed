// Whether two records are of one machine and one program: then a difference between them is
// the machine's own drift between the sets, not a difference of machines.
#pragma once

#include "record.h"

namespace kelbo_sets {

// The same processor, number of cores, architecture, kernel and system, the same program by
// its SHA-256, and the same launcher, which runs the program otherwise where it differs.
bool same_machine_and_program(const record& a, const record& b);

}  // namespace kelbo_sets
