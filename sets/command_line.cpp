#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "escaped_text.h"
#include "files.h"
#include "record.h"
#include "run_limits.h"
#include "statistics.h"

namespace kelbo_sets {

namespace {

// Each command's usage after "usage: ", in the order of the whole usage.
const std::pair<command, const char*> usages[] = {
	{command::run, "kelbo-sets run FIB_ARG REPETS [-n RUNS] [--warmup N] [-o FILE] [--force]\n"
	               "                      [--kelbo PATH] [--cpu N] [--launcher COMMAND] [--precision P%]\n"
	               "                      [--max-runs M] [--label NAME]\n"},
	{command::show, "kelbo-sets show [--markdown | --json] [--svg PICTURE [--force]] RECORD...\n"},
	{command::compare, "kelbo-sets compare [--markdown | --json] [--svg PICTURE [--force]] A B [C ...]\n"
	                   "       kelbo-sets compare [--markdown | --json] [--svg PICTURE [--force]] A1 A2 ... -- B1 B2 ...\n"},
	{command::help, "kelbo-sets --help | --version | COMMAND --help\n"},
};

}  // namespace

std::string usage_text(command what)
{
	const bool all = what == command::help || what == command::version;
	std::string text;
	for (const auto& [c, usage] : usages)
		if (all || c == what)
			text += (text.empty() ? "usage: " : "       ") + std::string(usage);
	return text;
}

namespace {

// A whole number written plainly in decimal, within LOW and HIGH.
int whole_number(const std::string& text, const std::string& what, long low, long high)
{
	const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
	errno = 0;
	const long value = digits ? std::strtol(text.c_str(), nullptr, 10) : 0;
	if (!digits || errno != 0 || value < low || value > high)
		throw usage_error(what + " is " + (text.empty() ? "empty" : "'" + escaped(text) + "'") + ", not a whole number from " +
		                  std::to_string(low) + " to " + std::to_string(high));
	return static_cast<int>(value);
}

// A percentage written plainly: digits with at most one point among them, and an optional %;
// strtod alone would take blanks before it, a sign, hexadecimal and exponents too.
double percent(const std::string& text)
{
	std::string number = text;
	if (!number.empty() && number.back() == '%')
		number.pop_back();
	const bool plain = number.find_first_not_of("0123456789.") == std::string::npos &&
	                   std::count(number.begin(), number.end(), '.') <= 1 &&
	                   number.find_first_of("0123456789") != std::string::npos;
	const double value = plain ? std::strtod(number.c_str(), nullptr) : 0;
	if (!plain || !(value > 0 && value < 100))
		throw usage_error("--precision is '" + escaped(text) + "', not a percentage above 0 and below 100, such as 1%");
	return value;
}

// The fewest runs whose median has a 95 % interval, asked of the statistics rather than
// repeated here.
int fewest_runs_for_an_interval()
{
	std::size_t n = 1;
	while (!median_interval(std::vector<double>(n, 1.0)))
		++n;
	return static_cast<int>(n);
}

}  // namespace

std::vector<std::string> split_words(const std::string& text)
{
	std::vector<std::string> words;
	std::string word;
	for (char c : text) {
		if (c == ' ' || c == '\t' || c == '\n') {
			if (!word.empty())
				words.push_back(word);
			word.clear();
		} else {
			word += c;
		}
	}
	if (!word.empty())
		words.push_back(word);
	return words;
}

command_line read_command_line(const std::vector<std::string>& args)
{
	command_line c;
	if (args.empty())
		throw usage_error("no command");
	const std::string& name = args[0];
	if (name == "--help" || name == "-h") {
		c.what = command::help;
		return c;
	}
	if (name == "--version") {
		c.what = command::version;
		return c;
	}
	if (name == "run")
		c.what = command::run;
	else if (name == "show")
		c.what = command::show;
	else if (name == "compare")
		c.what = command::compare;
	else
		throw usage_error("no command " + escaped(name));
	const auto end = std::find(args.begin() + 1, args.end(), "--");
	if (std::find(args.begin() + 1, end, "--help") != end || std::find(args.begin() + 1, end, "-h") != end) {
		c.help_of = c.what;
		c.what = command::help;
		return c;
	}
	bool launcher_given = false, max_runs_given = false;
	std::vector<std::string> operands;
	for (std::size_t i = 1; i < args.size(); ++i) {
		std::string option = args[i], value;
		bool has_value = false;
		if (option.rfind("--", 0) == 0 && option.find('=') != std::string::npos) {
			value = option.substr(option.find('=') + 1);
			option = option.substr(0, option.find('='));
			has_value = true;
		}
		auto next = [&]() -> std::string {
			if (has_value)
				return value;
			if (i + 1 >= args.size())
				throw usage_error(escaped(option) + " needs a value");
			return args[++i];
		};
		// A file's name: an empty one would fall back to the default, or to nothing, unsaid.
		auto name_of_a_file = [&]() {
			std::string text = next();
			if (text.empty())
				throw usage_error(escaped(option) + " is empty");
			return text;
		};
		// A flag given a value, such as --force=no, would be read as the flag: it is refused.
		auto flag = [&]() {
			if (has_value)
				throw usage_error(escaped(option) + " takes no value");
			return true;
		};
		const bool run = c.what == command::run;
		if (option == "--" && c.what == command::compare && !operands.empty()) {
			// After records it parts one machine's sets from another's, and options may follow.
			operands.push_back(option);
			continue;
		}
		if (option == "--") {
			// Past the options: the rest are operands, even one that begins with a dash.
			operands.insert(operands.end(), args.begin() + static_cast<long>(i) + 1, args.end());
			break;
		}
		if (run && (option == "-n" || option == "--runs"))
			c.set.runs = whole_number(next(), "the number of runs", 1, 100000);
		else if (run && option == "--warmup")
			c.set.warm_ups = whole_number(next(), "--warmup", 0, max_warm_ups);
		else if (run && (option == "-o" || option == "--output"))
			c.set.output = name_of_a_file();
		else if (option == "--force")
			c.force = c.set.force = flag();
		else if (run && option == "--kelbo")
			c.set.kelbo = name_of_a_file();
		else if (run && option == "--cpu")
			c.set.cpu = whole_number(next(), "--cpu", 0, max_cpu);
		else if (run && option == "--launcher") {
			c.set.launcher = split_words(next());
			launcher_given = true;
		} else if (run && option == "--precision")
			c.set.precision_percent = percent(next());
		else if (run && option == "--max-runs") {
			c.set.max_runs = whole_number(next(), "--max-runs", 1, 100000);
			max_runs_given = true;
		} else if (run && option == "--label") {
			if (const auto fault = label_fault(c.set.label.emplace(path_as_utf8(next()))))
				throw usage_error("--label is " + *fault);
		} else if (!run && option == "--markdown")
			c.markdown = flag();
		else if (!run && option == "--json")
			c.json = flag();
		else if (!run && option == "--svg")
			c.svg = name_of_a_file();
		else if (option.size() > 1 && option[0] == '-' && !has_value)
			throw usage_error("no option " + escaped(option) + " for " + name);
		else if (has_value)
			throw usage_error("no option " + escaped(option) + " for " + name);
		else
			operands.push_back(option);
	}
	if (c.what == command::run) {
		if (operands.size() != 2)
			throw usage_error("run takes FIB_ARG and REPETS");
		c.set.fib_arg = whole_number(operands[0], "FIB_ARG", min_fib_arg, max_fib_arg);
		c.set.repets = whole_number(operands[1], "REPETS", min_repets, max_repets);
		if (max_runs_given && !c.set.precision_percent)
			throw usage_error("--max-runs is for --precision, whose runs it limits: without it a set makes -n runs");
		if (c.set.precision_percent && c.set.max_runs < c.set.runs)
			throw usage_error("--max-runs is below the number of runs");
		// Below that, --precision could never be met: a set that warns only after its runs.
		if (const int fewest = fewest_runs_for_an_interval(); c.set.precision_percent && c.set.max_runs < fewest)
			throw usage_error("--max-runs is " + std::to_string(c.set.max_runs) +
			                  ": with --precision it needs at least " + std::to_string(fewest) +
			                  ", the fewest runs whose median has a 95 % interval");
		// --launcher, even "", is the launcher; the variable only where it is not given. Either
		// of blanks alone, as of nothing, is no launcher.
		const char* variable = std::getenv("KELBO_SETS_LAUNCHER");
		if (!launcher_given && variable)
			c.set.launcher = split_words(variable);
	} else if (c.what == command::show) {
		if (operands.empty())
			throw usage_error("show takes one record or more");
		c.files = operands;
	} else {
		const auto parting = std::find(operands.begin(), operands.end(), "--");
		if (parting == operands.end()) {
			if (operands.size() < 2)
				throw usage_error("compare takes two records or more");
			c.files = operands;
		} else {
			c.files.assign(operands.begin(), parting);
			c.second_side.assign(parting + 1, operands.end());
			if (std::find(c.second_side.begin(), c.second_side.end(), "--") != c.second_side.end())
				throw usage_error("compare takes one -- between two machines' sets");
			if (c.files.size() < 2 || c.second_side.size() < 2)
				throw usage_error("compare A B ... -- D E ... takes two records or more on each side of --, each a set of "
				                  "its machine: " + std::to_string(c.files.size()) + " and " +
				                  std::to_string(c.second_side.size()) + " given");
		}
	}
	if (c.markdown && c.json)
		throw usage_error("--markdown and --json are two forms of one output: give one");
	if (c.force && c.what != command::run && c.svg.empty())
		throw usage_error("--force is for the file that --svg writes");
	if (c.svg == "-") {
		if (c.json || c.markdown)
			throw usage_error(std::string("--svg - writes the picture to standard output in place of the text: it takes no ") +
			                  (c.json ? "--json" : "--markdown"));
		if (c.force)
			throw usage_error("--force is for the file that --svg writes, and --svg - writes standard output");
	}
	return c;
}

}  // namespace kelbo_sets
