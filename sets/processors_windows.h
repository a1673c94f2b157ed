// What Windows tells of each processor, through calls that its SDK headers here do not all
// declare: a small layer of declarations of kelbo-sets' own, from what each call is documented
// to take and give, loaded from the system's libraries at run time. Windows only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kelbo_sets {

// One processor's times since boot, in 100 ns, as NtQuerySystemInformation's
// SystemProcessorPerformanceInformation gives them for the processors of this program's group.
struct processor_times {
	std::uint64_t idle = 0, kernel = 0, user = 0, dpc = 0, interrupt = 0;
	std::uint32_t interrupt_count = 0;
};
std::optional<std::vector<processor_times>> read_processor_times();

// A logical processor of GetSystemCpuSetInformation: its group, its number in the group and
// its efficiency class (higher is faster).
struct cpu_set_entry {
	unsigned group = 0, number = 0;
	int efficiency_class = 0;
};
std::optional<std::vector<cpu_set_entry>> read_cpu_sets();

// The entries of GetSystemCpuSetInformation's buffer of SIZE bytes, each as long as its own
// Size says; pure, for the readers and their tests.
std::vector<cpu_set_entry> cpu_sets_of(const unsigned char* buffer, std::size_t size);

// The step of the system's clock interrupt, in seconds (GetSystemTimeAdjustment).
std::optional<double> clock_step_seconds();

}  // namespace kelbo_sets
