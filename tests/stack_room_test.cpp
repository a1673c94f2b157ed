#include "stack_room.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "fib.h"

namespace {

struct bound_case {
	const char *name;
	std::uintmax_t room;
	std::int32_t expected;
};

class BoundTest : public testing::TestWithParam<bound_case> {};

TEST_P(BoundTest, FitsTheDeepestChainInTheRoom)
{
	EXPECT_EQ(fib_arg_bound(GetParam().room), GetParam().expected) << "room " << GetParam().room;
}

// Rooms in levels of the recursion above the margin, so that every target reads them alike.
constexpr std::uintmax_t above_margin(std::uintmax_t levels)
{
	return stack_margin + levels * fib_frame_bytes;
}

// The bounds of three rooms in bytes, worked out by hand for the frame of each room.h, whose
// figure the frame test holds against the measured one, and the 16 KiB that main needs
// besides the recursion: 20 KiB leaves 4096 bytes for it, 64 KiB 49152 and 1 MiB, the Windows
// reservation, 1032192, each divided by the frame, rounded down, at most 10000. A changed
// margin or frame fails here until its figures are worked out anew.
struct stated_bounds {
	std::size_t frame;
	std::int32_t kib_20, kib_64, mib_1;
};

constexpr stated_bounds bounds_by_frame[] = {
	{8, 512, 6144, 10000},
	{16, 256, 3072, 10000},
	{32, 128, 1536, 10000},
	{40, 102, 1228, 10000},
	{48, 85, 1024, 10000},
	{160, 25, 307, 6451},
	{256, 16, 192, 4032},
};

// The row of this build's frame; one of zeros, which no room gives, where it has none.
constexpr stated_bounds stated_for_this_frame()
{
	for (const stated_bounds &row : bounds_by_frame)
		if (row.frame == fib_frame_bytes)
			return row;
	return stated_bounds{0, 0, 0, 0};
}

constexpr stated_bounds stated = stated_for_this_frame();

TEST(StatedBounds, HaveARowForThisFrame)
{
	EXPECT_EQ(stated.frame, fib_frame_bytes)
		<< "no bounds are stated for a frame of " << fib_frame_bytes << " bytes: work them out by hand";
}

INSTANTIATE_TEST_SUITE_P(Rooms, BoundTest, testing::Values(
	bound_case{"none", 0, 1},
	bound_case{"the_margin", stack_margin, 1},
	bound_case{"one_level_above_the_margin", above_margin(1), 1},
	bound_case{"two_levels_above_the_margin", above_margin(2), 2},
	bound_case{"a_byte_short_of_three_levels", above_margin(3) - 1, 2},
	bound_case{"kib_20", 20 * 1024, stated.kib_20},
	bound_case{"kib_64", 64 * 1024, stated.kib_64},
	bound_case{"mib_1", 1024 * 1024, stated.mib_1},
	bound_case{"one_level_short_of_the_largest", above_margin(max_fib_arg - 1), max_fib_arg - 1},
	bound_case{"the_largest", above_margin(max_fib_arg), max_fib_arg},
	bound_case{"mib_8", 8 * 1024 * 1024, max_fib_arg},
	bound_case{"no_limit", UINTMAX_MAX, max_fib_arg}),
	[](const testing::TestParamInfo<bound_case> &info) { return std::string(info.param.name); });

// The room for a command line whose second and third strings are `first` and `second`.
std::uintmax_t room_for(std::string first, std::string second, const char *extra = nullptr)
{
	char program[] = "kelbo";
	char *argv[] = {program, first.data(), second.data(), const_cast<char *>(extra), nullptr};
	return stack_room(argv);
}

struct spelling_case {
	const char *name;
	const char *first;
	const char *second;
};

class SpellingTest : public testing::TestWithParam<spelling_case> {};

// The bound the program names must be the bound it keeps, however the numbers are written.
TEST_P(SpellingTest, LeavesTheRoomOfThePlainNumbers)
{
	EXPECT_EQ(room_for(GetParam().first, GetParam().second), room_for("1019", "1"));
}

INSTANTIATE_TEST_SUITE_P(Spellings, SpellingTest, testing::Values(
	spelling_case{"more_digits", "10001", "1"},
	spelling_case{"leading_zeros", "0001019", "1"},
	spelling_case{"sign", "+1019", "+1"},
	spelling_case{"blanks", "  1019", " \t1"},
	spelling_case{"empty", "", ""},
	spelling_case{"a_hundred_zeros", "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001019", "1"}),
	[](const testing::TestParamInfo<spelling_case> &info) { return std::string(info.param.name); });

#if defined(_WIN32)
TEST(StackRoom, IsTheReservationOnWindows)
{
	EXPECT_EQ(room_for("1019", "1"), std::uintmax_t{KELBO_STACK_RESERVE});
	EXPECT_EQ(room_for(std::string(4096, '0') + "1019", "1", "extra"), std::uintmax_t{KELBO_STACK_RESERVE});
}
#else
// Sets the soft stack limit for the life of the fixture, so that a room is counted whatever
// limit the tests were started under.
class StackRoom : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(getrlimit(RLIMIT_STACK, &saved), 0);
		struct rlimit limit = saved;
		limit.rlim_cur = 8 * 1024 * 1024;
		if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
			limit.rlim_cur = limit.rlim_max;
		ASSERT_EQ(setrlimit(RLIMIT_STACK, &limit), 0);
		struct rlimit now;
		ASSERT_EQ(getrlimit(RLIMIT_STACK, &now), 0);
		if (now.rlim_cur != limit.rlim_cur)
			GTEST_SKIP() << "the stack limit cannot be set here (qemu-user ignores it for its guest)";
	}
	void TearDown() override { setrlimit(RLIMIT_STACK, &saved); }
	struct rlimit saved;
};

// Where the strings themselves hold more than the allowance, the room tells the truth.
TEST_F(StackRoom, CountsWhatTheArgumentsReallyHold)
{
	std::uintmax_t plain = room_for("1019", "1");
	ASSERT_NE(plain, UINTMAX_MAX);
	std::uintmax_t long_number = room_for(std::string(4096, '0') + "1019", "1");
	EXPECT_LT(long_number, plain);
	EXPECT_GE(plain - long_number, 4096u - 256u);
	EXPECT_LT(room_for("1019", "1", "extra"), plain);
}
#endif

} // namespace
