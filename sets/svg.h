// A picture of records side by side: each run a point in run order, the minimum and the
// median marked, in SVG that a browser opens.
#pragma once

#include <string>
#include <vector>

#include "summary.h"

namespace kelbo_sets {

// Writes the picture of RECORDS to PATH, a new file or with FORCE one emptied; throws
// std::runtime_error when it cannot.
void write_svg(const std::string& path, const std::vector<named_record>& records, bool force);

}  // namespace kelbo_sets
