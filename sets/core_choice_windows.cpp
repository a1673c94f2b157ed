/*
 * Builds the list of cores from two sources, the processor times and the CPU sets, joins them by
 * processor number and hands them to choose_core with the process's affinity. Where one source
 * gives nothing, the cores carry only what the other tells.
 */
#include "core_choice.h"

#include <algorithm>

#include <windows.h>

#include "processors_windows.h"

namespace kelbo_sets {

chosen_core read_core_choice(std::optional<int> named)
{
	std::vector<int> allowed;
	DWORD_PTR process = 0, system = 0;
	if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
		for (int i = 0; i < static_cast<int>(8 * sizeof process); ++i)
			if (process & (static_cast<DWORD_PTR>(1) << i))
				allowed.push_back(i);
	// The processors of this program's group, numbered as its affinity mask numbers them.
	std::vector<core> cores;
	if (const auto times = read_processor_times())
		for (std::size_t i = 0; i < times->size(); ++i) {
			core c;
			c.cpu = static_cast<int>(i);
			// Interrupt and DPC time count as one figure; a sum of 25,000,000 gives 2.5 seconds.
			c.interrupt_seconds = static_cast<double>((*times)[i].interrupt + (*times)[i].dpc) / 1e7;
			cores.push_back(c);
		}
	WORD group = 0;
	USHORT count = 1;
	GetProcessGroupAffinity(GetCurrentProcess(), &count, &group);
	if (const auto sets = read_cpu_sets())
		for (const cpu_set_entry& e : *sets) {
			// A number names a processor only within its group, so an entry of another group could
			// be taken for one of these cores.
			if (e.group != group)
				continue;
			const auto at = std::find_if(cores.begin(), cores.end(), [&](const core& c) { return c.cpu == static_cast<int>(e.number); });
			if (at != cores.end())
				at->efficiency_class = e.efficiency_class;
			else {
				core c;
				c.cpu = static_cast<int>(e.number);
				c.efficiency_class = e.efficiency_class;
				cores.push_back(c);
			}
		}
	return choose_core(cores, allowed, named);
}

}  // namespace kelbo_sets
