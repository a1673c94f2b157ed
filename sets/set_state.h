// Whether a set was quiet: what touched its runs on the pinned core (other processes,
// interrupts, steal), from each run's account, and how much of each run it took.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "record.h"

namespace kelbo_sets {

// A set is quiet when nothing took more than this share of any of its runs' time.
constexpr double quiet_share = 0.02;
// Nor is a share judged within this many steps of the core's counters, which count in steps.
constexpr double resolution_steps = 2;

// Something that took more than the quiet share of a run.
struct touch {
	std::string cause;  // "other processes", "interrupts", "steal"
	double seconds = 0;
	double share = 0;   // of the run's time from its start to its end
};

// The least that counts as lost for a run of WALL seconds: the quiet share of it, and more
// than the counters' resolution can show.
double least_loss(double wall_seconds, const accounting& a);

// What took more than the quiet share of ONE run. The other processes' time is the larger
// of what the core's counters give them and the run's delay waiting for the core.
std::vector<touch> touches_of(const run& one, const accounting& a);

enum class quietness { quiet, disturbed, unknown };

// One cause that touched a set: the runs it touched, numbered from 1 among the set's runs
// (the warm-ups apart), and the largest share it took of one.
struct disturbance {
	std::string cause;
	std::vector<std::size_t> runs;
	double most_share = 0;
};

struct set_state {
	quietness state = quietness::unknown;
	std::vector<disturbance> disturbances;  // when disturbed, each cause
	std::string unknown_because;           // when unknown, why
};

// A set whose every run's account tells the pinned core's time and shows nothing over the
// quiet share is quiet; one where some run lost more is disturbed; a record without accounts
// (of format version 1) or whose accounts tell nothing of the core is unknown.
set_state quiet_state(const record& r);

// The state in words: "quiet", "disturbed: interrupts (runs 3–5, up to 12 %)", "unknown: ...".
std::string state_text(const set_state& s);
// One cause in words: "interrupts (runs 3–5, up to 12 %)".
std::string disturbance_text(const disturbance& d);

// Runs numbered from 1 as a text: "run 3", "runs 3–5, 8".
std::string runs_text(const std::vector<std::size_t>& runs);

// A warning for each cause that touched the set, with its size and what to do.
std::vector<std::string> disturbance_warnings(const record& r);

// Why the first of the set's runs was slow, where its account tells; else none.
std::optional<std::string> first_run_cause(const record& r);

}  // namespace kelbo_sets
