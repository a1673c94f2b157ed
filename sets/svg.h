// A picture of records side by side: each run a point in run order, numbered, the minimum
// and the median marked, each record's machine beside its file, the runs that something
// disturbed ringed, and compare's verdicts as a caption; SVG that a browser opens.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace kelbo_sets {

// The picture of show's records, the text of an SVG file.
std::string svg_text(const std::vector<record_summary>& records);
// The picture of a comparison: its records, and its verdicts and notes as the caption.
std::string svg_text(const comparison_result& c);
// The picture of two machines' sets: each side's records, and the verdict of the groups.
std::string svg_text(const group_result& g);

}  // namespace kelbo_sets
