// The command line of kelbo-sets: run, show and compare, and their options.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "set_runner.h"

namespace kelbo_sets {

// A command line that is not one of kelbo-sets': exit status 2, with the usage.
struct usage_error : std::runtime_error {
	using std::runtime_error::runtime_error;
};

enum class command { help, version, run, show, compare };

struct command_line {
	command what = command::help;
	command help_of = command::help;  // with help: the command whose usage is asked, or all
	set_options set;              // run's
	std::vector<std::string> files;  // show's and compare's records; with --, compare's first side
	std::vector<std::string> second_side;  // compare's records after --: another machine's sets
	bool markdown = false;
	bool json = false;
	std::string svg;
	bool force = false;
};

// The usage of command WHAT, or with command::help (or version) of them all.
std::string usage_text(command what = command::help);

// Reads ARGS, the arguments after the program's name; throws usage_error.
command_line read_command_line(const std::vector<std::string>& args);

// The launcher's words, from --launcher or KELBO_SETS_LAUNCHER: split at blanks, no shell.
std::vector<std::string> split_words(const std::string& text);

}  // namespace kelbo_sets
