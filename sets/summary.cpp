#include "summary.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "escaped_text.h"
#include "same_machine.h"
#include "statistics.h"

namespace kelbo_sets {

namespace {

std::string pair_of(const record& r)
{
	return std::to_string(r.fib_arg) + " " + std::to_string(r.repets);
}

std::string machine_of(const record& r)
{
	return r.on.processor + ", " + std::to_string(r.on.cores) + " cores, " + r.on.architecture + ", " +
	       r.on.kernel + ", " + r.on.system;
}

// A launcher's words, as the record holds them.
std::string words_of(const std::vector<std::string>& words)
{
	std::string text;
	for (const std::string& w : words)
		text += (text.empty() ? "" : " ") + w;
	return text;
}

std::string launcher_of(const record& r)
{
	return r.launcher.empty() ? "no launcher" : "the launcher " + words_of(r.launcher);
}

// What the system could not tell of a state, each by its name alone: "the governor".
std::string unreadable_of(const state& s)
{
	std::string text;
	for (const std::string& u : s.unreadable)
		text += (text.empty() ? "" : ", ") + u.substr(0, u.find(": "));
	return text;
}

std::string load_of(const state& s)
{
	return s.load_1 ? fixed_text(*s.load_1, 2) : "unknown";
}

// The spread of a set: how much its maximum is above its minimum.
std::string spread_of(const summary& s)
{
	return s.minimum > 0 ? fixed_text(100 * (s.maximum / s.minimum - 1), 1) + " %" : "unknown";
}

// An interval's ends to DECIMALS; one that reads as 1 there, of an interval that holds no 1
// (an open end at 1, or one within the rounding), is said to leave 1 out.
std::string ends_text(double lower, double upper, int decimals, bool without_one)
{
	const std::string low = fixed_text(lower, decimals), high = fixed_text(upper, decimals), one = fixed_text(1, decimals);
	return low + "\u2013" + high + (without_one && (low == one || high == one) ? ", without 1" : "");
}

struct comparison {
	speed_comparison speeds;
	std::string verdict;
};

comparison compare(const named_record& a, const named_record& b)
{
	for (const auto* set : {&a, &b})
		for (double s : set->second.seconds())
			if (s <= 0)
				throw std::runtime_error(escaped(set->first) + ": a run of 0.00 s has no speed to compare: choose a pair that runs longer");
	comparison c;
	c.speeds = compare_speeds(a.second.seconds(), b.second.seconds());
	const auto& interval = c.speeds.interval;
	if (c.speeds.no_ratio_fits)
		c.verdict = b.first + " differs from " + a.first + " by more than a ratio: the U test rejects every ratio of their speeds";
	else if (!interval)
		c.verdict = "no difference shown: too few runs for a 95 % interval";
	else if (c.speeds.different) {
		// Said the way the difference goes, so that the ratio and its interval are above 1.
		const bool faster = interval->lower >= 1;
		const double ratio = faster ? c.speeds.ratio : 1 / c.speeds.ratio;
		const double low = faster ? interval->lower : 1 / interval->upper;
		const double high = faster ? interval->upper : 1 / interval->lower;
		// A lower end that rounds to 1.00 takes a third decimal, which shows it is not 1.
		const int d = fixed_text(low, 2) == "1.00" ? 3 : 2;
		c.verdict = b.first + " is " + fixed_text(ratio, d) + "\u00d7 " + (faster ? "faster" : "slower") + " than " +
		            a.first + " (95 % CI " + ends_text(low, high, d, true) + ")";
	}
	else
		c.verdict = "no difference shown: the sets overlap";
	return c;
}

std::string interval_text(const comparison& c)
{
	const auto& i = c.speeds.interval;
	return i ? ends_text(i->lower, i->upper, 3, c.speeds.different) : "none";
}

std::string p_text(double p)
{
	char text[32];
	std::snprintf(text, sizeof text, "%.3g", p);
	return text;
}

}  // namespace

std::string fixed_text(double value, int decimals)
{
	char text[64];
	std::snprintf(text, sizeof text, "%.*f", decimals, value);
	return text;
}

std::string count_text(std::size_t n, const std::string& noun)
{
	return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

void show_records(const std::vector<named_record>& records, bool markdown, std::ostream& out)
{
	if (markdown)
		out << "| record | pair | runs | minimum (s) | median (s) | maximum (s) | spread | machine | warnings |\n"
		    << "|---|---|---:|---:|---:|---:|---:|---|---:|\n";
	for (const auto& [name, r] : records) {
		const summary s = summarise(r.seconds());
		if (markdown) {
			const std::string machine = machine_of(r) + (r.launcher.empty() ? "" : ", under " + words_of(r.launcher));
			out << "| " << escaped(name, text_for::markdown_cell) << (r.complete ? "" : " (incomplete)") << " | "
			    << pair_of(r) << " | " << s.runs << " | " << fixed_text(s.minimum, 2) << " | "
			    << fixed_text(s.median, 2) << " | " << fixed_text(s.maximum, 2) << " | " << spread_of(s) << " | "
			    << escaped(machine, text_for::markdown_cell) << " | " << r.warnings.size() << " |\n";
			continue;
		}
		out << escaped(name) << ": " << count_text(s.runs, "run") << " of kelbo " << pair_of(r)
		    << (r.complete ? "" : ", incomplete: " + escaped(r.stopped)) << "\n"
		    << "  minimum " << fixed_text(s.minimum, 2) << " s, median " << fixed_text(s.median, 2)
		    << " s, maximum " << fixed_text(s.maximum, 2) << " s, spread " << spread_of(s) << "\n"
		    << "  machine: " << escaped(machine_of(r)) << "\n"
		    << "  program: " << escaped(r.ran.path) << ", " << r.ran.size << " bytes, SHA-256 "
		    << escaped(r.ran.sha256) << "\n";
		if (!r.launcher.empty())
			out << "  launcher: " << escaped(words_of(r.launcher)) << "\n";
		out << "  pinned to core " << r.cpu << ", load " << load_of(r.before) << " before and " << load_of(r.after)
		    << " after, from " << escaped(r.before.utc) << " to " << escaped(r.after.utc) << "\n";
		const std::string before = unreadable_of(r.before), after = unreadable_of(r.after);
		if (!before.empty() && before == after)
			out << "  unreadable before and after: " << escaped(before) << "\n";
		else {
			if (!before.empty())
				out << "  unreadable before: " << escaped(before) << "\n";
			if (!after.empty())
				out << "  unreadable after: " << escaped(after) << "\n";
		}
		for (const std::string& w : r.warnings)
			out << "  warning: " << escaped(w) << "\n";
	}
}

void compare_records(const std::vector<named_record>& records, bool markdown, std::ostream& out)
{
	const named_record& first = records.front();
	for (const named_record& other : records)
		if (other.second.fib_arg != first.second.fib_arg || other.second.repets != first.second.repets)
			throw std::runtime_error(escaped(other.first) + " is of the pair " + pair_of(other.second) + ", " + escaped(first.first) +
			                         " of " + pair_of(first.second) +
			                         ": records of different pairs measure different work and are not compared");
	for (const named_record& other : records)
		if (other.second.ran.sha256 != first.second.ran.sha256)
			out << "note: " << escaped(other.first) << " ran another program than " << escaped(first.first)
			    << " (SHA-256 " << escaped(other.second.ran.sha256.substr(0, 12)) << "... against "
			    << escaped(first.second.ran.sha256.substr(0, 12))
			    << "...): records of different programs compare the programs as much as the machines\n";
	for (const named_record& other : records)
		if (other.second.launcher != first.second.launcher)
			out << "note: " << escaped(other.first) << " ran under " << escaped(launcher_of(other.second)) << ", "
			    << escaped(first.first) << " under " << escaped(launcher_of(first.second))
			    << ": records of different launchers compare the launchers as much as the machines\n";
	for (const named_record& other : records)
		if (!other.second.complete)
			out << "note: " << escaped(other.first) << " is incomplete: " << escaped(other.second.stopped) << "\n";
	for (std::size_t i = 1; i < records.size(); ++i)
		if (same_machine_and_program(records[i].second, first.second))
			out << "note: " << escaped(records[i].first) << " names the same machine and program as " << escaped(first.first)
			    << ": a difference between them is the machine's own drift between the sets\n";
	if (markdown)
		out << "| record | runs | median (s) | ratio | 95 % CI | ratio of the medians | verdict |\n"
		    << "|---|---:|---:|---:|---|---:|---|\n"
		    << "| " << escaped(first.first, text_for::markdown_cell) << " | " << first.second.runs.size() << " | "
		    << fixed_text(median_of(first.second.seconds()), 2) << " | 1 | | 1 | the reference |\n";
	else
		out << "against " << escaped(first.first) << ", " << first.second.runs.size() << " runs of kelbo "
		    << pair_of(first.second) << ", median " << fixed_text(median_of(first.second.seconds()), 2)
		    << " s: the speed ratio (Hodges-Lehmann, Mann-Whitney U test)\n";
	for (std::size_t i = 1; i < records.size(); ++i) {
		const named_record& b = records[i];
		const comparison c = compare(first, b);
		if (markdown) {
			out << "| " << escaped(b.first, text_for::markdown_cell) << " | " << b.second.runs.size() << " | "
			    << fixed_text(median_of(b.second.seconds()), 2) << " | " << fixed_text(c.speeds.ratio, 3) << " | "
			    << interval_text(c) << " | " << fixed_text(c.speeds.medians, 3) << " | "
			    << escaped(c.verdict, text_for::markdown_cell) << " |\n";
			continue;
		}
		out << escaped(b.first) << ": " << b.second.runs.size() << " runs, median "
		    << fixed_text(median_of(b.second.seconds()), 2) << " s; ratio " << fixed_text(c.speeds.ratio, 3)
		    << " (95 % CI " << interval_text(c) << "), ratio of the medians " << fixed_text(c.speeds.medians, 3)
		    << "; U = " << fixed_text(c.speeds.test.u, 1) << ", p = " << p_text(c.speeds.test.p) << (c.speeds.test.exact ? " (exact)" : " (normal approximation)")
		    << "\n  " << escaped(c.verdict) << "\n";
		if (!first.second.warnings.empty() || !b.second.warnings.empty())
			out << "  " << escaped(first.first) << " and " << escaped(b.first) << " carry " << first.second.warnings.size() << " and "
			    << b.second.warnings.size()
			    << " warnings: the verdict holds only as far as the machines were quiet (show lists them)\n";
	}
}

namespace {

std::string names_of(const std::vector<named_record>& side)
{
	std::string text;
	for (const named_record& r : side)
		text += (text.empty() ? "" : ", ") + r.first;
	return text;
}

std::vector<std::vector<double>> seconds_of(const std::vector<named_record>& side)
{
	std::vector<std::vector<double>> sets;
	for (const named_record& r : side) {
		for (double s : r.second.seconds())
			if (s <= 0)
				throw std::runtime_error(escaped(r.first) + ": a run of 0.00 s has no speed to compare: choose a pair that runs longer");
		sets.push_back(r.second.seconds());
	}
	return sets;
}

}  // namespace

void compare_groups_of_records(const std::vector<named_record>& a, const std::vector<named_record>& b, bool markdown,
                               std::ostream& out)
{
	std::vector<named_record> all = a;
	all.insert(all.end(), b.begin(), b.end());
	const named_record& first = a.front();
	for (const named_record& other : all)
		if (other.second.fib_arg != first.second.fib_arg || other.second.repets != first.second.repets)
			throw std::runtime_error(escaped(other.first) + " is of the pair " + pair_of(other.second) + ", " + escaped(first.first) +
			                         " of " + pair_of(first.second) +
			                         ": records of different pairs measure different work and are not compared");
	for (const std::vector<named_record>* side : {&a, &b})
		for (const named_record& other : *side)
			if (!same_machine_and_program(other.second, side->front().second))
				out << "note: " << escaped(other.first) << " names another machine, program or launcher than "
				    << escaped(side->front().first) << " on its side: a side's sets are those of one machine\n";
	if (b.front().second.ran.sha256 != first.second.ran.sha256)
		out << "note: the two sides ran different programs: they compare the programs as much as the machines\n";
	else if (same_machine_and_program(b.front().second, first.second))
		out << "note: the two sides name the same machine and program: a difference between them is the machine's own "
		       "drift between the sets\n";
	for (const named_record& other : all)
		if (!other.second.complete)
			out << "note: " << escaped(other.first) << " is incomplete: " << escaped(other.second.stopped) << "\n";
	const group_comparison g = compare_groups(seconds_of(a), seconds_of(b));
	std::string verdict;
	const std::string sets_a = names_of(a), sets_b = names_of(b);
	if (!g.interval)
		verdict = "no difference shown: each side's sets have one location, which shows no spread between them to judge by";
	else if (g.different) {
		const bool faster = g.interval->lower > 1;
		const double ratio = faster ? g.ratio : 1 / g.ratio;
		const double low = faster ? g.interval->lower : 1 / g.interval->upper;
		const double high = faster ? g.interval->upper : 1 / g.interval->lower;
		const int d = fixed_text(low, 2) == "1.00" ? 3 : 2;
		verdict = sets_b + " are " + fixed_text(ratio, d) + "\u00d7 " + (faster ? "faster" : "slower") + " than " + sets_a +
		          " (95 % CI " + ends_text(low, high, d, true) + ")";
	} else
		verdict = "no difference shown: the difference is within the spread between each side's own sets";
	const std::string interval = g.interval ? ends_text(g.interval->lower, g.interval->upper, 3, g.different) : "none";
	if (markdown) {
		out << "| sets | against | ratio | 95 % CI | t | degrees of freedom | p | verdict |\n"
		    << "|---|---|---:|---|---:|---:|---:|---|\n"
		    << "| " << escaped(sets_b, text_for::markdown_cell) << " | " << escaped(sets_a, text_for::markdown_cell) << " | "
		    << fixed_text(g.ratio, 3) << " | " << interval << " | " << fixed_text(g.t, 2) << " | "
		    << fixed_text(g.degrees_of_freedom, 1) << " | " << p_text(g.p) << " | "
		    << escaped(verdict, text_for::markdown_cell) << " |\n";
		return;
	}
	out << count_text(b.size(), "set") << " of kelbo " << pair_of(first.second) << " against " << a.size()
	    << ": the speed ratio (" << g.method << ")\n"
	    << escaped(sets_b) << " against " << escaped(sets_a) << ": ratio " << fixed_text(g.ratio, 3) << " (95 % CI " << interval
	    << "); t = " << fixed_text(g.t, 2) << " on " << fixed_text(g.degrees_of_freedom, 1)
	    << " degrees of freedom, p = " << p_text(g.p) << "\n  " << escaped(verdict) << "\n";
}

}  // namespace kelbo_sets
