/*
 * Turns records into the results that the renderers write. summarise_record works out one record's
 * figures, and both comparisons start from summaries_of_one_pair, which refuses records of unlike
 * pairs and counted runs of no time before a ratio is taken. The counted seconds of the summaries
 * then go to the statistics, whose answer verdict_of puts into a way and a ratio. Notes,
 * comparisons and caveats name a record by its index in the summaries, which keep the order of the
 * records given, so that order must not change once they are made.
 */
#include "results.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <stdexcept>

#include "core_choice.h"
#include "escaped_text.h"
#include "same_machine.h"

namespace kelbo_sets {

namespace {

// Warm-ups stay among a summary's runs but must not reach the statistics, so the summary and both
// comparisons take their seconds through this filter.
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

// Said the way the difference goes, so that the ratio and its interval are 1 or more.
verdict verdict_of(bool different, double ratio, const std::optional<ratio_interval>& interval)
{
	verdict v;
	v.no_interval = !interval;
	if (different && interval) {
		// An interval below 1 is turned over: each bound becomes its reciprocal and the two change
		// places. A ratio of 0.5 within 0.4 to 0.8 is told as slower by 2, within 1.25 to 2.5.
		// Only the lower bound is looked at, so this counts on a difference whose interval does
		// not hold 1.
		const bool faster = interval->lower >= 1;
		v.way = faster ? verdict_way::faster : verdict_way::slower;
		v.ratio = faster ? ratio : 1 / ratio;
		v.lower = faster ? interval->lower : 1 / interval->upper;
		v.upper = faster ? interval->upper : 1 / interval->lower;
	}
	return v;
}

verdict verdict_of(const speed_comparison& c)
{
	// beyond_ratio goes over whatever way the ratio and interval gave, so a reader of the verdict
	// must look at the way before using its figures. The groups call the three-argument form
	// directly and never get this way.
	verdict v = verdict_of(c.different, c.ratio, c.interval);
	if (c.no_ratio_fits)
		v.way = verdict_way::beyond_ratio;
	return v;
}

// The same pair in every record, and every counted run of some time.
std::vector<record_summary> summaries_of_one_pair(const std::vector<named_record>& records)
{
	// Needs at least one record: front() of an empty list is undefined.
	const named_record& first = records.front();
	for (const named_record& other : records)
		if (other.second.fib_arg != first.second.fib_arg || other.second.repets != first.second.repets)
			throw std::runtime_error(escaped(record_name(other.first, other.second.label)) + " is of the pair " +
			                         pair_words(other.second) + ", " + escaped(record_name(first.first, first.second.label)) +
			                         " of " + pair_words(first.second) +
			                         ": records of different pairs measure different work and are not compared");
	std::vector<record_summary> summaries;
	for (const named_record& r : records)
		summaries.push_back(summarise_record(r));
	// Only counted runs are checked, since a warm-up of 0.00 s enters no ratio. The summaries come
	// first because they hold the counted flag and the name for the message.
	for (const record_summary& s : summaries)
		for (const run_result& one : s.runs)
			if (one.counted && one.seconds <= 0)
				throw std::runtime_error(escaped(s.name) + ": a run of 0.00 s has no speed to compare: choose a pair that runs longer");
	return summaries;
}

}  // namespace

std::string record_name(const std::string& file, const std::optional<std::string>& label)
{
	return label ? *label + " (" + file + ")" : file;
}

record_summary summarise_record(const named_record& named)
{
	const auto& [file, r] = named;
	const std::string name = record_name(file, r.label);
	// The reader refuses a record of no runs, of warm-ups alone too; no figure is of nothing.
	if (r.runs.empty())
		throw std::runtime_error(escaped(name) + ": no run of the set: nothing to summarise");
	record_summary s;
	s.name = name;
	s.file = file;
	s.label = r.label;
	s.fib_arg = r.fib_arg;
	s.repets = r.repets;
	for (const auto& [runs, counted] : {std::pair{&r.warm_ups, false}, std::pair{&r.runs, true}})
		for (std::size_t i = 0; i < runs->size(); ++i) {
			// The index starts again in each list: two warm-ups and three runs are numbered 1, 2,
			// 1, 2, 3, and the counted flag tells them apart.
			run_result one;
			one.number = i + 1;
			one.seconds = (*runs)[i].seconds;
			one.utc = (*runs)[i].utc;
			one.counted = counted;
			one.disturbances = touches_of((*runs)[i], r.accounts);
			s.runs.push_back(one);
		}
	const std::vector<double> counted = counted_seconds(s.runs);
	s.figures = summarise(counted);
	// A minimum of 4.00 s and a maximum of 4.20 s give 5 percent. A minimum of 0 would divide by
	// zero, so the spread is left empty.
	if (s.figures.minimum > 0)
		s.spread_percent = 100 * (s.figures.maximum / s.figures.minimum - 1);
	// The fences depend on all the counted runs, so the marks need a second pass. A run exactly on
	// a fence is no outlier, and a warm-up keeps none.
	if (const auto fences = outlier_fences_of(counted))
		for (run_result& one : s.runs)
			if (one.counted)
				one.outlier = one.seconds > fences->upper   ? outlier_side::above
				              : one.seconds < fences->lower ? outlier_side::below
				                                            : outlier_side::none;
	s.state_of_set = quiet_state(r);
	// An unknown state leaves quiet empty, neither true nor false. Readers that ask for quiet !=
	// true thus take unknown together with disturbed.
	if (s.state_of_set.state != quietness::unknown)
		s.quiet = s.state_of_set.state == quietness::quiet;
	s.complete = r.complete;
	s.stopped = r.stopped;
	s.on = r.on;
	s.ran = r.ran;
	s.launcher = r.launcher;
	s.cpu = r.cpu;
	s.core_kind = ran_on_kind(r);
	s.choice = r.choice;
	s.before = r.before;
	s.after = r.after;
	s.notes = r.notes;
	s.warnings = r.warnings;
	return s;
}

namespace {

// The notes of one kind together, and how many unlike things their records ran.
std::vector<grouped_note> grouped_notes(const comparison_result& c)
{
	std::vector<grouped_note> groups;
	// Holds each kind's position in groups, because the groups stand in the order in which their
	// kinds first appear, while a map alone would sort them by kind.
	std::map<note_kind, std::size_t> group_of;
	// What each group's records ran, under what, on what kind of core: how many are alike.
	std::map<note_kind, std::set<std::pair<std::string, std::vector<std::string>>>> told;
	for (const comparison_note& n : c.notes) {
		const record_summary& r = c.records[n.record];
		// groups.size() is the position the new group gets from the push_back below, so the two
		// must stay together.
		const auto [at, added] = group_of.try_emplace(n.kind, groups.size());
		if (added)
			groups.push_back({n.kind, {}, n.against, 0});
		groups[at->second].records.push_back(n.record);
		auto& seen = told[n.kind];
		// The key under which records count as alike. Three other_program notes with the hashes X,
		// X and Y give 2 unlike programs; the first record's own program is not among them, as it
		// gets no such note. For kinds without a key of their own, each record adds the same empty
		// one and the count stays 1.
		const std::string what = n.kind == note_kind::other_program     ? r.ran.sha256
		                         : n.kind == note_kind::other_core_kind ? r.core_kind.value_or("")
		                                                                : "";
		seen.insert({what, n.kind == note_kind::other_launcher ? r.launcher : std::vector<std::string>{}});
		groups[at->second].unlike = seen.size();
	}
	return groups;
}

std::vector<std::size_t> not_quiet_records(const comparison_result& c)
{
	// quiet != true holds for an empty optional as well as for false, so a record of unknown state
	// is listed too.
	std::vector<std::size_t> not_quiet;
	for (std::size_t k = 0; k < c.records.size(); ++k)
		if (c.records[k].quiet != true)
			not_quiet.push_back(k);
	return not_quiet;
}

}  // namespace

comparison_result compare_records(const std::vector<named_record>& records)
{
	const named_record& first = records.front();
	comparison_result c;
	c.records = summaries_of_one_pair(records);
	// Each kind of note in turn, the records in order within it.
	for (std::size_t i = 0; i < records.size(); ++i)
		if (records[i].second.ran.sha256 != first.second.ran.sha256)
			c.notes.push_back({note_kind::other_program, i, 0});
	for (std::size_t i = 0; i < records.size(); ++i)
		if (records[i].second.launcher != first.second.launcher)
			c.notes.push_back({note_kind::other_launcher, i, 0});
	// Runs from 0, unlike the two loops after it: being incomplete is a matter of the record
	// itself, so the first can have this note too.
	for (std::size_t i = 0; i < records.size(); ++i)
		if (!records[i].second.complete)
			c.notes.push_back({note_kind::incomplete, i, 0});
	for (std::size_t i = 1; i < records.size(); ++i)
		if (same_machine_and_program(records[i].second, first.second))
			c.notes.push_back({note_kind::same_machine, i, 0});
	for (std::size_t i = 1; i < records.size(); ++i)
		if (ran_on_different_kinds(records[i].second, first.second) == true)
			c.notes.push_back({note_kind::other_core_kind, i, 0});
	// This reference stays good because nothing below resizes c.records.
	const record_summary& a = c.records.front();
	for (std::size_t i = 1; i < c.records.size(); ++i) {
		const record_summary& b = c.records[i];
		record_comparison one;
		one.record = i;
		// The first record goes in first, so a ratio above 1 means that the later record is the
		// faster.
		one.speeds = compare_speeds(counted_seconds(a.runs), counted_seconds(b.runs));
		one.said = verdict_of(one.speeds);
		for (std::size_t k : {std::size_t{0}, i})
			if (c.records[k].quiet != true)
				one.not_quiet.push_back(k);
		c.comparisons.push_back(one);
	}
	c.by_speed.resize(c.records.size());
	std::iota(c.by_speed.begin(), c.by_speed.end(), std::size_t{0});
	// comparisons has no entry for record 0, so record k is found at k - 1. If records 1 and 2
	// have the ratios 0.8 and 1.25, the order becomes 2, 0, 1.
	const auto ratio = [&](std::size_t k) { return k == 0 ? 1.0 : c.comparisons[k - 1].speeds.ratio; };
	std::stable_sort(c.by_speed.begin(), c.by_speed.end(), [&](std::size_t x, std::size_t y) { return ratio(x) > ratio(y); });
	// Must follow the last push to c.notes, since it groups what is there at the time of the call.
	c.grouped_notes = grouped_notes(c);
	c.not_quiet = not_quiet_records(c);
	return c;
}

// The pointer goes into c and is good only while c lives and its comparisons are unchanged. The
// index is not checked against the number of records.
const record_comparison* comparison_of(const comparison_result& c, std::size_t record)
{
	return record == 0 ? nullptr : &c.comparisons[record - 1];
}

group_result compare_groups_of_records(const std::vector<named_record>& a, const std::vector<named_record>& b)
{
	std::vector<named_record> all = a;
	all.insert(all.end(), b.begin(), b.end());
	// Each set is one observation of its side: a record named twice there, by any of its
	// paths, would count twice.
	for (const std::vector<named_record>* side : {&a, &b}) {
		// A map for each side: the same record may stand on both sides, but only once on either.
		std::map<std::filesystem::path, std::size_t> files;
		for (std::size_t i = 0; i < side->size(); ++i) {
			const named_record& r = (*side)[i];
			std::error_code error;
			// Brings different spellings such as x.json and ./x.json to one path. Where the path
			// cannot be resolved, the name as given is the key.
			const std::filesystem::path file = std::filesystem::weakly_canonical(r.first, error);
			const auto [at, added] = files.try_emplace(error ? std::filesystem::path(r.first) : file, i);
			if (!added)
				throw std::runtime_error(escaped(record_name(r.first, r.second.label)) + " is the record " +
				                         escaped(record_name((*side)[at->second].first, (*side)[at->second].second.label)) +
				                         " again on its side: each set is one observation, given once");
		}
	}
	group_result g;
	g.records = summaries_of_one_pair(all);
	g.a_sets = a.size();
	// Where B's sets begin in the joined list: with two sets in A it is 2, and records 2 onward
	// are held against record 2 for other_side_machine.
	const std::size_t b_first = a.size();
	for (std::size_t i = 0; i < all.size(); ++i) {
		const std::size_t front = i < b_first ? 0 : b_first;
		if (!same_machine_and_program(all[i].second, all[front].second))
			g.notes.push_back({note_kind::other_side_machine, i, front});
	}
	// At most one of these two notes is made, and a difference of program goes before the question
	// of the machine.
	if (all[b_first].second.ran.sha256 != all.front().second.ran.sha256)
		g.notes.push_back({note_kind::sides_other_programs, b_first, 0});
	else if (same_machine_and_program(all[b_first].second, all.front().second))
		g.notes.push_back({note_kind::sides_same_machine, b_first, 0});
	for (std::size_t i = 0; i < all.size(); ++i)
		if (!all[i].second.complete)
			g.notes.push_back({note_kind::incomplete, i, 0});
	for (std::size_t i = 1; i < all.size(); ++i)
		if (ran_on_different_kinds(all[i].second, all.front().second) == true)
			g.notes.push_back({note_kind::other_core_kind, i, 0});
	// Each record keeps a list of its own: pooling a side's runs would hide the spread between its
	// sets.
	std::vector<std::vector<double>> a_sets, b_sets;
	for (std::size_t i = 0; i < g.records.size(); ++i)
		(i < b_first ? a_sets : b_sets).push_back(counted_seconds(g.records[i].runs));
	g.speeds = compare_groups(a_sets, b_sets);
	g.said = verdict_of(g.speeds.different, g.speeds.ratio, g.speeds.interval);
	for (std::size_t i = 0; i < g.records.size(); ++i)
		if (g.records[i].quiet != true)
			g.not_quiet.push_back(i);
	return g;
}

}  // namespace kelbo_sets
