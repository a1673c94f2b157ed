// Running a program as a child, without a shell: pinned to one core, its output (standard
// output and standard error together) read until it ends, waited for without spinning.
#pragma once

#include <string>
#include <vector>

namespace kelbo_sets {

struct child_result {
	bool started = false;
	std::string error;       // why it did not start
	bool exited = false;     // it ended by itself, with exit_status
	int exit_status = 0;
	std::string ended_by;    // else what ended it: a signal's name, an exception's code
	bool interrupted = false;  // the user stopped the set (Ctrl-C) while it ran
	std::string output;
	double cpu_seconds = 0;  // its processor time, where the system gives it (Windows)
};

// Runs ARGV (ARGV[0] searched on PATH where it names no folder), pinned to core CPU unless
// CPU is negative.
child_result run_child(const std::vector<std::string>& argv, int cpu);

// From now on Ctrl-C (SIGINT, or the console's break) stops the running child and is seen
// by interrupted() instead of ending this program.
void catch_interrupt();
bool interrupted();

// The highest core this program may run on, and the cores that the system has online.
int last_core();
unsigned core_count();

}  // namespace kelbo_sets
