#include "processors_windows.h"

#include <algorithm>
#include <cstring>

#include <windows.h>

namespace kelbo_sets {

namespace {

// NtQuerySystemInformation's class SystemProcessorPerformanceInformation, and the layout of
// one processor's entry: IdleTime, KernelTime, UserTime, then the two members that the
// documentation calls Reserved1 (the DPC time and the interrupt time) and Reserved2 (the
// count of interrupts), padded to 8 bytes.
constexpr unsigned long processor_performance_class = 8;
constexpr std::size_t processor_entry_bytes = 48;
using query_system_information = long(WINAPI*)(unsigned long, void*, unsigned long, unsigned long*);

// GetSystemCpuSetInformation(information, length, returned length, process, flags), and the
// offsets in one entry: Size (4 bytes), Type (4; 0 for a CPU set), Id (4), Group (2),
// LogicalProcessorIndex (1), CoreIndex, LastLevelCacheIndex, NumaNodeIndex, EfficiencyClass (1).
using get_system_cpu_set_information = BOOL(WINAPI*)(void*, ULONG, PULONG, HANDLE, ULONG);
constexpr std::size_t group_offset = 12, number_offset = 14, efficiency_offset = 18;

template <class T>
T function_of(const char* library, const char* name)
{
	const HMODULE module = GetModuleHandleA(library);
	return module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

std::uint64_t quad_at(const unsigned char* at)
{
	std::int64_t value;
	std::memcpy(&value, at, sizeof value);
	return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

}  // namespace

std::optional<std::vector<processor_times>> read_processor_times()
{
	const auto query = function_of<query_system_information>("ntdll.dll", "NtQuerySystemInformation");
	if (!query)
		return std::nullopt;
	// A group holds at most 64 processors.
	std::vector<unsigned char> buffer(64 * processor_entry_bytes);
	unsigned long got = 0;
	if (query(processor_performance_class, buffer.data(), static_cast<unsigned long>(buffer.size()), &got) < 0 ||
	    got == 0 || got > buffer.size())
		return std::nullopt;
	std::vector<processor_times> times;
	for (std::size_t at = 0; at + processor_entry_bytes <= got; at += processor_entry_bytes) {
		const unsigned char* entry = buffer.data() + at;
		processor_times t;
		t.idle = quad_at(entry);
		t.kernel = quad_at(entry + 8);
		t.user = quad_at(entry + 16);
		t.dpc = quad_at(entry + 24);
		t.interrupt = quad_at(entry + 32);
		std::memcpy(&t.interrupt_count, entry + 40, sizeof t.interrupt_count);
		times.push_back(t);
	}
	return times;
}

std::vector<cpu_set_entry> cpu_sets_of(const unsigned char* buffer, std::size_t size)
{
	std::vector<cpu_set_entry> entries;
	std::size_t at = 0;
	while (at + 8 <= size) {
		std::uint32_t entry_size = 0, type = 0;
		std::memcpy(&entry_size, buffer + at, 4);
		std::memcpy(&type, buffer + at + 4, 4);
		if (entry_size < 8 || entry_size > size - at)
			break;
		if (type == 0 && entry_size > efficiency_offset) {
			std::uint16_t group = 0;
			std::memcpy(&group, buffer + at + group_offset, 2);
			entries.push_back({group, buffer[at + number_offset], buffer[at + efficiency_offset]});
		}
		at += entry_size;
	}
	return entries;
}

std::optional<std::vector<cpu_set_entry>> read_cpu_sets()
{
	// Windows 10 and later; wine may lack it.
	const auto get = function_of<get_system_cpu_set_information>("kernel32.dll", "GetSystemCpuSetInformation");
	if (!get)
		return std::nullopt;
	ULONG length = 0;
	get(nullptr, 0, &length, GetCurrentProcess(), 0);
	if (length == 0)
		return std::nullopt;
	std::vector<unsigned char> buffer(length);
	if (!get(buffer.data(), length, &length, GetCurrentProcess(), 0))
		return std::nullopt;
	return cpu_sets_of(buffer.data(), std::min<std::size_t>(length, buffer.size()));
}

std::optional<double> clock_step_seconds()
{
	DWORD adjustment = 0, increment = 0;
	BOOL disabled = FALSE;
	if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0)
		return std::nullopt;
	return static_cast<double>(increment) / 1e7;
}

}  // namespace kelbo_sets
