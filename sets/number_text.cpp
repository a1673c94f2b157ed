#include "number_text.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace kelbo_sets {

std::string fixed_text(double value, int decimals)
{
	// A double's whole part may take 309 digits, which a buffer of a fixed size would cut short.
	const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
	if (length < 0)
		throw std::logic_error("a number that printf cannot write");
	std::string text(static_cast<std::size_t>(length), '\0');
	std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
	return text;
}

std::string significant_text(double value, int digits)
{
	char text[64];
	std::snprintf(text, sizeof text, "%.*g", digits, value);
	return text;
}

std::string shortest_text(double value)
{
	// The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24.
	char text[32];
	const auto [end, error] = std::to_chars(text, text + sizeof text, value);
	if (error != std::errc{})
		throw std::logic_error("a double longer than its shortest form may be");
	return std::string(text, end);
}

std::string count_text(std::size_t n, const std::string& noun)
{
	return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace kelbo_sets
