// A set: kelbo run again and again with one pair, each report line read, the machine's state
// read before and after, the record written.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelbo_sets {

struct set_options {
	int fib_arg = 0, repets = 0;
	int runs = 10;
	// Runs before the set, kept in the record apart and left out of its figures: one, since a
	// set's first run is often slower than the rest (its clock, its caches, its pages).
	int warm_ups = 1;
	std::optional<double> precision_percent;  // runs added until the median's interval is this narrow
	int max_runs = 100;
	std::string kelbo;  // empty: beside this program, else on PATH
	std::optional<int> cpu;
	std::vector<std::string> launcher;
	std::optional<std::string> label;  // the record's name for the set, the user's choice
	std::string output;  // empty: a name of its own, printed; "-": standard output
	bool force = false;
};

// Makes the set and writes its record; the exit status: 0 for a whole set, 1 for one stopped
// by a run or a file that cannot be written, 128 and the signal's number for one stopped from
// outside (130 for Ctrl-C).
int run_set(const set_options& options);

}  // namespace kelbo_sets
