// What show and compare find in records, apart from how it is written: each record's
// summary, each record compared with the first, and the sets of one machine against those of
// another. The renderers (summary.h for text and Markdown, json_output.h, svg.h) write these
// results and compute nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record.h"
#include "set_state.h"
#include "statistics.h"

namespace kelbo_sets {

// A record and its file's name, as the command line gave it.
using named_record = std::pair<std::string, record>;

// Where a run falls against its set's outlier fences.
enum class outlier_side { none, above, below };

// A run of the set, or a warm-up before it.
struct run_result {
	std::size_t number = 0;  // from 1, the warm-ups apart from the set's runs
	double seconds = 0;
	std::string utc;
	bool counted = true;  // in the statistics and the picture; a warm-up run is not
	outlier_side outlier = outlier_side::none;
	std::vector<touch> disturbances;  // what took more than a quiet set allows of its time
};

struct record_summary {
	std::string name;                  // as every text names the record: "label (file)", or its file alone
	std::string file;                  // its file's name, as the command line gave it
	std::optional<std::string> label;  // the record's own, from run --label
	int fib_arg = 0, repets = 0;
	std::vector<run_result> runs;          // the warm-ups first, then the set's runs
	summary figures;                       // of the counted runs
	std::optional<double> spread_percent;  // how much the maximum is above the minimum; none for a minimum of 0
	std::optional<bool> quiet;             // state_of_set quiet or disturbed; none where it is unknown
	set_state state_of_set;                // quiet, disturbed (by what) or unknown (why)
	bool complete = false;
	std::string stopped;
	machine on;
	program ran;
	std::vector<std::string> launcher;
	int cpu = -1;
	std::optional<std::string> core_kind;  // of the core that ran, in words, where the record tells it
	std::optional<core_choice> choice;     // why that core, with every core's kind; none in a record of version 1
	state before, after;
	std::vector<std::string> notes;     // what the record notes beside its warnings
	std::vector<std::string> warnings;
};

// The way a comparison's verdict goes: B faster than A, slower, different by more than a
// ratio of their speeds, or no difference shown.
enum class verdict_way { faster, slower, beyond_ratio, none };

struct verdict {
	verdict_way way = verdict_way::none;
	// Faster or slower: the ratio and its interval the way the difference goes, 1 or more.
	double ratio = 1, lower = 1, upper = 1;
	bool no_interval = false;  // none: no interval at all, rather than one that holds 1
};

// Records[record] against records[0].
struct record_comparison {
	std::size_t record = 0;
	speed_comparison speeds;
	verdict said;
	// The caveat: the records of the two, A's first, that were not quiet (disturbed, or of
	// unknown state), as far as which the verdict holds only.
	std::vector<std::size_t> not_quiet;
};

// What a comparison notes of records[record] against records[against]; of the two sides of a
// comparison of groups, record and against are each side's first.
enum class note_kind {
	other_program,
	other_launcher,
	incomplete,
	same_machine,        // a difference between them is the machine's own drift
	other_core_kind,     // they ran on cores of different kinds
	other_side_machine,  // in a comparison of groups: a side's set of another machine than its first
	sides_other_programs,
	sides_same_machine,
};

struct comparison_note {
	note_kind kind = note_kind::incomplete;
	std::size_t record = 0;
	std::size_t against = 0;
};

// The notes of a fleet of one kind together, in the order of the notes, the records in order
// within each; with how many unlike programs (by their SHA-256), launchers or kinds of core
// their records ran.
struct grouped_note {
	note_kind kind = note_kind::incomplete;
	std::vector<std::size_t> records;
	std::size_t against = 0;
	std::size_t unlike = 1;
};

struct comparison_result {
	std::vector<record_summary> records;
	std::vector<comparison_note> notes;
	std::vector<record_comparison> comparisons;  // each record after the first, in order
	// The records fastest first, by their speed ratio to the first, whose own is 1; records of
	// an equal ratio in the command line's order.
	std::vector<std::size_t> by_speed;
	std::vector<grouped_note> grouped_notes;  // the notes as a fleet's table groups them
	std::vector<std::size_t> not_quiet;       // the records not quiet, the first among them: a fleet's caveat
};

// From this many records on compare writes the table of a fleet, fastest first, with its
// notes grouped below it; fewer are written each against the first, in order.
inline constexpr std::size_t fleet_records = 3;

inline bool is_fleet(const comparison_result& c)
{
	return c.records.size() >= fleet_records;
}

// The comparison of records[record] against the first; none for the first itself.
const record_comparison* comparison_of(const comparison_result& c, std::size_t record);


// The sets of one machine, records[0, a_sets), against those of another, the rest.
struct group_result {
	std::vector<record_summary> records;
	std::size_t a_sets = 0;
	std::vector<comparison_note> notes;
	group_comparison speeds;
	verdict said;
	std::vector<std::size_t> not_quiet;  // the caveat: the records, of either side, that were not quiet
};

record_summary summarise_record(const named_record& r);

// How every text names the record FILE of LABEL: "web-3 (web-3.json)", or "web-3.json" for a
// record without a label.
std::string record_name(const std::string& file, const std::optional<std::string>& label);

// Each of RECORDS against the first; throws std::runtime_error when they are not of one pair
// or a run has no speed.
comparison_result compare_records(const std::vector<named_record>& records);

// The sets of A, each side two records or more, against those of B, each side's spread
// between its own sets the measure of the difference; throws as compare_records does.
group_result compare_groups_of_records(const std::vector<named_record>& a, const std::vector<named_record>& b);

}  // namespace kelbo_sets
