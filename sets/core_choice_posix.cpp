/*
 * Gathers on Linux what choose_core decides from: the text of the system's files as a file_tree,
 * and the cores of this process's affinity mask, which also stand in for the online list where
 * that file gave no text.
 */
#include "core_choice.h"

#include <fstream>
#include <sstream>

#include <sched.h>

namespace kelbo_sets {

namespace {

void read_into(file_tree& files, const std::string& path)
{
	std::ifstream in(path);
	std::ostringstream text;
	// An empty file leaves no entry either, since inserting no characters from a buffer sets the
	// stream's failbit.
	if (in && text << in.rdbuf())
		files[path] = text.str();
}

}  // namespace

chosen_core read_core_choice(std::optional<int> named)
{
	file_tree files;
	for (const std::string& path : linux_machine_paths())
		read_into(files, path);
	std::vector<int> allowed;
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) == 0)
		for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
			if (CPU_ISSET(cpu, &set))
				allowed.push_back(cpu);
	// Each core's own files: of the cores online, else of those it may run on.
	std::vector<int> cores = files.count("/sys/devices/system/cpu/online") ? cpu_list(files["/sys/devices/system/cpu/online"]) : allowed;
	for (int cpu : cores)
		for (const std::string& path : linux_core_paths(cpu))
			read_into(files, path);
	return choose_core(linux_cores(files), allowed, named);
}

}  // namespace kelbo_sets
