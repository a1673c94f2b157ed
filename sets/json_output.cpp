/*
 * Turns summaries, comparisons and group comparisons into JSON documents. The public functions
 * first build a tree of json values from the results; document then puts the format's name and
 * version in front, and write prints the tree into one string. Escaping and indenting happen only
 * in write, so the builders hold plain text. Notes, caveats and table rows refer to records by
 * index, so they have to be given together with the vector of records that their indices count in.
 */
#include "json_output.h"

#include <cmath>
#include <cstdint>

#include "escaped_text.h"
#include "number_text.h"
#include "words.h"

namespace kelbo_sets {

namespace {

// A JSON value as it is built, then written indented as a record is. The JSON library stays
// in record.cpp; this is all that the results need of JSON.
struct json {
	enum class kind { null, literal, string, list, object };
	// A json made with {} is therefore a null, which null_value relies on.
	kind is = kind::null;
	std::string text;                // a literal's own text (a number, true, false), a string's
	// keys[i] names items[i], so the two grow together. A vector rather than a map keeps the
	// members in the order given, which is the order written.
	std::vector<std::string> keys;   // an object's
	std::vector<json> items;         // a list's, an object's values
};

json null_value()
{
	return {};
}

// The text reaches the output as it is, without quotes or escapes, so it has to be a valid JSON
// token already.
json literal(std::string text)
{
	json j;
	j.is = json::kind::literal;
	j.text = std::move(text);
	return j;
}

json boolean(bool value)
{
	return literal(value ? "true" : "false");
}

// JSON has no infinity and no NaN: such a figure is null.
json number(double value)
{
	return std::isfinite(value) ? literal(shortest_text(value)) : null_value();
}

// The callers cast to one of the two overloads: a plain int converts equally well to either, and
// the call would not compile.
json whole(std::uint64_t value)
{
	return literal(std::to_string(value));
}

json whole(long long value)
{
	return literal(std::to_string(value));
}

// Holds the text unescaped. A caller that escaped it first would have its backslashes doubled when
// write_string escapes it again.
json string(const std::string& text)
{
	json j;
	j.is = json::kind::string;
	j.text = text;
	return j;
}

json list(std::vector<json> items)
{
	json j;
	j.is = json::kind::list;
	j.items = std::move(items);
	return j;
}

json strings(const std::vector<std::string>& texts)
{
	std::vector<json> items;
	for (const std::string& t : texts)
		items.push_back(string(t));
	return list(std::move(items));
}

// Members are written in the order given, and a key given twice would be written twice, as nothing
// here looks for duplicates.
json object(std::vector<std::pair<std::string, json>> members)
{
	json j;
	j.is = json::kind::object;
	// MEMBERS is this function's own copy, so the values, which may be whole trees, are moved out
	// of it.
	for (auto& [key, value] : members) {
		j.keys.push_back(key);
		j.items.push_back(std::move(value));
	}
	return j;
}

// None becomes null, which keeps a figure that is not there apart from one that is 0. T has to
// convert to double.
template <class T>
json optional(const std::optional<T>& value)
{
	return value ? number(*value) : null_value();
}

// Keys and string values both pass through here, so this is the one place where JSON's escapes are
// applied.
void write_string(const std::string& text, std::string& out)
{
	out += '"';
	out += escaped(text, text_for::json_string);
	out += '"';
}

// DEPTH is the level of the line that the value starts on. The caller has already written that
// line's indent and key, so an opening bracket follows them; the items go one level deeper, and
// the closing bracket returns to DEPTH. At depth 1 the items get 4 spaces and the closing bracket
// 2.
void write(const json& j, int depth, std::string& out)
{
	const std::string indent(2 * static_cast<std::size_t>(depth + 1), ' ');
	switch (j.is) {
	case json::kind::null:
		out += "null";
		return;
	case json::kind::literal:
		out += j.text;
		return;
	case json::kind::string:
		write_string(j.text, out);
		return;
	case json::kind::list:
	case json::kind::object:
		break;
	}
	const bool is_object = j.is == json::kind::object;
	// An empty list or object stays on one line; the code below would put a line break between its
	// brackets.
	if (j.items.empty()) {
		out += is_object ? "{}" : "[]";
		return;
	}
	out += is_object ? "{\n" : "[\n";
	for (std::size_t i = 0; i < j.items.size(); ++i) {
		out += indent;
		if (is_object) {
			write_string(j.keys[i], out);
			out += ": ";
		}
		write(j.items[i], depth + 1, out);
		// JSON allows no comma after the last item: of three items, those at 0 and 1 get one, and
		// that at 2 only the line break.
		out += i + 1 < j.items.size() ? ",\n" : "\n";
	}
	out.append(2 * static_cast<std::size_t>(depth), ' ');
	out += is_object ? '}' : ']';
}

std::string document(const std::string& format, std::vector<std::pair<std::string, json>> members)
{
	// Inserted in front, so that a reader learns the format and its version before the members
	// that depend on them.
	members.insert(members.begin(), {{"format", string(format)}, {"format_version", whole(static_cast<long long>(json_output_version))}});
	std::string out;
	write(object(std::move(members)), 0, out);
	return out + "\n";
}

// Gives a null pointer where the run is no outlier. A std::string cannot be made from that, so the
// caller has to test it first, as run_json does.
const char* outlier_word(outlier_side side)
{
	switch (side) {
	case outlier_side::above:
		return "above";
	case outlier_side::below:
		return "below";
	case outlier_side::none:
		break;
	}
	return nullptr;
}

const char* state_word(quietness q)
{
	switch (q) {
	case quietness::quiet:
		return "quiet";
	case quietness::disturbed:
		return "disturbed";
	case quietness::unknown:
		// Leaving the switch instead of using a default label lets a compiler warn when an
		// enumerator is added without a word here.
		break;
	}
	return "unknown";
}

// The key "outlier" is written for a run that is none too, with null as its value, so the runs of
// a document all have the same keys.
json run_json(const run_result& one)
{
	const char* outlier = outlier_word(one.outlier);
	std::vector<json> touches;
	for (const touch& t : one.disturbances)
		touches.push_back(object({{"cause", string(t.cause)}, {"seconds", number(t.seconds)}, {"share", number(t.share)}}));
	return object({
	    {"number", whole(static_cast<std::uint64_t>(one.number))},
	    {"seconds", number(one.seconds)},
	    {"utc", string(one.utc)},
	    {"counted", boolean(one.counted)},
	    {"outlier", outlier ? string(outlier) : null_value()},
	    {"disturbances", list(std::move(touches))},
	});
}

// Gives the state twice, as a fixed word for programs and as the sentence of state_text for
// people. The reason is null unless the state is unknown, whatever unknown_because holds.
json state_json(const set_state& s)
{
	std::vector<json> disturbances;
	for (const disturbance& d : s.disturbances) {
		std::vector<json> runs;
		for (std::size_t n : d.runs)
			runs.push_back(whole(static_cast<std::uint64_t>(n)));
		disturbances.push_back(object({{"cause", string(d.cause)}, {"runs", list(std::move(runs))}, {"most_share", number(d.most_share)}}));
	}
	return object({
	    {"state", string(state_word(s.state))},
	    {"text", string(state_text(s))},
	    {"disturbances", list(std::move(disturbances))},
	    {"unknown_because", s.state == quietness::unknown ? string(s.unknown_because) : null_value()},
	});
}

// The keys are the same for each record; a label, quietness, kind of core or choice that it does
// not tell is null. For "quiet" that makes three answers: true, false, and null where the record
// does not say.
json summary_json(const record_summary& s)
{
	std::vector<json> runs;
	for (const run_result& one : s.runs)
		runs.push_back(run_json(one));
	return object({
	    {"label", s.label ? string(*s.label) : null_value()},
	    {"file", string(s.file)},
	    {"pair", object({{"fib_arg", whole(static_cast<long long>(s.fib_arg))}, {"repets", whole(static_cast<long long>(s.repets))}})},
	    {"complete", boolean(s.complete)},
	    {"stopped", string(s.stopped)},
	    {"quiet", s.quiet ? boolean(*s.quiet) : null_value()},
	    {"state", state_json(s.state_of_set)},
	    {"summary", object({
	                    {"runs", whole(static_cast<std::uint64_t>(s.figures.runs))},
	                    {"minimum", number(s.figures.minimum)},
	                    {"median", number(s.figures.median)},
	                    {"maximum", number(s.figures.maximum)},
	                    {"spread_percent", optional(s.spread_percent)},
	                })},
	    {"runs", list(std::move(runs))},
	    {"machine", object({
	                    {"processor", string(s.on.processor)},
	                    {"cores", whole(static_cast<std::uint64_t>(s.on.cores))},
	                    {"architecture", string(s.on.architecture)},
	                    {"kernel", string(s.on.kernel)},
	                    {"system", string(s.on.system)},
	                })},
	    {"program", object({{"path", string(s.ran.path)}, {"size", whole(s.ran.size)}, {"sha256", string(s.ran.sha256)}})},
	    {"launcher", strings(s.launcher)},
	    {"cpu", whole(static_cast<long long>(s.cpu))},
	    {"core_kind", s.core_kind ? string(*s.core_kind) : null_value()},
	    {"core_choice", s.choice ? object({{"by_default", boolean(s.choice->by_default)}, {"why", string(s.choice->why)}})
	                             : null_value()},
	    {"load_average", object({{"before", optional(s.before.load_1)}, {"after", optional(s.after.load_1)}})},
	    {"start_utc", string(s.before.utc)},
	    {"end_utc", string(s.after.utc)},
	    {"unreadable", object({{"before", strings(unreadable_names(s.before))}, {"after", strings(unreadable_names(s.after))}})},
	    {"notes", strings(s.notes)},
	    {"warnings", strings(s.warnings)},
	});
}

// The three documents all take their records from here, so a record looks the same in each of
// them.
std::vector<json> summaries_of(const std::vector<record_summary>& summaries)
{
	std::vector<json> items;
	for (const record_summary& s : summaries)
		items.push_back(summary_json(s));
	return items;
}

// These words are values that a reader may compare with, apart from the sentence in "text", so a
// changed word changes the output format.
const char* note_word(note_kind kind)
{
	switch (kind) {
	case note_kind::other_program:
		return "other program";
	case note_kind::other_launcher:
		return "other launcher";
	case note_kind::same_machine:
		return "same machine";
	case note_kind::other_core_kind:
		return "other kind of core";
	case note_kind::other_side_machine:
		return "other machine on its side";
	case note_kind::sides_other_programs:
		return "sides of other programs";
	case note_kind::sides_same_machine:
		return "sides of the same machine";
	case note_kind::incomplete:
		break;
	}
	return "incomplete";
}

// beyond_ratio is written as "differs", which gives no direction, unlike "faster" and "slower".
const char* verdict_word(verdict_way way)
{
	switch (way) {
	case verdict_way::faster:
		return "faster";
	case verdict_way::slower:
		return "slower";
	case verdict_way::beyond_ratio:
		return "differs";
	case verdict_way::none:
		break;
	}
	return "none";
}

// A null interval means that there is none. An interval with an infinite end is still an object,
// in which number writes that end as null: from 0.9 to infinity gives "lower": 0.9 and "upper":
// null.
json interval_json(const std::optional<ratio_interval>& i)
{
	return i ? object({{"lower", number(i->lower)},
	                   {"upper", number(i->upper)},
	                   {"lower_closed", boolean(i->lower_closed)},
	                   {"upper_closed", boolean(i->upper_closed)}})
	         : null_value();
}

// The records that were not quiet, and the caveat's words; null where all were.
json caveat_json(const std::vector<std::size_t>& not_quiet, const std::vector<record_summary>& records)
{
	if (not_quiet.empty())
		return null_value();
	std::vector<json> names;
	// NOT_QUIET holds indices into RECORDS, not the numbers of runs, and they are used without a
	// range check.
	for (std::size_t k : not_quiet)
		names.push_back(string(records[k].file));
	return object({{"records", list(std::move(names))}, {"text", string(caveat_text(not_quiet, records))}});
}

// Needs the whole result and not just the one comparison: the files' names, the verdict's sentence
// and the caveat are all found through C. The record compared against is the first of c.records,
// which therefore must not be empty.
json comparison_json_of(const record_comparison& one, const comparison_result& c)
{
	const speed_comparison& s = one.speeds;
	const json interval = interval_json(s.interval);
	return object({
	    {"record", string(c.records[one.record].file)},
	    {"against", string(c.records.front().file)},
	    {"method", string(one.speeds.method)},
	    {"ratio", number(s.ratio)},
	    {"interval", interval},
	    {"ratio_of_medians", number(s.medians)},
	    {"u", number(s.test.u)},
	    {"p", number(s.test.p)},
	    {"p_method", string(p_method_text(s))},
	    {"verdict", string(verdict_word(one.said.way))},
	    {"verdict_text", string(verdict_text(one, c))},
	    {"caveat", caveat_json(one.not_quiet, c.records)},
	});
}

}  // namespace

std::string summaries_json(const std::vector<record_summary>& summaries)
{
	return document("kelbo-sets summary", {{"records", list(summaries_of(summaries))}});
}

namespace {

// Both indices of a note count in RECORDS, so the notes have to come from the same result as the
// records.
std::vector<json> notes_of(const std::vector<comparison_note>& notes, const std::vector<record_summary>& records)
{
	std::vector<json> items;
	for (const comparison_note& n : notes)
		items.push_back(object({
		    {"kind", string(note_word(n.kind))},
		    {"record", string(records[n.record].file)},
		    {"against", string(records[n.against].file)},
		    {"text", string(note_text(n, records))},
		}));
	return items;
}

}  // namespace

namespace {

// A fleet's table: a row a record, fastest first.
json by_speed_json(const comparison_result& c)
{
	std::vector<json> rows;
	// by_speed holds indices in the order of the rows. The rows follow it as it is; nothing is
	// sorted here.
	for (std::size_t k : c.by_speed) {
		const record_summary& r = c.records[k];
		// Null for a record that has no comparison of its own, which the row then shows as the
		// baseline: ratio 1, no interval, and the word "baseline" as its verdict.
		const record_comparison* one = comparison_of(c, k);
		rows.push_back(object({
		    {"record", string(r.file)},
		    {"label", r.label ? string(*r.label) : null_value()},
		    {"baseline", boolean(!one)},
		    {"runs", whole(static_cast<std::uint64_t>(r.figures.runs))},
		    {"median", number(r.figures.median)},
		    {"ratio", one ? number(one->speeds.ratio) : literal("1")},
		    {"interval", one ? interval_json(one->speeds.interval) : null_value()},
		    {"verdict", string(one ? verdict_word(one->said.way) : "baseline")},
		    {"verdict_text", string(fleet_verdict_text(c, k))},
		    {"state", string(state_word(r.state_of_set.state))},
		    {"machine", string(machine_text(r.on))},
		}));
	}
	return list(std::move(rows));
}

// A fleet's notes as its table's text groups them.
json grouped_notes_json(const comparison_result& c)
{
	std::vector<json> items;
	// A grouped note names several records against one, so "records" is a list here, where
	// notes_of writes a single "record" for each note.
	for (const grouped_note& g : c.grouped_notes) {
		std::vector<json> files;
		for (std::size_t k : g.records)
			files.push_back(string(c.records[k].file));
		items.push_back(object({
		    {"kind", string(note_word(g.kind))},
		    {"records", list(std::move(files))},
		    {"against", string(c.records[g.against].file)},
		    {"text", string(grouped_note_text(g, c.records))},
		}));
	}
	return list(std::move(items));
}

}  // namespace

std::string comparison_json(const comparison_result& c)
{
	std::vector<json> comparisons;
	for (const record_comparison& one : c.comparisons)
		comparisons.push_back(comparison_json_of(one, c));
	// These three members are in the document whether or not it is a fleet's, and "notes" keeps
	// the ungrouped notes even where "grouped_notes" follows.
	std::vector<std::pair<std::string, json>> members = {
	    {"records", list(summaries_of(c.records))},
	    {"notes", list(notes_of(c.notes, c.records))},
	    {"comparisons", list(std::move(comparisons))},
	};
	// Only a fleet's document has the three members added here, so they are absent otherwise, not
	// null. Within a fleet, a null "caveat" means that no record was listed as not quiet.
	if (is_fleet(c)) {
		const std::vector<std::size_t>& not_quiet = c.not_quiet;
		json caveat = null_value();
		if (!not_quiet.empty()) {
			std::vector<json> files;
			for (std::size_t k : not_quiet)
				files.push_back(string(c.records[k].file));
			caveat = object({{"records", list(std::move(files))}, {"text", string(fleet_caveat_text(c))}});
		}
		members.push_back({"by_speed", by_speed_json(c)});
		members.push_back({"grouped_notes", grouped_notes_json(c)});
		members.push_back({"caveat", caveat});
	}
	return document("kelbo-sets comparison", std::move(members));
}

std::string group_json(const group_result& g)
{
	const group_comparison& s = g.speeds;
	std::vector<json> a_sets, b_sets;
	// The records of group A come first, then those of B: with a_sets 3 and five records, those at
	// 0 to 2 go to A and those at 3 and 4 to B. Another order of g.records would put files on the
	// wrong side without an error.
	for (std::size_t i = 0; i < g.records.size(); ++i)
		(i < g.a_sets ? a_sets : b_sets).push_back(string(g.records[i].file));
	std::vector<json> a_locations, b_locations;
	for (double l : s.a_locations)
		a_locations.push_back(number(l));
	for (double l : s.b_locations)
		b_locations.push_back(number(l));
	// B is what is compared and A what it is compared against, as "record" and "against" are in a
	// comparison of single sets; the lists of files and of locations both follow this.
	const json comparison = object({
	    {"sets", list(std::move(b_sets))},
	    {"against", list(std::move(a_sets))},
	    {"method", string(s.method)},
	    {"locations", list(std::move(b_locations))},
	    {"against_locations", list(std::move(a_locations))},
	    {"ratio", number(s.ratio)},
	    {"interval", interval_json(s.interval)},
	    {"t", number(s.t)},
	    {"degrees_of_freedom", number(s.degrees_of_freedom)},
	    {"p", number(s.p)},
	    {"verdict", string(verdict_word(g.said.way))},
	    {"verdict_text", string(verdict_text(g))},
	    {"caveat", caveat_json(g.not_quiet, g.records)},
	});
	// Has "comparison" as a single object, where comparison_json writes a list named
	// "comparisons"; the format's own name tells a reader which to expect.
	return document("kelbo-sets group comparison", {
	                                                   {"records", list(summaries_of(g.records))},
	                                                   {"notes", list(notes_of(g.notes, g.records))},
	                                                   {"comparison", comparison},
	                                               });
}

}  // namespace kelbo_sets
