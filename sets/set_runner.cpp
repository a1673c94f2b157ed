#include "set_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "child_run.h"
#include "core_choice.h"
#include "escaped_text.h"
#include "files.h"
#include "machine_state.h"
#include "pair_cost.h"
#include "record.h"
#include "report_line.h"
#include "run_account.h"
#include "set_state.h"
#include "sha256.h"
#include "statistics.h"
#include "summary.h"
#include "version.h"
#include "warnings.h"

namespace kelbo_sets {

namespace {

namespace fs = std::filesystem;

// The most of a run's output that is read: a report line is under 100 bytes.
constexpr std::size_t most_output = 4096;

// Each save rewrites the whole record, so in a set of thousands of very short runs the saves
// would outgrow the runs: beyond the first runs, which are always saved, a save waits for a
// later run while the saves so far took more than a share of the set's time. The end of the
// set, or its stop, always saves.
constexpr std::size_t always_saved_runs = 100;
constexpr double most_saving_share = 0.05;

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
	return narrow_path(error ? absolute.lexically_normal() : folder / absolute.filename());
}

std::string find_kelbo(const std::string& given)
{
	if (!given.empty()) {
		std::error_code error;
		if (!fs::is_regular_file(given, error))
			throw std::runtime_error("no program " + escaped(given) + " (--kelbo)");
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

// What a run's output was, shown in a message: cut short, escaped as a record's text is.
std::string shown(const std::string& output)
{
	if (output.empty())
		return "nothing";
	// Appended piece by piece: GCC 12 takes "\"" + a string for an overlapping copy.
	std::string s = "\"";
	s.append(escaped(output.substr(0, 200))).append(output.size() > 200 ? "..." : "").append("\"");
	return s;
}

// How far a set's median is known, against the precision asked for.
struct median_precision {
	bool precise = false;      // its 95 % interval is at most the precision wide
	bool beyond_step = false;  // the precision is finer than the report's step: no runs reach it
	double width_percent = 0;  // the interval's width, at least the step, as a share of the median
	double median = 0;
};

median_precision precision_of(const std::vector<double>& seconds, double percent)
{
	median_precision m;
	m.median = median_of(seconds);
	// Runs that tie in hundredths give an interval of width 0, which says nothing finer than
	// the hundredth itself.
	const double step_percent = m.median > 0 ? 100 * report_step_seconds / m.median : HUGE_VAL;
	m.beyond_step = step_percent > percent;
	const auto interval = median_interval(seconds);
	if (interval && m.median > 0) {
		m.width_percent = std::max(100 * (interval->second - interval->first) / m.median, step_percent);
		m.precise = m.width_percent <= percent;
	}
	return m;
}

// A precision as the command line gave it, as the start of a set says it: 0.1, 0.05.
std::string percent_text(double percent)
{
	std::ostringstream text;
	text << percent;
	return text.str();
}

// A share to two figures, which tell it from a precision close to it: 1.8, 0.42.
std::string two_figures(double value)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.2g", value);
	return text;
}

// The precision asked for is finer than a hundredth of the median: what no runs reach, and the
// pair that would.
std::string beyond_step_text(const median_precision& m, double percent, std::size_t runs, const set_options& o)
{
	const double median = m.median > 0 ? m.median : report_step_seconds;
	const int steps = fib_arg_steps(median, 100 * report_step_seconds / percent);
	return "--precision " + percent_text(percent) + " % is finer than the report's step: a hundredth of a second is " +
	       (m.median > 0 ? two_figures(100 * report_step_seconds / m.median) + " % of the median, " +
	                           fixed_text(m.median, 2) + " s,"
	                     : std::string("more than the median, 0.00 s,")) +
	       " and no interval of the median is narrower than a hundredth, however many runs: the set stopped at " +
	       count_text(runs, "run") + "; a pair such as " + std::to_string(o.fib_arg + steps) + " " +
	       std::to_string(o.repets) + ", of about " + fixed_text(median * std::pow(cost_per_fib_arg_step, steps), 0) +
	       " s a run, would reach " + percent_text(percent) + " %";
}

// The record of the runs so far, as the file holds it while the set goes on: marked
// unfinished, so that a set ended without a word (SIGKILL, a power cut) does not read as whole.
record unfinished(record r)
{
	r.complete = false;
	r.stopped = "unfinished: written after " + count_text(r.runs.size(), "run") +
	            ", before the set's end, which kelbo-sets did not get to write";
	r.after = state{};
	r.after.utc = r.runs.empty() ? r.before.utc : r.runs.back().utc;
	r.after.unreadable = {"the state after the set: it had not ended"};
	for (std::string& w : warnings_of(r))
		r.warnings.push_back(std::move(w));
	r.notes = notes_of(r);
	return r;
}

// What the runs' accounts could not read, each said once.
void note_unreadable(record& r, const run_account& a)
{
	const auto note = [&](const std::string& what) {
		if (std::find(r.accounts.unreadable.begin(), r.accounts.unreadable.end(), what) == r.accounts.unreadable.end())
			r.accounts.unreadable.push_back(what);
	};
	if (a.left_its_core)
		note("the time of core " + std::to_string(r.cpu) + " in a run that ran on other cores too: its own processor " +
		     "time was more than the core's busy time, as where a run changes its own affinity");
	else if (!a.interrupt_seconds)
		note(core_counters_unreadable(r.cpu));
	if (!a.run_delay_seconds)
		note(run_delay_unreadable());
}

// What a run was: a figure, or why the set stops at it.
struct run_outcome {
	std::optional<double> seconds;
	std::string stopped;
	int status = 0;
};

run_outcome judge(const child_result& c, const std::string& which, const set_options& o)
{
	if (c.stopped) {
		const auto stop = stop_requested();
		return {std::nullopt, stop->cause + " during " + which + ", which is not counted", stop->exit_status};
	}
	if (!c.started)
		return {std::nullopt, which + ": " + c.error, 1};
	if (c.too_much)
		return {std::nullopt,
		        which + ": kelbo printed more than " + std::to_string(most_output) +
		            " bytes, which is no report line, and was ended; it began " + shown(c.output),
		        1};
	if (!c.exited)
		return {std::nullopt, which + ": kelbo was ended by " + c.ended_by + ", after printing " + shown(c.output), 1};
	if (c.exit_status != 0)
		return {std::nullopt,
		        which + ": kelbo exited with status " + std::to_string(c.exit_status) + ", after printing " +
		            shown(c.output),
		        1};
	const auto seconds = read_report_line(c.output, o.fib_arg, o.repets);
	if (!seconds)
		return {std::nullopt,
		        which + ": kelbo printed " + shown(c.output) + ", not the one report line of " +
		            std::to_string(o.fib_arg) + " " + std::to_string(o.repets),
		        1};
	return {seconds, "", 0};
}

// A set without a run leaves no record, which show would refuse.
const char* const no_record = "no run was measured, so no record is written";

std::string the_runs(std::size_t n)
{
	return n == 1 ? "the 1 run before is" : "the " + std::to_string(n) + " runs before are";
}

}  // namespace

int run_set(const set_options& o)
{
	// First: from here on a signal ends nothing half done, and every file is cleaned up.
	catch_stop_requests();
	record r;
	r.kelbo_sets_version = kelbo_sets_version;
	r.label = o.label;
	r.fib_arg = o.fib_arg;
	r.repets = o.repets;
	r.launcher = o.launcher;
	const std::string program_path = find_kelbo(o.kelbo);
	r.ran.path = path_as_utf8(program_path);
	std::error_code size_error;
	r.ran.size = fs::file_size(program_path, size_error);
	if (size_error)
		throw std::runtime_error("cannot read the size of " + escaped(program_path) + ": " + size_error.message());
	try {
		r.ran.sha256 = sha256_of_file(program_path);
	} catch (const std::runtime_error&) {
		// A stop request ends sha256sum too: then the request is what stopped the set.
		if (const auto stop = stop_requested()) {
			std::cerr << "kelbo-sets: the set stopped: " << stop->cause << " before the first run; " << no_record << "\n";
			return stop->exit_status;
		}
		throw;
	}
	const int last = last_core();
	const chosen_core chosen = read_core_choice(o.cpu);
	r.cpu = chosen.cpu;
	r.choice = chosen.choice;
	if (r.cpu < 0)
		throw std::runtime_error("no core to pin kelbo to: the system tells none; name one with --cpu N");
	if (last >= 0 && r.cpu > last && static_cast<unsigned>(r.cpu) < core_count())
		throw std::runtime_error("core " + std::to_string(r.cpu) + " is beyond the cores that kelbo-sets may run on, " +
		                         "as taskset or the like set them: the last it may run on is " + std::to_string(last));
	if (last >= 0 && r.cpu > last)
		throw std::runtime_error("there is no core " + std::to_string(r.cpu) + " to pin kelbo to: the last is " +
		                         std::to_string(last) + ", and the cores are numbered from 0");
	// A core among them that taskset left out, or one taken offline, is no more one to run on.
	if (const auto& allowed = chosen.allowed; !allowed.empty() && std::find(allowed.begin(), allowed.end(), r.cpu) == allowed.end()) {
		// The cores as runs_text lists runs, "runs 0, 2, 4–7", named as cores.
		const std::string list = runs_text(std::vector<std::size_t>(allowed.begin(), allowed.end()));
		throw std::runtime_error("core " + std::to_string(r.cpu) + " is not one that kelbo-sets may run on, " +
		                         "as taskset or the like set them, or it is offline: it may run on " +
		                         (allowed.size() == 1 ? "core" : "cores") + list.substr(list.find(' ')));
	}
	// "-": the record on standard output, written once at the end, and every other text on
	// standard error.
	const bool to_standard_output = o.output == "-";
	std::ostream& text = to_standard_output ? std::cerr : std::cout;
	const std::string output = o.output.empty() ? default_output(o) : o.output;
	const std::string where = to_standard_output ? "the record on standard output" : escaped(output);
	r.on = read_machine();
	// Before the first run: a file that cannot be written (its folder, a full disk, no regular
	// file) stops the set before it costs time.
	std::optional<replaced_file> file;
	if (!to_standard_output) {
		file.emplace(output, o.force);
		file->stage(record_text(unfinished(r)));
	}
	if (o.output.empty())
		std::cerr << "kelbo-sets: the record goes to " << where << "\n";
	if (r.choice->by_default)
		std::cerr << "kelbo-sets: the runs go to core " << r.cpu << ": " << r.choice->why << "\n";
	r.accounts.resolution_seconds = counter_resolution_seconds();

	std::vector<std::string> argv = o.launcher;
	argv.push_back(program_path);
	argv.push_back(std::to_string(o.fib_arg));
	argv.push_back(std::to_string(o.repets));

	double children = 0;
	r.before = read_state(r.cpu, 0);
	const bool progress = stderr_is_terminal();
	int status = 0;
	median_precision precision;
	std::string save_failure;  // why the record of the last run could not be written
	std::size_t saved = 0;     // the runs in the file
	const auto set_start = std::chrono::steady_clock::now();
	std::chrono::steady_clock::duration saving{};  // the time the saves took
	const int limit = o.precision_percent ? o.max_runs : o.runs;
	if (o.precision_percent)
		std::cerr << "kelbo-sets: at least " << count_text(static_cast<std::size_t>(o.runs), "run")
		          << ", and more up to " << limit << " until the 95 % interval of the median is "
		          << *o.precision_percent << " % of it\n";
	while (static_cast<int>(r.runs.size()) < limit) {
		const bool warming = static_cast<int>(r.warm_ups.size()) < o.warm_ups;
		if (!warming && o.precision_percent && static_cast<int>(r.runs.size()) >= o.runs &&
		    ((precision = precision_of(r.seconds(), *o.precision_percent)).precise || precision.beyond_step))
			break;
		if (const auto stop = stop_requested()) {
			r.stopped = stop->cause + (r.runs.empty() ? " before the first run" : " after " + count_text(r.runs.size(), "run"));
			status = stop->exit_status;
			break;
		}
		const std::string which = warming ? "warm-up " + std::to_string(r.warm_ups.size() + 1)
		                                  : "run " + std::to_string(r.runs.size() + 1);
		// Whatever fails here stops the set and keeps the runs before it.
		try {
			const child_result c = run_child(argv, r.cpu, most_output);
			children += c.cpu_seconds;
			const run_outcome outcome = judge(c, which, o);
			if (!outcome.seconds) {
				r.stopped = outcome.stopped;
				status = outcome.status;
				break;
			}
			(warming ? r.warm_ups : r.runs).push_back({*outcome.seconds, utc_now(), c.account});
			note_unreadable(r, c.account);
		} catch (const std::bad_alloc&) {
			r.stopped = which + ": out of memory";
			status = 1;
			break;
		} catch (const std::exception& e) {
			r.stopped = which + ": " + e.what();
			status = 1;
			break;
		}
		if (progress)
			std::cerr << "kelbo-sets: " << which
			          << (warming ? " of " + std::to_string(o.warm_ups) : o.precision_percent ? "" : " of " + std::to_string(limit))
			          << ": " << fixed_text((warming ? r.warm_ups : r.runs).back().seconds, 2) << " s\n";
		// The file holds a record once it has a run of the set.
		if (warming)
			continue;
		try {
			using clock = std::chrono::steady_clock;
			const auto start = clock::now();
			if (file && (r.runs.size() <= always_saved_runs ||
			             saving.count() <= most_saving_share * (start - set_start).count())) {
				file->save(record_text(unfinished(r)));
				saved = r.runs.size();
				saving += clock::now() - start;
			}
		} catch (const std::exception& e) {
			save_failure = (r.runs.size() - saved == 1
			                    ? which + " (" + fixed_text(r.runs.back().seconds, 2) + " s) is"
			                    : "runs " + std::to_string(saved + 1) + "\u2013" + std::to_string(r.runs.size()) + " are") +
			               " not recorded: " + e.what();
			status = 1;
			break;
		}
	}
	if (!save_failure.empty()) {
		// The file holds what it held; more would fail the same way.
		r.runs.resize(saved);
		std::cerr << "kelbo-sets: the set stopped: " << save_failure << "; "
		          << (saved == 0 ? "no run is recorded, so there is no record"
		                         : "the record of the " + count_text(saved, "run") + " before stands in " + where +
		                               ", marked unfinished")
		          << "\n";
		if (saved > 0)
			show_records({{output, unfinished(r)}}, false, text);
		return status;
	}
	// As the file holds it, should the last write fail: the runs of its last save, which may
	// have fallen behind the set's.
	record so_far = r;
	so_far.runs.resize(saved);
	if (status == 0 && o.precision_percent) {
		// The last run, at the limit, may have met it.
		if (!precision.precise && !precision.beyond_step)
			precision = precision_of(r.seconds(), *o.precision_percent);
		if (precision.beyond_step)
			r.warnings.push_back(beyond_step_text(precision, *o.precision_percent, r.runs.size(), o));
		else if (!precision.precise)
			r.warnings.push_back("after " + std::to_string(r.runs.size()) +
			                     " runs, the limit, the 95 % interval of the median is " +
			                     fixed_text(precision.width_percent, 1) + " % of it, not " +
			                     fixed_text(*o.precision_percent, 1) +
			                     " %: the machine is not quiet enough, or the pair too short");
	}
	r.after = read_state(r.cpu, children);
	r.complete = status == 0;
	for (std::string& w : warnings_of(r))
		r.warnings.push_back(std::move(w));
	r.notes = notes_of(r);

	if (r.runs.empty()) {
		std::cerr << "kelbo-sets: the set stopped: " << r.stopped << "; "
		          << (r.warm_ups.empty() ? no_record : "no run of the set was measured, only its warm-up, so no record is written")
		          << "\n";
		return status;
	}
	try {
		if (file)
			file->save(record_text(r));
		else
			write_standard_output(record_text(r));
	} catch (const std::exception& e) {
		std::cerr << "kelbo-sets: " << (r.complete ? "" : "the set stopped: " + r.stopped + "; ")
		          << "its end is not recorded: " << e.what() << "; "
		          << (file ? "the record of the " + count_text(saved, "run") + " stands in " + where + ", marked unfinished"
		                   : std::string("the record is lost"))
		          << "\n";
		// The figures as the file holds them, or where they are left.
		if (file && saved > 0)
			show_records({{output, unfinished(so_far)}}, false, text);
		else
			show_records({{"-", r}}, false, text);
		return status == 0 ? 1 : status;
	}
	if (!r.complete)
		std::cerr << "kelbo-sets: the set stopped: " << r.stopped << "; " << the_runs(r.runs.size()) << " in "
		          << where << ", marked incomplete\n";
	show_records({{to_standard_output ? "-" : output, r}}, false, text);
	text.flush();
	if (!text) {
		std::cerr << "kelbo-sets: cannot write the summary to standard output; the record is in " << where << "\n";
		return status == 0 ? 1 : status;
	}
	return status;
}

}  // namespace kelbo_sets
