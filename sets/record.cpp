#include "record.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kelbo_sets {

namespace {

// Written in the order of the fields here, read back in any order.
using json = nlohmann::ordered_json;

template <class T>
void put(json& j, const char* key, const std::optional<T>& value)
{
	j[key] = value ? json(*value) : json(nullptr);
}

json state_json(const state& s)
{
	json j;
	j["utc"] = s.utc;
	if (s.load_1)
		j["load_average"] = json::array({*s.load_1, *s.load_5, *s.load_15});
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

const char* kind_name(json::value_t kind)
{
	switch (kind) {
	case json::value_t::number_float: return "a number";
	case json::value_t::number_integer: return "a whole number";
	case json::value_t::string: return "a string";
	case json::value_t::array: return "a list";
	case json::value_t::object: return "an object";
	case json::value_t::boolean: return "true or false";
	default: return "of its kind";
	}
}

// The field at the dotted path NAME of a JSON object, which must be of KIND. NAME is a view:
// a temporary string bound to a reference here is what GCC 14's -Wdangling-reference takes
// for a reference into it.
const json& field(const json& j, std::string_view name, json::value_t kind)
{
	const json* at = &j;
	std::string_view::size_type start = 0;
	while (true) {
		const auto dot = name.find('.', start);
		const std::string key(name.substr(start, dot - start));
		if (!at->is_object() || !at->contains(key))
			throw record_error("no field " + std::string(name));
		at = &(*at)[key];
		if (dot == std::string_view::npos)
			break;
		start = dot + 1;
	}
	const bool number = kind == json::value_t::number_float;
	const bool integer = kind == json::value_t::number_integer;
	if ((number && !at->is_number()) || (integer && !at->is_number_integer()) ||
	    (!number && !integer && at->type() != kind))
		throw record_error("the field " + std::string(name) + " is not " + kind_name(kind));
	return *at;
}

std::string text(const json& j, const std::string& name)
{
	return field(j, name, json::value_t::string).get<std::string>();
}

template <class T>
std::optional<T> optional_field(const json& j, const char* key)
{
	if (!j.contains(key) || j[key].is_null())
		return std::nullopt;
	return j[key].get<T>();
}

state state_from(const json& j)
{
	state s;
	s.utc = j.value("utc", "");
	if (j.contains("load_average") && j["load_average"].is_array() && j["load_average"].size() == 3) {
		s.load_1 = j["load_average"][0].get<double>();
		s.load_5 = j["load_average"][1].get<double>();
		s.load_15 = j["load_average"][2].get<double>();
	}
	s.governor = optional_field<std::string>(j, "governor");
	s.frequency_khz = optional_field<long long>(j, "frequency_khz");
	s.on_battery = optional_field<bool>(j, "on_battery");
	s.throttled = optional_field<std::string>(j, "throttled");
	s.temperature_c = optional_field<double>(j, "temperature_c");
	s.other_cpu_seconds = optional_field<double>(j, "other_cpu_seconds");
	if (j.contains("unreadable"))
		s.unreadable = j["unreadable"].get<std::vector<std::string>>();
	return s;
}

}  // namespace

std::vector<double> record::seconds() const
{
	std::vector<double> s;
	for (const run& r : runs)
		s.push_back(r.seconds);
	return s;
}

namespace {

json to_json(const record& r)
{
	json j;
	j["format"] = "kelbo-sets record";
	j["format_version"] = r.format_version;
	j["kelbo_sets_version"] = r.kelbo_sets_version;
	j["pair"] = {{"fib_arg", r.fib_arg}, {"repets", r.repets}};
	j["complete"] = r.complete;
	j["stopped"] = r.stopped;
	json runs = json::array();
	for (const run& one : r.runs)
		runs.push_back({{"seconds", one.seconds}, {"utc", one.utc}});
	j["runs"] = runs;
	j["program"] = {{"path", r.ran.path}, {"size", r.ran.size}, {"sha256", r.ran.sha256}};
	j["launcher"] = r.launcher;
	j["cpu"] = r.cpu;
	j["machine"] = {{"processor", r.on.processor}, {"cores", r.on.cores},
	                {"architecture", r.on.architecture}, {"kernel", r.on.kernel},
	                {"system", r.on.system}};
	j["before"] = state_json(r.before);
	j["after"] = state_json(r.after);
	j["warnings"] = r.warnings;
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
	record r;
	r.format_version = field(j, "format_version", json::value_t::number_integer).get<int>();
	if (r.format_version > record_format_version)
		throw record_error("format version " + std::to_string(r.format_version) +
		                   ", newer than this kelbo-sets reads (" +
		                   std::to_string(record_format_version) + "): use a newer kelbo-sets");
	if (r.format_version < 1)
		throw record_error("format version " + std::to_string(r.format_version) + " does not exist");
	r.kelbo_sets_version = text(j, "kelbo_sets_version");
	r.fib_arg = field(j, "pair.fib_arg", json::value_t::number_integer).get<int>();
	r.repets = field(j, "pair.repets", json::value_t::number_integer).get<int>();
	r.complete = field(j, "complete", json::value_t::boolean).get<bool>();
	r.stopped = j.value("stopped", "");
	const json& runs = field(j, "runs", json::value_t::array);
	for (std::size_t i = 0; i < runs.size(); ++i) {
		const std::string name = "runs[" + std::to_string(i) + "]";
		if (!runs[i].is_object() || !runs[i].contains("seconds"))
			throw record_error("no field seconds in " + name);
		if (!runs[i]["seconds"].is_number() || runs[i]["seconds"].get<double>() < 0)
			throw record_error("the seconds of " + name + " are not a number of seconds");
		r.runs.push_back({runs[i]["seconds"].get<double>(), runs[i].value("utc", "")});
	}
	if (r.runs.empty())
		throw record_error("no runs");
	r.ran.path = text(j, "program.path");
	r.ran.size = field(j, "program.size", json::value_t::number_integer).get<std::uint64_t>();
	r.ran.sha256 = text(j, "program.sha256");
	r.on.processor = text(j, "machine.processor");
	r.on.cores = field(j, "machine.cores", json::value_t::number_integer).get<unsigned>();
	r.on.architecture = text(j, "machine.architecture");
	r.on.kernel = text(j, "machine.kernel");
	r.on.system = text(j, "machine.system");
	if (j.contains("launcher"))
		r.launcher = j["launcher"].get<std::vector<std::string>>();
	r.cpu = j.value("cpu", -1);
	r.before = state_from(field(j, "before", json::value_t::object));
	r.after = state_from(field(j, "after", json::value_t::object));
	r.warnings = field(j, "warnings", json::value_t::array).get<std::vector<std::string>>();
	return r;
}

}  // namespace

std::string record_text(const record& r)
{
	return to_json(r).dump(2) + "\n";
}

record read_record(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw record_error(path + ": cannot be read");
	std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (in.bad())
		throw record_error(path + ": cannot be read");
	json j;
	try {
		j = json::parse(content);
	} catch (const json::parse_error& e) {
		const bool truncated = e.byte >= content.size();
		throw record_error(path + ": " + (truncated ? "truncated JSON" : "not JSON") +
		                   " (byte " + std::to_string(e.byte) + ")");
	}
	try {
		return from_json(j);
	} catch (const record_error& e) {
		throw record_error(path + ": " + e.what());
	} catch (const json::exception& e) {
		// A field of the wrong type below the ones checked by name.
		throw record_error(path + ": a field of the wrong type (" + std::string(e.what()) + ")");
	}
}

}  // namespace kelbo_sets
