/*
 * Works out where a run's time went from text and figures already read. The Linux and Windows
 * functions bring each system's counters to the same core_counters, and account_of takes the
 * difference of two such readings and turns it into seconds. What cannot be parsed, or went back
 * between the readings, becomes an empty value and not a zero.
 */
#include "run_account.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "set_state.h"

namespace kelbo_sets {

namespace {

// The words of LINE, split at blanks.
std::vector<std::string_view> words_of(std::string_view line)
{
	// The words are views into the line, so its text must outlive them.
	std::vector<std::string_view> words;
	std::size_t at = 0;
	while (at < line.size()) {
		const std::size_t start = line.find_first_not_of(" \t", at);
		if (start == std::string_view::npos)
			break;
		// The last word has no blank after it: npos is cut to the line's length.
		const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
		words.push_back(line.substr(start, end - start));
		at = end;
	}
	return words;
}

// The entire word must be digits: "12x", "-1", an empty word and a value too large for 64 bits all
// give nothing.
std::optional<std::uint64_t> whole(std::string_view word)
{
	std::uint64_t value = 0;
	const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
	if (error != std::errc() || end != word.data() + word.size())
		return std::nullopt;
	return value;
}

// A - B in unsigned arithmetic, none where A is below B: a counter that went back.
std::optional<std::uint64_t> advance(std::uint64_t a, std::uint64_t b)
{
	return a >= b ? std::optional<std::uint64_t>(a - b) : std::nullopt;
}

}  // namespace

std::optional<core_counters> linux_core_counters(std::string_view proc_stat, int cpu)
{
	// Compared as a whole word, so cpu1 matches neither cpu10 nor the total line "cpu".
	const std::string name = "cpu" + std::to_string(cpu);
	while (!proc_stat.empty()) {
		const std::size_t end = std::min(proc_stat.find('\n'), proc_stat.size());
		const std::string_view line = proc_stat.substr(0, end);
		proc_stat.remove_prefix(std::min(end + 1, proc_stat.size()));
		const auto words = words_of(line);
		if (words.empty() || words[0] != name)
			continue;
		// user nice system idle iowait irq softirq, and steal since Linux 2.6.11.
		std::vector<std::uint64_t> ticks;
		for (std::size_t i = 1; i < words.size(); ++i) {
			const auto value = whole(words[i]);
			if (!value)
				return std::nullopt;
			ticks.push_back(*value);
		}
		if (ticks.size() < 7)
			return std::nullopt;
		core_counters c;
		// The sums of a few counters since boot stay far below 2^64.
		c.busy = ticks[0] + ticks[1] + ticks[2];
		c.interrupts = ticks[5] + ticks[6];
		if (ticks.size() >= 8)
			c.steal = ticks[7];
		return c;
	}
	return std::nullopt;
}

core_counters windows_core_counters(std::uint64_t idle, std::uint64_t kernel, std::uint64_t user, std::uint64_t dpc,
                                    std::uint64_t interrupt)
{
	// The kernel time holds the rest: what is left of it is the processes' own.
	const std::uint64_t held = idle + dpc + interrupt;
	core_counters c;
	// The guard keeps the unsigned difference from wrapping. Kernel 1000 with idle 700, DPC 20 and
	// interrupt 30 leaves 250, and user 200 makes busy 450.
	c.busy = (kernel > held ? kernel - held : 0) + user;
	c.interrupts = dpc + interrupt;
	return c;
}

std::optional<double> linux_run_delay(std::string_view schedstat)
{
	const auto words = words_of(schedstat.substr(0, std::min(schedstat.find('\n'), schedstat.size())));
	if (words.size() < 2)
		return std::nullopt;
	// The second figure is the delay: 1500000000 gives 1.5 s.
	const auto nanoseconds = whole(words[1]);
	return nanoseconds ? std::optional<double>(static_cast<double>(*nanoseconds) / 1e9) : std::nullopt;
}

run_account account_of(const run_readings& in)
{
	run_account a;
	a.wall_seconds = in.wall_seconds;
	a.user_seconds = in.user_seconds;
	a.system_seconds = in.system_seconds;
	a.run_delay_seconds = in.run_delay_seconds;
	// Without both readings only the run's own times are told.
	if (!in.core_before || !in.core_after)
		return a;
	if (in.affinity_changed) {
		a.left_its_core = true;
		return a;
	}
	const core_counters& before = *in.core_before;
	const core_counters& after = *in.core_after;
	const auto seconds = [&](std::optional<std::uint64_t> steps) {
		return steps ? std::optional<double>(static_cast<double>(*steps) * in.unit_seconds) : std::nullopt;
	};
	if (const auto busy = seconds(advance(after.busy, before.busy)); busy && in.user_seconds && in.system_seconds) {
		const double own = *in.user_seconds + *in.system_seconds;
		// This check comes before any share of the core's time is stored, so a run that left its
		// core keeps those fields empty.
		if (in.step_seconds && own > *busy + least_loss(in.wall_seconds, accounting{in.step_seconds, {}})) {
			a.left_its_core = true;
			return a;
		}
		// With 4.10 s busy and 4.05 s of its own, others took 0.05 s.
		a.other_seconds = std::max(0.0, *busy - own);
	}
	a.interrupt_seconds = seconds(advance(after.interrupts, before.interrupts));
	if (before.steal && after.steal)
		a.steal_seconds = seconds(advance(*after.steal, *before.steal));
	return a;
}

}  // namespace kelbo_sets
