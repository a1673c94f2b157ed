#include "set_runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "child_run.h"
#include "files.h"
#include "machine_state.h"
#include "record.h"
#include "report_line.h"
#include "sha256.h"
#include "statistics.h"
#include "summary.h"
#include "version.h"
#include "warnings.h"

namespace kelbo_sets {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const char* const kelbo_file = "kelbo.exe";
#else
const char* const kelbo_file = "kelbo";
#endif

// The path that is recorded and runs: absolute, with its folder as the system resolves it, so
// that no "./" or ".." stays (a lexical normalisation would take a link's ".." wrongly).
std::string normalised(const fs::path& path)
{
	const fs::path absolute = fs::absolute(path);
	std::error_code error;
	const fs::path folder = fs::canonical(absolute.parent_path(), error);
	return error ? absolute.lexically_normal().string() : (folder / absolute.filename()).string();
}

std::string find_kelbo(const std::string& given)
{
	if (!given.empty()) {
		std::error_code error;
		if (!fs::is_regular_file(given, error))
			throw std::runtime_error("no program " + given + " (--kelbo)");
		return normalised(given);
	}
	if (auto folder = own_folder()) {
		const fs::path beside = fs::path(*folder) / kelbo_file;
		std::error_code error;
		if (fs::is_regular_file(beside, error))
			return normalised(beside);
	}
	if (auto on_path = find_on_path(kelbo_file))
		return normalised(*on_path);
	throw std::runtime_error(std::string("no ") + kelbo_file +
	                         " beside kelbo-sets or on PATH: name it with --kelbo PATH");
}

std::string default_output(const set_options& o)
{
	std::string stamp = utc_now();
	std::string compact;
	for (char c : stamp)
		if (c != '-' && c != ':')
			compact += c;
	return "kelbo-sets-" + std::to_string(o.fib_arg) + "-" + std::to_string(o.repets) + "-" + compact + ".json";
}

// What a run's output was, shown in a message: its bytes escaped, cut short.
std::string shown(const std::string& output)
{
	std::string s;
	for (char c : output.substr(0, 200)) {
		if (c == '\r')
			s += "\\r";
		else if (c == '\n')
			s += "\\n";
		else if (static_cast<unsigned char>(c) < 32)
			s += '?';
		else
			s += c;
	}
	if (output.size() > 200)
		s += "...";
	return s.empty() ? "nothing" : "\"" + s + "\"";
}

bool precise_enough(const std::vector<double>& seconds, double percent, double& width)
{
	const auto interval = median_interval(seconds);
	const double median = median_of(seconds);
	if (!interval || median <= 0)
		return false;
	width = 100 * (interval->second - interval->first) / median;
	return width <= percent;
}

}  // namespace

int run_set(const set_options& o)
{
	record r;
	r.kelbo_sets_version = kelbo_sets_version;
	r.fib_arg = o.fib_arg;
	r.repets = o.repets;
	r.launcher = o.launcher;
	const std::string program_path = find_kelbo(o.kelbo);
	r.ran.path = program_path;
	r.ran.size = fs::file_size(program_path);
	r.ran.sha256 = sha256_of_file(program_path);
	const int last = last_core();
	r.cpu = o.cpu ? *o.cpu : last;
	if (r.cpu < 0)
		throw std::runtime_error("no core to pin kelbo to: the system tells none; name one with --cpu N");
	if (last >= 0 && r.cpu > last)
		throw std::runtime_error("there is no core " + std::to_string(r.cpu) + " to pin kelbo to: the last is " +
		                         std::to_string(last) + ", and the cores are numbered from 0");
	// Before the first run: a file that cannot be written stops the set before it costs time.
	const std::string output = o.output.empty() ? default_output(o) : o.output;
	std::FILE* file = create_output(output, o.force);
	if (o.output.empty())
		std::cerr << "kelbo-sets: the record goes to " << output << "\n";
	r.on = read_machine();

	std::vector<std::string> argv = o.launcher;
	argv.push_back(program_path);
	argv.push_back(std::to_string(o.fib_arg));
	argv.push_back(std::to_string(o.repets));

	catch_interrupt();
	double children = 0;
	r.before = read_state(r.cpu, 0);
	const bool progress = stderr_is_terminal();
	int status = 0;
	double width = 0;
	bool precise = false;
	const int limit = o.precision_percent ? o.max_runs : o.runs;
	if (o.precision_percent)
		std::cerr << "kelbo-sets: at least " << o.runs << " runs, and more up to " << limit
		          << " until the 95 % interval of the median is " << *o.precision_percent << " % of it\n";
	while (static_cast<int>(r.runs.size()) < limit) {
		if (o.precision_percent && static_cast<int>(r.runs.size()) >= o.runs &&
		    (precise = precise_enough(r.seconds(), *o.precision_percent, width)))
			break;
		if (interrupted()) {
			r.stopped = "interrupted (Ctrl-C) after " + count_text(r.runs.size(), "run");
			status = 130;
			break;
		}
		const child_result c = run_child(argv, r.cpu);
		children += c.cpu_seconds;
		const std::string which = "run " + std::to_string(r.runs.size() + 1);
		if (c.interrupted) {
			r.stopped = "interrupted (Ctrl-C) during " + which + ", which is not counted";
			status = 130;
			break;
		}
		if (!c.started) {
			r.stopped = which + ": " + c.error;
			status = 1;
			break;
		}
		if (!c.exited) {
			r.stopped = which + ": kelbo was ended by " + c.ended_by + ", after printing " + shown(c.output);
			status = 1;
			break;
		}
		if (c.exit_status != 0) {
			r.stopped = which + ": kelbo exited with status " + std::to_string(c.exit_status) +
			            ", after printing " + shown(c.output);
			status = 1;
			break;
		}
		const auto seconds = read_report_line(c.output, o.fib_arg, o.repets);
		if (!seconds) {
			r.stopped = which + ": kelbo printed " + shown(c.output) + ", not the one report line of " +
			            std::to_string(o.fib_arg) + " " + std::to_string(o.repets);
			status = 1;
			break;
		}
		r.runs.push_back({*seconds, utc_now()});
		if (progress)
			std::cerr << "kelbo-sets: " << which << (o.precision_percent ? "" : " of " + std::to_string(limit))
			          << ": " << fixed_text(*seconds, 2) << " s\n";
	}
	if (status == 0 && o.precision_percent && !precise &&
	    !(precise = precise_enough(r.seconds(), *o.precision_percent, width)))
		r.warnings.push_back("after " + std::to_string(r.runs.size()) +
		                     " runs, the limit, the 95 % interval of the median is " + fixed_text(width, 1) +
		                     " % of it, not " + fixed_text(*o.precision_percent, 1) +
		                     " %: the machine is not quiet enough, or the pair too short");
	r.after = read_state(r.cpu, children);
	r.complete = status == 0;
	for (std::string& w : warnings_of(r))
		r.warnings.push_back(std::move(w));

	const std::string text = record_text(r);
	const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
	if (std::fclose(file) != 0 || !written)
		throw std::runtime_error("cannot write " + output + ": the record is lost");
	if (!r.complete)
		std::cerr << "kelbo-sets: the set stopped: " << r.stopped << "; the " << count_text(r.runs.size(), "run")
		          << " before " << (r.runs.size() == 1 ? "is" : "are") << " in " << output << ", marked incomplete\n";
	if (!r.runs.empty())
		show_records({{output, r}}, false, std::cout);
	return status;
}

}  // namespace kelbo_sets
