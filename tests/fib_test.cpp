#include "fib.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

// The kernel's value computed the other way round, by iteration, wrapping the same way.
std::int32_t fib_by_iteration(std::int32_t n)
{
	std::uint32_t value = 1, previous = 1;
	for (std::int32_t i = 2; i <= n; i++) {
		std::uint32_t next = value + previous;
		previous = value;
		value = next;
	}
	return static_cast<std::int32_t>(value);
}

struct value_case {
	const char *name;
	std::int32_t n;
	std::int32_t expected;
};

class FibTest : public testing::TestWithParam<value_case> {};

TEST_P(FibTest, HasTheFibonacciValue)
{
	EXPECT_EQ(fib(GetParam().n), GetParam().expected) << "fib(" << GetParam().n << ")";
}

std::string name_of(const testing::TestParamInfo<value_case> &info)
{
	return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Values, FibTest, testing::Values(
	value_case{"fib_0", 0, 1}, value_case{"fib_1", 1, 1}, value_case{"fib_2", 2, 2},
	value_case{"fib_3", 3, 3}, value_case{"fib_4", 4, 5}, value_case{"fib_10", 10, 89},
	value_case{"fib_15", 15, 987}, value_case{"fib_30", 30, 1346269}),
	name_of);

INSTANTIATE_TEST_SUITE_P(NegativeArguments, FibTest, testing::Values(
	value_case{"minus_1", -1, 1}, value_case{"minus_2", -2, 1}, value_case{"int32_min", INT32_MIN, 1}),
	name_of);

TEST(FibTest, AgreesWithIterationUpTo32)
{
	for (std::int32_t n = -3; n <= 32; n++)
		EXPECT_EQ(fib(n), fib_by_iteration(n)) << "fib(" << n << ")";
}

// These take seconds each, minutes under qemu: billions of calls, the sums wrapping past 2^31
// and 2^32. No cheaper evaluation of the kernel shows its wrap: its sums are Fibonacci numbers,
// fib(46) the first past 2^31, which must come back as the negative int, and fib(47) the first
// past 2^32, a carry out of 32 bits. fib(48), whose call tree holds both, makes as many calls.
TEST(FibWrapTest, Fib46WrapsPast2To31)
{
	std::int32_t value = fib(46);
	EXPECT_EQ(value, -1323752223);
	EXPECT_EQ(value, fib_by_iteration(46));
}

TEST(FibWrapTest, Fib47WrapsPast2To32)
{
	std::int32_t value = fib(47);
	EXPECT_EQ(value, 512559680);
	EXPECT_EQ(value, fib_by_iteration(47));
}

} // namespace
