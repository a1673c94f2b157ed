// show's and compare's Markdown tables.
#include "escaped_text.h"
#include "summary.h"
#include "words.h"

namespace kelbo_sets {

namespace {

// For text that goes between the bars of a table, such as names from the records. Lines outside a
// table are escaped with text_for::markdown instead, and numbers are written as they are.
std::string cell(const std::string& text)
{
	return escaped(text, text_for::markdown_cell);
}

// The core's number and kind.
std::string core_cell(const record_summary& s)
{
	// A core 3 without a known kind is written as "3" alone, with no colon.
	return std::to_string(s.cpu) + (s.core_kind ? ": " + *s.core_kind : "");
}

// A fleet's table, fastest first, its notes and caveat below it as a list, after the blank line
// that ends the table.
void write_fleet_markdown(const comparison_result& c, std::ostream& out)
{
	out << escaped(fleet_head_text(c), text_for::markdown) << "\n\n"
	    << "| record | runs | median (s) | ratio | 95 % CI | verdict | state | machine |\n"
	    << "|---|---:|---:|---:|---|---|---|---|\n";
	// by_speed holds indexes into c.records, so the rows can stand in another order than the
	// records while k still finds each one's comparison and verdict.
	for (std::size_t k : c.by_speed) {
		const record_summary& r = c.records[k];
		// Null for a record that has no comparison of its own: its row then shows a plain 1 as the
		// ratio and leaves the interval blank, which keeps the number of columns the same.
		const record_comparison* one = comparison_of(c, k);
		const std::string machine =
		    machine_text(r.on) + (r.launcher.empty() ? "" : ", under " + launcher_words(r.launcher));
		out << "| " << cell(r.name) << (r.complete ? "" : " (incomplete)") << " | " << r.figures.runs << " | "
		    << fixed_text(r.figures.median, 2) << " | " << (one ? fixed_text(one->speeds.ratio, 3) : "1") << " | "
		    << (one ? interval_text(one->speeds) : "") << " | " << fleet_verdict_text(c, k) << " | " << state_word(r)
		    << " | " << cell(machine) << " |\n";
	}
	// The lines are gathered before any is written because the blank line that ends the table is
	// wanted only if something follows it. The caveat goes in last, after the notes, and an empty
	// one is left out.
	std::vector<std::string> below;
	for (const grouped_note& g : c.grouped_notes)
		below.push_back("note: " + grouped_note_text(g, c.records));
	if (const std::string caveat = fleet_caveat_text(c); !caveat.empty())
		below.push_back("caveat: " + caveat);
	if (!below.empty())
		out << "\n";
	// Only the line's text is escaped; the "- " stays outside so that Markdown still reads it as a
	// list item.
	for (const std::string& line : below)
		out << "- " << escaped(line, text_for::markdown) << "\n";
}

}  // namespace

// One row for each record, in the order given, with nothing compared between them.
void write_summaries_markdown(const std::vector<record_summary>& summaries, std::ostream& out)
{
	// The heading, the alignment line and the rows written below must keep the same 11 columns in
	// the same order; a column added to one has to be added to all three.
	out << "| record | pair | runs | minimum (s) | median (s) | maximum (s) | spread | machine | core | state | warnings |\n"
	    << "|---|---|---:|---:|---:|---:|---:|---|---|---|---:|\n";
	for (const record_summary& s : summaries) {
		const std::string machine =
		    machine_text(s.on) + (s.launcher.empty() ? "" : ", under " + launcher_words(s.launcher));
		// The mark " (incomplete)" is added after the escaped name, so it is not part of what cell
		// changes. Warnings appear only as their number, not their text.
		out << "| " << cell(s.name) << (s.complete ? "" : " (incomplete)") << " | " << pair_text(s.fib_arg, s.repets)
		    << " | " << s.figures.runs << " | " << fixed_text(s.figures.minimum, 2) << " | "
		    << fixed_text(s.figures.median, 2) << " | " << fixed_text(s.figures.maximum, 2) << " | " << spread_text(s)
		    << " | " << cell(machine) << " | " << cell(core_cell(s)) << " | " << cell(quiet_text(s)) << " | "
		    << s.warnings.size() << " |\n";
	}
}

void write_comparison_markdown(const comparison_result& c, std::ostream& out)
{
	// A fleet has its own layout, with its notes under the table, so nothing below is written for
	// it.
	if (is_fleet(c))
		return write_fleet_markdown(c, out);
	for (const comparison_note& n : c.notes)
		out << "note: " << escaped(note_text(n, c.records), text_for::markdown) << "\n";
	// The first record is the one the others are measured against, so there must be at least one.
	// Its row is written with the heading: both ratios are 1, and the interval and the caveat stay
	// empty.
	const record_summary& a = c.records.front();
	out << "| record | runs | median (s) | ratio | 95 % CI | ratio of the medians | verdict | state | core | caveat |\n"
	    << "|---|---:|---:|---:|---|---:|---|---|---|---|\n"
	    << "| " << cell(a.name) << " | " << a.figures.runs << " | " << fixed_text(a.figures.median, 2)
	    << " | 1 | | 1 | the reference | " << state_word(a) << " | " << cell(core_cell(a)) << " | |\n";
	// one.record is an index into c.records, not a position among the comparisons. The ratio and
	// its interval come from the same speeds, with the ratio of the medians in a column of its
	// own, and the caveat is drawn from this comparison's own not_quiet.
	for (const record_comparison& one : c.comparisons) {
		const record_summary& b = c.records[one.record];
		out << "| " << cell(b.name) << " | " << b.figures.runs << " | " << fixed_text(b.figures.median, 2) << " | "
		    << fixed_text(one.speeds.ratio, 3) << " | " << interval_text(one.speeds) << " | "
		    << fixed_text(one.speeds.medians, 3) << " | " << cell(verdict_text(one, c)) << " | " << state_word(b) << " | "
		    << cell(core_cell(b)) << " | " << cell(caveat_text(one.not_quiet, c.records)) << " |\n";
	}
}

// Two groups give a single row however many records they hold, since the figures belong to the
// groups as a whole.
void write_group_markdown(const group_result& g, std::ostream& out)
{
	for (const comparison_note& n : g.notes)
		out << "note: " << escaped(note_text(n, g.records), text_for::markdown) << "\n";
	// The B side stands under "sets" and the A side under "against", so swapping the two calls
	// would turn the meaning of the ratio round. The degrees of freedom keep one decimal because
	// they need not be whole: 7.46 is written as "7.5".
	const group_comparison& s = g.speeds;
	out << "| sets | against | ratio | 95 % CI | t | degrees of freedom | p | verdict | caveat |\n"
	    << "|---|---|---:|---|---:|---:|---:|---|---|\n"
	    << "| " << cell(b_side_text(g)) << " | " << cell(a_side_text(g)) << " | " << fixed_text(s.ratio, 3) << " | "
	    << interval_text(s) << " | " << fixed_text(s.t, 2) << " | " << fixed_text(s.degrees_of_freedom, 1) << " | "
	    << p_text(s.p) << " | " << cell(verdict_text(g)) << " | " << cell(caveat_text(g.not_quiet, g.records)) << " |\n";
}

}  // namespace kelbo_sets
