// What show and compare print: each record's summary, each record against the first, and the
// sets of one machine against those of another.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "record.h"

namespace kelbo_sets {

using named_record = std::pair<std::string, record>;

std::string fixed_text(double value, int decimals);
// N and the NOUN, plural but for one: "1 run", "2 runs".
std::string count_text(std::size_t n, const std::string& noun);

void show_records(const std::vector<named_record>& records, bool markdown, std::ostream& out);

// Throws std::runtime_error when the records are not of one pair.
void compare_records(const std::vector<named_record>& records, bool markdown, std::ostream& out);

// The sets of A, each at least 2 records, against those of B, each side's spread between its
// own sets the measure of the difference; throws as compare_records does.
void compare_groups_of_records(const std::vector<named_record>& a, const std::vector<named_record>& b, bool markdown,
                               std::ostream& out);

}  // namespace kelbo_sets
