// The phrases of show's and compare's results that more than one renderer writes: a machine,
// a launcher, a verdict, a note. Each is plain text; the renderer escapes it for where it goes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "results.h"

namespace kelbo_sets {

// "20 3"
std::string pair_text(int fib_arg, int repets);
// The machine's parts: its processor, "15 cores", its architecture, kernel and system.
std::vector<std::string> machine_parts(const machine& on);
// Those parts in one text: "AMD EPYC (family 26, model 2, stepping 1), 15 cores, x86_64, ...".
std::string machine_text(const machine& on);
// A launcher's words, as the record holds them, one blank apart.
std::string launcher_words(const std::vector<std::string>& launcher);
// "the launcher qemu-aarch64 -L /usr", or "no launcher".
std::string launcher_text(const std::vector<std::string>& launcher);
// What the system could not tell of a state, each by its name alone: "the governor".
std::vector<std::string> unreadable_names(const state& s);
// Those names in one text: "the governor, the frequency".
std::string unreadable_text(const state& s);
// The 1-minute load average in hundredths, or "unknown".
std::string load_text(const state& s);
// "incomplete: interrupted (Ctrl-C) during run 3", or "incomplete" where the record says not why.
std::string incomplete_text(const record_summary& s);
// "9.0 %", or "unknown".
std::string spread_text(const record_summary& s);
// An interval's ends to DECIMALS, "1.214–1.288"; where WITHOUT_ONE, the interval holds no 1,
// and an end that reads 1 is said to leave it out: "1.000–1.031, without 1".
std::string ends_text(double lower, double upper, int decimals, bool without_one);
// The interval of the ratio with three decimals, "1.214–1.288", or "none".
std::string interval_text(const speed_comparison& c);
std::string interval_text(const group_comparison& c);
// The p-value to three significant digits: "0.000183".
std::string p_text(double p);
// "exact" or "normal approximation": how p was found.
std::string p_method_text(const speed_comparison& c);
// "b.json is 1.25× faster than a.json (95 % CI 1.21–1.29)", or why no difference is shown.
std::string verdict_text(const record_comparison& c, const comparison_result& of);
// The records of a side, "b1.json, b2.json", and the first side's, A's, and the second's.
std::string names_text(const std::vector<record_summary>& records, std::size_t from, std::size_t to);
std::string a_side_text(const group_result& g);
std::string b_side_text(const group_result& g);
// "b1.json, b2.json are 1.25× faster than a1.json, a2.json (95 % CI 1.22–1.27)", or why no
// difference is shown.
std::string verdict_text(const group_result& g);
// The caveat of a verdict whose records NOT_QUIET were not quiet: "the verdict holds only as
// far as the machines were quiet: b.json was disturbed by interrupts (runs 3–5, up to 12 %)";
// "" where every record was quiet.
std::string caveat_text(const std::vector<std::size_t>& not_quiet, const std::vector<record_summary>& records);
// The caveat of a fleet's verdicts, of every record that was not quiet, the baseline too: as
// caveat_text says it, but "the verdicts hold", the disturbed records together where more than
// names_in_full were, and a list of more than names_in_full as "a.json, b.json and 997 more".
std::string fleet_caveat_text(const comparison_result& c);
// How many records a fleet's note or caveat names before it says how many more.
inline constexpr std::size_t names_in_full = 3;
// What follows "note: ", of a group of notes of a fleet: "b.json, c.json and 997 more ran
// another program than a.json (...)"; of a group of one, as note_text says it.
std::string grouped_note_text(const grouped_note& g, const std::vector<record_summary>& records);
// "12 records of kelbo 20 3 against the baseline a.json, fastest first: the speed ratio (...)"
std::string fleet_head_text(const comparison_result& c);
// A fleet's verdict on records[RECORD] in a table's cell: "1.25× faster", "1.020× slower",
// "no difference shown", "differs by more than a ratio", or "the baseline".
std::string fleet_verdict_text(const comparison_result& c, std::size_t record);
// What follows "note: ", of a note on RECORDS.
std::string note_text(const comparison_note& n, const std::vector<record_summary>& records);
// "an outlier above the quartiles, beyond 1.5 interquartile ranges", or "" for none.
std::string outlier_text(outlier_side side);
// What took a run's time: "interrupts took 12 % of it (0.30 s)".
std::string touch_text(const touch& t);
// Whether the set was quiet: "quiet", "disturbed: interrupts (runs 3–5, up to 12 %)", or
// "unknown: " and why.
std::string quiet_text(const record_summary& s);
// The core that ran, its kind and why: "capacity 1024, the machine's one kind; chosen by
// default: of the 15 cores ...", or "" where the record does not tell.
std::string core_text(const record_summary& s);
// The state and the core of a record compared, in a word each: "state quiet, core 3: capacity
// 1024, the machine's one kind"; "state disturbed, core 3", "state unknown, core 3".
std::string state_and_core_text(const record_summary& s);
// "quiet", "disturbed" or "unknown".
std::string state_word(const record_summary& s);
// The warm-up runs, which no figure counts: "1 run, 0.72 s", "3 runs, 0.70–0.75 s", or "" for
// none.
std::string warm_ups_text(const record_summary& s);

}  // namespace kelbo_sets
