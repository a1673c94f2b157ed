#include "record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "escaped_text.h"
#include "number_text.h"
#include "run_limits.h"

namespace kelbo_sets {

namespace {

// Written in the order of the fields here.
using ordered_json = nlohmann::ordered_json;
// Read back in any order, into std::map's objects, which never copy a member to insert another.
using json = nlohmann::json;

template <class T>
void put(ordered_json& j, const char* key, const std::optional<T>& value)
{
	j[key] = value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json state_json(const state& s)
{
	ordered_json j;
	j["utc"] = s.utc;
	if (s.load_1)
		j["load_average"] = ordered_json::array({*s.load_1, *s.load_5, *s.load_15});
	else
		j["load_average"] = nullptr;
	put(j, "governor", s.governor);
	put(j, "frequency_khz", s.frequency_khz);
	put(j, "on_battery", s.on_battery);
	put(j, "throttled", s.throttled);
	put(j, "temperature_c", s.temperature_c);
	put(j, "other_cpu_seconds", s.other_cpu_seconds);
	j["unreadable"] = s.unreadable;
	return j;
}

// TEXT cut to a length that a message holds.
std::string cut(std::string text)
{
	constexpr std::size_t most = 100;
	if (text.size() > most)
		text = text.substr(0, most) + "...";
	return text;
}

// Builds a record's JSON as nlohmann's DOM parser does, as a SAX handler of its own: it refuses
// a nesting deeper than record_depth_limit before building it, and knows the field it is in,
// for a message. (nlohmann's parser callback could refuse the depth, but scans the list at each
// object's end: quadratic in the runs, 3 s for 100,000.)
class bounded_builder {
public:
	explicit bounded_builder(json& root) : root_(root) {}

	bool null() { return add(nullptr); }
	bool boolean(bool value) { return add(value); }
	bool number_integer(json::number_integer_t value) { return add(value); }
	bool number_unsigned(json::number_unsigned_t value) { return add(value); }
	bool number_float(json::number_float_t value, const json::string_t&) { return add(value); }
	bool string(json::string_t& value) { return add(std::move(value)); }
	bool binary(json::binary_t& value) { return add(json::binary(std::move(value))); }
	bool start_object(std::size_t) { return open(json::object()); }
	bool key(json::string_t& name)
	{
		levels_.back().key = std::move(name);
		return true;
	}
	bool end_object() { return close(); }
	bool start_array(std::size_t) { return open(json::array()); }
	bool end_array() { return close(); }
	template <class Exception>
	bool parse_error(std::size_t byte, const std::string& token, const Exception&)
	{
		error_byte = byte;
		// The one range error of the parser: a number beyond a double's range.
		if constexpr (std::is_same_v<Exception, json::out_of_range>)
			too_large = cut(token);
		return false;
	}

	bool too_deep = false;
	std::size_t error_byte = 0;
	std::string too_large;  // the number that a double cannot hold, where one stopped the parse

	// Where the parse is, as the field's name: runs[0].seconds; of a NESTING, only up to the
	// first list index after the last member's name: a[0] for a[0][0][0].
	std::string place(bool nesting) const
	{
		std::size_t shown = levels_.size();
		if (nesting) {
			const auto last_member = std::find_if(levels_.rbegin(), levels_.rend(),
			                                      [](const level& l) { return l.value->is_object(); });
			shown = std::min(shown, static_cast<std::size_t>(levels_.rend() - last_member) + 1);
		}
		// Appended piece by piece: GCC 12 takes "[" + std::to_string(n) for an overlapping copy.
		std::string name;
		for (std::size_t i = 0; i < shown; ++i)
			if (levels_[i].value->is_object())
				name.append(name.empty() ? "" : ".").append(levels_[i].key);
			else
				name.append("[").append(std::to_string(levels_[i].count)).append("]");
		return escaped(cut(name));
	}

private:
	struct level {
		json* value;
		std::string key;      // of an object: the member being read
		std::size_t count = 0;  // of a list: the elements read
	};
	json& root_;
	std::vector<level> levels_;

	json* insert(json&& value)
	{
		if (levels_.empty()) {
			root_ = std::move(value);
			return &root_;
		}
		json& parent = *levels_.back().value;
		if (parent.is_array()) {
			parent.push_back(std::move(value));
			return &parent.back();
		}
		json& member = parent[levels_.back().key];
		member = std::move(value);
		return &member;
	}
	void done()
	{
		if (!levels_.empty())
			++levels_.back().count;
	}
	bool add(json&& value)
	{
		insert(std::move(value));
		done();
		return true;
	}
	bool open(json&& container)
	{
		if (levels_.size() >= record_depth_limit) {
			too_deep = true;
			return false;
		}
		levels_.push_back({insert(std::move(container)), {}, 0});
		return true;
	}
	bool close()
	{
		levels_.pop_back();
		done();
		return true;
	}
};

// A number of a record as it is written.
std::string number_text(const json& v)
{
	if (v.is_number_unsigned())
		return std::to_string(v.get<std::uint64_t>());
	if (v.is_number_integer())
		return std::to_string(v.get<std::int64_t>());
	char text[32];
	const auto end = std::to_chars(text, text + sizeof text, v.get<double>()).ptr;
	std::string number(text, end);
	// A whole number written with a fraction (20.0, 2e1) is shown as one, not as the 20 it is not.
	if (number.find_first_of(".e") == std::string::npos)
		number += ".0";
	return number;
}

// What a value is, for a message of a wrong one: a number by its value, else its kind.
std::string description(const json& v)
{
	switch (v.type()) {
	case json::value_t::null: return "null";
	case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
	case json::value_t::number_integer:
	case json::value_t::number_unsigned:
	case json::value_t::number_float: return number_text(v);
	case json::value_t::string: return "a string";
	case json::value_t::array: return "a list of " + std::to_string(v.size());
	case json::value_t::object: return "an object";
	default: return "of another kind";
	}
}

// Whether the whole number V is within LOW and HIGH, compared as the numbers they are.
template <class T>
bool within(const json& v, T low, T high)
{
	if (v.is_number_unsigned()) {
		const auto u = v.get<std::uint64_t>();
		return std::cmp_greater_equal(u, low) && std::cmp_less_equal(u, high);
	}
	const auto i = v.get<std::int64_t>();
	return std::cmp_greater_equal(i, low) && std::cmp_less_equal(i, high);
}

// A field of a record, named as a message names it: pair.fib_arg, runs[0].seconds.
class field {
public:
	field(const json* value, std::string name) : value_(value), name_(std::move(name)) {}

	// The member KEY of this object; absent where this field is.
	field operator[](const char* key) const
	{
		const std::string name = name_.empty() ? key : name_ + "." + key;
		if (!value_)
			return {nullptr, name};
		const auto at = object().find(key);
		return {at == value_->end() ? nullptr : &*at, name};
	}
	// The element I of this list, one that it holds.
	field element(std::size_t i) const { return {&(*value_)[i], name_ + "[" + std::to_string(i) + "]"}; }

	bool absent_or_null() const { return !value_ || value_->is_null(); }

	const json& needed() const
	{
		if (!value_)
			throw record_error("no field " + name_);
		return *value_;
	}
	[[noreturn]] void wrong(const std::string& want) const
	{
		throw record_error("the field " + name_ + " is " + description(*value_) + ", not " + want);
	}
	const json& object() const
	{
		if (!needed().is_object())
			wrong("an object");
		return *value_;
	}
	std::size_t list_size() const
	{
		if (!needed().is_array())
			wrong("a list");
		return value_->size();
	}
	std::string text() const
	{
		if (!needed().is_string())
			wrong("a string");
		return value_->get<std::string>();
	}
	std::vector<std::string> texts() const
	{
		std::vector<std::string> t;
		for (std::size_t i = 0; i < list_size(); ++i)
			t.push_back(element(i).text());
		return t;
	}
	bool truth() const
	{
		if (!needed().is_boolean())
			wrong("true or false");
		return value_->get<bool>();
	}
	template <class T>
	T whole(T low, T high, const std::string& want = "") const
	{
		if (!needed().is_number_integer() || !within(*value_, low, high))
			wrong(!want.empty() ? want : "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
		return value_->get<T>();
	}
	// A finite number, with AT_LEAST_0 not below 0.
	double number(bool at_least_0) const
	{
		const bool good = needed().is_number() && std::isfinite(value_->get<double>()) &&
		                  (!at_least_0 || value_->get<double>() >= 0);
		if (!good)
			wrong(at_least_0 ? "a number of 0 or more" : "a number");
		return value_->get<double>();
	}

private:
	const json* value_;  // nullptr: absent
	std::string name_;
};

state state_from(const field& f)
{
	f.object();
	state s;
	if (!f["utc"].absent_or_null())
		s.utc = f["utc"].text();
	if (const field load = f["load_average"]; !load.absent_or_null()) {
		if (load.list_size() != 3)
			load.wrong("a list of 3 numbers");
		s.load_1 = load.element(0).number(true);
		s.load_5 = load.element(1).number(true);
		s.load_15 = load.element(2).number(true);
	}
	if (!f["governor"].absent_or_null())
		s.governor = f["governor"].text();
	if (!f["frequency_khz"].absent_or_null())
		s.frequency_khz = f["frequency_khz"].whole(0ll, std::numeric_limits<long long>::max(), "a whole number of 0 or more");
	if (!f["on_battery"].absent_or_null())
		s.on_battery = f["on_battery"].truth();
	if (!f["throttled"].absent_or_null())
		s.throttled = f["throttled"].text();
	if (!f["temperature_c"].absent_or_null())
		s.temperature_c = f["temperature_c"].number(false);
	if (!f["other_cpu_seconds"].absent_or_null())
		s.other_cpu_seconds = f["other_cpu_seconds"].number(true);
	if (!f["unreadable"].absent_or_null())
		s.unreadable = f["unreadable"].texts();
	return s;
}

// A number of 0 or more, or none where the field is absent or null.
std::optional<double> optional_number(const field& f)
{
	return f.absent_or_null() ? std::nullopt : std::optional<double>(f.number(true));
}

template <class T>
std::optional<T> optional_whole(const field& f, T low, T high, const std::string& want = "")
{
	return f.absent_or_null() ? std::nullopt : std::optional<T>(f.whole(low, high, want));
}

std::optional<std::string> optional_text(const field& f)
{
	return f.absent_or_null() ? std::nullopt : std::optional<std::string>(f.text());
}

run_account account_from(const field& f)
{
	f.object();
	run_account a;
	a.wall_seconds = f["wall_seconds"].number(true);
	a.user_seconds = optional_number(f["user_seconds"]);
	a.system_seconds = optional_number(f["system_seconds"]);
	a.run_delay_seconds = optional_number(f["run_delay_seconds"]);
	a.other_seconds = optional_number(f["other_seconds"]);
	a.interrupt_seconds = optional_number(f["interrupt_seconds"]);
	a.steal_seconds = optional_number(f["steal_seconds"]);
	return a;
}

// A record of format version 1 had no accounts: one that says it is of that version is read without them.
std::vector<run> runs_from(const field& runs, bool with_accounts)
{
	std::vector<run> list;
	for (std::size_t i = 0; i < runs.list_size(); ++i) {
		const field one = runs.element(i);
		one.object();
		run r{one["seconds"].number(true), one["utc"].absent_or_null() ? "" : one["utc"].text(), std::nullopt};
		if (with_accounts && !one["account"].absent_or_null())
			r.account = account_from(one["account"]);
		list.push_back(std::move(r));
	}
	return list;
}

constexpr auto most_whole = std::numeric_limits<std::uint64_t>::max();
constexpr auto most_long = std::numeric_limits<long long>::max();

core core_from(const field& f)
{
	f.object();
	core c;
	c.cpu = f["cpu"].whole(0, max_cpu);
	c.kind = f["kind"].text();
	c.kind_rank = optional_whole(f["kind_rank"], 1, max_cpu + 1);
	c.interrupts = optional_whole(f["interrupts"], std::uint64_t{0}, most_whole, "a whole number of 0 or more");
	c.interrupt_seconds = optional_number(f["interrupt_seconds"]);
	if (const field sources = f["interrupt_sources"]; !sources.absent_or_null())
		for (std::size_t i = 0; i < sources.list_size(); ++i) {
			const field one = sources.element(i);
			one.object();
			c.interrupt_sources.emplace_back(one["name"].text(), one["count"].whole(std::uint64_t{0}, most_whole, "a whole number of 0 or more"));
		}
	if (const field type = f["core_type"]; !type.absent_or_null()) {
		c.core_type = type.text();
		if (c.core_type != "performance" && c.core_type != "efficient")
			type.wrong("\"performance\" or \"efficient\"");
	}
	c.capacity = optional_whole(f["capacity"], 0ll, most_long, "a whole number of 0 or more");
	c.max_khz = optional_whole(f["max_khz"], 0ll, most_long, "a whole number of 0 or more");
	c.midr = optional_text(f["midr"]);
	c.model = optional_text(f["model"]);
	c.efficiency_class = optional_whole(f["efficiency_class"], 0, 255);
	return c;
}

core_choice choice_from(const field& f)
{
	f.object();
	core_choice c;
	c.by_default = f["by_default"].truth();
	c.why = f["why"].text();
	c.kinds = f["kinds"].whole(0, max_cpu + 1);
	const field cores = f["cores"];
	for (std::size_t i = 0; i < cores.list_size(); ++i) {
		c.cores.push_back(core_from(cores.element(i)));
		// One core listed twice would be of two kinds at once.
		const int cpu = c.cores.back().cpu;
		if (std::count_if(c.cores.begin(), c.cores.end(), [&](const core& other) { return other.cpu == cpu; }) > 1)
			cores.element(i)["cpu"].wrong("a core that no element before it names");
	}
	return c;
}

}  // namespace

std::vector<double> record::seconds() const
{
	std::vector<double> s;
	for (const run& r : runs)
		s.push_back(r.seconds);
	return s;
}

const core* record::pinned_core() const
{
	if (!choice)
		return nullptr;
	const auto at = std::find_if(choice->cores.begin(), choice->cores.end(), [&](const core& c) { return c.cpu == cpu; });
	return at == choice->cores.end() ? nullptr : &*at;
}

namespace {

// A figure of an account to the microsecond, which the counters do not pass and which keeps
// a record of 100,000 runs within its size.
ordered_json microseconds(const std::optional<double>& seconds)
{
	return seconds ? ordered_json(std::round(*seconds * 1e6) / 1e6) : ordered_json(nullptr);
}

ordered_json account_json(const run_account& a)
{
	ordered_json j;
	j["wall_seconds"] = microseconds(a.wall_seconds);
	j["user_seconds"] = microseconds(a.user_seconds);
	j["system_seconds"] = microseconds(a.system_seconds);
	j["run_delay_seconds"] = microseconds(a.run_delay_seconds);
	j["other_seconds"] = microseconds(a.other_seconds);
	j["interrupt_seconds"] = microseconds(a.interrupt_seconds);
	j["steal_seconds"] = microseconds(a.steal_seconds);
	return j;
}

ordered_json runs_json(const std::vector<run>& runs)
{
	ordered_json list = ordered_json::array();
	for (const run& one : runs)
		list.push_back({{"seconds", one.seconds},
		                {"utc", one.utc},
		                {"account", one.account ? account_json(*one.account) : ordered_json(nullptr)}});
	return list;
}

ordered_json core_json(const core& c)
{
	ordered_json j;
	j["cpu"] = c.cpu;
	j["kind"] = c.kind;
	put(j, "kind_rank", c.kind_rank);
	put(j, "interrupts", c.interrupts);
	put(j, "interrupt_seconds", c.interrupt_seconds);
	ordered_json sources = ordered_json::array();
	for (const auto& [name, count] : c.interrupt_sources)
		sources.push_back({{"name", name}, {"count", count}});
	j["interrupt_sources"] = sources;
	put(j, "core_type", c.core_type);
	put(j, "capacity", c.capacity);
	put(j, "max_khz", c.max_khz);
	put(j, "midr", c.midr);
	put(j, "model", c.model);
	put(j, "efficiency_class", c.efficiency_class);
	return j;
}

ordered_json choice_json(const core_choice& c)
{
	ordered_json cores = ordered_json::array();
	for (const core& one : c.cores)
		cores.push_back(core_json(one));
	return {{"by_default", c.by_default}, {"why", c.why}, {"kinds", c.kinds}, {"cores", cores}};
}

ordered_json to_json(const record& r)
{
	ordered_json j;
	j["format"] = "kelbo-sets record";
	j["format_version"] = r.format_version;
	j["kelbo_sets_version"] = r.kelbo_sets_version;
	put(j, "label", r.label);
	j["pair"] = {{"fib_arg", r.fib_arg}, {"repets", r.repets}};
	j["complete"] = r.complete;
	j["stopped"] = r.stopped;
	j["warm_ups"] = runs_json(r.warm_ups);
	j["runs"] = runs_json(r.runs);
	j["program"] = {{"path", r.ran.path}, {"size", r.ran.size}, {"sha256", r.ran.sha256}};
	j["launcher"] = r.launcher;
	j["cpu"] = r.cpu;
	j["core_choice"] = r.choice ? choice_json(*r.choice) : ordered_json(nullptr);
	j["machine"] = {{"processor", r.on.processor}, {"cores", r.on.cores},
	                {"architecture", r.on.architecture}, {"kernel", r.on.kernel},
	                {"system", r.on.system}};
	j["before"] = state_json(r.before);
	j["after"] = state_json(r.after);
	j["accounting"] = {{"resolution_seconds", r.accounts.resolution_seconds ? ordered_json(*r.accounts.resolution_seconds) : ordered_json(nullptr)},
	                   {"unreadable", r.accounts.unreadable}};
	j["warnings"] = r.warnings;
	j["notes"] = r.notes;
	return j;
}

// Throws record_error for what a record lacks or holds wrongly.
record from_json(const json& j)
{
	if (!j.is_object())
		throw record_error("not a record: its JSON is not an object");
	const auto format = j.find("format");
	if (format == j.end() || *format != "kelbo-sets record")
		throw record_error("not a record of kelbo-sets: no \"format\": \"kelbo-sets record\"");
	const field top(&j, "");
	record r;
	const field version = top["format_version"];
	if (!version.needed().is_number_integer())
		version.wrong("a whole number");
	if (!within(version.needed(), std::numeric_limits<int>::min(), record_format_version))
		throw record_error("format version " + number_text(version.needed()) +
		                   ", newer than this kelbo-sets reads (" +
		                   std::to_string(record_format_version) + "): use a newer kelbo-sets");
	if (!within(version.needed(), 1, record_format_version))
		throw record_error("format version " + number_text(version.needed()) + " does not exist");
	r.format_version = version.needed().get<int>();
	r.kelbo_sets_version = top["kelbo_sets_version"].text();
	if (const field label = top["label"]; !label.absent_or_null()) {
		r.label = label.text();
		if (label_fault(*r.label))
			label.wrong("a label of 1 to " + std::to_string(record_label_limit) + " characters");
	}
	r.fib_arg = top["pair"]["fib_arg"].whole(min_fib_arg, max_fib_arg);
	r.repets = top["pair"]["repets"].whole(min_repets, max_repets);
	r.complete = top["complete"].truth();
	if (!top["stopped"].absent_or_null())
		r.stopped = top["stopped"].text();
	// What format version 2 added is left unread in a record of version 1, as the version says.
	const bool version_2 = r.format_version >= 2;
	r.runs = runs_from(top["runs"], version_2);
	if (version_2 && !top["warm_ups"].absent_or_null())
		r.warm_ups = runs_from(top["warm_ups"], true);
	// A set stopped during its warm-up writes no record; one made by hand may hold only that.
	if (r.runs.empty())
		throw record_error(r.warm_ups.empty() ? "no runs"
		                                      : "no runs, only " + count_text(r.warm_ups.size(), "warm-up run") +
		                                            ", which no figure counts");
	r.ran.path = top["program"]["path"].text();
	r.ran.size = top["program"]["size"].whole(std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(),
	                                          "a whole number of 0 or more");
	r.ran.sha256 = top["program"]["sha256"].text();
	r.on.processor = top["machine"]["processor"].text();
	r.on.cores = top["machine"]["cores"].whole(1u, std::numeric_limits<unsigned>::max());
	r.on.architecture = top["machine"]["architecture"].text();
	r.on.kernel = top["machine"]["kernel"].text();
	r.on.system = top["machine"]["system"].text();
	if (!top["launcher"].absent_or_null())
		r.launcher = top["launcher"].texts();
	if (!top["cpu"].absent_or_null())
		r.cpu = top["cpu"].whole(-1, max_cpu, "a whole number from 0 to " + std::to_string(max_cpu) + ", or -1 for none");
	if (version_2 && !top["core_choice"].absent_or_null())
		r.choice = choice_from(top["core_choice"]);
	r.before = state_from(top["before"]);
	r.after = state_from(top["after"]);
	if (const field a = top["accounting"]; version_2 && !a.absent_or_null()) {
		a.object();
		r.accounts.resolution_seconds = optional_number(a["resolution_seconds"]);
		if (!a["unreadable"].absent_or_null())
			r.accounts.unreadable = a["unreadable"].texts();
	}
	r.warnings = top["warnings"].texts();
	if (version_2 && !top["notes"].absent_or_null())
		r.notes = top["notes"].texts();
	return r;
}

struct file_closer {
	void operator()(std::FILE* file) const { std::fclose(file); }
};

// The bytes of the file PATH, at most record_size_limit; throws record_error.
std::string content_of(const std::string& path, const std::string& shown_path)
{
	const auto unreadable = [&](int error) {
		return record_error(shown_path + ": cannot be read: " + std::strerror(error));
	};
	const std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "rb"));
	if (!file)
		throw unreadable(errno);
	std::string content;
	char buffer[1 << 16];
	while (content.size() <= record_size_limit) {
		const std::size_t wanted = std::min(sizeof buffer, record_size_limit + 1 - content.size());
		const std::size_t got = std::fread(buffer, 1, wanted, file.get());
		content.append(buffer, got);
		if (got < wanted) {
			if (std::ferror(file.get()))
				throw unreadable(errno);
			return content;
		}
	}
	throw record_error(shown_path + ": larger than " + std::to_string(record_size_limit / (1024 * 1024)) +
	                   " MiB, the most a record may be");
}

// The JSON of CONTENT; throws record_error saying where it is not JSON, or not one that a
// record may be.
json parsed(const std::string& content)
{
	// nlohmann's parser takes a NUL byte for the end of its input: what follows one would pass
	// unread. No JSON holds one.
	if (const auto nul = content.find('\0'); nul != std::string::npos)
		throw record_error("not JSON (byte " + std::to_string(nul + 1) + ")");
	json j;
	bounded_builder builder(j);
	if (json::sax_parse(content, &builder))
		return j;
	if (builder.too_deep)
		throw record_error("the field " + builder.place(true) + " is nested deeper than the " +
		                   std::to_string(record_depth_limit) + " levels a record may have");
	if (!builder.too_large.empty()) {
		const std::string where = builder.place(false);
		throw record_error((where.empty() ? "" : "the field " + where + " is ") + builder.too_large +
		                   (where.empty() ? " is" : ",") + " a number too large to read");
	}
	const bool truncated = builder.error_byte >= content.size();
	throw record_error(std::string(truncated ? "truncated JSON" : "not JSON") + " (byte " +
	                   std::to_string(builder.error_byte) + ")");
}

}  // namespace

std::optional<std::string> label_fault(std::string_view label)
{
	if (label.empty())
		return "empty";
	const auto characters = utf8_characters(label);
	if (!characters)
		return "not UTF-8 text";
	if (*characters > record_label_limit)
		return std::to_string(*characters) + " characters long, more than the " + std::to_string(record_label_limit) +
		       " a label may have";
	return std::nullopt;
}

std::string record_text(const record& r)
{
	return to_json(r).dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

record read_record(const std::string& path)
{
	const std::string shown_path = escaped(path);
	try {
		const std::string content = content_of(path, shown_path);
		return from_json(parsed(content));
	} catch (const record_error& e) {
		if (std::string_view(e.what()).starts_with(shown_path + ": "))
			throw;
		throw record_error(shown_path + ": " + e.what());
	} catch (const std::bad_alloc&) {
		throw record_error(shown_path + ": out of memory while reading it");
	}
}

}  // namespace kelbo_sets
