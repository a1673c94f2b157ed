// A record: one set of runs of one program with one pair, the machine it ran on and the
// machine's state before and after, as it is written to a file and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelbo_sets {

// The format's version: a reader refuses a record of a later one. Version 2 added the runs'
// accounts, the warm-up runs, the choice of the core and the notes; a record of version 1
// reads with none of them.
constexpr int record_format_version = 2;

// The most bytes a record file may hold: room for 100,000 runs of a few fields each. A reader
// reads one byte more at most, and refuses a larger file. The manual states it, in MiB.
constexpr std::size_t record_size_limit = 64 * 1024 * 1024;
// The most levels of objects and lists that a record may nest, its own object the first (a
// record as written has 6); a reader refuses a deeper one before building it. The manual
// states it.
constexpr std::size_t record_depth_limit = 64;
// The most characters of a record's label, which a DNS name's 253 fit. The manual states it.
constexpr std::size_t record_label_limit = 255;

// Where a run's time went, as the system counts it; what it cannot read stays empty.
struct run_account {
	double wall_seconds = 0;                     // from its start to its end, on a monotonic clock
	std::optional<double> user_seconds, system_seconds;  // its own processor time
	std::optional<double> run_delay_seconds;     // ready to run, waiting for the core (Linux)
	// Of the pinned core's time during the run: what went to other processes (its busy time
	// less the run's own), to interrupts (hardware and soft; on Windows, interrupts and DPCs)
	// and to steal (the hypervisor's other guests).
	std::optional<double> other_seconds, interrupt_seconds, steal_seconds;
	// Not in the record: the run ran on other cores too, so that the core's time is not of it.
	bool left_its_core = false;
};

struct run {
	double seconds = 0;
	std::string utc;  // the time of day it ended, 2026-12-26T09:10:11Z
	std::optional<run_account> account;  // none in a record of version 1
};

// What the runs' accounts could not read, and the step of the core's counters: a share of a
// run below what that step can show is not judged.
struct accounting {
	std::optional<double> resolution_seconds;
	std::vector<std::string> unreadable;
};

// One core as the system describes it, and what it took of the machine's interrupts.
struct core {
	int cpu = 0;
	std::optional<std::uint64_t> interrupts;   // device interrupts since boot (Linux)
	std::optional<double> interrupt_seconds;   // time in interrupts and DPCs since boot (Windows)
	// The devices whose interrupts it took the most of since boot, the busiest first.
	std::vector<std::pair<std::string, std::uint64_t>> interrupt_sources;
	std::optional<std::string> core_type;      // "performance" or "efficient", on a hybrid processor
	std::optional<long long> capacity;         // the kernel's cpu_capacity, 1024 for the fastest
	std::optional<long long> max_khz;          // cpufreq's cpuinfo_max_freq
	std::optional<std::string> midr;           // an Arm core's implementer and part: "0x41 0xd08"
	std::optional<std::string> model;          // the model's name, where it names each core
	std::optional<int> efficiency_class;       // Windows': higher is faster
	std::string kind;                          // its kind in words, from the above
	std::optional<int> kind_rank;              // 1 for the machine's fastest kind; none: not ranked
};

// The core the set was pinned to, and why: by default the one of the fastest kind that takes
// the fewest device interrupts; or the one --cpu named.
struct core_choice {
	bool by_default = true;
	std::string why;
	int kinds = 0;             // the kinds of core the system tells apart; 0: none told
	std::vector<core> cores;   // every core the system tells of, by number
};

struct program {
	std::string path;
	std::uint64_t size = 0;
	std::string sha256;
};

struct machine {
	std::string processor;
	unsigned cores = 0;
	std::string architecture, kernel, system;
};

// What the system tells of its state at one time; what it cannot read stays empty, and
// unreadable says why.
struct state {
	std::string utc;
	std::optional<double> load_1, load_5, load_15;
	std::optional<std::string> governor;
	std::optional<long long> frequency_khz;
	std::optional<bool> on_battery;
	std::optional<std::string> throttled;
	std::optional<double> temperature_c;
	std::optional<double> other_cpu_seconds;  // the other processes' since the set began (Windows)
	std::vector<std::string> unreadable;
};

struct record {
	int format_version = record_format_version;
	std::string kelbo_sets_version;
	std::optional<std::string> label;  // the user's name for the set, from run --label
	int fib_arg = 0, repets = 0;
	int cpu = -1;
	std::vector<std::string> launcher;
	program ran;
	machine on;
	state before, after;
	std::vector<run> warm_ups;  // made before the set, left out of its figures
	std::vector<run> runs;
	accounting accounts;
	std::optional<core_choice> choice;  // none in a record of version 1
	bool complete = false;
	std::string stopped;  // why the set stopped early, when it is not complete
	std::vector<std::string> warnings;
	std::vector<std::string> notes;  // what is worth knowing but does not make the set doubtful

	// The seconds of the set's runs, without the warm-ups.
	std::vector<double> seconds() const;
	// The core the set ran on, where the record describes it.
	const core* pinned_core() const;
};

// What makes LABEL no label that a record may hold, such as "empty", or nothing.
std::optional<std::string> label_fault(std::string_view label);

// A record that cannot be read: what is wrong with it.
struct record_error : std::runtime_error {
	using std::runtime_error::runtime_error;
};

// The record as its file holds it: indented JSON, ending in a line end; text that is not
// UTF-8 is written with U+FFFD in place of its bad bytes. The JSON library stays in
// record.cpp, the one file that compiles it.
std::string record_text(const record& r);
// Reads a record from a file; throws record_error naming the file and what is wrong, every
// text of the message escaped as the terminal is shown it.
record read_record(const std::string& path);

}  // namespace kelbo_sets
