// Prints what kelbo-sets makes of what the system tells, for each line of standard input, a
// JSON object of one of these forms, as one line of JSON:
//   {"account": {"before": LINES, "after": LINES, "cpu": N, "schedstat": LINE, "user": S,
//                "system": S, "wall": S, "unit": S}}      a run's account from /proc/stat's
//                                                          lines before and after it
//   {"windows": [IDLE, KERNEL, USER, DPC, INTERRUPT]}      a processor's counters from Windows'
//   {"cores": {"tree": {PATH: TEXT}, "allowed": [N...], "named": N or null}}
//                                                          the cores of a captured tree, and
//                                                          the choice among them
//   {"record": PATH}                                       a record's state, warnings and notes
//                                                          as kelbo-sets would make them now
//   {"kinds": [PATH, PATH]}                                whether two records ran on cores of
//                                                          different kinds
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "core_choice.h"
#include "record.h"
#include "run_account.h"
#include "set_state.h"
#include "warnings.h"

using json = nlohmann::ordered_json;
using namespace kelbo_sets;

namespace {

template <class T>
json maybe(const std::optional<T>& value)
{
	return value ? json(*value) : json(nullptr);
}

json account_json(const json& in)
{
	run_readings r;
	const int cpu = in.at("cpu").get<int>();
	if (in.contains("before"))
		r.core_before = linux_core_counters(in.at("before").get<std::string>(), cpu);
	if (in.contains("after"))
		r.core_after = linux_core_counters(in.at("after").get<std::string>(), cpu);
	if (in.contains("schedstat"))
		r.run_delay_seconds = linux_run_delay(in.at("schedstat").get<std::string>());
	if (in.contains("user"))
		r.user_seconds = in.at("user").get<double>();
	if (in.contains("system"))
		r.system_seconds = in.at("system").get<double>();
	r.wall_seconds = in.at("wall").get<double>();
	r.unit_seconds = in.at("unit").get<double>();
	const run_account a = account_of(r);
	return {{"wall_seconds", a.wall_seconds},         {"user_seconds", maybe(a.user_seconds)},
	        {"system_seconds", maybe(a.system_seconds)}, {"run_delay_seconds", maybe(a.run_delay_seconds)},
	        {"other_seconds", maybe(a.other_seconds)},   {"interrupt_seconds", maybe(a.interrupt_seconds)},
	        {"steal_seconds", maybe(a.steal_seconds)}};
}

json cores_json(const json& in)
{
	const file_tree tree = in.at("tree").get<file_tree>();
	const auto allowed = in.at("allowed").get<std::vector<int>>();
	const std::optional<int> named = in.at("named").is_null() ? std::nullopt : std::optional<int>(in.at("named").get<int>());
	const chosen_core chosen = choose_core(linux_cores(tree), allowed, named);
	json cores = json::array();
	for (const core& c : chosen.choice.cores) {
		json sources = json::array();
		for (const auto& [name, count] : c.interrupt_sources)
			sources.push_back({name, count});
		cores.push_back({{"cpu", c.cpu}, {"kind", c.kind}, {"kind_rank", maybe(c.kind_rank)},
		                 {"interrupts", maybe(c.interrupts)}, {"interrupt_sources", sources}});
	}
	return {{"cpu", chosen.cpu}, {"why", chosen.choice.why}, {"kinds", chosen.choice.kinds}, {"cores", cores}};
}

json record_json(const std::string& path)
{
	const record r = read_record(path);
	const set_state s = quiet_state(r);
	const char* state = s.state == quietness::quiet ? "quiet" : s.state == quietness::disturbed ? "disturbed" : "unknown";
	return {{"state", state}, {"state_text", state_text(s)}, {"warnings", warnings_of(r)}, {"notes", notes_of(r)},
	        {"kind", maybe(ran_on_kind(r))}};
}

}  // namespace

int main()
{
	for (std::string line; std::getline(std::cin, line);) {
		const json in = json::parse(line);
		json out;
		try {
			if (in.contains("account"))
				out = account_json(in.at("account"));
			else if (in.contains("windows")) {
				const auto t = in.at("windows").get<std::vector<std::uint64_t>>();
				const core_counters c = windows_core_counters(t.at(0), t.at(1), t.at(2), t.at(3), t.at(4));
				out = {{"busy", c.busy}, {"interrupts", c.interrupts}, {"steal", maybe(c.steal)}};
			} else if (in.contains("cores"))
				out = cores_json(in.at("cores"));
			else if (in.contains("kinds")) {
				const auto paths = in.at("kinds").get<std::vector<std::string>>();
				out = {{"different", maybe(ran_on_different_kinds(read_record(paths.at(0)), read_record(paths.at(1))))}};
			}
			else
				out = record_json(in.at("record").get<std::string>());
		} catch (const std::exception& e) {
			out = {{"error", e.what()}};
		}
		std::cout << out.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
	}
	std::cout.flush();
	return std::cout ? 0 : 1;
}
