#include "stopwatch.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// The report's "%lf" form, which is what a figure is judged by.
std::string as_reported(double seconds)
{
	char text[64];
	std::snprintf(text, sizeof text, "%lf", seconds);
	return text;
}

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
	EXPECT_EQ(sizeof(time_of_day), 4u);
	EXPECT_EQ(offsetof(time_of_day, minute), 0u);
	EXPECT_EQ(offsetof(time_of_day, hour), 1u);
	EXPECT_EQ(offsetof(time_of_day, hundredths), 2u);
	EXPECT_EQ(offsetof(time_of_day, second), 3u);
}

struct reading_case {
	local_time now;
	time_of_day expected;
};

class FillTest : public testing::TestWithParam<reading_case> {};

TEST_P(FillTest, CopiesTheFieldsAndTruncatesMilliseconds)
{
	time_of_day stamp{};
	fill_time_of_day(&stamp, &GetParam().now);
	EXPECT_EQ(stamp.hour, GetParam().expected.hour);
	EXPECT_EQ(stamp.minute, GetParam().expected.minute);
	EXPECT_EQ(stamp.second, GetParam().expected.second);
	EXPECT_EQ(stamp.hundredths, GetParam().expected.hundredths);
}

INSTANTIATE_TEST_SUITE_P(Readings, FillTest, testing::Values(
	reading_case{{0, 0, 0, 0}, at(0, 0, 0, 0)},
	reading_case{{12, 34, 56, 9}, at(12, 34, 56, 0)},
	reading_case{{12, 34, 56, 10}, at(12, 34, 56, 1)},
	reading_case{{7, 8, 9, 989}, at(7, 8, 9, 98)},
	reading_case{{7, 8, 9, 990}, at(7, 8, 9, 99)},
	reading_case{{23, 59, 59, 999}, at(23, 59, 59, 99)}));

struct span_case {
	time_of_day start;
	time_of_day end;
	const char *reported;
};

class ElapsedTest : public testing::TestWithParam<span_case> {};

TEST_P(ElapsedTest, ReportsTheSecondsBetween)
{
	EXPECT_EQ(as_reported(elapsed_seconds(GetParam().start, GetParam().end)), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(SameDay, ElapsedTest, testing::Values(
	span_case{at(12, 0, 0, 0), at(12, 0, 0, 0), "0.000000"},
	span_case{at(12, 0, 1, 95), at(12, 0, 2, 5), "0.100000"},
	span_case{at(10, 59, 59, 0), at(11, 0, 0, 0), "1.000000"},
	span_case{at(9, 15, 30, 42), at(9, 15, 31, 65), "1.230000"},
	span_case{at(0, 0, 0, 0), at(23, 59, 59, 99), "86399.990000"},
	span_case{at(1, 2, 3, 4), at(4, 3, 2, 1), "10858.970000"},
	span_case{at(0, 0, 0, 1), at(0, 0, 0, 2), "0.010000"}));

// A negative span means the date changed during the run: one day is added.
INSTANTIATE_TEST_SUITE_P(AcrossMidnight, ElapsedTest, testing::Values(
	span_case{at(23, 59, 59, 50), at(0, 0, 1, 25), "1.750000"},
	span_case{at(23, 59, 59, 99), at(0, 0, 0, 0), "0.010000"},
	span_case{at(12, 0, 0, 1), at(12, 0, 0, 0), "86399.990000"},
	span_case{at(22, 30, 0, 0), at(1, 15, 0, 0), "9900.000000"}));

} // namespace
