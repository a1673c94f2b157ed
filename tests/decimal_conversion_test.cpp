/*
 * Runs convert_decimal over tables of texts and compares the 32-bit variable it leaves with the
 * value stated for each. One parameterized body serves every table: it presets the variable,
 * converts and compares, so a case is only a row of data. The tables go from plain numbers through
 * white space, signs and trailing text to magnitudes past 32 and 64 bits and very long inputs.
 */
#include "decimal_conversion.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// What a variable holds before the conversion, so that "left unchanged" can be seen.
constexpr std::int32_t untouched = 12345;

// A row whose text holds no number to read expects `untouched`, which is not the same as expecting
// 0. A row meant to read the number 12345 would prove nothing, since it would also pass when
// nothing was stored.
struct conversion_case {
	// Becomes the end of the test's name, so it must be unique within its table and hold only
	// letters, digits and underscores.
	const char *name;
	std::string text;
	std::int32_t expected;
};

// A long run of zeros between a prefix and a suffix.
std::string padded(const char *prefix, std::size_t zeros, const char *suffix)
{
	std::string text(prefix);
	// The count comes first: swapped, the arguments would still compile and append 48 characters,
	// the code of '0'. A prefix counts towards the length, so "-", 32765 zeros and "7" make 32767
	// characters.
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

// Without this generator GoogleTest would number the cases, and a failure would not say which row
// it came from.
std::string name_of(const testing::TestParamInfo<conversion_case> &info)
{
	return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(PlainNumbers, ConversionTest, testing::Values(
	conversion_case{"zero", "0", 0},
	conversion_case{"seven", "7", 7},
	conversion_case{"minus_3", "-3", -3},
	conversion_case{"plus_3", "+3", 3},
	conversion_case{"minus_0", "-0", 0},
	conversion_case{"int32_max", "2147483647", 2147483647},
	conversion_case{"int32_min", "-2147483648", INT32_MIN}),
	name_of);

// The literals after \x1c and \xa0 are split because a hexadecimal escape takes every hexadecimal
// digit that follows, and would swallow the 5.
INSTANTIATE_TEST_SUITE_P(WhiteSpaceAndSigns, ConversionTest, testing::Values(
	conversion_case{"all_white_space", " \t\n\v\f\r42", 42},
	conversion_case{"blanks_zeros_letters", "  007x", 7},
	conversion_case{"file_separator_is_not_blank", "\x1c" "5", untouched},  // not white space, whatever the locale
	conversion_case{"no_break_space_is_not_blank", "\xa0" "5", untouched},
	conversion_case{"empty", "", untouched},
	conversion_case{"blanks_only", "   ", untouched},
	conversion_case{"lone_minus", "-", untouched},
	conversion_case{"lone_plus", "+", untouched},
	conversion_case{"sign_blank", "- 5", untouched},
	conversion_case{"two_signs", "+-5", untouched},
	conversion_case{"two_minus", "--5", untouched},
	conversion_case{"letters", "abc", untouched},
	conversion_case{"letter_first", "x12", untouched}),
	name_of);

// "0x1F" gives 0 and not `untouched`, because the 0 before the x is already a number; "017" is
// decimal 17, not octal 15.
INSTANTIATE_TEST_SUITE_P(StopsAtTheFirstNonDigit, ConversionTest, testing::Values(
	conversion_case{"trailing_letters", "12abc", 12},
	conversion_case{"fraction", "3.9", 3},
	conversion_case{"hexadecimal", "0x1F", 0},
	conversion_case{"leading_zero", "017", 17},
	conversion_case{"exponent", "1e5", 1},
	conversion_case{"second_number", "5 6", 5},
	conversion_case{"minus_then_minus", "-12-3", -12}),
	name_of);

// The result is the low 32 bits read as signed: 2^64 - 6 ends in 0xFFFFFFFA, which is -6. The row
// for 2^63 tells wrapping from clamping to a signed 64-bit maximum, which would give -1 instead of
// 0.
INSTANTIATE_TEST_SUITE_P(WrapsModulo2To32, ConversionTest, testing::Values(
	conversion_case{"two_to_31", "2147483648", INT32_MIN},
	conversion_case{"below_int32_min", "-2147483649", 2147483647},
	conversion_case{"two_to_32_minus_1", "4294967295", -1},
	conversion_case{"two_to_32", "4294967296", 0},
	conversion_case{"two_to_32_plus_1", "4294967297", 1},
	conversion_case{"minus_two_to_32_minus_1", "-4294967297", -1},
	conversion_case{"two_to_63_minus_1", "9223372036854775807", -1},
	conversion_case{"two_to_63", "9223372036854775808", 0},
	conversion_case{"two_to_63_plus_1", "9223372036854775809", 1},
	conversion_case{"minus_two_to_63_minus_1", "-9223372036854775809", -1},
	conversion_case{"two_to_64_minus_6", "18446744073709551610", -6},
	conversion_case{"two_to_64_minus_2", "18446744073709551614", -2},
	conversion_case{"two_to_64_minus_1", "18446744073709551615", -1},
	conversion_case{"minus_two_to_64_minus_1", "-18446744073709551615", 1},
	conversion_case{"two_to_64_minus_1_zero_padded", "000000000000000000000018446744073709551615", -1}),
	name_of);

// Here the wrapping ends: 2^64 + 4 would wrap to 4, yet -1 is expected, whatever the excess. With
// a minus sign the result is 0, not the 1 that negating -1 would give.
INSTANTIATE_TEST_SUITE_P(From2To64On, ConversionTest, testing::Values(
	conversion_case{"two_to_64", "18446744073709551616", -1},
	conversion_case{"two_to_64_plus_4", "18446744073709551620", -1},
	conversion_case{"two_to_64_plus_84", "18446744073709551700", -1},
	conversion_case{"ten_times_two_to_64", "184467440737095516150", -1},
	conversion_case{"twenty_three_nines", "99999999999999999999999", -1},
	conversion_case{"minus_two_to_64", "-18446744073709551616", 0},
	conversion_case{"minus_twenty_three_nines", "-99999999999999999999999", 0},
	conversion_case{"plus_two_to_64", "+18446744073709551616", -1}),
	name_of);

// Only 32767 characters after the white space are examined, sign and leading zeros included.
INSTANTIATE_TEST_SUITE_P(Window, ConversionTest, testing::Values(
	conversion_case{"window_last_digit", padded("", 32766, "7"), 7},
	conversion_case{"window_past_digit", padded("", 32767, "7"), 0},
	conversion_case{"blanks_then_window_last_digit", padded(" \t ", 32766, "7"), 7},
	conversion_case{"plus_window_last_digit", padded("+", 32765, "7"), 7},
	conversion_case{"minus_window_last_digit", padded("-", 32765, "7"), -7},
	conversion_case{"minus_window_past_digit", padded("-", 32766, "7"), 0},
	conversion_case{"window_ends_on_two_to_64_minus_1", padded("", 32747, "18446744073709551615"), -1},
	conversion_case{"window_cuts_two_to_64_minus_1", padded("", 32757, "18446744073709551615"), 1844674407},
	conversion_case{"forty_thousand_nines", std::string(40000, '9'), -1}),
	name_of);

} // namespace
