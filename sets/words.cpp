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

std::string interval_text(const speed_comparison& c)
{
	const auto& i = c.interval;
	return i ? fixed_text(i->lower, 3) + "\u2013" + fixed_text(i->upper, 3) : "none";
}

std::string p_text(double p)
{
	return significant_text(p, 3);
}

std::string p_method_text(const speed_comparison& c)
{
	return c.test.exact ? "exact" : "normal approximation";
}

std::string verdict_text(const record_comparison& c, const comparison_result& of)
{
	const verdict& v = c.said;
	if (v.way == verdict_way::none)
		return v.too_few_runs ? "no difference shown: too few runs for a 95 % interval"
		                      : "no difference shown: the sets overlap";
	// A lower end that rounds to 1.00 takes a third decimal, which shows it is not 1.
	const int d = fixed_text(v.lower, 2) == "1.00" ? 3 : 2;
	return of.records[c.record].name + " is " + fixed_text(v.ratio, d) + "\u00d7 " +
	       (v.way == verdict_way::faster ? "faster" : "slower") + " than " + of.records.front().name + " (95 % CI " +
	       fixed_text(v.lower, d) + "\u2013" + fixed_text(v.upper, d) + ")";
}

std::string caveat_text(const record_comparison& c, const comparison_result& of)
{
	const record_summary &a = of.records.front(), &b = of.records[c.record];
	return a.name + " and " + b.name + " carry " + std::to_string(a.warnings.size()) + " and " +
	       std::to_string(b.warnings.size()) +
	       " warnings: the verdict holds only as far as the machines were quiet (show lists them)";
}

std::string note_text(const comparison_note& n, const comparison_result& of)
{
	const record_summary &first = of.records.front(), &r = of.records[n.record];
	switch (n.kind) {
	case note_kind::other_program:
		return r.name + " ran another program than " + first.name + " (SHA-256 " + r.ran.sha256.substr(0, 12) +
		       "... against " + first.ran.sha256.substr(0, 12) +
		       "...): records of different programs compare the programs as much as the machines";
	case note_kind::other_launcher:
		return r.name + " ran under " + launcher_text(r.launcher) + ", " + first.name + " under " +
		       launcher_text(first.launcher) + ": records of different launchers compare the launchers as much as the machines";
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
