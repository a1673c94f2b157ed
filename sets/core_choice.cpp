/*
 * Describes a machine's cores from text already read out of Linux's /proc and /sys, and picks the
 * core that a set is to run on. Two functions list the paths to read; linux_cores takes their
 * contents as a file_tree and builds one entry for each core. choose_core then gives each core a
 * kind, ranks the kinds by speed and, unless a core was named, takes from the fastest kind allowed
 * the core with the fewest device interrupts, with a sentence that says why. The functions at the
 * end use the kind and rank kept in a record to say what it ran on. What the system does not tell
 * stays unset throughout, apart from a zero.
 */
#include "core_choice.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

#include "run_limits.h"
#include "number_text.h"

namespace kelbo_sets {

namespace {

// The result is a view into S and lasts no longer than the text behind it.
std::string_view trimmed(std::string_view s)
{
	const auto start = s.find_first_not_of(" \t\r\n");
	// Text of blanks alone ends here: with no start found, substr below would throw.
	if (start == std::string_view::npos)
		return {};
	return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

std::vector<std::string_view> lines_of(std::string_view text)
{
	std::vector<std::string_view> lines;
	while (!text.empty()) {
		// find gives npos on a last line without a newline, and min turns that into the end of the
		// text. A newline at the very end adds no empty line, but an empty line between others is
		// kept, which cpuinfo_of needs.
		const std::size_t end = std::min(text.find('\n'), text.size());
		lines.push_back(text.substr(0, end));
		// The step over the newline is capped, because removing more than the text holds is
		// undefined.
		text.remove_prefix(std::min(end + 1, text.size()));
	}
	return lines;
}

// The words are views into LINE itself; interrupts_of relies on that to work out where a word
// stands in its line.
std::vector<std::string_view> words_of(std::string_view line)
{
	std::vector<std::string_view> words;
	std::size_t at = 0;
	while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
		const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
		words.push_back(line.substr(at, end - at));
		at = end;
	}
	return words;
}

// The whole text must be the number: "12 kB", "" and a value too large for T all give nothing. T
// decides on signs, so an unsigned type refuses "-1".
template <class T>
std::optional<T> number_of(std::string_view text)
{
	// from_chars does not skip blanks, and files in /sys end in a newline, so the text is trimmed
	// first.
	text = trimmed(text);
	T value{};
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	if (text.empty() || error != std::errc() || end != text.data() + text.size())
		return std::nullopt;
	return value;
}

// Null where the file was not read. Otherwise it points into FILES, which must outlive it.
const std::string* file_of(const file_tree& files, const std::string& path)
{
	const auto at = files.find(path);
	return at == files.end() ? nullptr : &at->second;
}

const std::string cpu_folder = "/sys/devices/system/cpu/cpu";

// Interrupts that every core takes of its own, which a core's choice says nothing of: Arm's
// and RISC-V's timers and performance counters, which /proc/interrupts numbers as devices.
bool per_core_source(std::string_view tail)
{
	// The name may stand anywhere in the tail, since the interrupt controller's name usually comes
	// before it.
	for (const char* name : {"arch_timer", "arch_mem_timer", "riscv-timer", "arm-pmu", "riscv-pmu", "kvm guest"})
		if (tail.find(name) != std::string_view::npos)
			return true;
	return false;
}

// Each core's device interrupts since boot, by source, from /proc/interrupts: its numbered
// lines, not the architecture's own per-core ones (LOC, RES, IPI0...).
std::map<int, std::map<std::string, std::uint64_t>> interrupts_of(std::string_view text)
{
	std::map<int, std::map<std::string, std::uint64_t>> by_core;
	const auto lines = lines_of(text);
	if (lines.empty())
		return by_core;
	std::vector<int> columns;
	for (std::string_view word : words_of(lines[0])) {
		// The first line must hold CPU headings and nothing else; otherwise the columns cannot be
		// matched to cores and no counts are given. The numbers are read from the headings because
		// cores that are offline leave gaps.
		if (!word.starts_with("CPU"))
			return {};
		const auto cpu = number_of<int>(word.substr(3));
		if (!cpu)
			return {};
		columns.push_back(*cpu);
		// Makes an empty entry, so that a core without interrupts counts as zero and not as
		// unknown.
		by_core[*cpu];
	}
	for (std::size_t i = 1; i < lines.size(); ++i) {
		const auto words = words_of(lines[i]);
		// "24:" passes, while "LOC:" and "IPI0:" are left out because what stands before the colon
		// is not a number.
		if (words.empty() || !words[0].ends_with(':') || !number_of<unsigned>(words[0].substr(0, words[0].size() - 1)))
			continue;
		// A line needs its label and one count for each column: with four cores, at least five
		// words.
		if (words.size() < columns.size() + 1)
			continue;
		std::string_view tail;
		if (words.size() > columns.size() + 1) {
			// The first word after the counts is a view into this line, so the difference of the
			// two pointers is its offset in it.
			const auto start = static_cast<std::size_t>(words[columns.size() + 1].data() - lines[i].data());
			tail = trimmed(lines[i].substr(start));
		}
		if (per_core_source(tail))
			continue;
		// The source's name is the last word, and the ones before it that a comma joins.
		const auto tail_words = words_of(tail);
		std::string name;
		// Read from the end: for "IO-APIC 16-fasteoi ehci_hcd:usb1, i801_smbus" the last word is
		// taken, then the one before it, which ends in a comma, and "16-fasteoi" stops the walk.
		// The name is "ehci_hcd:usb1, i801_smbus".
		for (auto w = tail_words.rbegin(); w != tail_words.rend(); ++w) {
			if (!name.empty() && !w->ends_with(','))
				break;
			name = std::string(*w) + (name.empty() ? "" : " " + name);
		}
		// A line with nothing after its counts is named by its number, as in "IRQ 24".
		if (name.empty())
			name = "IRQ " + std::string(words[0].substr(0, words[0].size() - 1));
		for (std::size_t c = 0; c < columns.size(); ++c) {
			const auto count = number_of<std::uint64_t>(words[c + 1]);
			// A count that cannot be read, such as one beyond 64 bits, leaves every core's untold.
			if (!count)
				return {};
			// Several lines can bear one name, so their counts add up. Zeros are left out, so a
			// core's sources are those that did interrupt it.
			if (*count > 0)
				by_core[columns[c]][name] += *count;
		}
	}
	return by_core;
}

// /proc/cpuinfo's blocks, by the core each names ("processor : N").
std::map<int, std::map<std::string, std::string>> cpuinfo_of(std::string_view text)
{
	std::map<int, std::map<std::string, std::string>> blocks;
	std::map<std::string, std::string> block;
	// A block without a readable processor number, such as one that describes the whole board, is
	// dropped.
	const auto flush = [&] {
		if (const auto at = block.find("processor"); at != block.end())
			if (const auto cpu = number_of<int>(at->second))
				blocks[*cpu] = block;
		block.clear();
	};
	for (std::string_view line : lines_of(text)) {
		const auto colon = line.find(':');
		// An empty line ends a block.
		if (trimmed(line).empty()) {
			flush();
			continue;
		}
		if (colon == std::string_view::npos)
			continue;
		const std::string key(trimmed(line.substr(0, colon)));
		// A second processor line also starts a new block, for text that has no empty line between
		// cores.
		if (key == "processor" && block.count("processor"))
			flush();
		block[key] = std::string(trimmed(line.substr(colon + 1)));
	}
	// The last block may have no empty line after it.
	flush();
	return blocks;
}

// Arm's own parts (implementer 0x41), as the kernel's MIDR gives them.
const std::pair<const char*, const char*> arm_parts[] = {
	{"0xb76", "ARM1176"},       {"0xc05", "Cortex-A5"},   {"0xc07", "Cortex-A7"},   {"0xc08", "Cortex-A8"},
	{"0xc09", "Cortex-A9"},     {"0xc0f", "Cortex-A15"},  {"0xd03", "Cortex-A53"},  {"0xd04", "Cortex-A35"},
	{"0xd05", "Cortex-A55"},    {"0xd07", "Cortex-A57"},  {"0xd08", "Cortex-A72"},  {"0xd09", "Cortex-A73"},
	{"0xd0a", "Cortex-A75"},    {"0xd0b", "Cortex-A76"},  {"0xd0c", "Neoverse N1"}, {"0xd0d", "Cortex-A77"},
	{"0xd40", "Neoverse V1"},   {"0xd41", "Cortex-A78"},  {"0xd44", "Cortex-X1"},   {"0xd46", "Cortex-A510"},
	{"0xd47", "Cortex-A710"},   {"0xd48", "Cortex-X2"},   {"0xd49", "Neoverse N2"}, {"0xd4d", "Cortex-A715"},
	{"0xd4e", "Cortex-X3"},     {"0xd80", "Cortex-A520"}, {"0xd81", "Cortex-A720"}, {"0xd82", "Cortex-X4"},
};

// MIDR is the two numbers that linux_cores joins with a blank: "0x41 0xd08" gives "Cortex-A72". An
// unlisted part, or another implementer's, is described by its numbers.
std::string part_name(const std::string& midr)
{
	const auto space = midr.find(' ');
	const std::string implementer = midr.substr(0, space), part = space == std::string::npos ? "" : midr.substr(space + 1);
	if (implementer == "0x41")
		for (const auto& [number, name] : arm_parts)
			if (part == number)
				return name;
	return "part " + part + " of implementer " + implementer;
}

// The text is also the kind's identity: choose_core counts cores with equal text as one kind, so
// anything added here that varies from core to core would split a kind. It is empty where nothing
// is known.
std::string kind_of(const core& c, bool models_differ)
{
	std::vector<std::string> parts;
	if (c.core_type)
		parts.push_back(*c.core_type + " core");
	if (c.midr)
		parts.push_back(part_name(*c.midr));
	// A model that all cores share tells none of them apart, so it is left out.
	if (c.model && models_differ)
		parts.push_back(*c.model);
	if (c.capacity)
		parts.push_back("capacity " + std::to_string(*c.capacity));
	// The kernel gives kHz: 1800000 becomes 1.8 GHz.
	if (c.max_khz)
		parts.push_back("up to " + fixed_text(static_cast<double>(*c.max_khz) / 1e6, 2) + " GHz");
	if (c.efficiency_class)
		parts.push_back("efficiency class " + std::to_string(*c.efficiency_class));
	std::string text;
	for (const std::string& p : parts)
		text += (text.empty() ? "" : ", ") + p;
	return text;
}

// What ranks a kind, the system's own word first: a hybrid processor's type, the kernel's
// capacity, Windows' efficiency class, the highest clock. Higher is faster.
std::tuple<int, long long, int, long long> speed_of(const core& c)
{
	// 2 for a performance core, 1 for another type, 0 where no type is told.
	const int type = !c.core_type ? 0 : *c.core_type == "performance" ? 2 : 1;
	// Tuples compare from the left, so the clock decides only between cores equal in all before
	// it. An unknown value is -1, below any real one: capacity 1024 beats 446 whatever their
	// clocks.
	return {type, c.capacity.value_or(-1), c.efficiency_class.value_or(-1), c.max_khz.value_or(-1)};
}

// The device interrupts that a core took since boot, as one figure to compare.
std::optional<double> taken(const core& c)
{
	// A count comes before a time where a core has both; with neither there is no figure, which is
	// not the same as zero.
	if (c.interrupts)
		return static_cast<double>(*c.interrupts);
	return c.interrupt_seconds;
}

std::string taken_text(const core& c)
{
	if (c.interrupts)
		return std::to_string(*c.interrupts);
	return fixed_text(c.interrupt_seconds.value_or(0), 2) + " s";
}

// The wording for choose_core where it cannot say which kind is fastest, or where there is one
// kind or none.
std::string kinds_text(int kinds, bool ranked)
{
	if (kinds == 0)
		return "of kinds the system does not tell";
	if (kinds == 1)
		return "all of one kind";
	return "of " + std::to_string(kinds) + " kinds" + (ranked ? "" : " that the system does not rank");
}

}  // namespace

// linux_cores looks these up by the same text, so a path changed here must change there too.
std::vector<std::string> linux_machine_paths()
{
	return {"/proc/interrupts", "/proc/cpuinfo", "/sys/devices/system/cpu/online", "/sys/devices/cpu_core/cpus",
	        "/sys/devices/cpu_atom/cpus"};
}

std::vector<std::string> linux_core_paths(int cpu)
{
	const std::string folder = cpu_folder + std::to_string(cpu);
	// The order matters: linux_cores reads the first as the capacity and the second as the highest
	// clock.
	return {folder + "/cpu_capacity", folder + "/cpufreq/cpuinfo_max_freq"};
}

// Reads the kernel's list form: "0-3,8" gives 0, 1, 2, 3 and 8.
std::vector<int> cpu_list(std::string_view text)
{
	std::vector<int> cpus;
	text = trimmed(text);
	while (!text.empty()) {
		const std::size_t comma = std::min(text.find(','), text.size());
		const std::string_view range = text.substr(0, comma);
		text.remove_prefix(std::min(comma + 1, text.size()));
		const std::size_t dash = range.find('-');
		// Without a dash the substr takes the whole piece, and the high end is the low one.
		const auto low = number_of<int>(range.substr(0, dash));
		const auto high = dash == std::string_view::npos ? low : number_of<int>(range.substr(dash + 1));
		// One bad piece empties the whole list, rather than leave a part that looks complete. The
		// limit also keeps the loop below short.
		if (!low || !high || *low < 0 || *high < *low || *high > max_cpu)
			return {};
		for (int cpu = *low; cpu <= *high; ++cpu)
			cpus.push_back(cpu);
	}
	return cpus;
}

std::vector<core> linux_cores(const file_tree& files)
{
	// The cores are those that any of the three files names, so one missing file does not hide
	// them. The set puts them in order, each once.
	std::set<int> numbers;
	if (const std::string* online = file_of(files, "/sys/devices/system/cpu/online"))
		for (int cpu : cpu_list(*online))
			numbers.insert(cpu);
	const auto info = cpuinfo_of(files.count("/proc/cpuinfo") ? files.at("/proc/cpuinfo") : "");
	const auto interrupts = interrupts_of(files.count("/proc/interrupts") ? files.at("/proc/interrupts") : "");
	for (const auto& [cpu, block] : info)
		numbers.insert(cpu);
	for (const auto& [cpu, sources] : interrupts)
		numbers.insert(cpu);
	std::set<int> performance, efficient;
	if (const std::string* list = file_of(files, "/sys/devices/cpu_core/cpus"))
		for (int cpu : cpu_list(*list))
			performance.insert(cpu);
	if (const std::string* list = file_of(files, "/sys/devices/cpu_atom/cpus"))
		for (int cpu : cpu_list(*list))
			efficient.insert(cpu);
	std::vector<core> cores;
	for (int cpu : numbers) {
		// Numbers from cpuinfo and interrupts have not been through cpu_list, so the limit is
		// applied here too.
		if (cpu < 0 || cpu > max_cpu)
			continue;
		core c;
		c.cpu = cpu;
		// A core not in the table keeps interrupts unset, which choose_core tells from a count of
		// zero.
		if (const auto at = interrupts.find(cpu); at != interrupts.end()) {
			std::uint64_t total = 0;
			// The map is ordered by name; the copy is made to be sorted by count.
			std::vector<std::pair<std::string, std::uint64_t>> sources(at->second.begin(), at->second.end());
			for (const auto& [name, count] : sources)
				total += count;
			// The total is of all sources, taken before the list is cut to three.
			c.interrupts = total;
			// Sources with equal counts stay in the order of their names, so the same input gives
			// the same list.
			std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
			// The busiest three say what the core takes.
			sources.resize(std::min<std::size_t>(sources.size(), 3));
			c.interrupt_sources = sources;
		}
		if (performance.count(cpu))
			c.core_type = "performance";
		else if (efficient.count(cpu))
			c.core_type = "efficient";
		const auto paths = linux_core_paths(cpu);
		if (const std::string* text = file_of(files, paths[0]))
			c.capacity = number_of<long long>(*text);
		if (const std::string* text = file_of(files, paths[1]))
			c.max_khz = number_of<long long>(*text);
		if (const auto at = info.find(cpu); at != info.end()) {
			const auto& block = at->second;
			// Both numbers are needed: one alone would not name a part.
			const auto implementer = block.find("CPU implementer"), part = block.find("CPU part");
			if (implementer != block.end() && part != block.end())
				c.midr = implementer->second + " " + part->second;
			if (const auto name = block.find("model name"); name != block.end())
				c.model = name->second;
		}
		cores.push_back(std::move(c));
	}
	return cores;
}

chosen_core choose_core(std::vector<core> cores, const std::vector<int>& allowed, std::optional<int> named)
{
	// The order by number is needed twice: unique removes only neighbours, and "the last core"
	// below means the one with the highest number.
	std::sort(cores.begin(), cores.end(), [](const core& a, const core& b) { return a.cpu < b.cpu; });
	cores.erase(std::unique(cores.begin(), cores.end(), [](const core& a, const core& b) { return a.cpu == b.cpu; }),
	            cores.end());
	std::set<std::string> models;
	for (const core& c : cores)
		if (c.model)
			models.insert(*c.model);
	std::set<std::string> kinds;
	std::set<std::tuple<int, long long, int, long long>> speeds;
	// All speeds must be gathered before any rank can be given, hence the second loop over the
	// cores below.
	for (core& c : cores) {
		c.kind = kind_of(c, models.size() > 1);
		if (!c.kind.empty()) {
			kinds.insert(c.kind);
			speeds.insert(speed_of(c));
		}
	}
	// Kinds that differ only where nothing ranks them are not ranked.
	const bool ranked = !kinds.empty() && (kinds.size() == 1 || speeds.size() > 1);
	// The rank is one more than the number of distinct speeds above the core's own: of three
	// speeds, the middle one gets 2. Kinds of equal speed share a rank, and a core of no known
	// kind gets none.
	for (core& c : cores)
		if (ranked && !c.kind.empty())
			c.kind_rank = 1 + static_cast<int>(std::count_if(speeds.begin(), speeds.end(),
			                                                  [&](const auto& s) { return s > speed_of(c); }));
	chosen_core out;
	out.allowed = allowed;
	out.choice.kinds = static_cast<int>(kinds.size());
	out.choice.cores = cores;
	// A named core is taken as it is, but only after the kinds and ranks are filled in, so that a
	// record can still tell what it ran on.
	if (named) {
		out.cpu = *named;
		out.choice.by_default = false;
		out.choice.why = "named by --cpu";
		return out;
	}
	// An empty list of allowed cores means no limit.
	const auto may_run = [&](int cpu) { return allowed.empty() || std::find(allowed.begin(), allowed.end(), cpu) != allowed.end(); };
	// These point into the local cores, which must not grow or be reordered from here on; out
	// holds its own copy.
	std::vector<const core*> candidates;
	for (const core& c : cores)
		if (may_run(c.cpu))
			candidates.push_back(&c);
	// None of the described cores is allowed. With a list of allowed ones the highest number is
	// taken; without one, cpu and why keep their defaults.
	if (candidates.empty()) {
		if (!allowed.empty()) {
			out.cpu = *std::max_element(allowed.begin(), allowed.end());
			out.choice.why = "the last core it may run on: the system tells neither the cores' kinds nor their device interrupts";
		}
		return out;
	}
	const std::size_t may = candidates.size();
	// The fastest kind among them.
	std::optional<int> best;
	// The lowest rank is the fastest. It is sought among the allowed cores, so best may be 2 where
	// no core of rank 1 may be used.
	for (const core* c : candidates)
		if (c->kind_rank)
			best = std::min(best.value_or(*c->kind_rank), *c->kind_rank);
	std::vector<const core*> fastest;
	// Without any rank all candidates stay; with one, those of slower or unknown kind drop out.
	for (const core* c : candidates)
		if (!best || c->kind_rank == best)
			fastest.push_back(c);
	// Figures are compared only if each of these cores has one, since an untold count could be the
	// largest.
	const bool counted = std::all_of(fastest.begin(), fastest.end(), [](const core* c) { return taken(*c).has_value(); });
	const core* chosen = fastest.back();
	// With <= a tie goes to the higher number: for counts 5, 2, 2 on cores 0, 1 and 2 the choice
	// moves from 2 to 1 and back to 2.
	if (counted)
		for (const core* c : fastest)
			if (*taken(*c) <= *taken(*chosen))
				chosen = c;
	out.cpu = chosen->cpu;
	std::string why = "of the " + count_text(may, "core") + " it may run on, ";
	const int kind_count = static_cast<int>(kinds.size());
	if (kind_count >= 2 && ranked && best)
		why += std::to_string(fastest.size()) + " " + (fastest.size() == 1 ? "is" : "are") + " of the fastest of " +
		       std::to_string(kind_count) + " kinds (" + chosen->kind + "); of " + (fastest.size() == 1 ? "that one" : "those") + " ";
	else
		why += kinds_text(kind_count, ranked) + (kind_count == 1 ? " (" + chosen->kind + ")" : "") + ", ";
	if (!counted) {
		why += "it is the last: the system tells no core's device interrupts";
		out.choice.why = why;
		return out;
	}
	why += "it took the fewest device interrupts since boot (" + taken_text(*chosen);
	// The busiest is sought among all allowed cores, slower kinds included, to show what the
	// choice avoids. A core without a figure counts as zero here.
	const core* busiest = *std::max_element(candidates.begin(), candidates.end(), [](const core* a, const core* b) {
		return taken(*a).value_or(0) < taken(*b).value_or(0);
	});
	// Where all counts are equal, or there is one core, no contrast is left to tell.
	if (busiest != chosen && taken(*busiest).value_or(0) > *taken(*chosen)) {
		why += "; core " + std::to_string(busiest->cpu) + " took the most, " + taken_text(*busiest);
		if (!busiest->interrupt_sources.empty()) {
			const std::string& source = busiest->interrupt_sources.front().first;
			const std::string device = device_of(source);
			why += ", most of them " + source + "'s" + (device.empty() ? "" : ", " + device);
		}
	}
	// Closes the bracket opened before the count.
	out.choice.why = why + ")";
	return out;
}

std::string device_of(const std::string& source)
{
	// Parts of the names that drivers give their interrupts: an SD card's controller is named
	// after its address, fe330000.mmc.
	const std::pair<const char*, const char*> parts[] = {
		{"nvme", "the disk's"}, {"ahci", "the disk's"}, {"mmc", "the disk's"}, {"sdhci", "the disk's"},
		{"megasas", "the disk's"}, {"mpt3sas", "the disk's"}, {"iwlwifi", "the network's"},
		{"xhci", "USB's"}, {"ehci", "USB's"}, {"ohci", "USB's"}, {"uhci", "USB's"}, {"dwc", "USB's"},
		{"i915", "the graphics'"}, {"amdgpu", "the graphics'"}, {"nouveau", "the graphics'"},
	};
	// These may stand anywhere in the name, as mmc does in "fe330000.mmc", and the first match
	// decides.
	for (const auto& [part, device] : parts)
		if (source.find(part) != std::string::npos)
			return device;
	// Prefixes of a disk's and a network card's names.
	const std::pair<const char*, const char*> prefixes[] = {
		{"ata", "the disk's"}, {"sata", "the disk's"}, {"eth", "the network's"}, {"enp", "the network's"},
		{"eno", "the network's"}, {"ens", "the network's"}, {"wlan", "the network's"}, {"wlp", "the network's"},
		{"mlx", "the network's"},
	};
	// Such short names are tested at the start alone, as they could turn up by chance inside a
	// longer one.
	for (const auto& [prefix, device] : prefixes)
		if (source.starts_with(prefix))
			return device;
	// virtio's queues: a disk's requests, a network card's input and output.
	if (source.starts_with("virtio")) {
		// "virtio0-req.0" is a disk's and "virtio1-input.0" a network card's; a queue of another
		// name, such as "virtio0-config", goes untold.
		if (source.find("-req") != std::string::npos)
			return "the disk's";
		if (source.find("-input.") != std::string::npos || source.find("-output.") != std::string::npos)
			return "the network's";
	}
	// Empty means unknown, and choose_core then gives the source's name alone.
	return "";
}

std::optional<std::string> ran_on_kind(const record& r)
{
	// Nothing is said without a pinned core whose kind is known.
	const core* c = r.pinned_core();
	if (!c || c->kind.empty())
		return std::nullopt;
	// This relies on pinned_core giving a core only where the record holds a choice.
	const int kinds = r.choice->kinds;
	if (kinds <= 1)
		return c->kind + ", the machine's one kind";
	// Several kinds without a rank: the count is given, but not which is faster.
	if (!c->kind_rank)
		return c->kind + ", one of " + std::to_string(kinds) + " kinds that the system does not rank";
	return c->kind + (*c->kind_rank == 1 ? ", the fastest of " : ", not the fastest of ") + std::to_string(kinds) + " kinds";
}

std::optional<bool> ran_on_different_kinds(const record& a, const record& b)
{
	const core* x = a.pinned_core();
	const core* y = b.pinned_core();
	// No answer, rather than "no", where either kind is unknown.
	if (!x || !y || x->kind.empty() || y->kind.empty())
		return std::nullopt;
	// An equal processor and number of cores are taken as the same sort of machine, whose kinds
	// can be compared by their text.
	if (a.on.processor == b.on.processor && a.on.cores == b.on.cores)
		return x->kind != y->kind;
	// Different machines: whether each ran on its machine's fastest kind.
	if (!x->kind_rank || !y->kind_rank)
		return std::nullopt;
	// Ranks 1 and 2 differ, but 2 and 3 do not: neither set ran on its machine's fastest kind.
	return (*x->kind_rank == 1) != (*y->kind_rank == 1);
}

}  // namespace kelbo_sets
