#include "words.h"

#include <algorithm>

#include "number_text.h"

namespace kelbo_sets {

std::string pair_text(int fib_arg, int repets)
{
	return std::to_string(fib_arg) + " " + std::to_string(repets);
}

std::vector<std::string> machine_parts(const machine& on)
{
	return {on.processor, std::to_string(on.cores) + " cores", on.architecture, on.kernel, on.system};
}

std::string machine_text(const machine& on)
{
	std::string text;
	for (const std::string& part : machine_parts(on))
		text += (text.empty() ? "" : ", ") + part;
	return text;
}

std::string launcher_words(const std::vector<std::string>& launcher)
{
	std::string text;
	for (const std::string& w : launcher)
		text += (text.empty() ? "" : " ") + w;
	return text;
}

std::string launcher_text(const std::vector<std::string>& launcher)
{
	return launcher.empty() ? "no launcher" : "the launcher " + launcher_words(launcher);
}

std::vector<std::string> unreadable_names(const state& s)
{
	std::vector<std::string> names;
	for (const std::string& u : s.unreadable)
		names.push_back(u.substr(0, u.find(": ")));
	return names;
}

std::string unreadable_text(const state& s)
{
	std::string text;
	for (const std::string& name : unreadable_names(s))
		text += (text.empty() ? "" : ", ") + name;
	return text;
}

std::string load_text(const state& s)
{
	return s.load_1 ? fixed_text(*s.load_1, 2) : "unknown";
}

std::string spread_text(const record_summary& s)
{
	return s.spread_percent ? fixed_text(*s.spread_percent, 1) + " %" : "unknown";
}

std::string ends_text(double lower, double upper, int decimals, bool without_one)
{
	const std::string low = fixed_text(lower, decimals), high = fixed_text(upper, decimals), one = fixed_text(1, decimals);
	return low + "\u2013" + high + (without_one && (low == one || high == one) ? ", without 1" : "");
}

std::string interval_text(const speed_comparison& c)
{
	const auto& i = c.interval;
	return i ? ends_text(i->lower, i->upper, 3, c.different) : "none";
}

std::string interval_text(const group_comparison& c)
{
	const auto& i = c.interval;
	return i ? ends_text(i->lower, i->upper, 3, c.different) : "none";
}

std::string p_text(double p)
{
	return significant_text(p, 3);
}

std::string p_method_text(const speed_comparison& c)
{
	return c.test.exact ? "exact" : "normal approximation";
}

namespace {

// "is 1.25× faster than", with the ratio and the interval: a lower end that rounds to 1.00
// takes a third decimal, which shows it is not 1.
std::string way_text(const verdict& v, const std::string& verb, const std::string& against)
{
	const int d = fixed_text(v.lower, 2) == "1.00" ? 3 : 2;
	return verb + " " + fixed_text(v.ratio, d) + "\u00d7 " + (v.way == verdict_way::faster ? "faster" : "slower") +
	       " than " + against + " (95 % CI " + ends_text(v.lower, v.upper, d, true) + ")";
}

}  // namespace

std::string verdict_text(const record_comparison& c, const comparison_result& of)
{
	const verdict& v = c.said;
	const std::string &b = of.records[c.record].name, &a = of.records.front().name;
	switch (v.way) {
	case verdict_way::none:
		return v.no_interval ? "no difference shown: too few runs for a 95 % interval"
		                     : "no difference shown: the sets overlap";
	case verdict_way::beyond_ratio:
		return b + " differs from " + a + " by more than a ratio: the U test rejects every ratio of their speeds";
	case verdict_way::faster:
	case verdict_way::slower:
		break;
	}
	return b + " " + way_text(v, "is", a);
}

std::string names_text(const std::vector<record_summary>& records, std::size_t from, std::size_t to)
{
	std::string text;
	for (std::size_t i = from; i < to; ++i)
		text += (text.empty() ? "" : ", ") + records[i].name;
	return text;
}

std::string a_side_text(const group_result& g)
{
	return names_text(g.records, 0, g.a_sets);
}

std::string b_side_text(const group_result& g)
{
	return names_text(g.records, g.a_sets, g.records.size());
}

std::string verdict_text(const group_result& g)
{
	const verdict& v = g.said;
	if (v.way == verdict_way::faster || v.way == verdict_way::slower)
		return b_side_text(g) + " " + way_text(v, "are", a_side_text(g));
	return v.no_interval
	           ? "no difference shown: each side's sets have one location, which shows no spread between them to judge by"
	           : "no difference shown: the difference is within the spread between each side's own sets";
}

std::string caveat_text(const std::vector<std::size_t>& not_quiet, const std::vector<record_summary>& records)
{
	// Each disturbed record with its causes; the records of unknown state together where they
	// are unknown for one reason.
	std::vector<std::pair<std::vector<std::string>, std::string>> parts;  // the records, and what follows their names
	for (std::size_t k : not_quiet) {
		const record_summary& r = records[k];
		if (r.state_of_set.state == quietness::disturbed) {
			std::string causes;
			for (const disturbance& d : r.state_of_set.disturbances)
				causes += (causes.empty() ? "" : " and ") + disturbance_text(d);
			parts.push_back({{r.name}, " disturbed by " + causes});
			continue;
		}
		const std::string why = " not known to be quiet: " + r.state_of_set.unknown_because;
		const auto same = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.second == why; });
		if (same != parts.end())
			same->first.push_back(r.name);
		else
			parts.push_back({{r.name}, why});
	}
	std::string text;
	for (const auto& [names, what] : parts) {
		std::string who;
		for (std::size_t i = 0; i < names.size(); ++i)
			who += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
		const char* verb = what.starts_with(" disturbed") ? " was" : names.size() == 1 ? " is" : " are";
		text += (text.empty() ? "" : "; ") + who + verb + what;
	}
	return text.empty() ? "" : "the verdict holds only as far as the machines were quiet: " + text;
}

std::string note_text(const comparison_note& n, const std::vector<record_summary>& records)
{
	const record_summary &first = records[n.against], &r = records[n.record];
	switch (n.kind) {
	case note_kind::other_program:
		return r.name + " ran another program than " + first.name + " (SHA-256 " + r.ran.sha256.substr(0, 12) +
		       "... against " + first.ran.sha256.substr(0, 12) +
		       "...): records of different programs compare the programs as much as the machines";
	case note_kind::other_launcher:
		return r.name + " ran under " + launcher_text(r.launcher) + ", " + first.name + " under " +
		       launcher_text(first.launcher) + ": records of different launchers compare the launchers as much as the machines";
	case note_kind::same_machine:
		return r.name + " names the same machine and program as " + first.name +
		       ": a difference between them is the machine's own drift between the sets";
	case note_kind::other_core_kind:
		return r.name + " ran on a core of another kind than " + first.name + " (" + r.core_kind.value_or("") +
		       ", against " + first.core_kind.value_or("") +
		       "): records of different kinds of core compare the kinds as much as the machines";
	case note_kind::other_side_machine:
		return r.name + " names another machine, program or launcher than " + first.name +
		       " on its side: a side's sets are those of one machine";
	case note_kind::sides_other_programs:
		return "the two sides ran different programs: they compare the programs as much as the machines";
	case note_kind::sides_same_machine:
		return "the two sides name the same machine and program: a difference between them is the machine's own drift "
		       "between the sets";
	case note_kind::incomplete:
		break;
	}
	return r.name + " is " + incomplete_text(r);
}

std::string incomplete_text(const record_summary& s)
{
	return s.stopped.empty() ? "incomplete" : "incomplete: " + s.stopped;
}

std::string outlier_text(outlier_side side)
{
	switch (side) {
	case outlier_side::above:
		return "an outlier above the quartiles, beyond 1.5 interquartile ranges";
	case outlier_side::below:
		return "an outlier below the quartiles, beyond 1.5 interquartile ranges";
	case outlier_side::none:
		break;
	}
	return "";
}

std::string touch_text(const touch& t)
{
	return t.cause + " took " + fixed_text(100 * t.share, 0) + " % of it (" + fixed_text(t.seconds, 2) + " s)";
}

std::string quiet_text(const record_summary& s)
{
	return state_text(s.state_of_set);
}

std::string core_text(const record_summary& s)
{
	if (!s.choice)
		return "";
	const std::string why = s.choice->by_default ? "chosen by default" + (s.choice->why.empty() ? "" : ": " + s.choice->why)
	                                            : s.choice->why;
	return (s.core_kind ? *s.core_kind : "of a kind that the system does not tell") + "; " + why;
}

std::string state_word(const record_summary& s)
{
	switch (s.state_of_set.state) {
	case quietness::quiet:
		return "quiet";
	case quietness::disturbed:
		return "disturbed";
	case quietness::unknown:
		break;
	}
	return "unknown";
}

std::string state_and_core_text(const record_summary& s)
{
	return "state " + state_word(s) + ", core " + std::to_string(s.cpu) + (s.core_kind ? ": " + *s.core_kind : "");
}

std::string warm_ups_text(const record_summary& s)
{
	std::vector<double> seconds;
	for (const run_result& one : s.runs)
		if (!one.counted)
			seconds.push_back(one.seconds);
	if (seconds.empty())
		return "";
	const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
	return count_text(seconds.size(), "run") + ", " + fixed_text(*low, 2) +
	       (fixed_text(*low, 2) == fixed_text(*high, 2) ? "" : "\u2013" + fixed_text(*high, 2)) + " s";
}

}  // namespace kelbo_sets
