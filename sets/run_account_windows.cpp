#include "run_account.h"

#include "processors_windows.h"

namespace kelbo_sets {

std::optional<core_counters> read_core_counters(int cpu)
{
	const auto times = read_processor_times();
	if (!times || cpu < 0 || static_cast<std::size_t>(cpu) >= times->size())
		return std::nullopt;
	const processor_times& t = (*times)[static_cast<std::size_t>(cpu)];
	return windows_core_counters(t.idle, t.kernel, t.user, t.dpc, t.interrupt);
}

// Windows keeps no run delay of a process.
std::optional<double> read_run_delay(long)
{
	return std::nullopt;
}

// The counters count in 100 ns, but move at the clock interrupt's step.
double counter_unit_seconds()
{
	return 1e-7;
}

std::optional<double> counter_resolution_seconds()
{
	return clock_step_seconds();
}

std::string core_counters_unreadable(int cpu)
{
	return "the time of core " + std::to_string(cpu) + " in each run: NtQuerySystemInformation gave no times of it";
}

std::string run_delay_unreadable()
{
	return "the run delay: Windows keeps none of a process";
}

}  // namespace kelbo_sets
