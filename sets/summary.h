// What show and compare print: each record's summary, and each record against the first.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "number_text.h"
#include "record.h"

namespace kelbo_sets {

using named_record = std::pair<std::string, record>;

void show_records(const std::vector<named_record>& records, bool markdown, std::ostream& out);

// Throws std::runtime_error when the records are not of one pair.
void compare_records(const std::vector<named_record>& records, bool markdown, std::ostream& out);

}  // namespace kelbo_sets
