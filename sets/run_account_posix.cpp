/*
 * Reads the counters and the run delay as text from /proc and leaves their parsing to
 * linux_core_counters and linux_run_delay; a file that cannot be read gives an empty value.
 */
#include "run_account.h"

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace kelbo_sets {

namespace {

std::optional<std::string> content_of(const std::string& path)
{
	// Inserting a buffer without a single character sets the output stream's failbit, so an empty
	// file counts as unreadable too.
	std::ifstream in(path);
	std::ostringstream text;
	if (!in || !(text << in.rdbuf()))
		return std::nullopt;
	return text.str();
}

}  // namespace

std::optional<core_counters> read_core_counters(int cpu)
{
	const auto text = content_of("/proc/stat");
	return text ? linux_core_counters(*text, cpu) : std::nullopt;
}

std::optional<double> read_run_delay(long pid)
{
	const auto text = content_of("/proc/" + std::to_string(pid) + "/schedstat");
	return text ? linux_run_delay(*text) : std::nullopt;
}

// /proc/stat counts in USER_HZ's ticks, and moves by them.
double counter_unit_seconds()
{
	// sysconf gives -1 on failure, hence the test before dividing; 100 ticks a second make 0.01 s.
	const long ticks = sysconf(_SC_CLK_TCK);
	return ticks > 0 ? 1.0 / static_cast<double>(ticks) : 0.01;
}

std::optional<double> counter_resolution_seconds()
{
	return counter_unit_seconds();
}

std::string core_counters_unreadable(int cpu)
{
	return "the time of core " + std::to_string(cpu) + " in each run: no line cpu" + std::to_string(cpu) +
	       " of seven whole counters or more in /proc/stat";
}

std::string run_delay_unreadable()
{
	return "the run delay: no /proc/PID/schedstat (a kernel without CONFIG_SCHED_INFO)";
}

}  // namespace kelbo_sets
