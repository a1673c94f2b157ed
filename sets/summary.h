// What show and compare print as text and as Markdown tables, from their results: each
// record's summary, each record against the first, and the sets of one machine against those
// of another.
#pragma once

#include <ostream>
#include <vector>

#include "number_text.h"
#include "results.h"

namespace kelbo_sets {

void write_summaries_text(const std::vector<record_summary>& summaries, std::ostream& out);
void write_summaries_markdown(const std::vector<record_summary>& summaries, std::ostream& out);
void write_comparison_text(const comparison_result& c, std::ostream& out);
void write_comparison_markdown(const comparison_result& c, std::ostream& out);
void write_group_text(const group_result& g, std::ostream& out);
void write_group_markdown(const group_result& g, std::ostream& out);

// Show's summary of RECORDS, which a set prints of its own record too.
void show_records(const std::vector<named_record>& records, bool markdown, std::ostream& out);

}  // namespace kelbo_sets
