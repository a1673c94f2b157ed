#include "warnings.h"

#include <algorithm>

#include "core_choice.h"
#include "number_text.h"
#include "pair_cost.h"
#include "set_state.h"
#include "statistics.h"

namespace kelbo_sets {

namespace {

// Whether the runs' accounts tell what touched the core, which the machine's whole load then
// no longer stands in for.
bool core_told(const record& r)
{
	return quiet_state(r).state != quietness::unknown;
}

}  // namespace

std::vector<std::string> warnings_of(const record& r)
{
	std::vector<std::string> w = disturbance_warnings(r);
	const bool told = core_told(r);
	if (!told && r.before.load_1 && *r.before.load_1 >= 1)
		w.push_back("the load average was " + fixed_text(*r.before.load_1, 2) +
		            " before the set: other programs were running; close them and wait until it is below 1");
	if (!told && r.after.load_1 && *r.after.load_1 > 1.5)
		w.push_back("the load average was " + fixed_text(*r.after.load_1, 2) +
		            " after the set, clearly more than the 1 that kelbo alone makes: something else ran too; make the set again on a quiet machine");
	for (const state* s : {&r.before, &r.after})
		if (s->governor && *s->governor != "performance") {
			w.push_back("the governor of core " + std::to_string(r.cpu) + " is " + *s->governor +
			            ", not performance: the clock may rise and fall during the set; as root, write performance into /sys/devices/system/cpu/cpu" +
			            std::to_string(r.cpu) + "/cpufreq/scaling_governor");
			break;
		}
	if ((r.before.on_battery && *r.before.on_battery) || (r.after.on_battery && *r.after.on_battery))
		w.push_back("the machine ran on battery: plug it into the mains and make the set again");
	for (const state* s : {&r.before, &r.after})
		if (s->throttled && *s->throttled != "0x0") {
			w.push_back("vcgencmd get_throttled says throttled=" + *s->throttled +
			            ": the board has had too little voltage or has slowed itself for heat, and the set does not count; cool it, give it a better power supply");
			break;
		}
	if (!told && r.after.other_cpu_seconds && !r.runs.empty()) {
		double total = 0;
		for (const run& one : r.runs)
			total += one.seconds;
		// Shown in tenths: below 0.05 s it would read 0.0 s, which is no time to warn of.
		if (*r.after.other_cpu_seconds > 0.1 * total && *r.after.other_cpu_seconds >= 0.05)
			w.push_back("other processes used " + fixed_text(*r.after.other_cpu_seconds, 1) +
			            " s of processor time during the set: close them and make the set again");
	}
	const std::vector<double> s = r.seconds();
	if (s.size() >= 3) {
		const double rest = median_of(std::vector<double>(s.begin() + 1, s.end()));
		if (rest > 0 && s[0] > rest * 1.03 && s[0] - rest > 0.015) {
			const auto cause = first_run_cause(r);
			w.push_back("the first run took " + fixed_text(s[0], 2) + " s, " + fixed_text(100 * (s[0] / rest - 1), 0) +
			            " % more than the median of the others: " +
			            (cause ? *cause + "; make the set again"
			                   : "the machine was still waking up (its clock, its caches); make the set again with a warm-up run (--warmup 1), or a longer one"));
		}
	}
	if (!s.empty()) {
		const double median = median_of(s);
		const auto steps_to_2_s = [](double seconds) { return fib_arg_steps(seconds, 2); };
		if (median == 0)
			// A run of 0.00 s took less than a hundredth: the steps from a hundredth are the fewest.
			w.push_back("the runs take 0.00 s, below the hundredth of a second that the report shows: they cannot be timed; choose a pair that runs at least 2 s, with fib_arg at least " +
			            std::to_string(steps_to_2_s(0.01)) + " more, such as " + std::to_string(r.fib_arg + steps_to_2_s(0.01)) +
			            " " + std::to_string(r.repets) + ", and more if that is still short");
		else if (median < 1)
			w.push_back("the runs take " + fixed_text(median, 2) +
			            " s, so the report's hundredths of a second are more than 1 % of them: choose a pair that runs at least 2 s, such as " +
			            std::to_string(r.fib_arg + steps_to_2_s(median)) + " " + std::to_string(r.repets));
	}
	if (const auto fences = outlier_fences_of(s)) {
		// A slow run had something else beside it; a fast one shows that the others had.
		std::string slow, fast;
		for (std::size_t i = 0; i < s.size(); ++i) {
			const std::string one = "run " + std::to_string(i + 1) + " (" + fixed_text(s[i], 2) + " s)";
			if (s[i] > fences->upper)
				slow += (slow.empty() ? "" : ", ") + one;
			else if (s[i] < fences->lower)
				fast += (fast.empty() ? "" : ", ") + one;
		}
		if (!slow.empty())
			w.push_back("outliers above the quartiles, beyond 1.5 interquartile ranges: " + slow +
			            "; something else ran during them, or the clock changed");
		if (!fast.empty())
			w.push_back("outliers below the quartiles, beyond 1.5 interquartile ranges: " + fast +
			            "; faster than the rest: something slowed the others, or the clock was set back during them");
	}
	return w;
}

std::vector<std::string> notes_of(const record& r)
{
	std::vector<std::string> notes;
	const set_state s = quiet_state(r);
	if (s.state != quietness::unknown) {
		const std::string core = "core " + std::to_string(r.cpu);
		const std::string what = s.state == quietness::quiet
		                             ? "but none took more than " + fixed_text(100 * quiet_share, 0) + " % of a run on " + core
		                             : "and the warnings say what of it touched " + core;
		const bool before = r.before.load_1 && *r.before.load_1 >= 1, after = r.after.load_1 && *r.after.load_1 > 1.5;
		if (before || after)
			notes.push_back("the load average was " +
			                (before ? fixed_text(*r.before.load_1, 2) + " before the set" : std::string()) +
			                (before && after ? " and " : "") + (after ? fixed_text(*r.after.load_1, 2) + " after it" : std::string()) +
			                ": other programs ran, " + what);
		if (r.after.other_cpu_seconds && *r.after.other_cpu_seconds >= 0.05)
			notes.push_back("other processes used " + fixed_text(*r.after.other_cpu_seconds, 1) +
			                " s of processor time on all cores during the set, " + what);
	}
	const core* pinned = r.pinned_core();
	if (r.choice && !r.choice->by_default && pinned) {
		if (pinned->kind_rank && *pinned->kind_rank > 1) {
			const auto fastest = std::find_if(r.choice->cores.begin(), r.choice->cores.end(),
			                                  [](const core& c) { return c.kind_rank == 1; });
			notes.push_back("core " + std::to_string(r.cpu) + ", which --cpu names, is of a slower kind (" + pinned->kind +
			                ") than the machine's fastest" +
			                (fastest != r.choice->cores.end() ? " (" + fastest->kind + ", such as core " + std::to_string(fastest->cpu) + ")" : "") +
			                ": a comparison with another machine's fastest cores compares the kinds as much as the machines");
		}
		const auto busiest = std::max_element(r.choice->cores.begin(), r.choice->cores.end(), [](const core& a, const core& b) {
			return a.interrupts.value_or(0) < b.interrupts.value_or(0);
		});
		if (busiest->cpu == r.cpu && pinned->interrupts && *pinned->interrupts > 0 && !pinned->interrupt_sources.empty()) {
			const std::string& source = pinned->interrupt_sources.front().first;
			const std::string device = device_of(source);
			notes.push_back("core " + std::to_string(r.cpu) + ", which --cpu names, took the most device interrupts since boot (" +
			                std::to_string(*pinned->interrupts) + ", most of them " + source + "'s" +
			                (device.empty() ? "" : ", " + device) + "): its runs may lose time to them");
		}
	}
	return notes;
}

}  // namespace kelbo_sets
