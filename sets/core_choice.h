// The core a set is pinned to: by default, among the cores it may run on, one of the
// machine's fastest kind that takes the fewest device interrupts. The choice is pure, from
// what the system tells of its cores; the readers are one file a platform
// (core_choice_posix.cpp, core_choice_windows.cpp).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record.h"

namespace kelbo_sets {

// The text of Linux's files, by path: /proc/interrupts, /proc/cpuinfo,
// /sys/devices/system/cpu/online, /sys/devices/cpu_core/cpus, /sys/devices/cpu_atom/cpus, and
// of each core N /sys/devices/system/cpu/cpuN/cpu_capacity and .../cpuN/cpufreq/cpuinfo_max_freq.
// A file the system does not have is absent.
using file_tree = std::map<std::string, std::string>;

// The paths of a tree that do not depend on the cores, and those of core CPU.
std::vector<std::string> linux_machine_paths();
std::vector<std::string> linux_core_paths(int cpu);

// The cores of a list such as "0-3,5" (sysfs' form); empty where it is not one.
std::vector<int> cpu_list(std::string_view text);

// Every core the tree tells of, by number, as the system describes it; kind and rank not yet
// given.
std::vector<core> linux_cores(const file_tree& files);

// What choose_core gives: the core (-1 where there is none to choose), and the choice as the
// record keeps it, every core's kind and rank given.
struct chosen_core {
	int cpu = -1;
	core_choice choice;
	// The cores that kelbo-sets may run on (its affinity), or none where the system does not tell.
	std::vector<int> allowed;
};

// Gives each core its kind and rank, and chooses: NAMED where --cpu names one; else among the
// cores ALLOWED (all where it is empty) those of the fastest kind, and of them the one that
// took the fewest device interrupts, the highest numbered of equals; the last allowed core
// where the system tells neither.
chosen_core choose_core(std::vector<core> cores, const std::vector<int>& allowed, std::optional<int> named);

// What a source of interrupts in /proc/interrupts is, where its name says it: "the disk's",
// "the network's", "USB's"; empty where it does not.
std::string device_of(const std::string& source);

// The system's reader: the cores as the system tells of them now, and the choice.
chosen_core read_core_choice(std::optional<int> named);

// For show and compare: the kind of the core that the set ran on, in words ("performance
// core, capacity 1024: the fastest of 2 kinds"), none where the record does not tell it.
std::optional<std::string> ran_on_kind(const record& r);
// Whether A and B ran on cores of different standing among their machines' kinds (the fastest
// against a slower one) or, on one machine, of different kinds; none where either does not tell.
std::optional<bool> ran_on_different_kinds(const record& a, const record& b);

}  // namespace kelbo_sets
