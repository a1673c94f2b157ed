// What show --json and compare --json print: their results as JSON, each document named by
// its format and version as a record is, the fields as the manual lists them.
#pragma once

#include <string>
#include <vector>

#include "results.h"

namespace kelbo_sets {

// The format's version: a change that a script could not read as before raises it. Version 2
// gave the interval open ends, the runs' disturbances as objects, the warm-ups numbered apart,
// the verdict "differs", and the caveat as the records that were not quiet.
constexpr int json_output_version = 2;

std::string summaries_json(const std::vector<record_summary>& summaries);
std::string comparison_json(const comparison_result& c);
std::string group_json(const group_result& g);

}  // namespace kelbo_sets
