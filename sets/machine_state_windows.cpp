#include "machine_state.h"

#include <ctime>

#include <windows.h>

#include "child_run.h"

namespace kelbo_sets {

namespace {

double seconds_of(const FILETIME& t)
{
	return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

// The processor time that all processes have used since the system started.
std::optional<double> busy_seconds()
{
	FILETIME idle, kernel, user;
	if (!GetSystemTimes(&idle, &kernel, &user))
		return std::nullopt;
	// The kernel time includes the idle time.
	return seconds_of(kernel) - seconds_of(idle) + seconds_of(user);
}

std::optional<double> busy_at_start;
bool started = false;

std::string registry_text(const char* key, const char* value)
{
	char buffer[256];
	DWORD size = sizeof buffer;
	if (RegGetValueA(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
		return "";
	return buffer;
}

}  // namespace

std::string utc_now()
{
	const std::time_t now = std::time(nullptr);
	std::tm parts{};
	gmtime_s(&parts, &now);
	char text[32];
	std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
	return text;
}

machine read_machine()
{
	machine m;
	m.processor = registry_text("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString");
	if (m.processor.empty())
		m.processor = "unknown (no ProcessorNameString in the registry)";
	m.cores = core_count();
	SYSTEM_INFO info;
	GetNativeSystemInfo(&info);
	switch (info.wProcessorArchitecture) {
	case PROCESSOR_ARCHITECTURE_AMD64: m.architecture = "x86-64"; break;
	case PROCESSOR_ARCHITECTURE_INTEL: m.architecture = "x86"; break;
	case PROCESSOR_ARCHITECTURE_ARM64: m.architecture = "ARM64"; break;
	default: m.architecture = "unknown"; break;
	}
	// GetVersionEx answers for the version a program's manifest names; ntdll tells the truth.
	using get_version = LONG(WINAPI*)(OSVERSIONINFOW*);
	OSVERSIONINFOW version{};
	version.dwOSVersionInfoSize = sizeof version;
	HMODULE ntdll = GetModuleHandleA("ntdll.dll");
	auto rtl_get_version = ntdll ? reinterpret_cast<get_version>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion"))) : nullptr;
	if (rtl_get_version && rtl_get_version(&version) == 0)
		m.kernel = "Windows NT " + std::to_string(version.dwMajorVersion) + "." +
		           std::to_string(version.dwMinorVersion) + "." + std::to_string(version.dwBuildNumber);
	else
		m.kernel = "Windows NT (version unknown)";
	m.system = registry_text("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
	if (m.system.empty())
		m.system = "Windows";
	return m;
}

state read_state(int, double children_cpu_seconds)
{
	state s;
	s.utc = utc_now();
	const auto busy = busy_seconds();
	if (!started) {
		started = true;
		busy_at_start = busy;
	} else if (busy && busy_at_start) {
		s.other_cpu_seconds = std::max(0.0, *busy - *busy_at_start - children_cpu_seconds);
	}
	if (!busy)
		s.unreadable.push_back("the processor time of the other processes: GetSystemTimes failed");
	SYSTEM_POWER_STATUS power;
	if (GetSystemPowerStatus(&power) && power.ACLineStatus != 255)
		s.on_battery = power.ACLineStatus == 0;
	else
		s.unreadable.push_back("the power supply: GetSystemPowerStatus knows no line status");
	s.unreadable.push_back("the load average, the governor, the frequency and the temperature: Windows gives none without more rights");
	return s;
}

}  // namespace kelbo_sets
