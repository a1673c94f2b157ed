// Times the kernel per call of its call tree where Google Benchmark is not at hand (the
// Windows program: Debian packages it for no mingw-w64 target), beside the same references:
// the kernel's source under each calling convention a Windows x64 program can use and in each
// of the x86 kernel's two forms, the recursion built without optimisation and the hand-written
// floor. Each repetition times every form once, in an order shuffled anew, and the closing
// tables give the medians per call, each form's ratio to the floor (to the unoptimised
// recursion where there is no floor) and the one x86 form's to the other.
//
// usage: kelbo_time [REPETITIONS [MIN_SECONDS [N...]]], by default 15, 0.1 and 20 25 30.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "fib.h"
#include "fib_floor.h"
#include "keep.h"
#include "references.h"

namespace {

// Every form through one signature, whatever its calling convention: one call more per
// evaluation, against the hundreds of thousands of the tree.
template <auto kernel> std::int32_t evaluate(std::int32_t n)
{
	return kernel(keep_value(n));
}

struct form {
	const char *name;
	std::int32_t (*evaluate)(std::int32_t);
};

const form forms[] = {
	{"kernel", evaluate<fib>},
#if defined(_WIN64)
	{"ms_abi", evaluate<fib_ms_abi>},
	{"sysv_abi", evaluate<fib_sysv_abi>},
#endif
#if defined(KELBO_HAS_X86_FORMS)
	{"subtract", evaluate<fib_subtract>},
	{"compare", evaluate<fib_compare>},
#endif
	{"unoptimised", evaluate<fib_unoptimised>},
#if defined(KELBO_HAS_FLOOR)
	{"floor", evaluate<fib_floor>},
#endif
};
constexpr std::size_t form_count = sizeof forms / sizeof forms[0];

// Seconds that `count` evaluations of fib(n) take in `which`.
double time_evaluations(const form &which, std::int32_t n, long count)
{
	auto start = std::chrono::steady_clock::now();
	for (long i = 0; i < count; i++)
		keep_value(which.evaluate(n));
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How many evaluations of fib(n) in `which` take at least `seconds`.
long evaluations_for(const form &which, std::int32_t n, double seconds)
{
	long count = 1;
	while (time_evaluations(which, n, count) < seconds / 2)
		count *= 2;
	return 2 * count;
}

#if defined(KELBO_HAS_X86_FORMS)
// The place of the form called `name` in forms.
std::size_t index_of(const char *name)
{
	std::size_t i = 0;
	while (std::strcmp(forms[i].name, name) != 0)
		i++;
	return i;
}
#endif

double median(std::vector<double> figures)
{
	std::sort(figures.begin(), figures.end());
	std::size_t middle = figures.size() / 2;
	return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
	int repetitions = argc > 1 ? std::atoi(argv[1]) : 15;
	double min_seconds = argc > 2 ? std::atof(argv[2]) : 0.1;
	std::vector<std::int32_t> arguments;
	for (int i = 3; i < argc; i++)
		arguments.push_back(static_cast<std::int32_t>(std::atoi(argv[i])));
	if (arguments.empty())
		arguments = {20, 25, 30};
	if (repetitions < 1 || min_seconds <= 0) {
		std::fputs("usage: kelbo_time [REPETITIONS [MIN_SECONDS [N...]]]\n", stderr);
		return 2;
	}

	// A fixed seed: the same orders on every run, none favoured.
	std::mt19937 shuffle(1);
	std::vector<std::vector<double>> medians;
	for (std::int32_t n : arguments) {
		double calls = calls_of(n);
		long counts[form_count];
		std::vector<double> ns_per_call[form_count];
		std::size_t order[form_count];
		for (std::size_t i = 0; i < form_count; i++) {
			counts[i] = evaluations_for(forms[i], n, min_seconds);
			order[i] = i;
		}
		for (int r = 0; r < repetitions; r++) {
			std::shuffle(order, order + form_count, shuffle);
			for (std::size_t i : order)
				ns_per_call[i].push_back(time_evaluations(forms[i], n, counts[i]) * 1e9 / (calls * counts[i]));
		}
		medians.emplace_back();
		for (std::size_t i = 0; i < form_count; i++)
			medians.back().push_back(median(ns_per_call[i]));
	}

	// The floor, where there is one, is the last form: the ratios are to it.
	std::printf("median ns per call of %d interleaved repetitions, then form / %s\n", repetitions,
		    forms[form_count - 1].name);
	for (int table = 0; table < 2; table++) {
		std::printf("%6s %10s", "fib(N)", "calls");
		for (const form &each : forms)
			std::printf(" %11s", each.name);
		std::printf("\n");
		for (std::size_t a = 0; a < arguments.size(); a++) {
			std::printf("%6d %10.0f", arguments[a], calls_of(arguments[a]));
			for (double each : medians[a])
				std::printf(table == 0 ? " %11.3f" : " %11.4f", table == 0 ? each : each / medians[a].back());
			std::printf("\n");
		}
	}
#if defined(KELBO_HAS_X86_FORMS)
	std::size_t subtract = index_of("subtract"), compare = index_of("compare");
	std::printf("compare / subtract\n");
	for (std::size_t a = 0; a < arguments.size(); a++)
		std::printf("%6d %10.4f\n", arguments[a], medians[a][compare] / medians[a][subtract]);
#endif
	return 0;
}
