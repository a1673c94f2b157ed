#include "report_line.h"

#include <regex>

namespace kelbo_sets {

std::optional<double> read_report_line(const std::string& output, int fib_arg, int repets)
{
	// The figure is a whole number of hundredths with six decimals; a negative one, which a
	// clock set back gives, is no time a run took.
	static const std::regex form(R"(^ (-?[0-9]+) iteracji fib\((-?[0-9]+)\) trwalo ([0-9]+\.[0-9]{2}0000) sek\. \r\n$)");
	std::smatch m;
	if (!std::regex_match(output, m, form))
		return std::nullopt;
	if (m[1].str() != std::to_string(repets) || m[2].str() != std::to_string(fib_arg))
		return std::nullopt;
	return std::stod(m[3].str());
}

}  // namespace kelbo_sets
