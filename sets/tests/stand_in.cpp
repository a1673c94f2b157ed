// A stand-in for kelbo that acts out a script, one line a run: the file that KELBO_SETS_SCRIPT
// names, whose run so far the file beside it, SCRIPT.count, keeps. A line is one of
//   report SECONDS    the report line of the pair given, with that figure
//   print TEXT        TEXT, with \r and \n for CR and LF
//   exit STATUS       nothing, and that exit status
//   kill              ends by a signal (on Windows, by an access violation's exception code)
//   interrupt         Ctrl-C to the parent (POSIX), then a report line of 0.50 s
// Past the script's end, its last line again.
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
	_setmode(_fileno(stdout), _O_BINARY);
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
	} else if (verb == "interrupt") {
#ifndef _WIN32
		kill(getppid(), SIGINT);
		sleep(2);
#endif
		report(argv[1], argv[2], "0.500000");
	} else {
		return 97;
	}
	return 0;
}
