// Running a program as a child, without a shell: pinned to one core, with nothing to read
// (POSIX /dev/null, Windows NUL), its output (standard output and standard error together)
// read up to a limit, waited for without spinning; it and everything it starts (a process
// group, a job object) end together.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "record.h"

namespace kelbo_sets {

struct child_result {
	bool started = false;
	std::string error;       // why it did not start
	bool exited = false;     // it ended by itself, with exit_status
	int exit_status = 0;
	std::string ended_by;    // else what ended it: a signal's name, an exception's code
	bool stopped = false;    // a stop request (Ctrl-C, SIGTERM...) came while it ran: it was ended
	bool too_much = false;   // it printed more than the limit, and was ended
	std::string output;      // at most the limit and one byte
	double cpu_seconds = 0;  // its processor time, where the system gives it
	run_account account;     // where its time went, once it started
};

// Runs ARGV (ARGV[0] searched on PATH where it names no folder), pinned to core CPU unless
// CPU is negative; reads at most LIMIT bytes of its output, and ends it when it prints more.
// When it ends, what it left running is ended too; a process that left its group (POSIX
// setsid) is not waited for. Its account reads the core's counters just before it starts and
// as soon as it has ended.
child_result run_child(const std::vector<std::string>& argv, int cpu, std::size_t limit);

// A request from outside to stop the set: what it was, in the record's words, and the exit
// status that says it.
struct stop_request {
	std::string cause;  // "interrupted (Ctrl-C)", "ended by SIGTERM"
	int exit_status = 0;
};

// From now on the requests to stop (POSIX SIGINT, SIGTERM and SIGHUP; Windows Ctrl-C,
// Ctrl-Break and the console's closing) end the running child and are seen by
// stop_requested() instead of ending this program.
void catch_stop_requests();
// The first request since then, if any came.
std::optional<stop_request> stop_requested();

// The highest core this program may run on, and the cores that the system has online.
int last_core();
unsigned core_count();

}  // namespace kelbo_sets
