/*
 * Puts machines, records, verdicts and notes into English phrases; the functions return strings
 * and keep no state. A verdict's words are chosen by its way, and its ratio and interval are
 * rounded to the same decimals, with a remark where rounding would hide that 1 lies outside.
 * Caveats and grouped notes gather records that say the same and shorten long lists of names.
 * Several functions return an empty string when there is nothing to say, which a caller can test
 * for.
 */
#include "words.h"

#include <algorithm>

#include "number_text.h"

namespace kelbo_sets {

std::string pair_text(int fib_arg, int repets)
{
	return std::to_string(fib_arg) + " " + std::to_string(repets);
}

// The order here is the order in which machine_text shows the parts.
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

// Both forms are worded to follow "ran under" in the notes below.
std::string launcher_text(const std::vector<std::string>& launcher)
{
	return launcher.empty() ? "no launcher" : "the launcher " + launcher_words(launcher);
}

// Each entry is a name, then ": " and more text, of which only the name is kept: "governor: not
// permitted" gives "governor". An entry without ": " is kept whole, since find then returns npos.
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

// WITHOUT_ONE says that the interval excludes 1. If an end still rounds to 1, the text says so:
// 1.0004 to 1.0210 at three decimals gives "1.000–1.021, without 1".
std::string ends_text(double lower, double upper, int decimals, bool without_one)
{
	const std::string low = fixed_text(lower, decimals), high = fixed_text(upper, decimals), one = fixed_text(1, decimals);
	// The rounded texts are compared, not the numbers, because what matters is whether the reader
	// sees a 1.
	return low + "\u2013" + high + (without_one && (low == one || high == one) ? ", without 1" : "");
}

// An interval is shown with three decimals, and "none" stands for one that could not be given. The
// remark about 1 is allowed only where the comparison found a difference.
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

// A verdict's decimals: a lower end that rounds to 1.00 takes a third decimal, which shows it
// is not 1.
int verdict_decimals(const verdict& v)
{
	// 1.004 would read 1.00 and so gets three decimals, 1.004; 1.013 stays at 1.01. A lower end
	// such as 1.0004 still reads 1.000, and ends_text then adds its remark.
	return fixed_text(v.lower, 2) == "1.00" ? 3 : 2;
}

// "is 1.25× faster than", with the ratio and the interval.
std::string way_text(const verdict& v, const std::string& verb, const std::string& against)
{
	// One number of decimals serves the ratio and both ends, so they can be compared. Call this
	// only for the ways faster and slower: any other way would read as slower.
	const int d = verdict_decimals(v);
	return verb + " " + fixed_text(v.ratio, d) + "\u00d7 " + (v.way == verdict_way::faster ? "faster" : "slower") +
	       " than " + against + " (95 % CI " + ends_text(v.lower, v.upper, d, true) + ")";
}

}  // namespace

std::string verdict_text(const record_comparison& c, const comparison_result& of)
{
	// The first record is the baseline that the others are compared with, and c.record is an index
	// into the same list.
	const verdict& v = c.said;
	const std::string &b = of.records[c.record].name, &a = of.records.front().name;
	// Only faster and slower leave the switch, for the sentence with a ratio; the other ways have
	// no ratio to show and return their own.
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

// The range is half-open: TO itself is not included, and an equal FROM and TO give an empty text.
std::string names_text(const std::vector<record_summary>& records, std::size_t from, std::size_t to)
{
	std::string text;
	for (std::size_t i = from; i < to; ++i)
		text += (text.empty() ? "" : ", ") + records[i].name;
	return text;
}

// The records hold side A's sets first, and a_sets is where side B's begin. Both side texts depend
// on that order.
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
	// The sentence with a ratio uses "are", as a side is named by the list of its sets. The
	// no_interval wording is for sides without any spread of their own to measure a difference
	// against.
	const verdict& v = g.said;
	if (v.way == verdict_way::faster || v.way == verdict_way::slower)
		return b_side_text(g) + " " + way_text(v, "are", a_side_text(g));
	return v.no_interval
	           ? "no difference shown: each side's sets have one location, which shows no spread between them to judge by"
	           : "no difference shown: the difference is within the spread between each side's own sets";
}

namespace {

// NAMES in one text, "a.json, b.json and c.json"; where ABRIDGED, more than names_in_full of
// them as the first two and how many more: "a.json, b.json and 997 more".
std::string names_in_words(const std::vector<std::string>& names, bool abridged)
{
	// Exactly names_in_full names are still written out; shortening starts with one more.
	const std::size_t shown = abridged && names.size() > names_in_full ? 2 : names.size();
	std::string text;
	// The "and" is tied to the last of all the names, not the last one shown. In a shortened list
	// the two names therefore keep a comma between them, and the "and" is left for the count.
	for (std::size_t i = 0; i < shown; ++i)
		text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
	if (shown < names.size())
		text += " and " + std::to_string(names.size() - shown) + " more";
	return text;
}

// What follows the caveat's colon. Each disturbed record with its causes; the records of
// unknown state together where they are unknown for one reason. Of a fleet, the disturbed
// records together where more than names_in_full of them were, and every list abridged.
std::string caveat_parts(const std::vector<std::size_t>& not_quiet, const std::vector<record_summary>& records, bool fleet)
{
	const auto disturbed = [&](std::size_t k) { return records[k].state_of_set.state == quietness::disturbed; };
	// Only a fleet gathers its disturbed records, and only when there are more than names_in_full
	// of them; otherwise each is told with its own causes.
	const bool disturbed_together =
	    fleet && static_cast<std::size_t>(std::count_if(not_quiet.begin(), not_quiet.end(), disturbed)) > names_in_full;
	struct part {
		std::vector<std::string> names;
		std::string what;  // what follows their names
		// Chooses the tense: a record was disturbed, but is not known to be quiet.
		bool was_disturbed = false;
	};
	std::vector<part> parts;
	for (std::size_t k : not_quiet) {
		const record_summary& r = records[k];
		std::string what;
		if (disturbed(k) && disturbed_together)
			what = " disturbed (show says by what)";
		else if (disturbed(k)) {
			// The first cause opens with "disturbed by" and the later ones follow with "and", so
			// two causes read "disturbed by X and Y".
			for (const disturbance& d : r.state_of_set.disturbances)
				what += (what.empty() ? " disturbed by " : " and ") + disturbance_text(d);
			// Added directly, without the search for an equal part below, so that each record
			// keeps a part with its own causes.
			parts.push_back({{r.name}, what, true});
			continue;
		} else
			what = " not known to be quiet: " + r.state_of_set.unknown_because;
		// The parts of records together are few: one of the disturbed, and one a reason for unknown.
		const auto same = std::find_if(parts.begin(), parts.end(), [&](const part& p) { return p.what == what; });
		// Records with the same words share one part, which stays where the first of them put it.
		if (same != parts.end())
			same->names.push_back(r.name);
		else
			parts.push_back({{r.name}, what, disturbed(k)});
	}
	std::string text;
	for (const part& p : parts) {
		// The verb agrees with the number of names, as in "a.json was disturbed by X; b.json and
		// c.json are not known to be quiet: Y".
		const char* verb = p.names.size() == 1 ? (p.was_disturbed ? " was" : " is") : (p.was_disturbed ? " were" : " are");
		text += (text.empty() ? "" : "; ") + names_in_words(p.names, fleet) + verb + p.what;
	}
	return text;
}

}  // namespace

// Empty when every record was quiet, so that no caveat is shown. Each name is written out here,
// unlike in the fleet's caveat.
std::string caveat_text(const std::vector<std::size_t>& not_quiet, const std::vector<record_summary>& records)
{
	const std::string parts = caveat_parts(not_quiet, records, false);
	return parts.empty() ? "" : "the verdict holds only as far as the machines were quiet: " + parts;
}

// The same caveat for many verdicts at once, with its lists of names shortened and many disturbed
// records put together.
std::string fleet_caveat_text(const comparison_result& c)
{
	const std::string parts = caveat_parts(c.not_quiet, c.records, true);
	return parts.empty() ? "" : "the verdicts hold only as far as the machines were quiet: " + parts;
}

std::string grouped_note_text(const grouped_note& g, const std::vector<record_summary>& records)
{
	// A group of one is worded by note_text, so the wording below can be plural throughout. The
	// group must hold at least one record.
	if (g.records.size() == 1)
		return note_text({g.kind, g.records.front(), g.against}, records);
	std::vector<std::string> names;
	for (std::size_t k : g.records)
		names.push_back(records[k].name);
	const std::string who = names_in_words(names, true);
	// The records of a group say the same: the first of them speaks for all.
	const record_summary &first = records[g.against], &r = records[g.records.front()];
	// unlike counts the different programs, launchers or kinds within the group. If it is 1, the
	// shared one is named, taken from the first record; if it is 3, the text says "3 programs", "3
	// other launchers" or "3 kinds" instead.
	const bool alike = g.unlike == 1;
	const std::string unlike = std::to_string(g.unlike);
	switch (g.kind) {
	case note_kind::other_program:
		return who + (alike ? " ran another program than " : " ran other programs than ") + first.name + " (" +
		       (alike ? "SHA-256 " + r.ran.sha256.substr(0, 12) + "..." : unlike + " programs by their SHA-256") +
		       " against " + first.ran.sha256.substr(0, 12) +
		       "...): records of different programs compare the programs as much as the machines";
	case note_kind::other_launcher:
		return who + " ran under " + (alike ? launcher_text(r.launcher) : unlike + " other launchers") + ", " + first.name +
		       " under " + launcher_text(first.launcher) +
		       ": records of different launchers compare the launchers as much as the machines";
	case note_kind::same_machine:
		return who + " name the same machine and program as " + first.name +
		       ": a difference between them is the machine's own drift between the sets";
	case note_kind::other_core_kind:
		return who + (alike ? " ran on a core of another kind than " : " ran on cores of other kinds than ") + first.name +
		       " (" + (alike ? r.core_kind.value_or("") : unlike + " kinds") + ", against " + first.core_kind.value_or("") +
		       "): records of different kinds of core compare the kinds as much as the machines";
	// These kinds leave the switch for the last return, which words only the incomplete one. The
	// kinds about sides must therefore not come here with more than one record.
	case note_kind::incomplete:
	case note_kind::other_side_machine:
	case note_kind::sides_other_programs:
	case note_kind::sides_same_machine:
		break;
	}
	return who + " are incomplete (show says where each stopped)";
}

// Needs at least one record and one comparison. The pair is read from the baseline and the method
// from the first comparison, and both are stated for the whole fleet. "Fastest first" is only said
// here: the caller has to put the rows in that order.
std::string fleet_head_text(const comparison_result& c)
{
	const record_summary& a = c.records.front();
	return count_text(c.records.size(), "record") + " of kelbo " + pair_text(a.fib_arg, a.repets) +
	       " against the baseline " + a.name + ", fastest first: the speed ratio (" +
	       c.comparisons.front().speeds.method + ")";
}

std::string fleet_verdict_text(const comparison_result& c, std::size_t record)
{
	const record_comparison* one = comparison_of(c, record);
	// A record that has no comparison is taken for the baseline.
	if (!one)
		return "the baseline";
	const verdict& v = one->said;
	switch (v.way) {
	case verdict_way::none:
		return "no difference shown";
	case verdict_way::beyond_ratio:
		return "differs by more than a ratio";
	case verdict_way::faster:
	case verdict_way::slower:
		break;
	}
	// A short form of verdict_text for one row, without the interval. It uses verdict_decimals
	// too, so the ratio reads the same in both.
	return fixed_text(v.ratio, verdict_decimals(v)) + "\u00d7 " + (v.way == verdict_way::faster ? "faster" : "slower");
}

std::string note_text(const comparison_note& n, const std::vector<record_summary>& records)
{
	// Both indexes are used before the kind is looked at, so they must be valid even for the kinds
	// about sides, whose text names no record.
	const record_summary &first = records[n.against], &r = records[n.record];
	switch (n.kind) {
	// The first 12 characters of the hash are enough to tell programs apart by eye; substr returns
	// a shorter text whole.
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
	// Leaves the switch for the last return, where incomplete_text adds why the set stopped, if
	// that is known.
	case note_kind::incomplete:
		break;
	}
	return r.name + " is " + incomplete_text(r);
}

std::string incomplete_text(const record_summary& s)
{
	return s.stopped.empty() ? "incomplete" : "incomplete: " + s.stopped;
}

// An empty text means that the run is no outlier.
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

// Empty for a record that holds no choice of core.
std::string core_text(const record_summary& s)
{
	if (!s.choice)
		return "";
	// A default choice is always called one, with the reason after a colon if there is one; for
	// any other choice the reason stands alone.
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

// The kind and its colon are left out where the kind is not known.
std::string state_and_core_text(const record_summary& s)
{
	return "state " + state_word(s) + ", core " + std::to_string(s.cpu) + (s.core_kind ? ": " + *s.core_kind : "");
}

// The warm-ups are the runs that do not count; a set without them gives an empty text.
std::string warm_ups_text(const record_summary& s)
{
	std::vector<double> seconds;
	for (const run_result& one : s.runs)
		if (!one.counted)
			seconds.push_back(one.seconds);
	if (seconds.empty())
		return "";
	// The return above must stay before this line: for an empty list both iterators would be the
	// end, and reading through them is undefined.
	const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
	// The ends are compared as rounded texts, so 1.499 and 1.501 give a single "1.50 s" and not a
	// range from 1.50 to 1.50.
	return count_text(seconds.size(), "run") + ", " + fixed_text(*low, 2) +
	       (fixed_text(*low, 2) == fixed_text(*high, 2) ? "" : "\u2013" + fixed_text(*high, 2)) + " s";
}

}  // namespace kelbo_sets
