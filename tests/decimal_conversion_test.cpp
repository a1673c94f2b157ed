#include "decimal_conversion.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// What a variable holds before the conversion, so that "left unchanged" can be seen.
constexpr std::int32_t untouched = 12345;

struct conversion_case {
	std::string text;
	std::int32_t expected;
};

// A long run of zeros between a prefix and a suffix.
std::string padded(const char *prefix, std::size_t zeros, const char *suffix)
{
	std::string text(prefix);
	text.append(zeros, '0');
	text.append(suffix);
	return text;
}

class ConversionTest : public testing::TestWithParam<conversion_case> {};

TEST_P(ConversionTest, ReadsTheNumberOrLeavesTheVariable)
{
	std::int32_t variable = untouched;
	convert_decimal(GetParam().text.c_str(), &variable);
	EXPECT_EQ(variable, GetParam().expected) << "text: \"" << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(PlainNumbers, ConversionTest, testing::Values(
	conversion_case{"0", 0},
	conversion_case{"7", 7},
	conversion_case{"-3", -3},
	conversion_case{"+3", 3},
	conversion_case{"-0", 0},
	conversion_case{"2147483647", 2147483647},
	conversion_case{"-2147483648", INT32_MIN}));

INSTANTIATE_TEST_SUITE_P(WhiteSpaceAndSigns, ConversionTest, testing::Values(
	conversion_case{" \t\n\v\f\r42", 42},
	conversion_case{"  007x", 7},
	conversion_case{"\x1c" "5", untouched},  // not white space, whatever the locale
	conversion_case{"\xa0" "5", untouched},
	conversion_case{"", untouched},
	conversion_case{"   ", untouched},
	conversion_case{"-", untouched},
	conversion_case{"+", untouched},
	conversion_case{"- 5", untouched},
	conversion_case{"+-5", untouched},
	conversion_case{"--5", untouched},
	conversion_case{"abc", untouched},
	conversion_case{"x12", untouched}));

INSTANTIATE_TEST_SUITE_P(StopsAtTheFirstNonDigit, ConversionTest, testing::Values(
	conversion_case{"12abc", 12},
	conversion_case{"3.9", 3},
	conversion_case{"0x1F", 0},
	conversion_case{"017", 17},
	conversion_case{"1e5", 1},
	conversion_case{"5 6", 5},
	conversion_case{"-12-3", -12}));

INSTANTIATE_TEST_SUITE_P(WrapsModulo2To32, ConversionTest, testing::Values(
	conversion_case{"2147483648", INT32_MIN},
	conversion_case{"-2147483649", 2147483647},
	conversion_case{"4294967295", -1},
	conversion_case{"4294967296", 0},
	conversion_case{"4294967297", 1},
	conversion_case{"-4294967297", -1},
	conversion_case{"9223372036854775807", -1},
	conversion_case{"9223372036854775808", 0},
	conversion_case{"9223372036854775809", 1},
	conversion_case{"-9223372036854775809", -1},
	conversion_case{"18446744073709551610", -6},
	conversion_case{"18446744073709551614", -2},
	conversion_case{"18446744073709551615", -1},
	conversion_case{"-18446744073709551615", 1},
	conversion_case{"000000000000000000000018446744073709551615", -1}));

INSTANTIATE_TEST_SUITE_P(From2To64On, ConversionTest, testing::Values(
	conversion_case{"18446744073709551616", -1},
	conversion_case{"18446744073709551620", -1},
	conversion_case{"18446744073709551700", -1},
	conversion_case{"184467440737095516150", -1},
	conversion_case{"99999999999999999999999", -1},
	conversion_case{"-18446744073709551616", 0},
	conversion_case{"-99999999999999999999999", 0},
	conversion_case{"+18446744073709551616", -1}));

// Only 32767 characters after the white space are examined, sign and leading zeros included.
INSTANTIATE_TEST_SUITE_P(Window, ConversionTest, testing::Values(
	conversion_case{padded("", 32766, "7"), 7},
	conversion_case{padded("", 32767, "7"), 0},
	conversion_case{padded(" \t ", 32766, "7"), 7},
	conversion_case{padded("+", 32765, "7"), 7},
	conversion_case{padded("-", 32765, "7"), -7},
	conversion_case{padded("-", 32766, "7"), 0},
	conversion_case{padded("", 32747, "18446744073709551615"), -1},
	conversion_case{padded("", 32757, "18446744073709551615"), 1844674407},
	conversion_case{std::string(40000, '9'), -1}));

} // namespace
