// What makes a set doubtful, each said with what to do about it. A warning never stops a set.
#pragma once

#include <string>
#include <vector>

#include "record.h"

namespace kelbo_sets {

std::vector<std::string> warnings_of(const record& r);

}  // namespace kelbo_sets
