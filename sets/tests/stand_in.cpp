// A stand-in for kelbo that acts out a script, one line a run: the file that KELBO_SETS_SCRIPT
// names, whose run so far the file beside it, SCRIPT.count, keeps. A line is one of
//   report SECONDS    the report line of the pair given, with that figure
//   print TEXT        TEXT, with \r and \n for CR and LF
//   exit STATUS       nothing, and that exit status
//   kill              ends by a signal (on Windows, by an access violation's exception code)
//   linger            leaves a grandchild that would run for ten minutes holding the output,
//                     its process number in the file "grandchild" of the current folder, then
//                     a report line of 0.50 s
//   signal NAME       leaves a grandchild as linger does, sends the signal NAME (INT, TERM or
//                     HUP) to the parent (POSIX), waits 2 s, then a report line of 0.50 s
//   escape [NAME]     (POSIX) leaves a grandchild as linger does, but in a session of its own,
//                     out of the run's process group; then does as signal NAME does, or
//                     without NAME prints a report line of 0.50 s
//   flood             lines of "y" without end
//   fill PATH         writes PATH until the disk is full, then a report line of 0.50 s
//   lognormal MEDIAN CV SEED
//                     the report line of a figure drawn log-normal of that median and
//                     coefficient of variation, rounded to hundredths as kelbo prints them,
//                     the same for the same SEED and run
// Past the script's end, its last line again.
// With the arguments --linger it is the grandchild; with --gone PID (Windows) it waits up to a
// minute for the process PID to end: status 0 once it has, 1 if it still runs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

std::string unescaped(const std::string& text)
{
	std::string out;
	for (std::size_t i = 0; i < text.size(); ++i) {
		if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
			out += text[++i] == 'r' ? '\r' : '\n';
			continue;
		}
		out += text[i];
	}
	return out;
}

void report(const char* fib_arg, const char* repets, const std::string& seconds)
{
	std::printf(" %s iteracji fib(%s) trwalo %s sek. \r\n", repets, fib_arg, seconds.c_str());
}

// SplitMix64: the same numbers on every platform, as no library's distribution promises.
std::uint64_t mixed(std::uint64_t& state)
{
	std::uint64_t z = state += 0x9e3779b97f4a7c15u;
	z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
	z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
	return z ^ (z >> 31);
}

// A figure of median MEDIAN whose log is normal with the spread that gives the coefficient of
// variation CV, drawn by Box and Muller's method from SEED and the run's number.
double lognormal_figure(double median, double cv, std::uint64_t seed, std::size_t run)
{
	std::uint64_t state = seed * 0x100000001b3u + run;
	const double u1 = (static_cast<double>(mixed(state) >> 11) + 1) / 9007199254740993.0;
	const double u2 = static_cast<double>(mixed(state) >> 11) / 9007199254740992.0;
	const double z = std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
	return median * std::exp(std::sqrt(std::log(1 + cv * cv)) * z);
}

// Starts the grandchild, which inherits the output, and writes its process number down; where
// ESCAPED (POSIX), the grandchild leaves the process group for a session of its own.
void leave_grandchild(bool escaped = false)
{
	std::fflush(stdout);
#ifdef _WIN32
	(void)escaped;
	char self[MAX_PATH];
	GetModuleFileNameA(nullptr, self, sizeof self);
	std::string line = std::string("\"") + self + "\" --linger";
	STARTUPINFOA startup{};
	startup.cb = sizeof startup;
	PROCESS_INFORMATION process{};
	if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
		std::exit(96);
	const unsigned long pid = process.dwProcessId;
	CloseHandle(process.hThread);
	CloseHandle(process.hProcess);
#else
	// The grandchild says on this pipe that it has left the group, before the run can end.
	int left[2];
	if (pipe(left) != 0)
		std::exit(96);
	const pid_t pid = fork();
	if (pid < 0)
		std::exit(96);
	if (pid == 0) {
		if (escaped && setsid() < 0)
			_exit(94);
		close(left[1]);
		sleep(600);
		_exit(0);
	}
	close(left[1]);
	char byte;
	while (read(left[0], &byte, 1) < 0) {
	}
	close(left[0]);
#endif
	std::ofstream("grandchild") << pid << "\n";
}

#ifdef _WIN32
int wait_until_gone(const char* pid)
{
	HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(pid, nullptr, 10)));
	if (!process)
		return 0;
	const bool gone = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
	CloseHandle(process);
	return gone ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
	_setmode(_fileno(stdout), _O_BINARY);
	if (argc == 3 && std::strcmp(argv[1], "--gone") == 0)
		return wait_until_gone(argv[2]);
	if (argc == 2 && std::strcmp(argv[1], "--linger") == 0) {
		Sleep(600000);
		return 0;
	}
#endif
	const char* script = std::getenv("KELBO_SETS_SCRIPT");
	if (!script || argc < 3) {
		std::fprintf(stderr, "stand_in: KELBO_SETS_SCRIPT and two arguments, please\n");
		return 99;
	}
	std::vector<std::string> lines;
	std::ifstream in(script);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	const std::string count_file = std::string(script) + ".count";
	std::size_t run = 0;
	std::ifstream(count_file) >> run;
	std::ofstream(count_file) << run + 1 << "\n";
	if (lines.empty())
		return 98;
	const std::string line = lines[std::min(run, lines.size() - 1)];
	const std::string verb = line.substr(0, line.find(' '));
	const std::string rest = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
	if (verb == "report") {
		report(argv[1], argv[2], rest);
	} else if (verb == "print") {
		std::fputs(unescaped(rest).c_str(), stdout);
	} else if (verb == "exit") {
		return std::atoi(rest.c_str());
	} else if (verb == "kill") {
		std::fflush(stdout);
#ifdef _WIN32
		TerminateProcess(GetCurrentProcess(), 0xC0000005u);
#else
		std::raise(SIGKILL);
#endif
	} else if (verb == "linger") {
		leave_grandchild();
		report(argv[1], argv[2], "0.500000");
	} else if (verb == "signal" || verb == "escape") {
		leave_grandchild(verb == "escape");
#ifndef _WIN32
		const int number = rest == "INT" ? SIGINT : rest == "TERM" ? SIGTERM : rest == "HUP" ? SIGHUP : 0;
		if (number == 0 && (verb == "signal" || !rest.empty()))
			return 95;
		if (number != 0) {
			kill(getppid(), number);
			sleep(2);
		}
#endif
		report(argv[1], argv[2], "0.500000");
	} else if (verb == "lognormal") {
		double median = 0, cv = 0;
		unsigned long long seed = 0;
		if (std::sscanf(rest.c_str(), "%lf %lf %llu", &median, &cv, &seed) != 3)
			return 94;
		char figure[64];
		std::snprintf(figure, sizeof figure, "%.2f0000", lognormal_figure(median, cv, seed, run));
		report(argv[1], argv[2], figure);
	} else if (verb == "flood") {
		while (std::fputs("y\n", stdout) >= 0) {
		}
	} else if (verb == "fill") {
		std::FILE* f = std::fopen(rest.c_str(), "wb");
		static const char block[4096] = {};
		while (f && std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
		}
		if (f)
			std::fclose(f);
		report(argv[1], argv[2], "0.500000");
	} else {
		return 97;
	}
	return 0;
}
