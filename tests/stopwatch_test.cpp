/*
 * Table-driven GoogleTest checks for the stopwatch's three steps: splitting a clock reading into a
 * time of day and a date number, subtracting two readings, and writing the difference as text.
 * Each table row feeds a parameterised test, and the row's name becomes part of the test's name.
 * Spans are judged by their printed text, through a double and through whole hundredths, so both
 * routes must agree. The tests share no state, so they can run in any order.
 */
#include "stopwatch.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// The report's "%lf" form, which is what a figure is judged by.
std::string as_reported(double seconds)
{
	// In printf "%lf" means the same as "%f", six decimals, so 0.1 becomes "0.100000" and tiny
	// binary errors in the double are rounded away. The longest figure passed here,
	// "604800.000000", is far below 64 characters; snprintf would cut a longer one short.
	char text[64];
	std::snprintf(text, sizeof text, "%lf", seconds);
	return text;
}

// Takes the parts in reading order, which is not their order in memory, so each is assigned by
// name; a positional initialiser would swap hour with minute and second with hundredths. The casts
// check no range: 256 would silently become 0.
time_of_day at(int hour, int minute, int second, int hundredths)
{
	time_of_day stamp{};
	stamp.hour = static_cast<std::uint8_t>(hour);
	stamp.minute = static_cast<std::uint8_t>(minute);
	stamp.second = static_cast<std::uint8_t>(second);
	stamp.hundredths = static_cast<std::uint8_t>(hundredths);
	return stamp;
}

TEST(TimeOfDay, IsFourBytesInTheirOrder)
{
	// Four bytes with offsets 0 to 3 leave no room for padding. Moving a field or widening its
	// type fails here even if every computed value stays right.
	EXPECT_EQ(sizeof(time_of_day), 4u);
	EXPECT_EQ(offsetof(time_of_day, minute), 0u);
	EXPECT_EQ(offsetof(time_of_day, hour), 1u);
	EXPECT_EQ(offsetof(time_of_day, hundredths), 2u);
	EXPECT_EQ(offsetof(time_of_day, second), 3u);
}

struct reading_case {
	const char *name;
	// Listed as year, month, day, hour, minute, second, milliseconds.
	local_time now;
	time_of_day expected;
};

class FillTest : public testing::TestWithParam<reading_case> {};

// Only the time fields are compared; the date number that the same call writes is left to
// DateTest.
TEST_P(FillTest, CopiesTheFieldsAndTruncatesMilliseconds)
{
	time_of_day stamp{};
	std::int64_t date = 0;
	fill_time_of_day(&stamp, &date, &GetParam().now);
	EXPECT_EQ(stamp.hour, GetParam().expected.hour);
	EXPECT_EQ(stamp.minute, GetParam().expected.minute);
	EXPECT_EQ(stamp.second, GetParam().expected.second);
	EXPECT_EQ(stamp.hundredths, GetParam().expected.hundredths);
}

// Milliseconds are divided by ten and cut, not rounded: 9 gives 0, 989 gives 98 and 999 gives 99.
// Rounding would turn 999 into 100 hundredths, which is no valid field value.
INSTANTIATE_TEST_SUITE_P(Readings, FillTest, testing::Values(
	reading_case{"midnight", {2026, 12, 22, 0, 0, 0, 0}, at(0, 0, 0, 0)},
	reading_case{"ms_9", {2026, 12, 22, 12, 34, 56, 9}, at(12, 34, 56, 0)},
	reading_case{"ms_10", {2026, 12, 22, 12, 34, 56, 10}, at(12, 34, 56, 1)},
	reading_case{"ms_989", {2026, 12, 22, 7, 8, 9, 989}, at(7, 8, 9, 98)},
	reading_case{"ms_990", {2026, 12, 22, 7, 8, 9, 990}, at(7, 8, 9, 99)},
	reading_case{"last_of_the_day", {2026, 12, 22, 23, 59, 59, 999}, at(23, 59, 59, 99)},
	reading_case{"all_fields_zero", {0, 0, 0, 0, 0, 0, 0}, at(0, 0, 0, 0)}),
	[](const testing::TestParamInfo<reading_case> &info) { return std::string(info.param.name); });

// The date numbers of two readings differ by the days between their dates.
struct date_case {
	const char *name;
	local_time earlier;
	local_time later;
	// Date number of later minus that of earlier, so it is negative when the clock was set back
	// over midnight.
	std::int64_t days;
};

// Drops the time of day and keeps the date number. Its callers only subtract two such numbers, so
// these tests do not fix which day counts as zero.
std::int64_t date_of(const local_time &now)
{
	time_of_day stamp{};
	std::int64_t date = 0;
	fill_time_of_day(&stamp, &date, &now);
	return date;
}

class DateTest : public testing::TestWithParam<date_case> {};

TEST_P(DateTest, CountsTheDaysBetween)
{
	EXPECT_EQ(date_of(GetParam().later) - date_of(GetParam().earlier), GetParam().days);
}

// The rows follow the Gregorian rule: 2100 has no leap day, being divisible by 100 but not by 400,
// while 2000 has one. An era of 400 years is 400 * 365 + 97 = 146097 days. Year 0 exists and
// follows year -1. The far rows need a year wider than 32 bits; the two calendar ends are 1900
// plus the smallest and largest 32-bit int, the reach of tm_year.
INSTANTIATE_TEST_SUITE_P(Calendar, DateTest, testing::Values(
	date_case{"same_date", {2026, 12, 22, 0, 0, 0, 0}, {2026, 12, 22, 23, 59, 59, 999}, 0},
	date_case{"next_day", {2026, 12, 22, 23, 59, 59, 0}, {2026, 12, 23, 0, 0, 0, 0}, 1},
	date_case{"end_of_a_month", {2026, 4, 30, 0, 0, 0, 0}, {2026, 5, 1, 0, 0, 0, 0}, 1},
	date_case{"end_of_a_year", {2026, 12, 31, 0, 0, 0, 0}, {2027, 1, 1, 0, 0, 0, 0}, 1},
	date_case{"leap_day_2024", {2024, 2, 28, 0, 0, 0, 0}, {2024, 3, 1, 0, 0, 0, 0}, 2},
	date_case{"no_leap_day_2100", {2100, 2, 28, 0, 0, 0, 0}, {2100, 3, 1, 0, 0, 0, 0}, 1},
	date_case{"leap_day_2000", {2000, 2, 28, 0, 0, 0, 0}, {2000, 3, 1, 0, 0, 0, 0}, 2},
	date_case{"epoch_to_today", {1970, 1, 1, 0, 0, 0, 0}, {2026, 12, 22, 0, 0, 0, 0}, 20809},
	date_case{"one_era", {1600, 3, 1, 0, 0, 0, 0}, {2000, 3, 1, 0, 0, 0, 0}, 146097},
	date_case{"before_year_0", {-1, 12, 31, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0}, 1},
	date_case{"into_year_2_to_the_31", {2147483647, 12, 31, 0, 0, 0, 0}, {2147483648, 1, 1, 0, 0, 0, 0}, 1},
	date_case{"the_calendars_ends", {-2147481748, 1, 1, 0, 0, 0, 0}, {2147485547, 1, 1, 0, 0, 0, 0}, 1568704592244},
	date_case{"set_back_a_day", {2026, 12, 23, 0, 0, 1, 0}, {2026, 12, 22, 23, 59, 59, 0}, -1}),
	[](const testing::TestParamInfo<date_case> &info) { return std::string(info.param.name); });

struct span_case {
	const char *name;
	time_of_day start;
	time_of_day end;
	// Date number of the end minus that of the start; the times alone cannot tell a run of a week
	// from one of no time.
	std::int64_t days;
	const char *reported;
};

// Two tests use this fixture, so every row added to a suite below runs through both the double and
// the whole hundredths.
class ElapsedTest : public testing::TestWithParam<span_case> {};

TEST_P(ElapsedTest, ReportsTheSecondsBetween)
{
	const span_case &span = GetParam();
	EXPECT_EQ(as_reported(elapsed_seconds(span.start, span.end, span.days)), span.reported);
}

// The report's figure is written from the whole hundredths, to the same text.
TEST_P(ElapsedTest, WritesTheSameFigureFromItsHundredths)
{
	const span_case &span = GetParam();
	std::int64_t hundredths = 0;
	// ASSERT rather than EXPECT, so that a refused span ends the test before a meaningless count
	// is written out.
	ASSERT_TRUE(elapsed_hundredths(span.start, span.end, span.days, &hundredths));
	char text[seconds_text_size];
	write_seconds(text, hundredths);
	EXPECT_EQ(std::string(text), span.reported);
}

// Shared by the suites below. A row name may recur in another suite, as one_hundredth does,
// because the suite's prefix keeps the full names apart; within one suite it must be unique.
std::string name_of(const testing::TestParamInfo<span_case> &info)
{
	return info.param.name;
}

// In hundredths_borrow the hundredths fall from 95 to 5 while the second rises by one: 100 + 5 -
// 95 = 10 hundredths. In hours_apart every field but the hour falls: 14582.01 - 3723.04 =
// 10858.97.
INSTANTIATE_TEST_SUITE_P(SameDate, ElapsedTest, testing::Values(
	span_case{"same_hundredth", at(12, 0, 0, 0), at(12, 0, 0, 0), 0, "0.000000"},
	span_case{"hundredths_borrow", at(12, 0, 1, 95), at(12, 0, 2, 5), 0, "0.100000"},
	span_case{"into_the_next_hour", at(10, 59, 59, 0), at(11, 0, 0, 0), 0, "1.000000"},
	span_case{"a_second_and_more", at(9, 15, 30, 42), at(9, 15, 31, 65), 0, "1.230000"},
	span_case{"whole_day", at(0, 0, 0, 0), at(23, 59, 59, 99), 0, "86399.990000"},
	span_case{"hours_apart", at(1, 2, 3, 4), at(4, 3, 2, 1), 0, "10858.970000"},
	span_case{"one_hundredth", at(0, 0, 0, 1), at(0, 0, 0, 2), 0, "0.010000"}),
	name_of);

// The date says how many midnights the run crossed.
INSTANTIATE_TEST_SUITE_P(AcrossMidnight, ElapsedTest, testing::Values(
	span_case{"just_across", at(23, 59, 59, 50), at(0, 0, 1, 25), 1, "1.750000"},
	span_case{"one_hundredth", at(23, 59, 59, 99), at(0, 0, 0, 0), 1, "0.010000"},
	span_case{"a_whole_day", at(12, 0, 0, 1), at(12, 0, 0, 0), 1, "86399.990000"},
	span_case{"into_the_night", at(22, 30, 0, 0), at(1, 15, 0, 0), 1, "9900.000000"},
	span_case{"two_midnights", at(23, 0, 0, 0), at(1, 0, 0, 0), 2, "93600.000000"},
	span_case{"a_week", at(8, 0, 0, 0), at(8, 0, 0, 0), 7, "604800.000000"}),
	name_of);

// A clock set back or forward during the run enters the figure as it is, even when negative.
INSTANTIATE_TEST_SUITE_P(ClockMoved, ElapsedTest, testing::Values(
	span_case{"set_back_10_s", at(12, 0, 10, 0), at(12, 0, 1, 41), 0, "-8.590000"},
	span_case{"set_back_an_hour", at(12, 30, 0, 0), at(11, 30, 1, 20), 0, "-3598.800000"},
	span_case{"daylight_saving_ends", at(2, 59, 58, 0), at(2, 0, 1, 30), 0, "-3596.700000"},
	span_case{"daylight_saving_starts", at(1, 59, 59, 0), at(3, 0, 0, 50), 0, "3601.500000"},
	span_case{"set_forward_10_s", at(12, 0, 0, 0), at(12, 0, 11, 40), 0, "11.400000"},
	span_case{"back_a_hundredth", at(12, 0, 0, 1), at(12, 0, 0, 0), 0, "-0.010000"},
	span_case{"back_across_midnight", at(0, 0, 5, 0), at(23, 59, 58, 0), -1, "-7.000000"}),
	name_of);

// Spans that a double cannot hold to the hundredth: the figure keeps its form and its value.
struct far_span_case {
	const char *name;
	time_of_day start;
	time_of_day end;
	std::int64_t days;
	const char *written; // nullptr: too long for 64 bits of hundredths, a clock failure
};

class FarSpanTest : public testing::TestWithParam<far_span_case> {};

TEST_P(FarSpanTest, WritesEveryHundredthOrRefuses)
{
	const far_span_case &span = GetParam();
	std::int64_t hundredths = 0;
	bool fits = elapsed_hundredths(span.start, span.end, span.days, &hundredths);
	// For a refused span only the return value counts; whatever is in hundredths is not looked at.
	if (span.written == nullptr) {
		EXPECT_FALSE(fits);
		return;
	}
	ASSERT_TRUE(fits);
	char text[seconds_text_size];
	write_seconds(text, hundredths);
	EXPECT_EQ(std::string(text), span.written);
}

// A day has 8640000 hundredths, so a trillion days make about 8.64e18, below the 64-bit limit of
// about 9.22e18, while 1.1 trillion make about 9.50e18 and must be refused. Near 8.64e16 seconds
// neighbouring doubles lie 16 apart, so only the integer route can give that row's digits.
INSTANTIATE_TEST_SUITE_P(FarEnds, FarSpanTest, testing::Values(
	far_span_case{"four_centuries", at(12, 0, 0, 0), at(12, 0, 0, 72), 146097, "12622780800.720000"},
	far_span_case{"four_centuries_back", at(12, 0, 0, 72), at(12, 0, 0, 0), -146097, "-12622780800.720000"},
	far_span_case{"a_trillion_days", at(0, 0, 0, 0), at(23, 59, 59, 99), 1000000000000, "86400000000086399.990000"},
	far_span_case{"beyond_64_bits", at(0, 0, 0, 0), at(0, 0, 0, 0), 1100000000000, nullptr},
	// From the first year that the C library's calendar holds to its last.
	far_span_case{"the_calendars_ends", at(0, 0, 0, 0), at(0, 0, 0, 1), 1568704592244, nullptr},
	far_span_case{"beyond_64_bits_back", at(0, 0, 0, 0), at(0, 0, 0, 0), -1100000000000, nullptr}),
	[](const testing::TestParamInfo<far_span_case> &info) { return std::string(info.param.name); });

// The written form alone, at the edges of its range and of its sign.
struct written_case {
	const char *name;
	std::int64_t hundredths;
	const char *written;
};

class WriteSecondsTest : public testing::TestWithParam<written_case> {};

TEST_P(WriteSecondsTest, WritesSecondsPointTwoDigitsFourZeros)
{
	// The longest figure, that of INT64_MIN, has 25 characters, so seconds_text_size must be at
	// least 26 to hold the terminating null too.
	char text[seconds_text_size];
	write_seconds(text, GetParam().hundredths);
	EXPECT_EQ(std::string(text), GetParam().written);
}

// For -1 the whole seconds are -1 / 100 = 0, which carries no minus, so the sign has to be written
// separately. INT64_MIN has no positive counterpart in 64 signed bits, so a plain negation would
// overflow.
INSTANTIATE_TEST_SUITE_P(Figures, WriteSecondsTest, testing::Values(
	written_case{"zero", 0, "0.000000"},
	written_case{"one_hundredth", 1, "0.010000"},
	written_case{"back_a_hundredth", -1, "-0.010000"},
	written_case{"back_a_second", -100, "-1.000000"},
	written_case{"largest", INT64_MAX, "92233720368547758.070000"},
	written_case{"most_negative", INT64_MIN, "-92233720368547758.080000"}),
	[](const testing::TestParamInfo<written_case> &info) { return std::string(info.param.name); });

} // namespace
