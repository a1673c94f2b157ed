// What makes a set doubtful, each said with what to do about it, and what is worth knowing
// of it but does not. A warning never stops a set.
#pragma once

#include <string>
#include <vector>

#include "record.h"

namespace kelbo_sets {

std::vector<std::string> warnings_of(const record& r);
// The machine's state that its accounts show did not touch the set's core (the load average,
// on Windows the other processes' time on every core), and what of the core --cpu named.
std::vector<std::string> notes_of(const record& r);

}  // namespace kelbo_sets
