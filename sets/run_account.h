// A run's account: where its time went, from the pinned core's counters before and after it,
// its own processor time and the time it waited for the core. The accounting is pure, from
// the text and figures the system gives; the readers of the system are below it, one file a
// platform (run_account_posix.cpp, run_account_windows.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "record.h"

namespace kelbo_sets {

// A core's time since boot, in steps of the counters (Linux: 1/USER_HZ s; Windows: 100 ns).
struct core_counters {
	std::uint64_t busy = 0;        // processes' user and system time, the run's own among it
	std::uint64_t interrupts = 0;  // hardware and soft interrupts (Windows: interrupts and DPCs)
	std::optional<std::uint64_t> steal;  // taken by the hypervisor for other guests (Linux)
};

// The counters of core CPU in the text of Linux's /proc/stat (its line "cpuN user nice system
// idle iowait irq softirq steal ..."); none where it has no such line or the line is short.
std::optional<core_counters> linux_core_counters(std::string_view proc_stat, int cpu);

// The counters of a processor from Windows' figures, in 100 ns: its idle, kernel (which
// holds the idle, DPC and interrupt time), user, DPC and interrupt time.
core_counters windows_core_counters(std::uint64_t idle, std::uint64_t kernel, std::uint64_t user, std::uint64_t dpc,
                                    std::uint64_t interrupt);

// The run delay in seconds from Linux's /proc/PID/schedstat ("on-cpu-ns run-delay-ns slices").
std::optional<double> linux_run_delay(std::string_view schedstat);

// What is known of a run when it has ended.
struct run_readings {
	double wall_seconds = 0;
	std::optional<double> user_seconds, system_seconds, run_delay_seconds;
	std::optional<core_counters> core_before, core_after;
	double unit_seconds = 0;  // the unit of the core's counters
	// The step at which the core's counters and the run's own time move, where the run's own
	// time is to be checked against the core's (Linux); none leaves it unchecked.
	std::optional<double> step_seconds;
	bool affinity_changed = false;  // the run was no longer pinned to the core alone when it ended
};

// The run's account: the core's busy time less the run's own is the other processes' (none
// below 0: the counters count in steps), its interrupts and its steal; each empty where its
// counters are not known both before and after, or went back, and where the run ran on other
// cores too, having changed its own affinity: where it says so, or where its own time is more
// than the core's busy time by more than two steps and 2 % of the run. Then the core's time is
// not of the run.
run_account account_of(const run_readings& readings);

// The system's readers: the counters of core CPU now, the run delay of the process PID (an
// ended one not yet reaped), the unit of the counters and the step at which they move, in
// seconds. Each empty where the system does not tell.
std::optional<core_counters> read_core_counters(int cpu);
std::optional<double> read_run_delay(long pid);
double counter_unit_seconds();
std::optional<double> counter_resolution_seconds();
// Why the record lists the core's counters of CPU, or the run delay, as unreadable: what the
// system lacks for them.
std::string core_counters_unreadable(int cpu);
std::string run_delay_unreadable();

}  // namespace kelbo_sets
