#include "machine_state.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/utsname.h>

#include "child_run.h"
#include "files.h"

namespace kelbo_sets {

namespace {

namespace fs = std::filesystem;

// The first line of a file of /proc or /sys, where it can be read.
std::optional<std::string> first_line(const std::string& path)
{
	std::ifstream in(path);
	std::string line;
	if (!in || !std::getline(in, line))
		return std::nullopt;
	return line;
}

std::string trimmed(std::string s)
{
	const auto start = s.find_first_not_of(" \t");
	const auto end = s.find_last_not_of(" \t\r\n");
	return start == std::string::npos ? "" : s.substr(start, end - start + 1);
}

// The value of KEY in /proc/cpuinfo's first block that has it.
std::optional<std::string> cpuinfo(const std::string& key)
{
	std::ifstream in("/proc/cpuinfo");
	std::string line;
	while (std::getline(in, line)) {
		const auto colon = line.find(':');
		if (colon != std::string::npos && trimmed(line.substr(0, colon)) == key)
			return trimmed(line.substr(colon + 1));
	}
	return std::nullopt;
}

std::string os_release_name()
{
	for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
		std::ifstream in(path);
		std::string line;
		while (std::getline(in, line))
			if (line.rfind("PRETTY_NAME=", 0) == 0) {
				std::string value = line.substr(12);
				if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
					value = value.substr(1, value.size() - 2);
				return value;
			}
	}
	return "unknown (no os-release)";
}

}  // namespace

std::string utc_now()
{
	const std::time_t now = std::time(nullptr);
	std::tm parts{};
	gmtime_r(&now, &parts);
	char text[32];
	std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
	return text;
}

machine read_machine()
{
	machine m;
	// x86 names its model; ARM, RISC-V, POWER, IBM Z and MIPS each name it their own way.
	for (const char* key : {"model name", "cpu model", "Model", "cpu", "uarch", "machine"})
		if (auto name = cpuinfo(key)) {
			m.processor = *name;
			break;
		}
	if (m.processor.empty())
		m.processor = "unknown (no name in /proc/cpuinfo)";
	const auto family = cpuinfo("cpu family");
	const auto model = cpuinfo("model");
	const auto stepping = cpuinfo("stepping");
	if (family && model)
		m.processor += " (family " + *family + ", model " + *model +
		               (stepping ? ", stepping " + *stepping : std::string()) + ")";
	m.cores = core_count();
	struct utsname u;
	if (uname(&u) == 0) {
		m.architecture = u.machine;
		m.kernel = std::string(u.sysname) + " " + u.release;
	}
	m.system = os_release_name();
	return m;
}

state read_state(int cpu, double)
{
	state s;
	s.utc = utc_now();
	if (auto load = first_line("/proc/loadavg")) {
		std::istringstream in(*load);
		double a, b, c;
		if (in >> a >> b >> c) {
			s.load_1 = a;
			s.load_5 = b;
			s.load_15 = c;
		}
	}
	if (!s.load_1)
		s.unreadable.push_back("the load average: no /proc/loadavg");
	const std::string freq = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/";
	s.governor = first_line(freq + "scaling_governor");
	if (!s.governor)
		s.unreadable.push_back("the governor: no " + freq + "scaling_governor");
	if (auto khz = first_line(freq + "scaling_cur_freq")) {
		try {
			s.frequency_khz = std::stoll(*khz);
		} catch (const std::exception&) {
		}
	}
	if (!s.frequency_khz)
		s.unreadable.push_back("the frequency: no " + freq + "scaling_cur_freq");

	std::error_code error;
	bool mains = false, discharging = false, any = false;
	for (const auto& supply : fs::directory_iterator("/sys/class/power_supply", error)) {
		const std::string dir = supply.path().string() + "/";
		const auto type = first_line(dir + "type");
		if (type == "Mains" || type == "USB") {
			any = true;
			mains = mains || first_line(dir + "online") == "1";
		} else if (type == "Battery") {
			any = true;
			discharging = discharging || first_line(dir + "status") == "Discharging";
		}
	}
	if (any)
		s.on_battery = discharging && !mains;
	else
		s.unreadable.push_back("the power supply: none in /sys/class/power_supply");

	std::optional<double> hottest;
	for (const auto& zone : fs::directory_iterator("/sys/class/thermal", error)) {
		if (zone.path().filename().string().rfind("thermal_zone", 0) != 0)
			continue;
		if (auto milli = first_line(zone.path().string() + "/temp")) {
			try {
				const double c = std::stod(*milli) / 1000;
				hottest = hottest ? std::max(*hottest, c) : c;
			} catch (const std::exception&) {
			}
		}
	}
	s.temperature_c = hottest;
	if (!hottest)
		s.unreadable.push_back("the temperature: none in /sys/class/thermal");

	// A Raspberry Pi's firmware knows whether the board was throttled or short of voltage.
	if (find_on_path("vcgencmd")) {
		// Its answer is one short line, "throttled=0x0".
		const child_result r = run_child({"vcgencmd", "get_throttled"}, -1, 256);
		const std::string out = trimmed(r.output);
		if (r.started && r.exited && r.exit_status == 0 && out.rfind("throttled=", 0) == 0)
			s.throttled = out.substr(10);
		else
			s.unreadable.push_back("the throttling: vcgencmd get_throttled failed");
	}
	return s;
}

}  // namespace kelbo_sets
