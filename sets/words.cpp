#include "words.h"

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

std::string caveat_text(const record_comparison& c, const comparison_result& of)
{
	const record_summary &a = of.records.front(), &b = of.records[c.record];
	return a.name + " and " + b.name + " carry " + std::to_string(a.warnings.size()) + " and " +
	       std::to_string(b.warnings.size()) +
	       " warnings: the verdict holds only as far as the machines were quiet (show lists them)";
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

}  // namespace kelbo_sets
