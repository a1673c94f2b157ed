// Times the shipped kernel per call of its call tree, beside two references on the same
// tree: the recursion built without optimisation and, where there is one, the hand-written
// floor; on x86 also the kernel's source in both its forms, one of them the shipped one.
// The repetitions of all of them are interleaved, and the closing tables give the medians,
// the kernel's ratio to each reference and the one form's to the other.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fib.h"
#include "fib_floor.h"
#include "references.h"

namespace {

// `kernel` is a function, of whatever calling convention, from int32_t to int32_t.
template <auto kernel> void evaluate(benchmark::State &state)
{
	std::int32_t n = static_cast<std::int32_t>(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(n);
		std::int32_t value = kernel(n);
		benchmark::DoNotOptimize(value);
	}
	double calls = calls_of(n);
	state.counters["calls_per_second"] =
		benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["seconds_per_call"] = benchmark::Counter(
		calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Collects the median time per call of each benchmark and prints the comparison at the end.
struct ratio_reporter : benchmark::ConsoleReporter {
	std::map<std::int64_t, std::map<std::string, double>> medians;

	// Plain columns, no colour codes: the output is as often a file as a terminal.
	ratio_reporter() : ConsoleReporter(OO_Tabular) {}

	void ReportRuns(const std::vector<Run> &runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run &run : runs) {
			if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
				continue;
			const std::string &name = run.run_name.function_name;
			std::int64_t n = std::stoll(run.run_name.args);
			auto counter = run.counters.find("seconds_per_call");
			if (counter != run.counters.end())
				medians[n][name] = counter->second.value * 1e9;
		}
	}

	void Finalize() override
	{
		ConsoleReporter::Finalize();
		if (medians.empty())
			return;
		std::printf("\nmedian ns per call; ratio = kernel / reference\n");
		std::printf("%6s %10s %8s %12s %8s %14s %8s\n", "fib(N)", "calls", "kernel",
			    "unoptimised", "floor", "k/unoptimised", "k/floor");
		for (auto &[n, by_name] : medians) {
			std::printf("%6lld %10.0f", static_cast<long long>(n), calls_of(n));
			double kernel = median_of(by_name, "kernel");
			double unoptimised = median_of(by_name, "unoptimised");
			double floor = median_of(by_name, "floor");
			print_column(8, kernel);
			print_column(12, unoptimised);
			print_column(8, floor);
			print_column(14, kernel > 0 && unoptimised > 0 ? kernel / unoptimised : 0);
			print_column(8, kernel > 0 && floor > 0 ? kernel / floor : 0);
			std::printf("\n");
		}
		print_forms();
	}

	// The x86 kernel's two forms side by side, where the room builds them.
	void print_forms() const
	{
		if (medians.begin()->second.count("compare") == 0)
			return;
		std::printf("\nmedian ns per call of the kernel's forms; ratio = compare / subtract\n");
		std::printf("%6s %10s %8s %9s %8s %10s\n", "fib(N)", "calls", "kernel", "subtract",
			    "compare", "c/subtract");
		for (auto &[n, by_name] : medians) {
			double subtract = median_of(by_name, "subtract");
			double compare = median_of(by_name, "compare");
			std::printf("%6lld %10.0f", static_cast<long long>(n), calls_of(n));
			print_column(8, median_of(by_name, "kernel"));
			print_column(9, subtract);
			print_column(8, compare);
			print_column(10, subtract > 0 && compare > 0 ? compare / subtract : 0);
			std::printf("\n");
		}
	}

	// A median that was not run (filtered out, or no floor on this machine) is 0.
	static double median_of(const std::map<std::string, double> &by_name, const char *name)
	{
		auto found = by_name.find(name);
		return found == by_name.end() ? 0 : found->second;
	}

	// Prints a figure, or a dash where there is none, rather than 0 or inf.
	static void print_column(int width, double figure)
	{
		if (figure > 0)
			std::printf(" %*.3f", width, figure);
		else
			std::printf(" %*s", width, "-");
	}
};

void arguments(benchmark::internal::Benchmark *benchmark)
{
	for (int n : {10, 15, 20, 25, 30, 35})
		benchmark->Arg(n);
}

BENCHMARK(evaluate<fib>)->Name("kernel")->Apply(arguments);
BENCHMARK(evaluate<fib_unoptimised>)->Name("unoptimised")->Apply(arguments);
#if defined(KELBO_HAS_FLOOR)
BENCHMARK(evaluate<fib_floor>)->Name("floor")->Apply(arguments);
#endif
#if defined(KELBO_HAS_X86_FORMS)
BENCHMARK(evaluate<fib_subtract>)->Name("subtract")->Apply(arguments);
BENCHMARK(evaluate<fib_compare>)->Name("compare")->Apply(arguments);
#endif

} // namespace

int main(int argc, char **argv)
{
	// Many interleaved repetitions and their medians, unless the command line says otherwise.
	std::vector<char *> args{argv[0],
		const_cast<char *>("--benchmark_repetitions=15"),
		const_cast<char *>("--benchmark_enable_random_interleaving=true"),
		const_cast<char *>("--benchmark_report_aggregates_only=true"),
		const_cast<char *>("--benchmark_min_time=0.1")};
	args.insert(args.end(), argv + 1, argv + argc);
	int count = static_cast<int>(args.size());
	benchmark::Initialize(&count, args.data());
	if (benchmark::ReportUnrecognizedArguments(count, args.data()))
		return 1;
	ratio_reporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
