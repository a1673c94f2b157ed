// A picture of records side by side: each run a point in run order, the minimum and the
// median marked, in SVG that a browser opens.
#pragma once

#include <string>
#include <vector>

#include "summary.h"

namespace kelbo_sets {

// The picture of RECORDS, the text of an SVG file.
std::string svg_text(const std::vector<named_record>& records);

}  // namespace kelbo_sets
