#include "decimal_conversion.h"

// The C library's isspace and isdigit depend on the locale; these never do.
static bool is_white_space(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

void convert_decimal(const char *text, std::int32_t *variable)
{
	const char *p = text;
	while (is_white_space(*p))
		p++;

	int left = conversion_window;
	bool negative = false;
	if (*p == '+' || *p == '-') {
		negative = *p == '-';
		p++;
		left--;
	}
	if (!is_digit(*p))
		return;

	// 64 bits hold every value below 2^64; from there on only "too large" matters.
	const std::uint64_t max = UINT64_MAX;
	std::uint64_t value = 0;
	bool too_large = false;
	for (; left > 0 && is_digit(*p); p++, left--) {
		unsigned digit = static_cast<unsigned>(*p - '0');
		if (too_large || value > (max - digit) / 10)
			too_large = true;
		else
			value = value * 10 + digit;
	}

	std::uint32_t bits;
	if (too_large)
		bits = negative ? 0u : UINT32_MAX;
	else
		bits = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
	// Modulo 2^32 into the signed range: well defined from C++20 on.
	*variable = static_cast<std::int32_t>(bits);
}
