// A record: one set of runs of one program with one pair, the machine it ran on and the
// machine's state before and after, as it is written to a file and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelbo_sets {

// The format's version: a reader refuses a record of a later one.
constexpr int record_format_version = 1;

// The most bytes a record file may hold: room for 100,000 runs of a few fields each. A reader
// reads one byte more at most, and refuses a larger file. The manual states it, in MiB.
constexpr std::size_t record_size_limit = 64 * 1024 * 1024;
// The most levels of objects and lists that a record may nest, its own object the first (a
// record as written has 3); a reader refuses a deeper one before building it. The manual
// states it.
constexpr std::size_t record_depth_limit = 64;

struct run {
	double seconds = 0;
	std::string utc;  // the time of day it ended, 2026-12-26T09:10:11Z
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
	int fib_arg = 0, repets = 0;
	int cpu = -1;
	std::vector<std::string> launcher;
	program ran;
	machine on;
	state before, after;
	std::vector<run> runs;
	bool complete = false;
	std::string stopped;  // why the set stopped early, when it is not complete
	std::vector<std::string> warnings;

	std::vector<double> seconds() const;
};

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
