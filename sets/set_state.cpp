/*
 * Turns the time that each run's account lost to other causes into a verdict on the set and into
 * texts. touches_of holds one run against the threshold of least_loss, quiet_state gathers the
 * touches by cause over the runs, and state_text and disturbance_warnings word the result.
 * first_run_cause asks about the first run alone. Nothing is kept between calls.
 */
#include "set_state.h"

#include <algorithm>

#include "core_choice.h"
#include "number_text.h"

namespace kelbo_sets {

namespace {

// The order matters: touches_of pairs each name with the loss at the same index, and quiet_state
// sorts by it. disturbance_warnings compares the same spellings, and its last branch takes
// whatever is neither of the first two.
const char* const causes[] = {"other processes", "interrupts", "steal"};

std::string percent_text(double share)
{
	return fixed_text(100 * share, 0) + " %";
}

// What of the pinned core the warnings say: which device's interrupts it takes.
std::string core_text(const record& r, bool with_device)
{
	std::string text = "core " + std::to_string(r.cpu);
	const core* c = r.pinned_core();
	if (with_device && c && !c->interrupt_sources.empty()) {
		// Only the first source listed is named; where device_of gives no name for it, the source
		// stands alone.
		const std::string& source = c->interrupt_sources.front().first;
		const std::string device = device_of(source);
		text += ", which takes " + (device.empty() ? "the interrupts of " + source : device + " (" + source + ")");
	}
	return text;
}

}  // namespace

double least_loss(double wall_seconds, const accounting& a)
{
	// With a resolution of 1/64 s the two steps come to 0.03125 s, which outweighs the 2 % share
	// in runs shorter than about 1.56 s. An unknown resolution counts as 0 and leaves the share
	// alone.
	return std::max(quiet_share * wall_seconds, resolution_steps * a.resolution_seconds.value_or(0));
}

std::vector<touch> touches_of(const run& one, const accounting& a)
{
	std::vector<touch> touches;
	// Guards the division by the wall time below. No touches here does not mean a quiet run:
	// quiet_state counts separately the runs whose accounts tell.
	if (!one.account || one.account->wall_seconds <= 0)
		return touches;
	const run_account& account = *one.account;
	const double least = least_loss(account.wall_seconds, a);
	std::optional<double> other = account.other_seconds;
	// The delay alone is enough, taken against 0 where the counters gave nothing; with neither,
	// the cause stays empty and the loop skips it.
	if (account.run_delay_seconds)
		other = std::max(other.value_or(0), *account.run_delay_seconds);
	const std::optional<double> lost[] = {other, account.interrupt_seconds, account.steal_seconds};
	for (std::size_t i = 0; i < std::size(causes); ++i)
		if (lost[i] && *lost[i] > least)
			touches.push_back({causes[i], *lost[i], *lost[i] / account.wall_seconds});
	return touches;
}

set_state quiet_state(const record& r)
{
	set_state s;
	std::size_t told = 0;
	for (std::size_t i = 0; i < r.runs.size(); ++i) {
		const auto& a = r.runs[i].account;
		// The core's counters, read before and after the run, tell its interrupts at least.
		if (a && a->interrupt_seconds)
			++told;
		for (const touch& t : touches_of(r.runs[i], r.accounts)) {
			auto d = std::find_if(s.disturbances.begin(), s.disturbances.end(),
			                      [&](const disturbance& x) { return x.cause == t.cause; });
			if (d == s.disturbances.end())
				d = s.disturbances.insert(s.disturbances.end(), disturbance{t.cause, {}, 0});
			d->runs.push_back(i + 1);
			d->most_share = std::max(d->most_share, t.share);
		}
	}
	// A disturbance decides first: one touched run is enough, even where other accounts tell
	// nothing. Quiet needs every run told and at least one run, so an empty set is unknown.
	if (!s.disturbances.empty()) {
		// In one order, whichever run came first.
		std::sort(s.disturbances.begin(), s.disturbances.end(), [](const disturbance& a, const disturbance& b) {
			return std::find(std::begin(causes), std::end(causes), a.cause) < std::find(std::begin(causes), std::end(causes), b.cause);
		});
		s.state = quietness::disturbed;
	} else if (told == r.runs.size() && told > 0)
		s.state = quietness::quiet;
	else if (r.format_version < 2)
		s.unknown_because = "a record of format version " + std::to_string(r.format_version) + " has no runs' accounts";
	else if (told == 0)
		s.unknown_because = "the runs' accounts tell nothing of the time of core " + std::to_string(r.cpu);
	else
		s.unknown_because = "the accounts of " + std::to_string(r.runs.size() - told) + " of the " +
		                    std::to_string(r.runs.size()) + " runs tell nothing of the time of core " + std::to_string(r.cpu);
	return s;
}

// Expects ascending numbers, as quiet_state collects them. run_set cuts the text at its first
// space to list cores, so the prefix must stay one word.
std::string runs_text(const std::vector<std::size_t>& runs)
{
	std::string text;
	for (std::size_t i = 0; i < runs.size();) {
		std::size_t j = i;
		while (j + 1 < runs.size() && runs[j + 1] == runs[j] + 1)
			++j;
		text += (text.empty() ? "" : ", ") + std::to_string(runs[i]);
		// 3, 4, 5, 8 becomes "3–5, 8", while a mere pair such as 1, 2 keeps its comma.
		if (j > i)
			text += (j == i + 1 ? ", " : "\u2013") + std::to_string(runs[j]);
		i = j + 1;
	}
	return (runs.size() == 1 ? "run " : "runs ") + text;
}

std::string state_text(const set_state& s)
{
	switch (s.state) {
	case quietness::quiet: return "quiet";
	case quietness::unknown: return "unknown: " + s.unknown_because;
	case quietness::disturbed: break;
	}
	std::string text;
	for (const disturbance& d : s.disturbances)
		text += (text.empty() ? "" : "; ") + disturbance_text(d);
	return "disturbed: " + text;
}

std::string disturbance_text(const disturbance& d)
{
	return d.cause + " (" + runs_text(d.runs) + ", up to " + percent_text(d.most_share) + ")";
}

std::vector<std::string> disturbance_warnings(const record& r)
{
	std::vector<std::string> w;
	const set_state s = quiet_state(r);
	for (const disturbance& d : s.disturbances) {
		const bool one = d.runs.size() == 1;
		// A set of a single run reads "run 1", not "all 1 runs".
		const std::string who = d.runs.size() == r.runs.size() && !one ? "all " + std::to_string(d.runs.size()) + " runs"
		                                                             : runs_text(d.runs);
		const std::string lost = who + " lost " + (one ? "" : "up to ") + percent_text(d.most_share) + " of " +
		                         (one ? "its" : "their") + " time to ";
		if (d.cause == "interrupts")
			w.push_back(lost + "interrupts on " + core_text(r, true) + ": choose another core with --cpu");
		else if (d.cause == "other processes")
			w.push_back(lost + "other processes on " + core_text(r, false) +
			            ": stop them, or choose another core with --cpu");
		else
			w.push_back(lost + "steal: the hypervisor gave " + core_text(r, false) +
			            " to its other guests; make the set again when the host is quieter");
	}
	return w;
}

std::optional<std::string> first_run_cause(const record& r)
{
	if (r.runs.empty() || !r.runs[0].account)
		return std::nullopt;
	const run_account& a = *r.runs[0].account;
	// Touches are tried first, so waiting is blamed only where no cause passed the threshold.
	const auto touches = touches_of(r.runs[0], r.accounts);
	if (!touches.empty()) {
		const touch& most = *std::max_element(touches.begin(), touches.end(),
		                                      [](const touch& x, const touch& y) { return x.share < y.share; });
		return "it lost " + percent_text(most.share) + " of its time to " + most.cause + " on core " + std::to_string(r.cpu);
	}
	// Neither running nor ready to run: waiting for a device, such as the disk with the program.
	if (!a.user_seconds || !a.system_seconds)
		return std::nullopt;
	// A run of 10 s with 9.2 s user, 0.1 s system and 0.1 s delay waited 0.6 s, over the 0.2 s
	// that its quiet share allows. A missing delay counts as 0, so any such time stays in the
	// waiting.
	const double waited = a.wall_seconds - *a.user_seconds - *a.system_seconds - a.run_delay_seconds.value_or(0);
	if (waited > least_loss(a.wall_seconds, r.accounts))
		return "it waited " + fixed_text(waited, 2) +
		       " s neither running nor ready to run: for the disk or another device, perhaps to load the program";
	return std::nullopt;
}

}  // namespace kelbo_sets
