#include "report_line.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace kelbo_sets {

namespace {

// Reads TEXT at AT: the literal WORD, else nothing moves and it says no.
bool literal(std::string_view text, std::size_t& at, std::string_view word)
{
	if (text.substr(at, word.size()) != word)
		return false;
	at += word.size();
	return true;
}

// Reads at AT one or more digits, after a minus sign where SIGNED, into DIGITS.
bool number(std::string_view text, std::size_t& at, std::string& digits, bool is_signed)
{
	const std::size_t start = at;
	if (is_signed && at < text.size() && text[at] == '-')
		++at;
	const std::size_t first = at;
	while (at < text.size() && text[at] >= '0' && text[at] <= '9')
		++at;
	digits = std::string(text.substr(start, at - start));
	return at > first;
}

}  // namespace

std::optional<double> read_report_line(const std::string& output, int fib_arg, int repets)
{
	const std::string_view text = output;
	std::size_t at = 0;
	std::string count, argument, whole, fraction;
	// The figure is a whole number of hundredths with six decimals, no sign and no leading
	// zero, as printf's %f writes it: a negative one, which a clock set back gives, is no time
	// a run took.
	if (!literal(text, at, " ") || !number(text, at, count, true) || !literal(text, at, " iteracji fib(") ||
	    !number(text, at, argument, true) || !literal(text, at, ") trwalo ") ||
	    !number(text, at, whole, false) || (whole.size() > 1 && whole[0] == '0') || !literal(text, at, ".") ||
	    !number(text, at, fraction, false) ||
	    fraction.size() != 6 || fraction.compare(2, 4, "0000") != 0 || !literal(text, at, " sek. \r\n") ||
	    at != text.size())
		return std::nullopt;
	if (count != std::to_string(repets) || argument != std::to_string(fib_arg))
		return std::nullopt;
	// A figure too large for a double (hundreds of digits) is no time a run took either.
	const std::string figure = whole + "." + fraction;
	double seconds = 0;
	const auto [end, error] = std::from_chars(figure.data(), figure.data() + figure.size(), seconds);
	if (error != std::errc() || end != figure.data() + figure.size() || !std::isfinite(seconds))
		return std::nullopt;
	return seconds;
}

}  // namespace kelbo_sets
