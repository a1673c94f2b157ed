#include "summary.h"

#include <algorithm>
#include <array>

#include "escaped_text.h"
#include "words.h"

namespace kelbo_sets {

namespace {

// A fleet's table: a row a record, fastest first, each cell as printed (escaped), the columns
// aligned by characters; the numbers right, the words left, the machine last, as long as it is.
void write_fleet_text(const comparison_result& c, std::ostream& out)
{
	out << escaped(fleet_head_text(c)) << "\n";
	constexpr std::size_t columns = 8;
	using row = std::array<std::string, columns>;
	constexpr std::array<bool, columns> right = {false, true, true, true, false, false, false, false};
	std::vector<row> rows = {{"record", "runs", "median", "ratio", "95 % CI", "verdict", "state", "machine"}};
	for (std::size_t k : c.by_speed) {
		const record_summary& r = c.records[k];
		const record_comparison* one = comparison_of(c, k);
		rows.push_back({escaped(r.name) + (r.complete ? "" : " (incomplete)"), std::to_string(r.figures.runs),
		                fixed_text(r.figures.median, 2) + " s", one ? fixed_text(one->speeds.ratio, 3) : "1",
		                one ? interval_text(one->speeds) : "", fleet_verdict_text(c, k), state_word(r),
		                escaped(machine_text(r.on) + (r.launcher.empty() ? "" : ", under " + launcher_words(r.launcher)))});
	}
	// Escaped text is UTF-8: its characters are counted, not its bytes.
	const auto width = [](const std::string& cell) { return utf8_characters(cell).value_or(cell.size()); };
	std::array<std::size_t, columns> widths{};
	for (const row& r : rows)
		for (std::size_t i = 0; i < columns; ++i)
			widths[i] = std::max(widths[i], width(r[i]));
	for (const row& r : rows) {
		std::string line;
		for (std::size_t i = 0; i < columns; ++i) {
			const std::string pad(widths[i] - width(r[i]), ' ');
			line += (i == 0 ? "" : "  ") + (right[i] ? pad + r[i] : i + 1 < columns ? r[i] + pad : r[i]);
		}
		out << line << "\n";
	}
	for (const grouped_note& g : c.grouped_notes)
		out << "note: " << escaped(grouped_note_text(g, c.records)) << "\n";
	if (const std::string caveat = fleet_caveat_text(c); !caveat.empty())
		out << "caveat: " << escaped(caveat) << "\n";
}

}  // namespace

void write_summaries_text(const std::vector<record_summary>& summaries, std::ostream& out)
{
	for (const record_summary& s : summaries) {
		out << escaped(s.name) << ": " << count_text(s.figures.runs, "run") << " of kelbo "
		    << pair_text(s.fib_arg, s.repets) << (s.complete ? "" : ", " + escaped(incomplete_text(s))) << "\n"
		    << "  minimum " << fixed_text(s.figures.minimum, 2) << " s, median " << fixed_text(s.figures.median, 2)
		    << " s, maximum " << fixed_text(s.figures.maximum, 2) << " s, spread " << spread_text(s) << "\n"
		    << "  machine: " << escaped(machine_text(s.on)) << "\n"
		    << "  program: " << escaped(s.ran.path) << ", " << s.ran.size << " bytes, SHA-256 " << escaped(s.ran.sha256)
		    << "\n";
		if (!s.launcher.empty())
			out << "  launcher: " << escaped(launcher_words(s.launcher)) << "\n";
		out << "  pinned to core " << s.cpu << ", load " << load_text(s.before) << " before and " << load_text(s.after)
		    << " after, from " << escaped(s.before.utc) << " to " << escaped(s.after.utc) << "\n";
		const std::string before = unreadable_text(s.before), after = unreadable_text(s.after);
		if (!before.empty() && before == after)
			out << "  unreadable before and after: " << escaped(before) << "\n";
		else {
			if (!before.empty())
				out << "  unreadable before: " << escaped(before) << "\n";
			if (!after.empty())
				out << "  unreadable after: " << escaped(after) << "\n";
		}
		if (const std::string core = core_text(s); !core.empty())
			out << "  core: " << escaped(core) << "\n";
		out << "  state: " << escaped(quiet_text(s)) << "\n";
		if (const std::string warm_ups = warm_ups_text(s); !warm_ups.empty())
			out << "  warm-ups, not counted: " << escaped(warm_ups) << "\n";
		for (const std::string& n : s.notes)
			out << "  note: " << escaped(n) << "\n";
		for (const std::string& w : s.warnings)
			out << "  warning: " << escaped(w) << "\n";
	}
}

void write_comparison_text(const comparison_result& c, std::ostream& out)
{
	if (is_fleet(c))
		return write_fleet_text(c, out);
	for (const comparison_note& n : c.notes)
		out << "note: " << escaped(note_text(n, c.records)) << "\n";
	const record_summary& a = c.records.front();
	out << "against " << escaped(a.name) << ", " << count_text(a.figures.runs, "run") << " of kelbo "
	    << pair_text(a.fib_arg, a.repets)
	    << ", median " << fixed_text(a.figures.median, 2) << " s: the speed ratio ("
	    << escaped(c.comparisons.front().speeds.method) << ")\n"
	    << "  " << escaped(state_and_core_text(a)) << "\n";
	for (const record_comparison& one : c.comparisons) {
		const record_summary& b = c.records[one.record];
		const speed_comparison& s = one.speeds;
		out << escaped(b.name) << ": " << count_text(b.figures.runs, "run") << ", median " << fixed_text(b.figures.median, 2)
		    << " s; ratio " << fixed_text(s.ratio, 3) << " (95 % CI " << interval_text(s) << "), ratio of the medians "
		    << fixed_text(s.medians, 3) << "; U = " << fixed_text(s.test.u, 1) << ", p = " << p_text(s.test.p) << " ("
		    << p_method_text(s) << ")\n  " << escaped(state_and_core_text(b)) << "\n  " << escaped(verdict_text(one, c))
		    << "\n";
		if (!one.not_quiet.empty())
			out << "  " << escaped(caveat_text(one.not_quiet, c.records)) << "\n";
	}
}

void write_group_text(const group_result& g, std::ostream& out)
{
	for (const comparison_note& n : g.notes)
		out << "note: " << escaped(note_text(n, g.records)) << "\n";
	const group_comparison& s = g.speeds;
	out << count_text(g.records.size() - g.a_sets, "set") << " of kelbo "
	    << pair_text(g.records.front().fib_arg, g.records.front().repets) << " against " << g.a_sets
	    << ": the speed ratio (" << escaped(s.method) << ")\n";
	for (const record_summary& r : g.records)
		out << "  " << escaped(r.name) << ": " << count_text(r.figures.runs, "run") << ", median "
		    << fixed_text(r.figures.median, 2) << " s, " << escaped(state_and_core_text(r)) << "\n";
	out << escaped(b_side_text(g)) << " against " << escaped(a_side_text(g)) << ": ratio " << fixed_text(s.ratio, 3)
	    << " (95 % CI " << interval_text(s) << "); t = " << fixed_text(s.t, 2) << " on "
	    << fixed_text(s.degrees_of_freedom, 1) << " degrees of freedom, p = " << p_text(s.p) << "\n  "
	    << escaped(verdict_text(g)) << "\n";
	if (!g.not_quiet.empty())
		out << "  " << escaped(caveat_text(g.not_quiet, g.records)) << "\n";
}

void show_records(const std::vector<named_record>& records, bool markdown, std::ostream& out)
{
	std::vector<record_summary> summaries;
	for (const named_record& r : records)
		summaries.push_back(summarise_record(r));
	if (markdown)
		write_summaries_markdown(summaries, out);
	else
		write_summaries_text(summaries, out);
}

}  // namespace kelbo_sets
