#include "results.h"

#include <stdexcept>

#include "escaped_text.h"

namespace kelbo_sets {

namespace {

// How compare finds its ratio, its interval and its test; the text says it once a comparison.
const char* const speed_method = "Hodges-Lehmann, Mann-Whitney U test";

std::vector<double> counted_seconds(const std::vector<run_result>& runs)
{
	std::vector<double> s;
	for (const run_result& one : runs)
		if (one.counted)
			s.push_back(one.seconds);
	return s;
}

std::string pair_words(const record& r)
{
	return std::to_string(r.fib_arg) + " " + std::to_string(r.repets);
}

verdict verdict_of(const speed_comparison& c)
{
	verdict v;
	if (!c.interval)
		v.too_few_runs = true;
	else if (c.different) {
		const bool faster = c.interval->lower > 1;
		v.way = faster ? verdict_way::faster : verdict_way::slower;
		v.ratio = faster ? c.ratio : 1 / c.ratio;
		v.lower = faster ? c.interval->lower : 1 / c.interval->upper;
		v.upper = faster ? c.interval->upper : 1 / c.interval->lower;
	}
	return v;
}

}  // namespace

record_summary summarise_record(const named_record& named)
{
	const auto& [name, r] = named;
	record_summary s;
	s.name = name;
	s.fib_arg = r.fib_arg;
	s.repets = r.repets;
	for (std::size_t i = 0; i < r.runs.size(); ++i) {
		run_result one;
		one.number = i + 1;
		one.seconds = r.runs[i].seconds;
		one.utc = r.runs[i].utc;
		s.runs.push_back(one);
	}
	const std::vector<double> counted = counted_seconds(s.runs);
	s.figures = summarise(counted);
	if (s.figures.minimum > 0)
		s.spread_percent = 100 * (s.figures.maximum / s.figures.minimum - 1);
	if (const auto fences = outlier_fences_of(counted))
		for (run_result& one : s.runs)
			if (one.counted)
				one.outlier = one.seconds > fences->upper   ? outlier_side::above
				              : one.seconds < fences->lower ? outlier_side::below
				                                            : outlier_side::none;
	s.complete = r.complete;
	s.stopped = r.stopped;
	s.on = r.on;
	s.ran = r.ran;
	s.launcher = r.launcher;
	s.cpu = r.cpu;
	s.before = r.before;
	s.after = r.after;
	s.notes = r.notes;
	s.warnings = r.warnings;
	return s;
}

comparison_result compare_records(const std::vector<named_record>& records)
{
	const named_record& first = records.front();
	for (const named_record& other : records)
		if (other.second.fib_arg != first.second.fib_arg || other.second.repets != first.second.repets)
			throw std::runtime_error(escaped(other.first) + " is of the pair " + pair_words(other.second) + ", " +
			                         escaped(first.first) + " of " + pair_words(first.second) +
			                         ": records of different pairs measure different work and are not compared");
	comparison_result c;
	for (const named_record& r : records)
		c.records.push_back(summarise_record(r));
	for (const record_summary& s : c.records)
		for (const run_result& one : s.runs)
			if (one.counted && one.seconds <= 0)
				throw std::runtime_error(escaped(s.name) + ": a run of 0.00 s has no speed to compare: choose a pair that runs longer");
	// Each kind of note in turn, the records in order within it.
	for (std::size_t i = 0; i < records.size(); ++i)
		if (records[i].second.ran.sha256 != first.second.ran.sha256)
			c.notes.push_back({note_kind::other_program, i});
	for (std::size_t i = 0; i < records.size(); ++i)
		if (records[i].second.launcher != first.second.launcher)
			c.notes.push_back({note_kind::other_launcher, i});
	for (std::size_t i = 0; i < records.size(); ++i)
		if (!records[i].second.complete)
			c.notes.push_back({note_kind::incomplete, i});
	const record_summary& a = c.records.front();
	for (std::size_t i = 1; i < c.records.size(); ++i) {
		const record_summary& b = c.records[i];
		record_comparison one;
		one.record = i;
		one.method = speed_method;
		one.speeds = compare_speeds(counted_seconds(a.runs), counted_seconds(b.runs));
		one.said = verdict_of(one.speeds);
		one.caveat = !a.warnings.empty() || !b.warnings.empty();
		c.comparisons.push_back(one);
	}
	return c;
}

}  // namespace kelbo_sets
