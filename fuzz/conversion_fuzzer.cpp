// Feeds arbitrary byte strings to the argument conversion and compares what it stores, bit
// for bit, with a second reading of the same rule written here another way: the digits are
// compared with 2^64 as text, and the value modulo 2^32 is taken in 32-bit arithmetic.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_conversion.h"

namespace {

struct reading {
	bool has_number;
	std::uint32_t bits;
};

reading read_by_text(const char *text)
{
	std::size_t i = 0;
	while (text[i] != '\0' && std::strchr(" \t\n\v\f\r", text[i]) != nullptr)
		i++;
	std::string window(text + i);
	if (window.size() > static_cast<std::size_t>(conversion_window))
		window.resize(conversion_window);

	std::size_t at = 0;
	bool negative = false;
	if (!window.empty() && (window[0] == '+' || window[0] == '-')) {
		negative = window[0] == '-';
		at = 1;
	}
	std::size_t end = window.find_first_not_of("0123456789", at);
	std::string digits = window.substr(at, end == std::string::npos ? std::string::npos : end - at);
	if (digits.empty())
		return {false, 0};

	std::string significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
	const std::string two_to_64 = "18446744073709551616";
	bool too_large = significant.size() > two_to_64.size() ||
			 (significant.size() == two_to_64.size() && significant >= two_to_64);
	if (too_large)
		return {true, negative ? 0u : 0xFFFFFFFFu};

	std::uint32_t bits = 0;
	for (char digit : significant)
		bits = bits * 10u + static_cast<std::uint32_t>(digit - '0');
	return {true, negative ? ~bits + 1u : bits};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// An argument is a C string: it ends at the first NUL.
	std::string text(reinterpret_cast<const char *>(data), size);
	reading expected = read_by_text(text.c_str());

	// Two different starting values: both must be kept when no number is read.
	for (std::int32_t before : {INT32_MIN, 12345}) {
		std::int32_t variable = before;
		convert_decimal(text.c_str(), &variable);
		std::uint32_t got;
		std::memcpy(&got, &variable, sizeof got);
		std::uint32_t want = expected.bits;
		if (!expected.has_number)
			std::memcpy(&want, &before, sizeof want);
		if (got != want)
			std::abort();
	}
	return 0;
}
