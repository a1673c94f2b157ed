// kelbo-sets: sets of kelbo's runs recorded with the machine's state, and records compared.
// Every error is an exception, caught here: a message naming what is wrong, and the exit
// status of the manual (2 for a command line it does not take, 1 for any other error).
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.h"
#include "escaped_text.h"
#include "files.h"
#include "json_output.h"
#include "record.h"
#include "results.h"
#include "set_runner.h"
#include "summary.h"
#include "svg.h"
#include "version.h"

using namespace kelbo_sets;

namespace {

// The picture that --svg names must not replace one of the records it is drawn from, by any
// name of that file (--force allows the replacing of a picture, not of a record).
void check_picture_is_no_record(const command_line& c)
{
	std::vector<std::string> records = c.files;
	records.insert(records.end(), c.second_side.begin(), c.second_side.end());
	for (const std::string& f : records) {
		std::error_code error;
		if (f == c.svg || std::filesystem::equivalent(c.svg, f, error))
			throw std::runtime_error("--svg " + escaped(c.svg) + " names the record " + escaped(f) + ", which " +
			                         (c.what == command::show ? "show" : "compare") +
			                         " reads: the picture would replace it; give the picture another name");
	}
}

std::vector<named_record> read_records(const std::vector<std::string>& files)
{
	std::vector<named_record> records;
	for (const std::string& f : files)
		records.emplace_back(f, read_record(f));
	return records;
}

int dispatch(const std::vector<std::string>& args, const closed_standard_files& closed)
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
		// Its stand-in, the null device, would take the record and lose it.
		if (c.set.output == "-" && closed.output)
			throw std::runtime_error("standard output is closed: -o - has nowhere to write the record");
		return run_set(c.set);
	case command::show:
	case command::compare: {
		// --svg -: the picture on standard output, in place of the text.
		const bool picture_out = c.svg == "-";
		if (picture_out && closed.output)
			throw std::runtime_error("standard output is closed: --svg - has nowhere to write the picture");
		// The picture's file is checked before anything is printed, as run checks its record's.
		std::optional<replaced_file> picture;
		if (!c.svg.empty() && !picture_out) {
			check_picture_is_no_record(c);
			picture.emplace(c.svg, c.force);
			picture->stage("");
		}
		const auto records = read_records(c.files);
		// The results first, whole, then each form of them: an error prints nothing.
		std::ostringstream text;
		std::string svg;
		if (c.what == command::show) {
			std::vector<record_summary> summaries;
			for (const named_record& r : records)
				summaries.push_back(summarise_record(r));
			if (c.json)
				text << summaries_json(summaries);
			else if (c.markdown)
				write_summaries_markdown(summaries, text);
			else
				write_summaries_text(summaries, text);
			if (!c.svg.empty())
				svg = svg_text(summaries);
		} else if (!c.second_side.empty()) {
			const group_result result = compare_groups_of_records(records, read_records(c.second_side));
			if (c.json)
				text << group_json(result);
			else if (c.markdown)
				write_group_markdown(result, text);
			else
				write_group_text(result, text);
			if (!c.svg.empty())
				svg = svg_text(result);
		} else {
			const comparison_result result = compare_records(records);
			if (c.json)
				text << comparison_json(result);
			else if (c.markdown)
				write_comparison_markdown(result, text);
			else
				write_comparison_text(result, text);
			if (!c.svg.empty())
				svg = svg_text(result);
		}
		// The picture's bytes as a file would hold them, as -o - writes a record's.
		if (picture_out)
			write_standard_output(svg);
		else
			std::cout << text.str();
		if (picture)
			picture->save(svg);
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
		const closed_standard_files closed = open_closed_standard_files();
		return dispatch(std::vector<std::string>(argv + 1, argv + argc), closed);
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
