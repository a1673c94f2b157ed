// kelbo-sets: sets of kelbo's runs recorded with the machine's state, and records compared.
// Every error is an exception, caught here: a message naming what is wrong, and the exit
// status of the manual (2 for a command line it does not take, 1 for any other error).
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "files.h"
#include "record.h"
#include "set_runner.h"
#include "summary.h"
#include "svg.h"
#include "version.h"

using namespace kelbo_sets;

namespace {

std::vector<named_record> read_records(const std::vector<std::string>& files)
{
	std::vector<named_record> records;
	for (const std::string& f : files)
		records.emplace_back(f, read_record(f));
	return records;
}

int dispatch(const std::vector<std::string>& args)
{
	const command_line c = read_command_line(args);
	switch (c.what) {
	case command::help:
		std::cout << usage_text(c.help_of);
		break;
	case command::version:
		std::cout << "kelbo-sets " << kelbo_sets_version << "\n";
		break;
	case command::run:
		return run_set(c.set);
	case command::show:
	case command::compare: {
		// The picture's file is checked before anything is printed, as run checks its record's.
		std::optional<replaced_file> picture;
		if (!c.svg.empty()) {
			picture.emplace(c.svg, c.force);
			picture->stage("");
		}
		auto records = read_records(c.files);
		if (c.what == command::show)
			show_records(records, c.markdown, std::cout);
		else if (c.second_side.empty())
			compare_records(records, c.markdown, std::cout);
		else {
			const auto second = read_records(c.second_side);
			compare_groups_of_records(records, second, c.markdown, std::cout);
			records.insert(records.end(), second.begin(), second.end());
		}
		if (picture)
			picture->save(svg_text(records));
		break;
	}
	}
	std::cout.flush();
	if (!std::cout)
		throw std::runtime_error("cannot write to standard output");
	return 0;
}

}  // namespace

int main(int argc, char** argv)
{
	use_utf8_console();
	try {
		open_closed_standard_files();
		return dispatch(std::vector<std::string>(argv + 1, argv + argc));
	} catch (const usage_error& e) {
		std::cerr << "kelbo-sets: " << e.what() << "\n" << usage_text();
		return 2;
	} catch (const std::bad_alloc&) {
		std::cerr << "kelbo-sets: out of memory\n";
		return 1;
	} catch (const std::exception& e) {
		std::cerr << "kelbo-sets: " << e.what() << "\n";
		return 1;
	}
}
